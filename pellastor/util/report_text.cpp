/*
 * Builds the report's texts for times, distances, routes and turns, and picks its tree images,
 * road icons and menu look. The longer labels are put together from the shorter ones, so a change
 * to the time or distance format shows in the route labels too.
 */
#include <pellastor/report_text.h>

#include <pellastor/report_strings.h>

#include <sarnex/sarnex.h>
#include <wendle/wendle.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pellastor {

CString TimeText(int64_t seconds) {
  const bool negative = seconds < 0;
  // Negating as unsigned is defined even for the smallest int64_t. -75 gives "-0:01:15" and 3725
  // gives "1:02:05".
  const uint64_t s = negative ? 0 - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%llu:%02u:%02u", negative ? "-" : "", static_cast<unsigned long long>(s / 3600),
                static_cast<unsigned>(s / 60 % 60), static_cast<unsigned>(s % 60));
  return CString(buf);
}

int32_t DistanceUnitOf(int32_t unitSystem) {
  if (unitSystem == 1) return 2;
  if (unitSystem == 2 || unitSystem == 3) return 4;
  return 0;
}

CString DistanceText(double km, int32_t unitSystem) {
  CString out;
  WendleFormatDistance(km, static_cast<GEO_UNIT_DISTANCE>(DistanceUnitOf(unitSystem)), 1, 2, 2, out, 0, 1);
  return out;
}

CString RouteSummary(const CRouteLine& route, int32_t unitSystem) {
  return DistanceText(route.m_fDistance, unitSystem) + " : " + TimeText(route.m_nTime);
}

CString RouteItemLabel(const CRouteLine& route, int32_t unitSystem) {
  return route.m_strText + " : " + RouteSummary(route, unitSystem);
}

// Uses the same angle limits as DirectionPictureOf, so that text and picture agree; change them
// together. An angle of 320 takes the bear format with left, 200 the turn format with left.
CString TurnDirectionText(const CItinEntry& entry, const CItinEntry& next) {
  double angle = next.GetBearing(CItinEntry::kHeadBearing) - entry.GetBearing(CItinEntry::kTailBearing);
  if (angle < 0) angle += 360.0;
  if (angle >= 355.0 || angle <= 5.0) return ReportString(IDS_CONTINUE_STRAIGHT);
  if (angle >= 175.0 && angle <= 185.0) return ReportString(IDS_TURN_BACK);
  const CString format = ReportString(angle >= 315.0 || angle <= 45.0 ? IDS_BEAR_FMT : IDS_TURN_FMT);
  const CString side = ReportString(angle >= 180.0 ? IDS_LEFT : IDS_RIGHT);
  CString text;
  // The loaded format must take exactly one string.
  text.Format(format, static_cast<const char*>(side));
  return text;
}

TreeImages ChooseTreeImages(const CRouteLine& route) {
  const bool shown = route.m_bDisplayed;
  // Waypoint lists are settled before the route type is looked at.
  if (route.m_bIsWaypointList) return {shown ? 5 : 4, shown ? 5 : 6};
  switch (route.GetCommonRouteType()) {
    case 0: case 1: case 2: case 3: return {10, shown ? 11 : 12};
    case 4: case 5: case 6: case 8: case 10: return {1, shown ? 2 : 3};
    case 7: return {4, shown ? 5 : 6};
    case 9: return {7, shown ? 8 : 9};
    default: return {0, 0};
  }
}

// The larger sets are appended, so an icon keeps its position at every width: 21 icons below 32,
// 30 from 32 and 36 from 48.
std::vector<UINT> RoadTypeIcons(int32_t width) {
  std::vector<UINT> icons = {18059, 18028, 18074, 18066, 18060, 18058, 18061, 18055, 18057, 18056, 18046,
                             18052, 18050, 18067, 18054, 18048, 18077, 18078, 18102, 18103, 18101};
  if (width >= 32) icons.insert(icons.end(), {18109, 18106, 18112, 18107, 18104, 18110, 18108, 18105, 18111});
  if (width >= 48) icons.insert(icons.end(), {18115, 18118, 18113, 18116, 18114, 18117});
  return icons;
}

// The result says whether a separator was found, not whether there are pieces: "abc" gives one
// piece and false, "," gives none and true. Null separators leave the text whole. The text must
// not be an element of pieces, which is cleared first.
bool Split(const CString& text, const char* separators, std::vector<CString>& pieces) {
  pieces.clear();
  const std::string s(static_cast<const char*>(text));
  const std::string seps(separators ? separators : "");
  bool any = false;
  size_t start = 0;
  for (;;) {
    const size_t end = s.find_first_of(seps, start);
    CString piece(s.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
    piece.Trim();
    // Pieces that are blank after trimming are dropped, so positions in the text are not
    // preserved: "a,,b" gives two pieces.
    if (!piece.IsEmpty()) pieces.push_back(piece);
    if (end == std::string::npos) break;
    any = true;
    start = end + 1;
  }
  return any;
}

std::optional<int32_t> ColumnTypeAt(const std::vector<ReportColumn>& columns, int32_t index) {
  // The sign is tested first, as a negative index would become a huge size_t.
  if (index < 0 || static_cast<size_t>(index) >= columns.size()) return std::nullopt;
  return columns[static_cast<size_t>(index)].type;
}

MenuLook ReportMenuLook(COLORREF textColor, COLORREF highlightColor, std::optional<int16_t> stdMenuFontSize) {
  return MenuLook{textColor, highlightColor, 0, stdMenuFontSize ? *stdMenuFontSize : 11, "Arial"};
}

}  // namespace pellastor
