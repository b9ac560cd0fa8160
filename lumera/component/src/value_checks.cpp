// Range tests and the validation of one typed Advanced-search field.
#include <lumera/component/lumera_component.h>
#include <lumera/component/value_checks.h>

#include <plat/text/format.h>
#include <wendle/wendle.h>

#include <cstring>

namespace lumera {

// Decides whether small integers and typed text are acceptable, ending in
// ValidateAdvancedFieldText, which applies one rule to one field and picks the message for a
// failure. The ZIP checks build on ParseDecimalDigits, which takes ASCII digits only and caps
// large values, so an overlong number falls outside their range instead of wrapping into it.
// Nothing is remembered between calls: answers leave through the return value and the out
// parameters.
bool IsValidHintIndex(int32_t hint, bool strict) { return strict ? hint >= 1 && hint <= 26 : hint >= 0 && hint <= kMaxHint; }
bool IsValidOptionKind(int32_t value) { return value >= 0 && value <= 5; }
bool IsSpecialHint(int32_t hint) {
  return IsValidHintIndex(hint, true) && (hint == 1 || hint == 11 || hint == 12 || hint == 24);
}
bool IsValidResultField(int32_t field) { return field >= 0 && field <= kMaxResultField; }
bool IsValidBoolean(int32_t value) { return value == 0 || value == 1; }
bool IsValidMagnification(int32_t mag) { return mag >= 0 && mag <= 31; }
bool HasFieldFlags(uint32_t flags) { return (flags & (kFieldPartialZip | kFieldZip5 | kFieldDistance | kFieldRequired2)) != 0; }

// Kinds 0 to 4 share one flag, so kind 3 answers by the same bit as kind 0; kinds 5, 6 and 7 have
// a flag each, and any other kind answers false.
bool TestFieldFlagForKind(uint32_t flags, int32_t kind) {
  if (kind >= 0 && kind <= 4) return (flags & kFieldPartialZip) != 0;
  if (kind == 5) return (flags & kFieldZip5) != 0;
  if (kind == 6) return (flags & kFieldDistance) != 0;
  if (kind == 7) return (flags & kFieldRequired2) != 0;
  return false;
}

// Signs, spaces and empty text fail and leave *number untouched. A value that is too large does
// not fail but comes back as INT32_MAX.
bool ParseDecimalDigits(std::string_view text, int32_t* number) {
  if (text.empty()) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // Growth stops once value passes INT32_MAX, so the 64-bit sum cannot overflow: "99999999999"
    // stops at 9999999999 and is reported as 2147483647. The loop still runs on, because a later
    // non-digit must fail the text.
    if (value <= INT32_MAX) value = value * 10 + (c - '0');
  }
  *number = value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
  return true;
}

// Judges the number, not the length: "021" passes as 21, "0" fails.
bool IsPartialZipCode(std::string_view text) {
  int32_t n = 0;
  return ParseDecimalDigits(text, &n) && n >= 1 && n <= 99999;
}

namespace {

std::string_view TrimSpaces(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

bool AllDigits(std::string_view t) {
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return !t.empty();
}

}  // namespace

bool ParseZipCode(std::string_view text, bool allowPlus4, std::string* out) {
  // Cleared first so that a failing return leaves *out empty.
  out->clear();
  std::string_view t = TrimSpaces(text);
  if (allowPlus4) {
    size_t dash = t.find('-');
    if (dash != std::string_view::npos) {
      // "12345-6789" is cut into "12345" and "6789"; the second part is checked but not stored.
      // Without allowPlus4 the dash stays in t and fails the length test below.
      std::string_view plus4 = t.substr(dash + 1);
      if (plus4.size() != 4 || !AllDigits(plus4)) return false;
      t = t.substr(0, dash);
    }
  }
  int32_t n = 0;
  // "00501" passes as 501 and "00000" fails; the text is stored, not n, so leading zeros survive.
  if (t.size() != 5 || !ParseDecimalDigits(t, &n) || n < 1 || n > 99999) return false;
  *out = std::string(t);
  return true;
}

bool ValidateAdvancedFieldText(const LumeraAdvField& entry, std::string_view text, uint32_t* messageId,
                               std::string* message) {
  const uint32_t v = entry.validation;
  const bool filled = !text.empty() || entry.supplied != 0;
  uint32_t failed = 0;
  int32_t n = 0;
  std::string zip;
  // The first flag that matches decides alone; flags further down the chain are not looked at.
  if (v & kFieldRequired) {
    if (!filled) failed = kMsgFieldRequired;
  } else if (v & kFieldWholeNumber) {
    if (!ParseDecimalDigits(text, &n)) failed = kMsgFieldNumber;
  } else if (v & kFieldPartialZip) {
    if (!IsPartialZipCode(text)) failed = kMsgFieldPartialZip;
  } else if (v & kFieldZip5) {
    if (!ParseZipCode(text, true, &zip)) failed = kMsgFieldZip5;
  } else if (v & kFieldDistance) {
    double km = 0;
    // A string_view need not end in a null character, which c_str() guarantees for the parser.
    std::string copy(text);
    if (!WendleParseDistanceExpression(copy.c_str(), &km)) failed = kMsgFieldDistance;
  } else if (v & (kFieldRequired2 | kFieldRequired3)) {
    if (!filled) failed = kMsgFieldRequired;
  }
  if (!failed) return true;
  // Both outputs are optional and are written only on failure.
  if (messageId) *messageId = failed;
  if (message) *message = plat::format(LumeraString(failed).c_str(), entry.name.str());
  return false;
}

}  // namespace lumera
