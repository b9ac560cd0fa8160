/*
 * Builds two fixed host routes for tests, laid out along a line of constant y. The first has only
 * its stops; the second copies it and adds the shape, steps and totals of a calculated route, and
 * these figures must be kept in agreement by hand.
 */
#include <host/testing/report_routes.h>

namespace host::testing {

namespace {

constexpr uint32_t kX0 = 0x7F000000, kY0 = 0x6B000000, kStepX = 0x10000;

RouteStop Stop(const char* name, uint32_t x, int32_t stay, const char* note) {
  RouteStop s;
  s.name = name;
  s.x = x;
  s.y = kY0;
  s.stay = stay;
  s.note = note;
  return s;
}

RouteStep Step(const char* name, double km, int32_t seconds, int32_t shapeStart, int32_t leg, int32_t elapsed,
               double elapsedKm) {
  RouteStep s;
  s.name = name;
  s.roadClass = 3;
  s.roadKind = 1;
  s.heading = 4;
  s.seconds = seconds;
  s.km = km;
  // A step begins on its own shape point and spans two segments: shapeStart 2 gives x 0x7F020000
  // and shapeEnd 4.
  s.x = kX0 + static_cast<uint32_t>(shapeStart) * kStepX;
  s.y = kY0;
  s.elapsedSeconds = elapsed;
  s.elapsedKm = elapsedKm;
  s.shapeStart = shapeStart;
  s.shapeEnd = shapeStart + 2;
  s.leg = leg;
  return s;
}

}  // namespace

Route UncalculatedHostRoute() {
  Route r;
  r.id = 7;
  r.name = "Trip";
  r.created = 1'000'000;
  r.modified = 1'000'500;
  r.start = Stop("Start", kX0, 0, "");
  r.stops = {Stop("Middle", kX0 + 4 * kStepX, 600, "coffee")};
  r.finish = Stop("End", kX0 + 6 * kStepX, 0, "");
  return r;
}

Route GoldenHostRoute() {
  Route r = UncalculatedHostRoute();
  r.calculated = true;
  for (uint32_t i = 0; i <= 6; ++i) r.shape.emplace_back(kX0 + i * kStepX, kY0);
  r.result.stops = {{r.start.x, r.start.y}, {r.stops[0].x, r.stops[0].y}, {r.finish.x, r.finish.y}};
  r.result.stopOrigins = {0, 1, 2};
  // Elapsed values are what earlier steps add up to: 120 + 180 = 300 s and 2 + 3 = 5 km before "C
  // Lane". The totals are 540 s and 9 km, without the 600 s stay at "Middle".
  r.result.steps = {Step("A Street", 2.0, 120, 0, 0, 0, 0.0), Step("B Road", 3.0, 180, 2, 0, 120, 2.0),
                    Step("C Lane", 4.0, 240, 4, 1, 300, 5.0)};
  r.result.km = 9.0;
  r.result.seconds = 540;
  return r;
}

}  // namespace host::testing
