// The report's container stand-in through the real dispatch path (the report's firer, plat::fire_dispatch,
// the container's Invoke), on host routes made by hand: what it answers, what it refuses, its failure
// script, its log, the GPS track info and the small events.
#include <gtest/gtest.h>

#include <host/report/direct_copy.h>
#include <host/report/report_link.h>
#include <host/testing/report_routes.h>
#include <pellastor/route_loader.h>
#include <sarnex/sarnex.h>

#include <cmath>

#include "packed_origin.h"
#include "same_route.h"

namespace {

using host::report::ReportLink;
using host::report::ReportRule;
using host::report::RuleAction;
using pellastor::CRouteLine;
using namespace pellastor_tlb;

using Key = std::optional<LONG>;

ReportRule Rule(DISPID id, Key route, Key a, Key b, RuleAction action, bool once = false) {
  ReportRule r;
  r.id = id;
  r.route = route;
  r.a = a;
  r.b = b;
  r.action = action;
  r.once = once;
  return r;
}

using host_report_testing::kX0;
using host_report_testing::kY0;
constexpr uint32_t kStepX = 0x10000;

// A link with the golden route under key 7 and one place, "Depot", at the route's start.
struct Golden {
  explicit Golden(SHORT cookie = 1) : link(cookie) {
    link.container().routes[7] = host::testing::GoldenHostRoute();
    link.container().places = {{"Depot", kX0, kY0}};
  }
  host::report::ReportContainer& c() { return link.container(); }
  ReportLink link;
};

TEST(ReportContainer, LoadsTheGoldenRouteInTheFixedOrder) {
  for (SHORT cookie : {SHORT{0}, SHORT{7}, SHORT{-3}}) {
    Golden g(cookie);
    CRouteLine line;
    ASSERT_TRUE(g.link.Load(7, &line));
    // 10 route events, the leg count, 11 per leg, 19 per entry, the point count, 11 per point.
    EXPECT_EQ(g.c().log.size(), 124u);
    EXPECT_TRUE(g.c().errors.empty()) << g.c().errors.front();  // every event carried the cookie
    EXPECT_TRUE(g.c().refusals.empty());
    for (DISPID never : {18, 32, 46, 57}) EXPECT_EQ(g.c().counts[static_cast<size_t>(never)], 0) << never;
    EXPECT_EQ(g.c().log.front().name, "GetLineBearing");
    EXPECT_EQ(g.c().log.back().name, "GetPointDepartureTime");

    EXPECT_STREQ(line.m_strText, "Trip");
    EXPECT_DOUBLE_EQ(line.m_fDistance, 9.0);
    EXPECT_EQ(line.m_nTime, 540);
    EXPECT_EQ(line.m_nDateCreated, 1'000'000);
    EXPECT_EQ(line.m_nDateLastModified, 1'000'500);
    EXPECT_TRUE(line.m_bDisplayed);
    EXPECT_FALSE(line.m_bIsWaypointList);
    EXPECT_NEAR(line.m_fBearing, geoBearing(geoPoint{kX0, kY0}, geoPoint{kX0 + 6 * kStepX, kY0}), 1e-9);
    EXPECT_EQ(line.m_mbr.nw_lat, static_cast<LONG>(kY0));
    EXPECT_EQ(line.m_mbr.nw_lon, static_cast<LONG>(kX0));
    EXPECT_EQ(line.m_mbr.se_lon, static_cast<LONG>(kX0 + 6 * kStepX));
    ASSERT_EQ(line.GetLegCount(), 2);
    const pellastor::CRouteLeg& a = *line.GetLeg(0);
    const pellastor::CRouteLeg& b = *line.GetLeg(1);
    EXPECT_STREQ(a.m_strText, "Start to Middle");
    EXPECT_EQ(a.m_nKey, 1);
    EXPECT_EQ(b.m_nKey, 2);
    EXPECT_EQ(a.m_nRouteType, 6);
    EXPECT_DOUBLE_EQ(a.m_fDistance, 5.0);
    EXPECT_EQ(a.m_nTime, 300);
    EXPECT_EQ(b.m_nTimeFromStart, 300);
    EXPECT_DOUBLE_EQ(b.m_fDistanceFromStart, 5.0);
    EXPECT_EQ(a.m_mbr.se_lon, static_cast<LONG>(kX0 + 4 * kStepX));
    ASSERT_EQ(a.GetItinCount(), 2);
    ASSERT_EQ(b.GetItinCount(), 1);
    const pellastor::CItinEntry& e = *a.GetItin(1);
    EXPECT_STREQ(e.m_strName, "B Road");
    EXPECT_EQ(e.m_nRoadType, 3);
    EXPECT_EQ(e.m_nRoadTypeModifier, 1);
    EXPECT_EQ(e.m_nDirection, 4);
    EXPECT_EQ(e.m_nTimeFromStart, 120);
    EXPECT_EQ(e.m_nStopIndex, 1);
    EXPECT_EQ(e.m_nStartX, kX0 + 2 * kStepX);
    EXPECT_EQ(e.m_nStartY, kY0);
    EXPECT_EQ(a.GetItin(0)->m_nPlaceID, 1);
    EXPECT_STREQ(a.GetItin(0)->m_strPlaceName, "Depot");
    EXPECT_EQ(b.GetItin(0)->m_nStopIndex, 2);
    ASSERT_EQ(line.GetPointCount(), 3);
    const pellastor::CRoutePoint& m = *line.GetPoint(1);
    EXPECT_STREQ(m.m_strText, "Middle");
    EXPECT_STREQ(m.m_strNote, "coffee");
    EXPECT_EQ(m.m_nKey, 2);
    EXPECT_EQ(m.m_nReferenceNumber, 2);
    EXPECT_EQ(m.m_nType, 0);
    EXPECT_EQ(m.m_nAttribute, pellastor::kPointIsStop | pellastor::kPointHasStay);
    EXPECT_EQ(m.m_nDuration, 600);
    EXPECT_EQ(line.GetPoint(0)->m_nAttribute, pellastor::kPointIsStop);
    EXPECT_EQ(line.GetPoint(0)->m_nPlaceID, 1);
    const bool endNear = geoDistance(geoPoint{kX0, kY0}, geoPoint{kX0 + 6 * kStepX, kY0}) <= 2.0;
    EXPECT_EQ(line.GetPoint(2)->m_nPlaceID, endNear ? 1 : 0);
  }
}

// The events give what writing the container's values straight into the records gives.
TEST(ReportContainer, EventsGiveWhatADirectCopyGives) {
  for (const host::Route& route : {host::testing::GoldenHostRoute(), host::testing::UncalculatedHostRoute()}) {
    Golden g;
    g.c().routes[-5] = route;
    CRouteLine line;
    ASSERT_TRUE(g.link.Load(-5, &line));
    host_report_testing::ExpectSameRoute(line, host::report::CopyHostRoute(-5, route, g.c().places));
  }
}

TEST(ReportContainer, AnUncalculatedRouteIsAWaypointList) {
  ReportLink link;
  link.container().routes[40000] = host::testing::UncalculatedHostRoute();
  CRouteLine line;
  ASSERT_TRUE(link.Load(40000, &line));
  EXPECT_TRUE(line.m_bIsWaypointList);
  EXPECT_EQ(line.GetLegCount(), 0);
  EXPECT_EQ(line.m_fDistance, 0.0);
  ASSERT_EQ(line.GetPointCount(), 3);
  EXPECT_STREQ(line.GetPoint(2)->m_strText, "End");
  EXPECT_EQ(line.m_nKey, 40000);
  // A key the container does not hold fails the first event.
  CRouteLine none;
  EXPECT_FALSE(link.Load(65537, &none));
  EXPECT_EQ(link.container().LastFailure(), "GetLineBearing");
}

TEST(ReportContainer, RefusesEventsOffTheTable) {
  Golden g;
  struct Case {
    DISPID id;
    UINT args;
    HRESULT expected;
  };
  for (const Case& c : {Case{0, 0, DISP_E_MEMBERNOTFOUND}, Case{67, 1, DISP_E_MEMBERNOTFOUND},
                        Case{kEv_ExitFocus, 2, DISP_E_BADPARAMCOUNT}, Case{kEv_GetLineText, 1, DISP_E_BADPARAMCOUNT}}) {
    VARIANT v[2]{};
    plat::SetVariantI2(v[0], 1);
    plat::SetVariantI2(v[1], 1);
    DISPPARAMS p{v, nullptr, c.args, 0};
    EXPECT_EQ(g.c().Invoke(c.id, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr), c.expected) << c.id;
  }
  EXPECT_EQ(g.c().refusals.size(), 4u);
  EXPECT_TRUE(g.c().log.empty());
  // Another cookie than the host gave is an error of the log.
  g.link.firer().SetControlCookie(5);
  g.link.firer().Fire_ExitFocus();
  ASSERT_EQ(g.c().errors.size(), 1u);
  EXPECT_EQ(g.c().errors[0], "ExitFocus carried cookie 5, not 1");
}

TEST(ReportContainer, FollowsItsFailureScript) {
  struct Case {
    const char* what;
    ReportRule rule;
    bool loads;
    std::string failure;
  };
  ReportRule itinName = Rule(kEv_GetItinName, std::nullopt, 2, 0, RuleAction::Fail);
  ReportRule pointText = Rule(kEv_GetPointText, 7, 1, std::nullopt, RuleAction::Fail);
  ReportRule legText = Rule(kEv_GetLegText, std::nullopt, std::nullopt, std::nullopt, RuleAction::Ignore);
  ReportRule pointType = Rule(kEv_GetPointType, std::nullopt, 2, std::nullopt, RuleAction::Fail);
  ReportRule hugeCount = Rule(kEv_GetItinCount, std::nullopt, 1, std::nullopt, RuleAction::Answer);
  hugeCount.answer = [](const pellastor::EventCall& c) {
    c.WriteShort(3, -1);
    c.WriteLong(4, 0x7FFFFFFF);
  };
  ReportRule otherRoute = Rule(kEv_GetItinName, 8, std::nullopt, std::nullopt, RuleAction::Fail);
  for (const Case& c : {Case{"an entry of the second leg", itinName, false, "GetItinName (leg key 2, entry 0)"},
                        Case{"an optional text", pointText, true, "GetPointText (point 1)"},
                        Case{"an ignored text", legText, true, ""},
                        Case{"a required point event", pointType, false, "GetPointType (point 2)"},
                        Case{"a count beyond the limit", hugeCount, false, ""},
                        Case{"another route's rule", otherRoute, true, ""}}) {
    Golden g;
    g.c().rules = {c.rule};
    CRouteLine line;
    EXPECT_EQ(g.link.Load(7, &line), c.loads) << c.what;
    EXPECT_EQ(g.c().LastFailure(), c.failure) << c.what;
    if (c.loads) {
      EXPECT_EQ(line.GetLegCount(), 2) << c.what;
    }
  }
  // An optional text that failed, and one left unanswered, are empty; the rest of the route is there.
  Golden g;
  g.c().rules = {pointText, legText};
  CRouteLine line;
  ASSERT_TRUE(g.link.Load(7, &line));
  EXPECT_STREQ(line.GetPoint(1)->m_strText, "");
  EXPECT_STREQ(line.GetPoint(2)->m_strText, "End");
  EXPECT_STREQ(line.GetLeg(0)->m_strText, "");
  EXPECT_STREQ(line.GetLeg(0)->GetItin(0)->m_strName, "A Street");
}

TEST(ReportContainer, AnswersAndCallBacks) {
  Golden g;
  // A longitude of +180 degrees is refused by the entry: its start point stays (0, 0).
  ReportRule edge = Rule(kEv_GetItinStartGeo, std::nullopt, 1, 0, RuleAction::Answer);
  edge.answer = [](const pellastor::EventCall& c) {
    c.WriteShort(4, -1);
    c.WriteLong(5, static_cast<LONG>(kY0));
    c.WriteLong(6, static_cast<LONG>(0xDA000000u));
  };
  // A host action inside an event, once: the route is renamed before its name is answered.
  ReportRule rename = Rule(kEv_GetLineText, std::nullopt, std::nullopt, std::nullopt, RuleAction::CallBack, true);
  rename.callback = [&] { g.c().routes[7].name = "Renamed"; };
  g.c().rules = {edge, rename};
  CRouteLine line;
  ASSERT_TRUE(g.link.Load(7, &line));
  EXPECT_EQ(line.GetLeg(0)->GetItin(0)->m_nStartX, 0u);
  EXPECT_EQ(line.GetLeg(0)->GetItin(0)->m_nStartY, 0u);
  EXPECT_EQ(line.GetLeg(0)->GetItin(1)->m_nStartX, kX0 + 2 * kStepX);
  EXPECT_STREQ(line.m_strText, "Renamed");
  EXPECT_EQ(g.c().rules.size(), 1u);  // the once rule is gone
  // The log holds each event's arguments and outputs.
  const host::report::ReportLogEntry& text = g.c().log[8];
  EXPECT_EQ(text.name, "GetLineText");
  EXPECT_EQ(text.inputs, std::vector<LONG>{7});
  EXPECT_EQ(text.outputs, "-1, \"Renamed\"");
}

TEST(ReportContainer, GpsTrackInfo) {
  Golden g;
  SHORT ok = 5;
  LONG leg = 9, entry = 9, seconds = 9;
  double km = 9;
  auto fire = [&] { g.link.firer().Fire_GetCurrentGPSTrackInfo(&ok, &leg, &entry, &km, &seconds); };
  fire();
  EXPECT_EQ(ok, 0);  // no active route, no position
  g.c().activeRoute = 7;
  fire();
  EXPECT_EQ(ok, 0);
  // On the shape of B Road (points 2-4), at point 3: the rest of the step is the segment 3-4.
  g.c().position = std::make_pair(kX0 + 3 * kStepX, kY0);
  fire();
  const double rest = geoDistance(geoPoint{kX0 + 3 * kStepX, kY0}, geoPoint{kX0 + 4 * kStepX, kY0});
  EXPECT_EQ(ok, -1);
  EXPECT_EQ(leg, 0);
  EXPECT_EQ(entry, 1);
  EXPECT_NEAR(km, rest, 1e-9);
  EXPECT_EQ(seconds, std::lround(180 * rest / 3.0));
  // Point 4 lies on B Road and C Lane alike: the earlier step wins.
  g.c().position = std::make_pair(kX0 + 4 * kStepX, kY0);
  fire();
  EXPECT_EQ(leg, 0);
  EXPECT_EQ(entry, 1);
  EXPECT_NEAR(km, 0.0, 1e-9);
  // Beyond the tolerance: off route, with the nearest step.
  g.c().position = std::make_pair(kX0 + 5 * kStepX, kY0 + 0x10000u);
  fire();
  EXPECT_EQ(ok, -1);
  EXPECT_EQ(leg, 1);
  EXPECT_EQ(entry, 0);
  EXPECT_EQ(km, -1.0);
  EXPECT_EQ(seconds, -1);
  g.c().offRouteKm = 5.0;
  fire();
  EXPECT_GT(km, 0.0);
}

TEST(ReportContainer, SmallEvents) {
  Golden g;
  g.c().declination = 10.0;
  struct Case {
    double in, out;
  };
  for (const Case& c : {Case{5.0, 355.0}, Case{100.0, 90.0}, Case{10.0, 0.0}, Case{365.0, 355.0}}) {
    double v = c.in;
    g.link.firer().Fire_AdjustBearing(LONG{1}, LONG{2}, SHORT{0}, SHORT{1}, &v);
    EXPECT_DOUBLE_EQ(v, c.out) << c.in;
  }
  for (LONG id : {0, 1, 2, -1}) {
    BSTR name = SysAllocString(u"old");
    g.link.firer().Fire_GetPlaceName(id, &name);
    EXPECT_EQ(plat::bstr_to_cp1252(name), id == 1 ? "Depot" : "") << id;
    SysFreeString(name);
  }
  SHORT ok = 0;
  LONG key = 0;
  g.link.firer().Fire_GetNextLine(&ok, &key);
  EXPECT_EQ(ok, -1);
  EXPECT_EQ(key, 7);
  g.link.firer().Fire_SetMapCenter(LONG{1}, LONG{2}, LONG{3}, LONG{4});
  g.link.firer().Fire_ShowRoute(LONG{7}, SHORT{-1});
  g.link.firer().Fire_ExitFocus();
  EXPECT_EQ(g.c().notifications,
            (std::vector<std::string>{"GetNextLine()", "SetMapCenter(1, 2, 3, 4)", "ShowRoute(7, -1)", "ExitFocus()"}));
}

}  // namespace
