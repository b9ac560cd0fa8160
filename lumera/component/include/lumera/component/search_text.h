// The text rewriting of the search runner and the region choice: pure functions over 1252 text.
#pragma once

#include <typelibs/lumera/control_state.h>

#include <cstdint>

namespace lumera {

// The parts between commas, trimmed of blanks when `trim` (an empty text gives no part).
LumeraStringList SplitAtCommas(const CString& text, bool trim);
// The host's matched text as it is stored: parts trimmed, an "A & B" first part split into two parts,
// at most maxParts parts (0: all), joined with ", ".
CString RewriteMatchedText(const CString& matched, int32_t maxParts);
// The intersection form of an option with hint 16: the first comma becomes " & " when the part before it
// has no " & " and something follows it.
CString CommaToAmpersand(const CString& text);
// The Advanced history entry of a search text: ", " becomes ","; with hint 16 an " & " before the first
// comma (or anywhere, when there is none) becomes ",".
CString AdvancedHistoryText(const CString& text, bool intersectionHint);
// The search text rebuilt with a chosen region code (CCAAA): the first regionIndex parts of the text,
// then the region part (US regions) or the region part and the country name (others); *display joins
// with ", ", *history with ",".
void RebuildRegionText(const CString& searchText, int32_t regionIndex, const CString& code, bool allUS,
                       const CString& countryName, CString* display, CString* history);

}  // namespace lumera
