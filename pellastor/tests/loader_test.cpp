// The loader through the real dispatch path: the firer, plat::fire_dispatch and the test container's
// Invoke, whose log judges the order of the events.
#include "report_fixture.h"

#include <pellastor/route_loader.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace pellastor;
using namespace pellastor_tlb;
using pellastor::testing::GoldenRoute;
using pellastor::testing::ModelContainer;
using pellastor::testing::Wired;
using Action = ModelContainer::Action;

// The events of one route in the loader's fixed order, for a route of the given shape.
std::vector<DISPID> GoldenOrder(const std::vector<int>& entriesPerLeg, int points) {
  // The tests load a route by firing events at a test container, which answers from a stored route
  // or by scripted rules, and then check the filled route and the container's log. This list is
  // the expected log: 11 events for the route, 11 for each leg, 19 for each entry, one point count
  // and 11 for each point. A count comes right before the records it announces.
  std::vector<DISPID> o = {kEv_GetLineBearing, kEv_GetLineCurrentPointIndex, kEv_GetLineDateCreated,
                           kEv_GetLineDateLastModified, kEv_GetLineDisplayed, kEv_GetLineDistance,
                           kEv_GetLineIsWaypointList, kEv_GetLineMBR, kEv_GetLineText, kEv_GetLineTime,
                           kEv_GetLegCount};
  for (int entries : entriesPerLeg) {
    o.insert(o.end(), {kEv_GetLegBearing, kEv_GetLegDistance, kEv_GetLegDistanceFromStart, kEv_GetLegMBR,
                       kEv_GetLegRouteType, kEv_GetLegKVID, kEv_GetLegText, kEv_GetLegTime, kEv_GetLegTimeFromStart,
                       kEv_GetLegKey, kEv_GetItinCount});
    // kEv_GetPlaceName stands twice in an entry, once after the exit ID and once after the place
    // ID.
    for (int k = 0; k < entries; ++k)
      o.insert(o.end(), {kEv_GetItinBearing, kEv_GetItinHeadBearing, kEv_GetItinTailBearing, kEv_GetItinCfcc,
                         kEv_GetItinDirection, kEv_GetItinDistance, kEv_GetItinDistanceFromStart, kEv_GetItinExitID,
                         kEv_GetPlaceName, kEv_GetItinMBR, kEv_GetItinName, kEv_GetItinPlaceID, kEv_GetPlaceName,
                         kEv_GetItinRoadType, kEv_GetItinStopIndex, kEv_GetItinTime, kEv_GetItinTimeFromStart,
                         kEv_GetRoadTypeModifier, kEv_GetItinStartGeo});
  }
  // Points come after the legs and their entries, not between them.
  o.push_back(kEv_GetPointCount);
  for (int p = 0; p < points; ++p)
    o.insert(o.end(), {kEv_GetPointExitID, kEv_GetPointGeoPoint, kEv_GetPointKey, kEv_GetPointNote,
                       kEv_GetPointPlaceID, kEv_GetPointText, kEv_GetPointReferenceNumber, kEv_GetPointType,
                       kEv_GetPointAttribute, kEv_GetPointDuration, kEv_GetPointDepartureTime});
  return o;
}

