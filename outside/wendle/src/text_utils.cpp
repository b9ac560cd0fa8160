// Text utilities: comma lists, sorted unique arrays, line ends, substitutions, country names and
// elevations written in feature names.
#include <wendle/wendle.h>

#include <plat/text/ansi.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "text_scan.h"

using namespace wendle::detail;

// Each comma ends an entry, and empty entries are kept: "a, b,,c" gives "a", "b", "" and "c", and
// a trailing comma adds an empty last one. Null or empty text leaves out empty and returns 0.
int32_t WDLParseCommaSeparatedStrings(const char* text, CStringArray& out) {
  out.RemoveAll();
  if (!text || !*text) return 0;
  std::string_view s(text);
  while (true) {
    const size_t comma = s.find(',');
    out.Add(CString(TrimBlanks(s.substr(0, comma))));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return out.GetSize();
}

// An empty text stays empty rather than becoming the lone character.
void WDLEnsureFinalChar(CString& text, char c) {
  if (c == 0 || text.IsEmpty()) return;
  if (text.view().back() != c) text += c;
}

// Two comparisons are at work: the collating one places the texts, the plain one decides what is a
// duplicate. The stable sort keeps equal-sorting texts in their incoming order, so without case
// sensitivity "b", "A", "a" becomes "A", "b", the first spelling winning.
int32_t WDLSortAndMakeUniqueStringArray(CStringArray& a, int32_t caseSensitive) {
  std::vector<CString> items;
  items.reserve(static_cast<size_t>(a.GetSize()));
  for (int i = 0; i < a.GetSize(); ++i) items.push_back(a[i]);
  auto order = [caseSensitive](const CString& x, const CString& y) {
    return caseSensitive ? plat::collate(x.view(), y.view()) : plat::collate_no_case(x.view(), y.view());
  };
  auto same = [caseSensitive](const CString& x, const CString& y) {
    return caseSensitive ? x.view() == y.view() : plat::compare_no_case(x.view(), y.view()) == 0;
  };
  std::stable_sort(items.begin(), items.end(), [&](const CString& x, const CString& y) { return order(x, y) < 0; });
  // Duplicates sort equal, but a run of equal-sorting texts may hold several different ones: compare
  // each text with those kept from its run.
  std::vector<CString> kept;
  size_t runStart = 0;
  for (const CString& s : items) {
    // The last kept text stands for its whole run; when s sorts differently from it, a new run
    // starts at the end of kept.
    if (kept.empty() || order(kept.back(), s) != 0) runStart = kept.size();
    bool duplicate = false;
    for (size_t k = runStart; k < kept.size() && !duplicate; ++k) duplicate = same(kept[k], s);
    if (!duplicate) kept.push_back(s);
  }
  a.RemoveAll();
  for (const CString& s : kept) a.Add(s);
  return a.GetSize();
}

int32_t WDLSortAndMakeUniqueUINTArray(CUIntArray& a) {
  std::vector<UINT> v(a.GetData(), a.GetData() + a.GetSize());
  std::sort(v.begin(), v.end());
  // std::unique drops only neighbouring repeats, so the sort has to come first: 3, 1, 3 becomes 1,
  // 3.
  v.erase(std::unique(v.begin(), v.end()), v.end());
  a.SetSize(static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) a[static_cast<int>(i)] = v[i];
  return a.GetSize();
}

int32_t WDLReplaceLFWithCRLF(CString& text) {
  const std::string_view s = text.view();
  std::string out;
  out.reserve(s.size());
  int32_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // A line feed that already follows a carriage return is left alone, so a second pass changes
    // nothing. "a\nb\r\n" gains one "\r" and returns 1.
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) {
      out += '\r';
      ++count;
    }
    out += s[i];
  }
  if (count) text = CString(std::move(out));
  return count;
}

