/*
 * Turns the route currently held by the road router into lines of text for the Radar destinations.
 * BuildDirections goes through the router's steps and joins the manoeuvre, the drive time and the
 * length of a step into one line. The manoeuvre comes from BuildTurnInstruction, which compares
 * the heading just before the step's first shape point with the heading just after it. The router
 * keeps the route and is read through its getters, so the lines must be built before another route
 * is calculated. Values the router cannot give become zero or empty text, not an error.
 */
#include <lumera/component/drive_time.h>
#include <lumera/component/lumera_component.h>
#include <lumera/component/radar_directions.h>

#include <sarnex/sarnex.h>
#include <wendle/wendle.h>

#include <cmath>

namespace lumera {

namespace {

constexpr uint32_t kStrRoutedToExit = 360;
constexpr LONG kUnitMetres = 2;
// In the unit geoDistance returns. A heading is measured over at least this length where the shape
// allows, so one very short segment at a junction does not decide the turn.
constexpr double kHeadingWalk = 0.1;

bool ReadShapePoint(IQuorvelFramework_RoadRouter* router, LONG index, geoPoint* point) {
  if (index < 0) return false;
  return SUCCEEDED(router->GetShapePoint(index, point));
}

// Walks the shape from index `start` by `step` (-1 or +1), adding the distances between successive
// points (the first addition is P to itself), and stops as soon as the sum reaches the threshold, at the
// end of the shape or at a point the router cannot give. The point where the walk stopped.
geoPoint WalkShape(IQuorvelFramework_RoadRouter* router, LONG start, LONG step, LONG count, const geoPoint& p) {
  geoPoint last = p;
  double sum = 0.0;
  for (LONG i = start; i >= 0 && i < count; i += step) {
    geoPoint q{};
    if (!ReadShapePoint(router, i, &q)) break;
    // With gaps of 0.04, 0.04 and 0.05 the sums are 0.04, 0.08 and 0.13, so the walk ends at the
    // third point after P.
    sum += geoDistance(last, q);
    last = q;
    if (sum >= kHeadingWalk) break;
  }
  return last;
}

}  // namespace

int32_t CompassSector(double bearing) {
  // Sectors are 22.5 degrees wide and centred on k * 22.5: 100 gives 4 (centre 90). North wraps
  // around 0 and is what remains: 350 is 12.5 away from sector 15, so the result is 0.
  for (int32_t k = 1; k <= 15; ++k)
    if (std::fabs(bearing - 22.5 * k) <= 11.25) return k;
  return 0;
}

CString RadarDistanceText(double km, int32_t unitSystem) {
  CString text;
  WendleFormatDistance(km, GeoUnits_DefUnitFromSys(unitSystem), 0, 1, 1, text, 0, 1);
  return text;
}

CString TurnTextForAngle(double d, const CString& direction, const CString& road) {
  CString text;
  const char* side = d < 180.0 ? "right" : "left";
  // The narrow ranges must be tested before the wide ones that contain them: 3 is straight
  // although it is also below 45. Then 30 bears right, 90 turns right, 270 turns left.
  if (d >= 355.0 || d <= 5.0)
    text.Format("Continue straight (%s) on %s", static_cast<const char*>(direction), static_cast<const char*>(road));
  else if (d >= 175.0 && d <= 185.0)
    text.Format("Turn back (%s) on %s", static_cast<const char*>(direction), static_cast<const char*>(road));
  else if (d >= 315.0 || d <= 45.0)
    text.Format("Bear %s (%s) on %s", side, static_cast<const char*>(direction), static_cast<const char*>(road));
  else
    text.Format("Turn %s (%s) on %s", side, static_cast<const char*>(direction), static_cast<const char*>(road));
  return text;
}

CString BuildTurnInstruction(IQuorvelFramework_RoadRouter* router, int32_t step) {
  LONG a = -1, e = -1;
  if (FAILED(router->GetStepShapeStart(step, &a))) a = -1;
  if (FAILED(router->GetStepShapeEnd(step, &e))) e = -1;
  geoPoint p{}, end{};
  const bool readable = ReadShapePoint(router, a, &p) && ReadShapePoint(router, e, &end);

  CString direction;
  if (readable) WendleFormatCompassDirection(CompassSector(geoBearing(p, end, 1)), direction);
  BSTR name = nullptr;
  if (FAILED(router->GetStepName(step, &name))) name = nullptr;
  CString road;
  road.Format("<b>%s</b>", plat::bstr_to_cp1252(name).c_str());
  if (name) SysFreeString(name);

  CString text;
  if (step < 1) {
    text.Format("Depart on %s (%s)", static_cast<const char*>(road), static_cast<const char*>(direction));
    return text;
  }
  double d = 0.0;
  if (readable) {
    LONG count = 0;
    if (FAILED(router->GetShapePointCount(&count))) count = 0;
    const geoPoint before = WalkShape(router, a, -1, count, p);
    const geoPoint after = WalkShape(router, a, +1, count, p);
    // Heading 350 before and 20 after gives -330, which becomes 30, a bear to the right.
    // Unreadable points leave d at 0, worded as straight on.
    d = geoBearing(p, after, 1) - geoBearing(before, p, 1);
    if (d < 0.0) d += 360.0;
  }
  return TurnTextForAngle(d, direction, road);
}

void BuildDirections(IQuorvelFramework_RoadRouter* router, bool isExit, int32_t unitSystem,
                     std::vector<CString>* lines) {
  lines->clear();
  LONG count = 0;
  if (FAILED(router->GetStepCount(&count)) || count < 0) count = 0;
  for (LONG s = 0; s < count; ++s) {
    const CString manoeuvre = BuildTurnInstruction(router, s);
    LONG seconds = 0;
    if (FAILED(router->GetStepTime(s, &seconds))) seconds = 0;
    double metres = 0.0;
    if (FAILED(router->GetStepDistance(s, kUnitMetres, &metres))) metres = 0.0;
    const CString time = FormatDriveTime(seconds);
    const CString length = RadarDistanceText(metres / 1000.0, unitSystem);
    CString line;
    line.Format("%s for %s (%s).\n", static_cast<const char*>(manoeuvre), static_cast<const char*>(time),
                static_cast<const char*>(length));
    if (s == count - 1 && isExit) line += LumeraString(kStrRoutedToExit).c_str();
    lines->push_back(line);
  }
}

}  // namespace lumera
