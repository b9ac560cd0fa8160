// The text rewriting of the search runner and the region choice.
#include <lumera/component/search_text.h>

namespace lumera {

// Empty text gives an empty list. Otherwise there is one part more than there are commas, blank
// parts included: "a,,b" gives "a", "" and "b", and "a," ends with an empty part.
LumeraStringList SplitAtCommas(const CString& text, bool trim) {
  LumeraStringList parts;
  if (text.IsEmpty()) return parts;
  int start = 0;
  for (;;) {
    const int comma = text.Find(',', start);
    CString part = comma < 0 ? text.Mid(start) : text.Mid(start, comma - start);
    if (trim) part.Trim();
    parts.push_back(part);
    if (comma < 0) break;
    start = comma + 1;
  }
  return parts;
}

CString RewriteMatchedText(const CString& matched, int32_t maxParts) {
  LumeraStringList parts = SplitAtCommas(matched, true);
  if (!parts.empty()) {
    // Only the first part is split, at its first " & ", so an intersection becomes two parts: "Oak
    // & Elm, Boston" gives "Oak, Elm, Boston".
    const int amp = parts[0].Find(" & ");
    if (amp >= 0) {
      CString before = parts[0].Left(amp), after = parts[0].Mid(amp + 3);
      before.Trim();
      after.Trim();
      parts[0] = before;
      if (!after.IsEmpty()) parts.insert(parts.begin() + 1, after);
    }
  }
  size_t used = parts.size();
  // Zero or a negative limit keeps everything. The cut comes after the split above, so the
  // inserted part counts: with a limit of 2 the example ends as "Oak, Elm".
  if (maxParts > 0 && static_cast<size_t>(maxParts) < used) used = static_cast<size_t>(maxParts);
  CString joined;
  for (size_t i = 0; i < used; ++i) {
    if (i) joined += ", ";
    joined += parts[i];
  }
  return joined;
}

CString CommaToAmpersand(const CString& text) {
  const int comma = text.Find(',');
  // Text without a comma, or with nothing behind its first comma, comes back unchanged.
  if (comma < 0 || comma + 1 >= text.GetLength()) return text;
  const CString left = text.Left(comma);
  if (left.Find(" & ") >= 0) return text;
  return left + " & " + text.Mid(comma + 1);
}

CString AdvancedHistoryText(const CString& text, bool intersectionHint) {
  CString entry = text;
  entry.Replace(", ", ",");
  if (intersectionHint) {
    const int amp = entry.Find(" & ");
    const int comma = entry.Find(',');
    // An ampersand behind the first comma does not trigger the replacement, as only the leading
    // part is taken for an intersection.
    if (amp >= 0 && (comma < 0 || amp < comma)) entry.Replace(" & ", ",");
  }
  return entry;
}

void RebuildRegionText(const CString& searchText, int32_t regionIndex, const CString& code, bool allUS,
                       const CString& countryName, CString* display, CString* history) {
  display->Empty();
  history->Empty();
  const LumeraStringList parts = SplitAtCommas(searchText, false);
  // A negative index keeps no part, and an index past the end keeps them all.
  const size_t keep = regionIndex < 0 ? 0 : std::min(parts.size(), static_cast<size_t>(regionIndex));
  for (size_t i = 0; i < keep; ++i) {
    if (i) {
      *display += ", ";
      *history += ",";
    }
    *display += parts[i];
    *history += parts[i];
  }
  // The first two characters of the code are dropped, so "USWA" gives "WA"; a code of two
  // characters or fewer has no region.
  const CString region = code.GetLength() > 2 ? code.Mid(2) : CString();
  if (allUS) {
    if (!region.IsEmpty()) {
      *display += ", " + region;
      *history += "," + region;
    }
    return;
  }
  *display += ", " + region + ", " + countryName;
  *history += "," + region + "," + countryName;
}

}  // namespace lumera