// Matches are taken left to right without overlap, and inserted text is not searched again, so a
// replacement that contains find can't loop. Replacing "aa" by "a" in "aaa" gives "aa" and returns
// 1. A null replace deletes the matches.
int32_t WDLSubstituteSubstrings(CString& text, const char* find, const char* replace) {
  if (!find || !*find) return 0;
  const std::string_view f(find);
  const std::string_view r(replace ? replace : "");
  const std::string_view s = text.view();
  std::string out;
  int32_t count = 0;
  size_t pos = 0;
  while (true) {
    const size_t hit = s.find(f, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(r);
    pos = hit + f.size();
    ++count;
  }
  if (count == 0) return 0;
  out.append(s.substr(pos));
  // s still points into text, so the assignment has to wait until the tail has been copied.
  text = CString(std::move(out));
  return count;
}

// Turns "Korea, South" into "South Korea". Exactly one comma with text on both sides is required;
// otherwise name stays as it is and the result is FALSE.
BOOL WendleMakeNonAlphaOrderCountryName(CString& name) {
  const std::string_view s = name.view();
  const size_t comma = s.find(',');
  if (comma == std::string_view::npos || s.find(',', comma + 1) != std::string_view::npos) return FALSE;
  const std::string_view head = TrimBlanks(s.substr(0, comma));
  const std::string_view tail = TrimBlanks(s.substr(comma + 1));
  if (head.empty() || tail.empty()) return FALSE;
  std::string out(tail);
  out += ' ';
  out += head;
  name = CString(std::move(out));
  return TRUE;
}

namespace {

// full marks the spelled-out words, so that the replacement keeps the style: "feet" becomes
// "meters" and "ft" becomes "m".
struct ElevationUnit {
  const char* word;
  bool metres;
  bool full;
};
constexpr ElevationUnit kElevationUnits[] = {
    {"meters", true, true}, {"meter", true, true}, {"metres", true, true}, {"metre", true, true},
    {"m", true, false},     {"feet", false, true}, {"foot", false, true},  {"ft", false, false},
};

// A unit word at `pos` (any case) that ends at a word boundary.
const ElevationUnit* UnitAt(std::string_view s, size_t pos, size_t* length) {
  for (const auto& u : kElevationUnits) {
    const std::string_view w(u.word);
    if (pos + w.size() > s.size() || !EqualsNoCase(s.substr(pos, w.size()), w)) continue;
    const size_t end = pos + w.size();
    // This keeps "m" from matching the start of "meters" or "mi", so the order of the table
    // doesn't matter.
    if (end < s.size() && (IsAsciiAlpha(s[end]) || IsDigit(s[end]))) continue;
    *length = w.size();
    return &u;
  }
  return nullptr;
}

}  // namespace

// Only the last pair counts. "Peak 6,288 ft" in system 0 or 2 gives 6288 * 0.3048 = 1916.58 and so
// "Peak 1917 m". If that pair already has the wanted unit, name is left alone and the result is
// FALSE, even when an earlier pair has the other unit.
BOOL WendleConvertNamedElevation(CString& name, int32_t unitSystem) {
  if (!GeoUnits_ValidSystem(unitSystem)) return FALSE;
  const bool wantMetres = unitSystem == 0 || unitSystem == 2;
  const std::string_view s = name.view();
  // Find the last "number unit" pair: a number that starts at a word boundary, its digits possibly
  // grouped by commas, then blanks and a unit word.
  size_t bestStart = 0, bestEnd = 0;
  double bestValue = 0;
  const ElevationUnit* bestUnit = nullptr;
  for (size_t i = 0; i < s.size(); ++i) {
    // A digit after a comma or point can't start a number, which keeps "288" in "6,288" from being
    // read alone. A minus sign is no obstacle and stays in the text, outside the replaced span.
    if (!IsDigit(s[i]) || (i > 0 && (IsDigit(s[i - 1]) || IsAsciiAlpha(s[i - 1]) || s[i - 1] == '.' ||
                                     s[i - 1] == ',')))
      continue;
    std::string digits;
    size_t j = i;
    while (j < s.size() && (IsDigit(s[j]) || (s[j] == ',' && j + 1 < s.size() && IsDigit(s[j + 1])))) {
      if (s[j] != ',') digits += s[j];
      ++j;
    }
    if (j < s.size() && s[j] == '.' && j + 1 < s.size() && IsDigit(s[j + 1])) {
      digits += '.';
      ++j;
      while (j < s.size() && IsDigit(s[j])) digits += s[j++];
    }
    size_t k = j;
    while (k < s.size() && IsBlank(s[k])) ++k;
    size_t unitLength = 0;
    const ElevationUnit* unit = UnitAt(s, k, &unitLength);
    if (!unit) continue;
    double value = 0;
    // A digit string too large for a double reads as infinity and is passed over.
    if (ScanUnsignedDecimal(digits, false, &value) != digits.size() || !std::isfinite(value)) continue;
    bestStart = i;
    bestEnd = k + unitLength;
    bestValue = value;
    bestUnit = unit;
    i = j;
  }
  if (!bestUnit || bestUnit->metres == wantMetres) return FALSE;
  const double converted = wantMetres ? bestValue * 0.3048 : bestValue / 0.3048;
  // The limit keeps the value well inside the range that std::llround can return.
  if (!std::isfinite(converted) || converted > 1e15) return FALSE;
  std::string replacement = std::to_string(std::llround(converted));
  replacement += ' ';
  replacement += wantMetres ? (bestUnit->full ? "meters" : "m") : (bestUnit->full ? "feet" : "ft");
  std::string out(s.substr(0, bestStart));
  out += replacement;
  out.append(s.substr(bestEnd));
  name = CString(std::move(out));
  return TRUE;
}