void ExpectSameRoute(const CRouteLine& got, const CRouteLine& want) {
  EXPECT_EQ(got.m_strText, want.m_strText);
  EXPECT_EQ(got.m_nKey, want.m_nKey);
  EXPECT_EQ(got.m_bDisplayed, want.m_bDisplayed);
  EXPECT_EQ(got.m_nTime, want.m_nTime);
  EXPECT_EQ(got.m_nDateCreated, want.m_nDateCreated);
  // A fatal check, because the loop below indexes both routes with the wanted count. It leaves
  // only this function; the calling test goes on.
  ASSERT_EQ(got.GetLegCount(), want.GetLegCount());
  for (int32_t l = 0; l < want.GetLegCount(); ++l) {
    const CRouteLeg& g = got.m_legs[l];
    const CRouteLeg& w = want.m_legs[l];
    EXPECT_EQ(g.m_strText, w.m_strText);
    EXPECT_EQ(g.m_nKey, w.m_nKey);
    EXPECT_EQ(g.m_nRouteType, w.m_nRouteType);
    EXPECT_EQ(g.m_fDistanceFromStart, w.m_fDistanceFromStart);
    // Stops here on a wrong count as well, before the entries are indexed.
    ASSERT_EQ(g.GetItinCount(), w.GetItinCount());
    for (int32_t k = 0; k < w.GetItinCount(); ++k) {
      const CItinEntry& ge = g.m_itins[k];
      const CItinEntry& we = w.m_itins[k];
      EXPECT_EQ(ge.m_strName, we.m_strName);
      EXPECT_EQ(ge.m_fDistance, we.m_fDistance);
      EXPECT_EQ(ge.m_nTime, we.m_nTime);
      EXPECT_EQ(ge.m_nDirection, we.m_nDirection);
      EXPECT_EQ(ge.m_fHeadBearing, we.m_fHeadBearing);
      EXPECT_EQ(ge.m_fTailBearing, we.m_fTailBearing);
      EXPECT_EQ(ge.m_nStartX, we.m_nStartX);
      EXPECT_EQ(ge.m_nStartY, we.m_nStartY);
      EXPECT_EQ(ge.m_mbr.se_lon, we.m_mbr.se_lon);
    }
  }
  ASSERT_EQ(got.GetPointCount(), want.GetPointCount());
  for (int32_t p = 0; p < want.GetPointCount(); ++p) {
    EXPECT_EQ(got.m_points[p].m_strText, want.m_points[p].m_strText);
    EXPECT_EQ(got.m_points[p].m_strNote, want.m_points[p].m_strNote);
    EXPECT_EQ(got.m_points[p].m_nX, want.m_points[p].m_nX);
    EXPECT_EQ(got.m_points[p].m_nAttribute, want.m_points[p].m_nAttribute);
    EXPECT_EQ(got.m_points[p].m_nDuration, want.m_points[p].m_nDuration);
    EXPECT_EQ(got.m_points[p].m_nReferenceNumber, want.m_points[p].m_nReferenceNumber);
  }
}

TEST(RouteLoader, GoldenOrderOfTheEventsAndTheRouteBack) {
  // The control cookie must travel with the events unchanged, including zero and a negative value.
  for (SHORT cookie : {SHORT{0}, SHORT{7}, SHORT{-3}}) {
    Wired w;
    w.owner->firer.SetControlCookie(cookie);
    w.container->routes[7] = GoldenRoute();
    w.container->place_names[2] = "Springfield";
    CRouteLine line;
    ASSERT_TRUE(LoadRoute(&w.owner->firer, 7, &line));
    EXPECT_EQ(w.container->log, GoldenOrder({2, 1}, 3));
    // Two legs with 2 and 1 entries and three points: 11 + 2 * 11 + 3 * 19 + 1 + 3 * 11 = 124.
    EXPECT_EQ(w.container->log.size(), 124u);
    // The parentheses build a vector with one copy of the cookie for each logged event.
    EXPECT_EQ(w.container->cookies, std::vector<SHORT>(w.container->log.size(), cookie));
    EXPECT_TRUE(w.container->refusals.empty());
    ExpectSameRoute(line, GoldenRoute());
    // ExpectSameRoute leaves the place names out, because they come from the container's own table
    // and not from the stored route.
    EXPECT_EQ(line.m_legs[0].m_itins[1].m_strPlaceName, CString("Springfield"));
    EXPECT_EQ(line.m_legs[0].m_itins[0].m_strPlaceName, CString(""));
    // The event table marks some events as never fired; the loader must not use one of those.
    for (DISPID id : w.container->log) EXPECT_FALSE(FindEvent(id)->never_fired) << FindEvent(id)->name;
  }
}

TEST(RouteLoader, NoFirerNoRouteOrNoSink) {
  Wired w;
  CRouteLine line;
  EXPECT_FALSE(LoadRoute(nullptr, 7, &line));
  EXPECT_FALSE(LoadRoute(&w.owner->firer, 7, nullptr));
  // Both calls give up before the first event is fired.
  EXPECT_TRUE(w.container->log.empty());
}

// A script of the container and what the load then gives.
struct ScriptCase {
  const char* what;
  // Rules replace the container's normal answer for the events they match; the others are answered
  // from the stored route.
  std::vector<ModelContainer::Rule> rules;
  bool loads;
  // legs and points are compared only when the load succeeds; for an abandoned route they are
  // placeholders.
  int legs;
  int points;
};

