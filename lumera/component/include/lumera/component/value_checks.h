// Small range tests used before a table is indexed or a number from the registry, a ControlState field
// or a command argument is trusted, and the validation of one typed Advanced-search field.
// Free functions without state.
#pragma once

#include <typelibs/lumera/control_state.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace lumera {

inline constexpr int32_t kMaxResultField = 72;
inline constexpr int32_t kMaxHint = 27;

// Message ids of ValidateAdvancedFieldText (string table; "%s" takes the field's name).
inline constexpr uint32_t kMsgFieldRequired = 293;
inline constexpr uint32_t kMsgFieldNumber = 294;
inline constexpr uint32_t kMsgFieldZip5 = 295;
inline constexpr uint32_t kMsgFieldPartialZip = 296;
inline constexpr uint32_t kMsgFieldDistance = 297;

// 0..27; strict: 1..26.
bool IsValidHintIndex(int32_t hint, bool strict);
// 0..5 (BLANK_SORT_ORDER).
bool IsValidOptionKind(int32_t value);
// Hints 1, 11, 12 and 24.
bool IsSpecialHint(int32_t hint);
// 0..72.
bool IsValidResultField(int32_t field);
bool IsValidBoolean(int32_t value);
bool IsValidMagnification(int32_t mag);
// Any of 0x4, 0x8, 0x10, 0x20.
bool HasFieldFlags(uint32_t flags);
// Kinds 0..4: bit 0x4; 5: 0x8; 6: 0x10; 7: 0x20; any other kind: false.
bool TestFieldFlagForKind(uint32_t flags, int32_t kind);

// True when the text is not empty and all decimal digits; *number is then its value, saturated at
// 2147483647 (a longer number still counts as digits, but can never pass a range test).
bool ParseDecimalDigits(std::string_view text, int32_t* number);
// Digits only, value 1..99999.
bool IsPartialZipCode(std::string_view text);
// A five-digit code 00001..99999 (trimmed of spaces), with allowPlus4 optionally followed by "-" and
// four digits; *out receives the five digits (empty when refused).
bool ParseZipCode(std::string_view text, bool allowPlus4, std::string* out);

// The first matching rule decides: 0x1 filled in (or supplied); else 0x2 digits; else 0x4 partial ZIP;
// else 0x8 ZIP (+4 allowed); else 0x10 a distance; else 0x20 / 0x40 filled in. On failure *messageId is
// the string id and *message the text with the field's name (HTML markup kept).
bool ValidateAdvancedFieldText(const LumeraAdvField& entry, std::string_view text, uint32_t* messageId,
                               std::string* message);

}  // namespace lumera
