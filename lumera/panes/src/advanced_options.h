// The Advanced pane's option rules, without window code: which options may be offered, which one the
// pane shows for a request, and the top-level and sub-option lists of the Find and Within boxes.
//
// pAdvOptions is indexed by option number with null entries; every walk over it or over pAdvOptionOrder
// skips a null entry and a number outside 1 .. size - 1. An option pointer is trusted only when it is a
// non-null entry of pAdvOptions (compared by address).
#pragma once

#include <typelibs/lumera/control_state.h>

#include <string>
#include <vector>

namespace lumera::advanced {

// The option of that number; null outside 1 .. size - 1, for a null entry or without the table.
LumeraAdvOption* OptionAt(const ControlState& s, int32_t number);
// True when `option` is a non-null entry of pAdvOptions.
bool IsTableOption(const ControlState& s, const LumeraAdvOption* option);
// The number is in parSuppressedOptions (sorted).
bool IsSuppressed(const ControlState& s, int32_t number);
// Options without any of the lat/lon format bits fit every format.
bool FitsFormat(const ControlState& s, const LumeraAdvOption& option);
// Not flagged 0x100, not suppressed, the route rule (hint 26 and flag 0x400 need an along-the-way route)
// and the format.
bool IsOfferable(const ControlState& s, const LumeraAdvOption& option);
// The option to show for a request (null: none): the given option, or its first offerable sub-option, or
// a format replacement, else the start option, the option order and the first offerable option.
LumeraAdvOption* ChooseOption(const ControlState& s, LumeraAdvOption* given);
// The offerable top-level options in option-order order.
std::vector<LumeraAdvOption*> TopLevelOptions(const ControlState& s);
// The offerable sub-options of `top`, in their order.
std::vector<LumeraAdvOption*> OfferableChildren(const ControlState& s, const LumeraAdvOption& top);

// The option an unclear QuickSearch is handed to and the entry its boxes are filled from.
struct TakeOver {
  LumeraAdvOption* option = nullptr;  // null: none fits
  std::vector<std::string> values;    // by entry, then the best-scoring option's leftover parts
};
// Among the options of the option order without sub-options, not suppressed and of the QuickSearch's
// hint: the best score of the parser's discriminants against the entries' kinds (each positive match
// takes the next discriminant and part), else the first whose usable-entry count equals
// min(discriminants, parts), else the first. International entries, while only US fields are offered,
// take no part and keep an empty place.
TakeOver ChooseTakeOver(const ControlState& s, int32_t hint, const std::vector<int32_t>& discriminants,
                        const std::vector<std::string>& parts);

}  // namespace lumera::advanced