std::vector<ScriptCase> ScriptCases() {
  // The optional a and b narrow a rule to one record; left empty, they match whatever the event
  // carries. For leg and point events a counts from 0, but for entry events a is 1 for the first
  // leg while b counts from 0. So {2, 0} is the first entry of the second leg, the third entry of
  // the route.
  auto fail = [](DISPID id, std::optional<LONG> a = {}, std::optional<LONG> b = {}) {
    return ModelContainer::Rule{id, a, b, Action::Fail};
  };
  // The cases show which failures the loader tolerates: a failed point text or note leaves the
  // load running, and a failed leg or point count acts as 0. A failed entry name, leg key or point
  // type abandons the whole route.
  return {
      {"only the route events and a point count of 0",
       {ModelContainer::Rule{kEv_GetLegCount, {}, {}, Action::Ignore},
        ModelContainer::Rule{kEv_GetPointCount, {}, {}, Action::Answer, false,
                             [](const EventCall& c) {
                               // Slot 2 takes the success flag, where -1 is the COM value for
                               // true, and slot 3 the count.
                               c.WriteShort(2, -1);
                               c.WriteLong(3, 0);
                             }}},
       true, 0, 0},
      {"GetItinName fails in the third entry of the second leg", {fail(kEv_GetItinName, 2, 0)}, false, 0, 0},
      {"GetPointText fails: the point keeps an empty text", {fail(kEv_GetPointText, 1)}, true, 2, 3},
      {"GetPointType fails: abandoned", {fail(kEv_GetPointType, 1)}, false, 0, 0},
      {"GetPointNote fails: the load goes on", {fail(kEv_GetPointNote, 0)}, true, 2, 3},
      {"a failed GetPointCount gives a route without points", {fail(kEv_GetPointCount)}, true, 2, 0},
      {"GetLegKey fails: abandoned", {fail(kEv_GetLegKey, 1)}, false, 0, 0},
      {"a failed GetLegCount gives no legs (its count stays 0)", {fail(kEv_GetLegCount)}, true, 0, 3},
      {"the flag of GetLegCount is not looked at",
       {ModelContainer::Rule{kEv_GetLegCount, {}, {}, Action::Answer, false,
                             [](const EventCall& c) {
                               // The flag says failure, yet the count of 2 beside it is still used
                               // and both legs load.
                               c.WriteShort(2, 0);
                               c.WriteLong(3, 2);
                             }}},
       true, 2, 3},
  };
}

TEST(RouteLoader, FailureScripts) {
  for (const ScriptCase& c : ScriptCases()) {
    SCOPED_TRACE(c.what);
    // Each script gets its own container, so rules and log do not carry over to the next one.
    Wired w;
    w.container->routes[7] = GoldenRoute();
    w.container->rules = c.rules;
    CRouteLine line;
    const bool loaded = LoadRoute(&w.owner->firer, 7, &line);
    EXPECT_EQ(loaded, c.loads);
    if (!loaded) continue;
    EXPECT_EQ(line.GetLegCount(), c.legs);
    EXPECT_EQ(line.GetPointCount(), c.points);
  }
}

TEST(RouteLoader, FailedTextKeepsThePointWithAnEmptyText) {
  Wired w;
  w.container->routes[7] = GoldenRoute();
  w.container->rules = {{kEv_GetPointText, 1, {}, Action::Fail}};
  CRouteLine line;
  ASSERT_TRUE(LoadRoute(&w.owner->firer, 7, &line));
  EXPECT_EQ(line.m_points[1].m_strText, CString(""));
  // The other fields of the same point still arrive; only the failed text is empty.
  EXPECT_EQ(line.m_points[1].m_strNote, CString("note of Middle"));
}

TEST(RouteLoader, ALongitudeOfPlus180KeepsTheStartPointAtZero) {
  Wired w;
  w.container->routes[7] = GoldenRoute();
  w.container->rules = {{kEv_GetItinStartGeo, 2, 0, Action::Answer, false, [](const EventCall& c) {
                           c.WriteShort(4, -1);
                           // This bit pattern is the lowest LONG, as 2^31 has no positive LONG;
                           // the cast passes the bits on unchanged.
                           c.WriteLong(5, static_cast<LONG>(0x80000000u));
                           c.WriteLong(6, static_cast<LONG>(0xDA000000u));
                         }}};
  CRouteLine line;
  ASSERT_TRUE(LoadRoute(&w.owner->firer, 7, &line));
  EXPECT_EQ(line.m_legs[1].m_itins[0].m_nStartX, 0u);
  // The latitude is dropped together with the longitude, so the start point is never half set.
  EXPECT_EQ(line.m_legs[1].m_itins[0].m_nStartY, 0u);
}

