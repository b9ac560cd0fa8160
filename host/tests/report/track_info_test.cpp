// GetCurrentGPSTrackInfo of the report's container stand-in, through the report's firer: a table of
// positions on hand-made routes (a step's start, mid-step, the route's last point, the off-route edge at
// the tolerance read from the GPS component's settings, a road that passes within 10 m of itself, a step
// of length 0), and the tolerance reader against the GPS component's own rule.
#include "packed_origin.h"

#include <gtest/gtest.h>

#include <host/report/report_host.h>
#include <host/report/report_link.h>
#include <host/testing/report_routes.h>
#include <plat/base/winerror.h>
#include <plat/sys/registry.h>
#include <plat/testing/registry_sandbox.h>
#include <sarnex/sarnex.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using host::report::ReportLink;

using host_report_testing::kU;
using host_report_testing::kX0;
using host_report_testing::kY0;
constexpr const char* kGpsKey = "Software\\Quorvel\\Host\\Quorvel.TB2003.GPS";

struct Answer {
  SHORT ok = 0;
  LONG leg = -9, entry = -9;
  double km = -9;
  LONG seconds = -9;
};

Answer Fire(ReportLink& link, uint32_t x, uint32_t y) {
  link.container().position = std::make_pair(x, y);
  Answer a;
  link.firer().Fire_GetCurrentGPSTrackInfo(&a.ok, &a.leg, &a.entry, &a.km, &a.seconds);
  return a;
}

geoPoint P(uint32_t x, uint32_t y) { return geoPoint{x, y}; }
double Km(geoPoint a, geoPoint b) { return geoDistance(a, b); }

struct StepSpec {
  const char* name;
  int32_t first, last;  // shape points
  int32_t leg;
  double km;
  int32_t seconds;
};

// A calculated route over the given shape; a result stop at the start of each leg and at the end.
host::Route Path(const std::vector<geoPoint>& shape, const std::vector<StepSpec>& steps) {
  host::Route r;
  r.id = 3;
  r.name = "Path";
  r.calculated = true;
  for (const geoPoint& p : shape) r.shape.emplace_back(p.x, p.y);
  int32_t elapsed = 0;
  double km = 0;
  for (const StepSpec& s : steps) {
    host::RouteStep step;
    step.name = s.name;
    step.km = s.km;
    step.seconds = s.seconds;
    step.shapeStart = s.first;
    step.shapeEnd = s.last;
    step.leg = s.leg;
    step.x = shape[static_cast<size_t>(s.first)].x;
    step.y = shape[static_cast<size_t>(s.first)].y;
    step.elapsedSeconds = elapsed;
    step.elapsedKm = km;
    elapsed += s.seconds;
    km += s.km;
    if (r.result.stops.size() == static_cast<size_t>(s.leg)) r.result.stops.emplace_back(step.x, step.y);
    r.result.steps.push_back(step);
  }
  r.result.stops.emplace_back(shape.back().x, shape.back().y);
  for (size_t i = 0; i < r.result.stops.size(); ++i) {
    host::RouteStop stop;
    stop.name = "S" + std::to_string(i);
    stop.x = r.result.stops[i].first;
    stop.y = r.result.stops[i].second;
    (i == 0 ? r.start : i + 1 == r.result.stops.size() ? r.finish : r.stops.emplace_back()) = stop;
    r.result.stopOrigins.push_back(static_cast<int32_t>(i));
  }
  r.result.km = km;
  r.result.seconds = elapsed;
  return r;
}

void SetGpsTolerance(const char* text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kGpsKey) + "\\Prefs").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "OffRouteTolerance", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                           static_cast<DWORD>(std::strlen(text) + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// The tolerance is the GPS component's: its text as the component reads it, 1.0 when absent or too long.
TEST(TrackInfo, TheToleranceIsTheGpsComponentsSetting) {
  plat::testing::RegistrySandbox reg;
  EXPECT_EQ(host::report::ReadGpsOffRouteTolerance(kGpsKey), 1.0);
  struct Case {
    const char* text;
    double km;
  };
  for (const Case& c : {Case{"0.2", 0.2}, Case{"2.5", 2.5}, Case{" 0.75km", 0.75}, Case{"abc", 0.0},
                        Case{"0.2000000", 0.2}, Case{"0.20000000", 1.0}}) {
    SetGpsTolerance(c.text);
    EXPECT_EQ(host::report::ReadGpsOffRouteTolerance(kGpsKey), c.km) << c.text;
  }
}

// Positions on the golden route (shape points 0-6 eastwards; A Street 0-2 and B Road 2-4 in leg 0, C Lane
// 4-6 in leg 1) with the tolerance the GPS settings give (0.2 km).
TEST(TrackInfo, PositionsOnTheRoute) {
  plat::testing::RegistrySandbox reg;
  SetGpsTolerance("0.2");
  const double tolerance = host::report::ReadGpsOffRouteTolerance(kGpsKey);
  ASSERT_EQ(tolerance, 0.2);
  auto point = [](int i) { return P(kX0 + static_cast<uint32_t>(i) * kU, kY0); };
  std::vector<geoPoint> line;
  for (int i = 0; i <= 6; ++i) line.push_back(point(i));
  // The distance to the route as the GPS component measures it: to the nearest point of the shape.
  auto routeKm = [&](geoPoint p) { return geoDistanceToLine(p, line.data(), static_cast<int32_t>(line.size()), nullptr, nullptr); };
  // Due north of shape point 5, the first offset at or beyond the tolerance and the one just inside it
  // (one packed unit apart, about 13 mm).
  uint32_t past = 0;
  for (uint32_t dy = 0x3000; dy < 0x10000 && past == 0; ++dy)
    if (routeKm(P(point(5).x, kY0 - dy)) >= tolerance) past = dy;
  ASSERT_NE(past, 0u);
  const geoPoint justPast = P(point(5).x, kY0 - past), justInside = P(point(5).x, kY0 - past + 1);
  ASSERT_LT(routeKm(justInside), tolerance);

  struct Case {
    const char* what;
    geoPoint at;
    std::optional<geoPoint> before;  // a position answered first
    double tolerance;
    LONG leg, entry;
    double km;  // -1.0: off route
    double stepKm;
    LONG stepSeconds;
  };
  const double a = Km(point(0), point(1)) + Km(point(1), point(2));
  const double b = Km(point(2), point(3)) + Km(point(3), point(4));
  const geoPoint midB = P(point(3).x, kY0 - 100);  // 1.3 m north of point 3
  const Case cases[] = {
      {"at the first step's start", point(0), std::nullopt, tolerance, 0, 0, a, 2.0, 120},
      {"at a step's start past a turn", P(point(2).x + 8, kY0), std::nullopt, tolerance, 0, 1,
       Km(P(point(2).x + 8, kY0), point(4)), 3.0, 180},
      {"at a turn, the earlier step (a tie)", point(2), std::nullopt, tolerance, 0, 0, 0.0, 2.0, 120},
      {"at a turn after an answer on the later step", point(2), midB, tolerance, 0, 1, b, 3.0, 180},
      {"in mid-step", midB, std::nullopt, tolerance, 0, 1, Km(point(3), point(4)), 3.0, 180},
      {"at the route's last point", point(6), std::nullopt, tolerance, 1, 0, 0.0, 4.0, 240},
      {"just inside the tolerance", justInside, std::nullopt, tolerance, 1, 0, Km(point(5), point(6)), 4.0, 240},
      {"just past the tolerance", justPast, std::nullopt, tolerance, 1, 0, -1.0, 4.0, 240},
      {"at exactly the tolerance", justInside, std::nullopt, routeKm(justInside), 1, 0, -1.0, 4.0, 240},
      {"far off", P(point(1).x, kY0 + 4 * kU), std::nullopt, tolerance, 0, 0, -1.0, 2.0, 120},
  };
  for (const Case& k : cases) {
    ReportLink link;
    link.container().routes[7] = host::testing::GoldenHostRoute();
    link.container().activeRoute = 7;
    link.container().offRouteKm = k.tolerance;
    if (k.before) {
      ASSERT_EQ(Fire(link, k.before->x, k.before->y).ok, -1) << k.what;
    }
    const Answer r = Fire(link, k.at.x, k.at.y);
    EXPECT_EQ(r.ok, -1) << k.what;
    EXPECT_EQ(r.leg, k.leg) << k.what;
    EXPECT_EQ(r.entry, k.entry) << k.what;
    if (k.km < 0) {
      EXPECT_EQ(r.km, -1.0) << k.what;
      EXPECT_EQ(r.seconds, -1) << k.what;
    } else {
      EXPECT_NEAR(r.km, k.km, 0.001) << k.what;  // the foot within a metre of the expected point
      EXPECT_EQ(r.seconds, std::lround(k.stepSeconds * r.km / k.stepKm)) << k.what;
    }
  }
}

// A road that passes within 10 m of itself: east along step 0, round by steps 1-3, then step 4 runs back
// west 5 m north of step 0. A position between the two, nearer step 0, answers step 0 before any answer
// and step 4 once the route was followed to step 3; farther than 10 m from step 4 it answers step 0 again.
TEST(TrackInfo, ARoadThatPassesNearItselfKeepsTheLaterStep) {
  const uint32_t off = 380;  // about 5 m
  const std::vector<geoPoint> shape = {P(kX0, kY0),          P(kX0 + 4 * kU, kY0),       P(kX0 + 4 * kU, kY0 - 2 * kU),
                                       P(kX0 + 2 * kU, kY0 - 2 * kU), P(kX0 + 2 * kU, kY0 - off), P(kX0 + kU, kY0 - off)};
  ASSERT_NEAR(Km(shape[0], P(kX0, kY0 - off)), 0.005, 0.0005);
  const host::Route route = Path(shape, {{"East", 0, 1, 0, 2.6, 160}, {"North", 1, 2, 0, 1.8, 110},
                                         {"West", 2, 3, 0, 1.3, 80}, {"South", 3, 4, 0, 1.7, 100},
                                         {"Back", 4, 5, 0, 0.65, 40}});
  const geoPoint between = P(kX0 + kU + kU / 2, kY0 - 150);  // 2 m from step 0, 3 m from step 4
  ASSERT_LT(Km(between, P(between.x, kY0)), Km(between, P(between.x, kY0 - off)));
  struct Case {
    const char* what;
    std::vector<geoPoint> before;
    geoPoint at;
    LONG entry;
    double km;
  };
  const Case cases[] = {
      {"before any answer, the nearer earlier step", {}, between, 0, Km(P(between.x, kY0), shape[1])},
      {"after an answer on step 3, the later step", {P(kX0 + 2 * kU, kY0 - kU)}, between, 4,
       Km(P(between.x, kY0 - off), shape[5])},
      {"after answers on steps 3 and 4, the later step",
       {P(kX0 + 2 * kU, kY0 - kU), P(kX0 + kU + kU / 4, kY0 - off)},
       between,
       4,
       Km(P(between.x, kY0 - off), shape[5])},
      {"more than 10 m from the later step, the earlier step",
       {P(kX0 + 2 * kU, kY0 - kU)},
       P(kX0 + 3 * kU, kY0),
       0,
       Km(P(kX0 + 3 * kU, kY0), shape[1])},
  };
  for (const Case& k : cases) {
    ReportLink link;
    link.container().routes[3] = route;
    link.container().activeRoute = 3;
    for (const geoPoint& p : k.before) ASSERT_EQ(Fire(link, p.x, p.y).ok, -1) << k.what;
    const Answer r = Fire(link, k.at.x, k.at.y);
    EXPECT_EQ(r.ok, -1) << k.what;
    EXPECT_EQ(r.leg, 0) << k.what;
    EXPECT_EQ(r.entry, k.entry) << k.what;
    EXPECT_NEAR(r.km, k.km, 0.001) << k.what;
  }
  // An answer of another route, or one forgotten, does not count.
  ReportLink link;
  link.container().routes[3] = route;
  link.container().routes[4] = route;
  link.container().activeRoute = 3;
  Fire(link, kX0 + 2 * kU, kY0 - kU);
  link.container().activeRoute = 4;
  EXPECT_EQ(Fire(link, between.x, between.y).entry, 0);
  link.container().activeRoute = 3;
  link.container().ForgetTrack();
  EXPECT_EQ(Fire(link, between.x, between.y).entry, 0);
}

// A step of length 0 (a departure step on the start point, one without shape points, and an arrival step
// on the last point): it answers 0 km and 0 seconds where it wins, and never divides by its length.
TEST(TrackInfo, AStepOfLengthZero) {
  const std::vector<geoPoint> shape = {P(kX0, kY0), P(kX0 + kU, kY0), P(kX0 + 2 * kU, kY0)};
  host::Route route = Path(shape, {{"Depart", 0, 0, 0, 0.0, 0}, {"Road", 0, 2, 0, 1.3, 90}, {"Arrive", 2, 2, 0, 0.0, 0}});
  struct Case {
    const char* what;
    bool noShape;  // the departure step without shape points (its start point only)
    geoPoint at;
    LONG entry;
    double km;
    LONG seconds;
  };
  const Case cases[] = {
      {"on the departure step (a tie, the earlier)", false, shape[0], 0, 0.0, 0},
      {"on the departure step without shape points", true, shape[0], 0, 0.0, 0},
      {"just past it", false, P(kX0 + 8, kY0), 1, Km(P(kX0 + 8, kY0), shape[1]) + Km(shape[1], shape[2]), -2},
      {"at the last point (a tie, the earlier)", false, shape[2], 1, 0.0, 0},
  };
  for (const Case& k : cases) {
    host::Route r = route;
    if (k.noShape) r.result.steps[0].shapeStart = r.result.steps[0].shapeEnd = -1;
    ReportLink link;
    link.container().routes[3] = r;
    link.container().activeRoute = 3;
    const Answer a = Fire(link, k.at.x, k.at.y);
    EXPECT_EQ(a.ok, -1) << k.what;
    EXPECT_EQ(a.entry, k.entry) << k.what;
    EXPECT_NEAR(a.km, k.km, 0.001) << k.what;
    const LONG seconds = k.seconds >= 0 ? k.seconds : std::lround(90 * a.km / 1.3);
    EXPECT_EQ(a.seconds, seconds) << k.what;
  }
  // After an answer on the arrival step, the same point answers it: 0 km, 0 seconds.
  ReportLink link;
  link.container().routes[3] = route;
  link.container().activeRoute = 3;
  link.container().lastTrack = host::report::ReportContainer::TrackAnswer{3, 2};
  const Answer a = Fire(link, shape[2].x, shape[2].y);
  EXPECT_EQ(a.entry, 2);
  EXPECT_EQ(a.km, 0.0);
  EXPECT_EQ(a.seconds, 0);
}

}  // namespace