// The one success flag is kept as it is: an event the container leaves unanswered counts as answered
// and keeps the field's default.
TEST(RouteLoader, AnUnansweredEventCountsAsAnsweredWithTheDefault) {
  Wired w;
  w.container->routes[7] = GoldenRoute();
  // The 0 here and the 1, 0 after it both lead to the first leg: the leg event counts legs from 0,
  // the entry event from 1.
  w.container->rules = {{kEv_GetLegRouteType, 0, {}, Action::Ignore}, {kEv_GetItinDirection, 1, 0, Action::Ignore}};
  CRouteLine line;
  ASSERT_TRUE(LoadRoute(&w.owner->firer, 7, &line));
  // 6 and, below, 2 are the defaults that stay when no answer is written.
  EXPECT_EQ(line.m_legs[0].m_nRouteType, 6);
  EXPECT_EQ(line.m_legs[0].m_itins[0].m_nDirection, 2);
  // The second entry is answered as usual, which shows that the rule touched only the first.
  EXPECT_EQ(line.m_legs[0].m_itins[1].m_nDirection, 5);
}

// An unanswered text event gives the empty text, not the text of the event before it.
TEST(RouteLoader, AnUnansweredTextEventGivesTheEmptyText) {
  Wired w;
  w.container->routes[7] = GoldenRoute();
  // The place name is fetched shortly before the entry's name, so a text left over from that event
  // would show up as "Shelbyville" in m_strName.
  w.container->place_names[3] = "Shelbyville";
  w.container->rules = {{kEv_GetLegText, 0, {}, Action::Ignore},
                        {kEv_GetItinName, 2, 0, Action::Ignore},
                        {kEv_GetPointNote, 2, {}, Action::Ignore}};
  CRouteLine line;
  ASSERT_TRUE(LoadRoute(&w.owner->firer, 7, &line));
  EXPECT_EQ(line.m_legs[0].m_strText, CString(""));           // not the route's name
  EXPECT_EQ(line.m_legs[1].m_itins[0].m_strName, CString(""));  // not the exit's place name
  EXPECT_EQ(line.m_legs[1].m_itins[0].m_strPlaceName, CString("Shelbyville"));
  EXPECT_EQ(line.m_points[2].m_strNote, CString(""));
}

// A count of two billion followed by silence: abandoned at once, not two billion default records.
TEST(RouteLoader, AHugeCountAbandonsTheRouteAtOnce) {
  for (DISPID count : {kEv_GetLegCount, kEv_GetItinCount, kEv_GetPointCount}) {
    Wired w;
    w.container->routes[7] = GoldenRoute();
    // GetItinCount also carries the leg, which moves its outputs one slot on: flag in 3 and count
    // in 4, against 2 and 3 for the other two counts.
    const size_t outIndex = count == kEv_GetItinCount ? 4 : 3;
    w.container->rules = {{count, {}, {}, Action::Answer, false, [outIndex](const EventCall& c) {
                             c.WriteShort(outIndex - 1, -1);
                             c.WriteLong(outIndex, std::numeric_limits<LONG>::max());
                           }}};
    CRouteLine line;
    EXPECT_FALSE(LoadRoute(&w.owner->firer, 7, &line)) << FindEvent(count)->name;
    // A full load of this route takes 124 events, so a log below 200 shows that the loader did not
    // start asking for the announced records.
    EXPECT_LT(w.container->log.size(), 200u);
  }
}

TEST(RouteLoader, TextsAreCutAtTheirFirstNulAndConvertedToWindows1252) {
  Wired w;
  w.container->routes[7] = GoldenRoute();
  w.container->rules = {{kEv_GetLineText, {}, {}, Action::Answer, false, [](const EventCall& c) {
                           c.WriteShort(2, -1);
                           // The length of 9 is given explicitly, four characters, the NUL and
                           // "tail"; built from the bare literal, the view would end at the NUL
                           // and the cut would not be tested.
                           c.WriteText(3, std::string_view("Caf\xE9\0tail", 9));
                         }}};
  CRouteLine line;
  ASSERT_TRUE(LoadRoute(&w.owner->firer, 7, &line));
  // 0xE9 is the single Windows-1252 byte for an e with an acute accent.
  EXPECT_EQ(line.m_strText, CString("Caf\xE9"));
}

}  // namespace
