// The Radar run through code 45 with the fake router: the origin, the warning, the region query, the
// place-information fill-in, the search area handed to the router and narrowed, the routes per
// candidate, the records and their directions, the messages to the control and the button caption;
// after every run the router's overlay is clear and its connectivity switch as before.
#include "radar_engine_fixture.h"

#include <lumera/component/exit_code.h>

namespace lumera::testing {
namespace {

// A fuel code that IsRadarExitCode accepts. A destination carrying it gets the exit note on its
// last direction line when routed, and the wording "Exit is" instead of "Destination is" when not.
constexpr uint32_t kGasAtExit = 0x8813DF5;
// The messages are compared as whole strings in the form the fake control records them, so a
// changed code, argument type or phase text in the run fails these tests even when the order is
// still right.
constexpr const char* kFinished = "Message(12, EMPTY, EMPTY)";
constexpr const char* kClear = "Message(10, EMPTY, EMPTY)";
constexpr const char* kBegin0 = "Message(9, I4:0, EMPTY)";
constexpr const char* kPreparing = "Message(11, BSTR:Preparing..., I4:0)";
constexpr const char* kSorting = "Message(11, BSTR:Sorting..., I4:0)";

// One GPS state and the origin type the run must record for it: 4 when the GPS position is taken,
// 3 when the run falls back to the map centre.
struct OriginCase {
  LONG tracking;
  double lat, lon;
  SHORT fix;
  int32_t type;
};

// The GPS position counts only with tracking non-zero, a fix of 2 or 3 and coordinates in range.
// Latitude includes both poles, so 90.0 passes and 90.000001 does not; longitude is half open, so
// -180.0 passes and 180.0 falls back to the centre. A NaN in either coordinate also falls back.
TEST_F(RadarEngineTest, OriginFromTheGpsOrTheMapCentre) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const OriginCase cases[] = {
      {1, 90.0, 8.0, 3, 4},   {1, -90.0, 8.0, 2, 4},  {1, 50.0, -180.0, 3, 4}, {1, 50.0, 180.0, 3, 3},
      {1, nan, 8.0, 3, 3},    {1, 50.0, nan, 3, 3},   {1, 50.0, 8.0, 0, 3},    {1, 50.0, 8.0, 1, 3},
      {0, 50.0, 8.0, 3, 3},   {5, 50.5, 8.5, 2, 4},   {1, 90.000001, 8.0, 3, 3},
  };
  for (const OriginCase& k : cases) {
    host_->tracking = k.tracking;
    host_->lat = k.lat;
    host_->lon = k.lon;
    host_->fix = k.fix;
    host_->answers = {2};  // the warning, when shown, is cancelled: the origin is kept
    Run();
    SCOPED_TRACE(std::to_string(k.lat) + "," + std::to_string(k.lon) + " fix " + std::to_string(k.fix));
    EXPECT_EQ(s().LastRadarSearchType, k.type);
    // The expected point follows the type: the packed GPS degrees for 4, the map centre for 3.
    // Both must be stored even though a cancelled warning ends the run, so the origin is recorded
    // before the box is answered.
    const PackedPoint expected = k.type == 4 ? At(k.lon, k.lat) : Centre();
    EXPECT_EQ(static_cast<uint32_t>(s().LastRadarSearchStartGeolat), expected.y);
    EXPECT_EQ(static_cast<uint32_t>(s().LastRadarSearchStartGeolon), expected.x);
    // The fix is kept only for a GPS origin. A centre origin stores -1 even where the host
    // reported a good fix, as with tracking 0 and fix 3.
    EXPECT_EQ(s().LastRadarSearchGPSStatus, k.type == 4 ? k.fix : -1);
  }
}

// A centre packed as 0,0 is refused as an origin before the warning, the region query and any
// router call. FINISHED is still sent, without a CLEAR, because no list was begun.
TEST_F(RadarEngineTest, AnInvalidOriginEndsWithFinishedOnly) {
  SetCentre({0, 0});
  source_.Add(1, kGas, "Fuel", NorthOfOrigin(1));
  Run();
  EXPECT_EQ(Messages(), std::vector<std::string>{kFinished});
  EXPECT_TRUE(router_->log.empty());
  EXPECT_EQ(source_.queries, 0);
  EXPECT_TRUE(host_->boxes.empty());
}

TEST_F(RadarEngineTest, TheWarningAndItsCheckBox) {
  source_.Add(1, kGas, "Fuel", NorthOfOrigin(1));
  router_->ScriptRoute(NorthOfOrigin(1).x, NorthOfOrigin(1).y, TwoStepRoute(NorthOfOrigin(1)));
  const std::string box =
      "Check(GPS position is unavailable.  Radar search will use current map center.|Do not show this warning "
      "again.|33|0)";
  // Cancel: nothing but FINISHED.
  host_->answers = {2};
  Run();
  // The box text is matched whole, including the check box label, so a reworded warning must be
  // changed here as well.
  EXPECT_EQ(host_->boxes, std::vector<std::string>{box});
  EXPECT_EQ(Messages(), std::vector<std::string>{kFinished});
  // Cancelling leaves the setting at 1, so the next run asks again; only the ticked box answered
  // with OK turns it off.
  EXPECT_EQ(c().settings().radarShowWarn, 1);
  // OK with the box ticked: the run goes on and the warning is off from now on.
  control_->calls.clear();
  host_->boxes.clear();
  host_->answers = {1};
  host_->tick = true;
  Run();
  EXPECT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(c().settings().radarShowWarn, 0);
  ASSERT_EQ(Destinations().size(), 1u);
  // The boxes are emptied before a third run, so that an empty list afterwards shows the stored
  // setting kept the warning away and not just that no second box was added.
  host_->boxes.clear();
  Run();
  EXPECT_TRUE(host_->boxes.empty());
}

TEST_F(RadarEngineTest, TheWarningIsNotShownForAGpsOrigin) {
  host_->tracking = 1;
  source_.Add(1, kGas, "Fuel", NorthOfOrigin(1));
  Run();
  EXPECT_TRUE(host_->boxes.empty());
  EXPECT_EQ(s().LastRadarSearchType, 4);
  EXPECT_EQ(Destinations().size(), 1u);
}

// The data connection is checked before an origin is chosen: the search type stays 0 and no
// warning appears. This differs from a driver that goes away while the warning is up, where the
// run has already begun and ends with CLEAR and FINISHED.
TEST_F(RadarEngineTest, WithoutADataConnectionOnlyFinished) {
  c().DataDriverRemoved(1, static_cast<IQuorvelFramework_DataDriver*>(driver_));
  Run();
  EXPECT_EQ(Messages(), std::vector<std::string>{kFinished});
  EXPECT_TRUE(host_->boxes.empty());
  EXPECT_EQ(s().LastRadarSearchType, 0);
}

TEST_F(RadarEngineTest, ARegionQueryErrorIsShownUnchanged) {
  // The tags and the percent sign are there to catch any formatting of the text on its way to the
  // box. Used as a format string, the trailing "100%." would not come out as written.
  source_.error = "The <b>points</b> are unreadable: 100%.";
  Run();
  ASSERT_EQ(host_->boxes.size(), 2u);  // the warning, then the error
  EXPECT_EQ(host_->boxes[1], "Box(The <b>points</b> are unreadable: 100%.|48)");
  // A run that has sent its begin message must also send CLEAR before FINISHED, even when the
  // query failed and nothing was listed.
  EXPECT_EQ(Messages(), (std::vector<std::string>{kBegin0, kPreparing, kClear, kFinished}));
  EXPECT_TRUE(router_->log.empty());
  EXPECT_EQ(s().RadarInProgress, 0);
}

TEST_F(RadarEngineTest, NoCandidatesEndsWithoutDestinations) {
  // The default run uses a 10 km radius, so a station 30 km away is never a candidate. The
  // messages are the same as after a query error, and the router is not touched because there is
  // no area to prepare.
  source_.Add(1, kGas, "Far", NorthOfOrigin(30));
  Run();
  EXPECT_EQ(Messages(), (std::vector<std::string>{kBegin0, kPreparing, kClear, kFinished}));
  EXPECT_TRUE(Destinations().empty());
  EXPECT_TRUE(router_->log.empty());
}

// The host's place lookup is asked only for a candidate whose info[0] is empty. Two candidates
// therefore cost one lookup, and the one already holding "Already" keeps its text.
TEST_F(RadarEngineTest, PlaceInformationFillsCandidatesWithoutASecondName) {
  host_->capable = 1;
  source_.Add(1, kGas, "Fuel", NorthOfOrigin(1));
  source_.Add(2, kGas, "Named", NorthOfOrigin(2));
  source_.records[1].info[0] = "Already";
  Run();
  ASSERT_EQ(c().radarCandidates().GetSize(), 2);
  const WDLPOIInfo& first = c().radarCandidates()[0];
  EXPECT_EQ(Text(first.info[0]), "Springfield");
  EXPECT_EQ(Text(first.info[1]), "Sangamon");
  EXPECT_EQ(Text(first.info[2]), "");
  EXPECT_EQ(Text(first.info[3]), "555-0100");
  EXPECT_EQ(Text(c().radarCandidates()[1].info[0]), "Already");
  EXPECT_EQ(host_->placeLookups, 1);
  // A place of another kind, or without a name, changes nothing.
  for (auto [kind, name] : {std::pair<LONG, const char*>{2, "Springfield"}, {1, ""}}) {
    // Each round spoils one condition: kind 2 with a good name, then kind 1 with an empty one. The
    // candidates are built anew by every run, so info[0] would show "Springfield" again if either
    // were accepted.
    host_->placeKind = kind;
    host_->placeName = name;
    Run();
    EXPECT_EQ(Text(c().radarCandidates()[0].info[0]), "");
  }
}

// Runs once for each initial connectivity setting, because a restore that always wrote the same
// value would pass with one of them and fail with the other.
TEST_F(RadarEngineTest, OverlayAcceptedRoutesEveryCandidateWithItsOwnCalls) {
  for (VARIANT_BOOL before : {VARIANT_TRUE, VARIANT_FALSE}) {
    SCOPED_TRACE(before);
    router_->log.clear();
    router_->classSetsApplied.clear();
    router_->connectivity = before;
    const PackedPoint a = NorthOfOrigin(1), b = NorthOfOrigin(2);
    source_.records.clear();
    source_.Add(1, kGas, "Near", a);
    source_.Add(2, kGas, "Farther", b);
    // The nearer station is given the longer drive, 300 seconds against 200, so the list order can
    // only come out right if it follows drive time and not distance or the order of the
    // candidates.
    router_->ScriptRoute(a.x, a.y, TwoStepRoute(a, 300, 3500.0));
    router_->ScriptRoute(b.x, b.y, TwoStepRoute(b, 200, 4000.0));
    Run();
    ExpectRouterRestored(before);
    EXPECT_EQ(router_->classSetsApplied, (std::vector<LONG>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const PackedPoint o = At(kOriginLon, kOriginLat);
    const std::string origin = "AddStop(" + std::to_string(o.x) + "," + std::to_string(o.y) + ",0)";
    const std::string toA = "AddStop(" + std::to_string(a.x) + "," + std::to_string(a.y) + ",0)";
    const std::vector<std::string> stops = router_->Calls("AddStop");
    // Two candidates need four stops, origin and destination for each, with a ClearStops before
    // each pair. Without the clearing, the second route would still contain the first one's stops.
    ASSERT_EQ(stops.size(), 4u);
    EXPECT_EQ(stops[0], origin);
    EXPECT_EQ(stops[1], toA);
    EXPECT_EQ(stops[2], origin);
    EXPECT_EQ(router_->Calls("ClearStops").size(), 2u);
    EXPECT_EQ(router_->Calls("CalculateRoute"), (std::vector<std::string>{"CalculateRoute(2)", "CalculateRoute(2)"}));
    EXPECT_EQ(router_->Calls("GetRouteDistance"), (std::vector<std::string>{"GetRouteDistance(2)", "GetRouteDistance(2)"}));
    // The last argument is the unit, and 2 asks for metres. The direction lines format metres, so
    // another unit here would give wrong lengths without any call failing.
    for (const std::string& call : router_->Calls("GetStepDistance")) EXPECT_EQ(call.substr(call.size() - 3), ",2)");
    // The set-up comes before the first route, the restore after the last.
    const auto& log = router_->log;
    // Gives the first place a call appears in the log. When the setting was on before the run, the
    // set-up and the restore log the same "SetConnectivitySearch(-1)", so the set-up is looked up
    // from the front and the restore is checked by its place at the end.
    const auto pos = [&](const std::string& c) { return std::find(log.begin(), log.end(), c) - log.begin(); };
    EXPECT_LT(pos("SetConnectivitySearch(-1)"), pos("ClearStops()"));
    EXPECT_EQ(log.back(), "ClearOverlayPath()");
    EXPECT_EQ(log[log.size() - 2], "SetConnectivitySearch(" + std::to_string(before) + ")");
    // Records: ordered by drive time; the shape is the route's with the destination appended.
    ASSERT_EQ(Destinations().size(), 2u);
    const RadarDestination& first = *Destinations()[0];
    EXPECT_EQ(Text(first.candidate.name), "Farther");
    EXPECT_TRUE(first.routed);
    EXPECT_EQ(first.time, 200);
    // Time and distance are the route's own totals, not sums over the steps: the two lines below
    // give 1.0 and 2.5 kilometers, which would make about 3500 and not 4000.
    EXPECT_DOUBLE_EQ(first.distance, 4000.0);
    ASSERT_EQ(first.shape.GetSize(), 4u);
    EXPECT_EQ(first.shape[3], b);
    ASSERT_EQ(first.directions.size(), 2u);
    EXPECT_EQ(Text(first.directions[0]).rfind("Depart on <b>Main Street</b> (", 0), 0u);
    EXPECT_NE(Text(first.directions[0]).find(") for 1 min (1.0 kilometers).\n"), std::string::npos)
        << Text(first.directions[0]);
    EXPECT_NE(Text(first.directions[1]).find("on <b>Harbour Road</b> for 4 min (2.5 kilometers).\n"), std::string::npos)
        << Text(first.directions[1]);
  }
}

TEST_F(RadarEngineTest, MessagesAndCaptionsOfARun) {
  const PackedPoint a = NorthOfOrigin(1);
  source_.Add(1, kGas, "Near", a);
  router_->ScriptRoute(a.x, a.y, TwoStepRoute(a));
  // FINISHED comes once the run is over: the router restored, the flags down, code 44 taken again.
  bool overAtFinished = false;
  // The state is sampled while FINISHED is being delivered. Checked after Run returns, it would be
  // the same whether the message came before or after the clean-up, and a control that starts a
  // new run from FINISHED depends on that order.
  control_->scripts[LCTL_RADAR_FINISHED] = [&] {
    overAtFinished = !c().RadarRunUnderWay() && s().RadarInProgress == 0 && !router_->overlay;
  };
  Run();
  EXPECT_TRUE(overAtFinished);
  const std::vector<std::string> expected{kBegin0,
                                          kPreparing,
                                          "Message(9, I4:1, EMPTY)",
                                          "Message(11, BSTR:Found 1 of 1 (1.0 kilometers), I4:1)",
                                          kSorting,
                                          kClear,
                                          kFinished};
  EXPECT_EQ(Messages(), expected);
  // The button reads "Interrupt" while the run is going and goes back to "Cancel" at its end, with
  // exactly one change each way.
  EXPECT_EQ(host_->captions, (std::vector<std::string>{"Interrupt", "Cancel"}));
  EXPECT_EQ(c().radarButtonCaption(), CString("Cancel"));
  EXPECT_EQ(s().LastRadarSearchRadius, 10.0);
}

// Areas above 100 square kilometres are too large: the 21 km square of a 10 km radius grown by half a
// kilometre is refused, then the 15 km one, and the 9 km one is taken; a candidate 7 km away falls out.
TEST_F(RadarEngineTest, TooLargeAreasAreNarrowedAndCandidatesOutsideDropped) {
  // The three squares are about 441, 225 and 81 square kilometres, so only the third is under the
  // limit. Its half side is 4.5 km: the station at 1 km stays inside and the one at 7 km, still
  // inside the second square's 7.5 km, is dropped.
  router_->overlayRules = {{100.0, KELVARN_E_AREA_TOO_LARGE}};
  const PackedPoint near = NorthOfOrigin(1), far = NorthOfOrigin(7);
  source_.Add(1, kGas, "Near", near);
  source_.Add(2, kGas, "Far", far);
  router_->ScriptRoute(near.x, near.y, TwoStepRoute(near));
  router_->ScriptRoute(far.x, far.y, TwoStepRoute(far));
  Run();
  EXPECT_EQ(router_->Calls("SetOverlayPath").size(), 3u);
  ASSERT_EQ(Destinations().size(), 1u);
  EXPECT_EQ(Text(Destinations()[0]->candidate.name), "Near");
  EXPECT_EQ(router_->Calls("CalculateRoute").size(), 1u);
  // The phase text goes out before each narrowing.
  EXPECT_EQ(std::count(Messages().begin(), Messages().end(), std::string(kPreparing)), 3);
  ExpectRouterRestored(VARIANT_FALSE);
}

// Narrowing must end even if the router refuses every area. Once a step no longer makes the area
// smaller, the run goes on with what it has and still tries the routes.
TEST_F(RadarEngineTest, ANarrowingThatStopsReducingGoesOnWithTheArea) {
  // A limit of -1 is below any area, so the rule matches each call.
  router_->overlayRules = {{-1.0, KELVARN_E_AREA_TOO_LARGE}};  // every area is too large
  // The station sits on the origin itself, so it stays inside however far the area shrinks and the
  // run cannot end early for want of candidates.
  const PackedPoint here = At(kOriginLon, kOriginLat);
  source_.Add(1, kGas, "Here", here);
  Run();
  EXPECT_GT(router_->Calls("SetOverlayPath").size(), 2u);
  ASSERT_EQ(Destinations().size(), 1u);
  EXPECT_FALSE(Destinations()[0]->routed);  // no route scripted
  EXPECT_EQ(router_->Calls("CalculateRoute").size(), 1u);
  ExpectRouterRestored(VARIANT_FALSE);
}

// The only station lies 7 km out and is lost when the area shrinks to 9 km across. The run then
// ends before the connectivity switch is written, yet the overlay must still be cleared because
// SetOverlayPath has already been called.
TEST_F(RadarEngineTest, NoCandidateLeftAfterNarrowing) {
  router_->connectivity = VARIANT_TRUE;
  router_->overlayRules = {{100.0, KELVARN_E_AREA_TOO_LARGE}};
  source_.Add(1, kGas, "Far", NorthOfOrigin(7));
  Run();
  EXPECT_TRUE(Destinations().empty());
  EXPECT_TRUE(router_->Calls("CalculateRoute").empty());
  EXPECT_TRUE(router_->Calls("SetConnectivitySearch").empty());
  EXPECT_EQ(Messages().back(), kFinished);
  EXPECT_EQ(Messages()[Messages().size() - 2], kClear);
  ExpectRouterRestored(VARIANT_TRUE);
  EXPECT_EQ(router_->log.back(), "ClearOverlayPath()");
}

TEST_F(RadarEngineTest, AnInterruptWhileNarrowing) {
  router_->overlayRules = {{100.0, KELVARN_E_AREA_TOO_LARGE}};
  source_.Add(1, kGas, "Near", NorthOfOrigin(1));
  int addItems = 0;
  // An answer of 0 to an add-item message asks the run to stop. The first such message is the
  // opening "Preparing...", the second the one sent ahead of the first narrowing, so the interrupt
  // falls between two overlay attempts.
  control_->scripts[LCTL_RADAR_ADD_ITEM] = [&] { control_->radarAddItemAnswer = ++addItems >= 2 ? 0 : 1; };
  Run();
  EXPECT_EQ(Messages().back(), kFinished);
  EXPECT_EQ(Messages()[Messages().size() - 2], kClear);
  EXPECT_TRUE(Destinations().empty());
  EXPECT_TRUE(router_->Calls("SetConnectivitySearch").empty());
  ExpectRouterRestored(VARIANT_FALSE);
  EXPECT_EQ(router_->log.back(), "ClearOverlayPath()");
}

// Only the too-large answer leads to narrowing. Success, no roads and a general failure all go
// straight on to the routes, so a refused overlay does not cost the user the destinations.
TEST_F(RadarEngineTest, OtherOverlayAnswersStillRoute) {
  for (HRESULT answer : {S_OK, KELVARN_E_NO_ROADS, E_FAIL}) {
    router_->overlayRules = {{-1.0, answer}};
    source_.records.clear();
    const PackedPoint a = NorthOfOrigin(1);
    source_.Add(1, kGas, "Near", a);
    router_->ScriptRoute(a.x, a.y, TwoStepRoute(a));
    Run();
    ASSERT_EQ(Destinations().size(), 1u);
    EXPECT_TRUE(Destinations()[0]->routed);
    ExpectRouterRestored(VARIANT_FALSE);
  }
}

// When the current setting cannot be read there is nothing to put back later, so the run does not
// write the switch at all. The nine class sets are still applied and the route is still
// calculated.
TEST_F(RadarEngineTest, AConnectivitySettingThatCannotBeReadIsLeftAlone) {
  router_->connectivity = VARIANT_TRUE;
  router_->failing = {"GetConnectivitySearch"};
  const PackedPoint a = NorthOfOrigin(1);
  source_.Add(1, kGas, "Near", a);
  router_->ScriptRoute(a.x, a.y, TwoStepRoute(a));
  Run();
  EXPECT_TRUE(router_->Calls("SetConnectivitySearch").empty());
  EXPECT_EQ(router_->classSetsApplied.size(), 9u);
  ASSERT_EQ(Destinations().size(), 1u);
  EXPECT_TRUE(Destinations()[0]->routed);
  ExpectRouterRestored(VARIANT_TRUE);
}

// A candidate at the same point as an earlier one takes over that route's time, distance, shape
// and directions instead of having it calculated again.
TEST_F(RadarEngineTest, TwoCandidatesAtOnePointAreRoutedOnce) {
  const PackedPoint p = NorthOfOrigin(1);
  source_.Add(1, kGas, "Fuel", p);
  source_.Add(2, kGasAtExit, "Fuel at the exit", p);
  router_->ScriptRoute(p.x, p.y, TwoStepRoute(p));
  Run();
  EXPECT_EQ(router_->Calls("CalculateRoute").size(), 1u);
  ASSERT_EQ(Destinations().size(), 2u);
  const RadarDestination& a = *Destinations()[0];
  const RadarDestination& b = *Destinations()[1];
  EXPECT_EQ(a.candidate.featureCode, kGas);
  EXPECT_EQ(a.time, b.time);
  EXPECT_EQ(a.distance, b.distance);
  EXPECT_EQ(a.shape.GetSize(), b.shape.GetSize());
  ASSERT_EQ(b.directions.size(), 2u);
  EXPECT_EQ(a.directions[0], b.directions[0]);
  const std::string note = "<b><i>Routed to exit. Distance from exit unknown. </b></i>";
  EXPECT_EQ(Text(a.directions[1]).find(note), std::string::npos);
  // The note belongs to the candidate and not to the shared route. The exit's last line is the
  // plain one plus the note, and the plain destination's line must stay without it.
  EXPECT_EQ(Text(b.directions[1]), Text(a.directions[1]) + note);
}

TEST_F(RadarEngineTest, ExitsGetTheNoteOnTheLastLine) {
  const std::string note = "<b><i>Routed to exit. Distance from exit unknown. </b></i>";
  const struct {
    uint32_t code;
    bool exit;
  } cases[] = {{0x8813DF0, true}, {0x8813DF4, true}, {0x8813DF5, true}, {kGas, false}};
  for (const auto& k : cases) {
    EXPECT_EQ(IsRadarExitCode(k.code), k.exit) << std::hex << k.code;
    source_.records.clear();
    const PackedPoint p = NorthOfOrigin(1);
    source_.Add(1, k.code, "Stop", p);
    router_->ScriptRoute(p.x, p.y, TwoStepRoute(p));
    Run();
    ASSERT_EQ(Destinations().size(), 1u);
    const std::string last = Text(Destinations()[0]->directions.back());
    // The size comparison has to come first: with a line shorter than the note the unsigned
    // subtraction would wrap, and compare would throw for a position past the end.
    EXPECT_EQ(last.size() > note.size() && last.compare(last.size() - note.size(), note.size(), note) == 0, k.exit)
        << last;
    EXPECT_EQ(Text(Destinations()[0]->directions.front()).find(note) != std::string::npos, false);
  }
  // Codes near the exit codes must not be taken for exits, so a test on the leading digits alone
  // is not enough.
  EXPECT_FALSE(IsRadarExitCode(0x8813C00));
  EXPECT_FALSE(IsRadarExitCode(0x8813DE0));
}

TEST_F(RadarEngineTest, AFailedRouteLeavesTheDestinationUnrouted) {
  const PackedPoint p = NorthOfOrigin(2);
  source_.Add(1, kGas, "Fuel", p);
  // No route is scripted for this second station, so it is unrouted as well. Both have time 0,
  // which leaves distance to decide the order: 2 km before 3 km.
  source_.Add(2, kGasAtExit, "Exit fuel", NorthOfOrigin(3));
  Route failing = TwoStepRoute(p);
  failing.fails = true;
  router_->ScriptRoute(p.x, p.y, failing);
  Run();
  ASSERT_EQ(Destinations().size(), 2u);
  const RadarDestination& d = *Destinations()[0];
  EXPECT_FALSE(d.routed);
  EXPECT_EQ(d.time, 0);
  EXPECT_NEAR(d.distance, 2000.0, 5.0);  // the straight-line distance in metres
  // Without a route the shape is just the straight line from the origin to the destination, so
  // there is still something to draw.
  ASSERT_EQ(d.shape.GetSize(), 2u);
  EXPECT_EQ(d.shape[0], At(kOriginLon, kOriginLat));
  EXPECT_EQ(d.shape[1], p);
  EXPECT_EQ(d.directions, std::vector<CString>{"<i>Detailed routing directions not available.</i>  Destination is "
                                               "<b>2.0 kilometers north.</b>"});
  EXPECT_EQ(Text(Destinations()[1]->directions[0]),
            "<i>Detailed routing directions not available.</i>  Exit is <b>3.0 kilometers north.</b>");
}

class RadarWithoutRouterTest : public RadarEngineTest {
 protected:
  // Set in the constructor because GoogleTest runs it before SetUp, so the flag is in place before
  // the fixture prepares the test.
  RadarWithoutRouterTest() { provideRouter_ = false; }
};

TEST_F(RadarWithoutRouterTest, EveryDestinationIsDirect) {
  source_.Add(1, kGas, "Fuel", NorthOfOrigin(1));
  source_.Add(2, kGas, "Fuel 2", NorthOfOrigin(2));
  // The route is scripted although the component has no router: if the run reached the fake by
  // some other way, the destination would come out routed and the log would not be empty.
  router_->ScriptRoute(NorthOfOrigin(1).x, NorthOfOrigin(1).y, TwoStepRoute(NorthOfOrigin(1)));
  Run();
  ASSERT_EQ(Destinations().size(), 2u);
  EXPECT_FALSE(Destinations()[0]->routed);
  EXPECT_EQ(Text(Destinations()[0]->candidate.name), "Fuel");
  EXPECT_TRUE(router_->log.empty());
  EXPECT_EQ(Messages().back(), kFinished);
}

TEST_F(RadarEngineTest, AnInterruptAtCandidateFiveKeepsFourAndStillSorts) {
  // The stations lie from 0.5 to 8.0 km north, all within the 10 km radius, so all 16 are
  // candidates.
  for (int i = 0; i < 16; ++i) source_.Add(static_cast<uint32_t>(i + 1), kGas, "Fuel", NorthOfOrigin(0.5 + 0.5 * i));
  control_->scripts[LCTL_RADAR_ADD_ITEM] = [&] {
    // The progress message goes out before the route it announces. Answering 0 to "Found 5 of 16"
    // therefore leaves the four finished destinations, and every other message, "Sorting..."
    // included, is answered 1.
    control_->radarAddItemAnswer = control_->calls.back().find("Found 5 of 16") != std::string::npos ? 0 : 1;
  };
  Run();
  EXPECT_EQ(Destinations().size(), 4u);
  EXPECT_NE(std::find(Messages().begin(), Messages().end(), std::string(kSorting)), Messages().end());
  EXPECT_EQ(Messages().back(), kFinished);
  ExpectRouterRestored(VARIANT_FALSE);
}

TEST_F(RadarEngineTest, TimerInterruptStopsTheLoopAndIsClearedOnEveryWayOut) {
  for (int i = 0; i < 3; ++i) source_.Add(static_cast<uint32_t>(i + 1), kGas, "Fuel", NorthOfOrigin(1.0 + i));
  // A tick during the routes: the loop ends, the run sorts and finishes.
  control_->scripts[LCTL_RADAR_ADD_ITEM] = [&] {
    // The flag is looked at after the message and before the route, so a tick at the second
    // candidate leaves only the first.
    if (control_->calls.back().find("Found 2 of 3") != std::string::npos) s().TimerInterrupt = 1;
  };
  Run();
  EXPECT_EQ(Destinations().size(), 1u);
  EXPECT_EQ(s().TimerInterrupt, 0);
  // A tick during "Sorting...": cleared at the end, so the next run is not stopped at its first step.
  control_->scripts[LCTL_RADAR_ADD_ITEM] = [&] {
    if (control_->calls.back().find("Sorting") != std::string::npos) s().TimerInterrupt = 1;
  };
  Run();
  EXPECT_EQ(Destinations().size(), 3u);
  EXPECT_EQ(s().TimerInterrupt, 0);
  control_->scripts.clear();
  // A third run with no scripts shows that nothing was left over: a flag still set from the
  // sorting phase would have cut this list short.
  Run();
  EXPECT_EQ(Destinations().size(), 3u);
  // A pending interrupt with an invalid origin is cleared too.
  s().TimerInterrupt = 1;
  SetCentre({0, 0});
  Run();
  EXPECT_EQ(s().TimerInterrupt, 0);
}

TEST_F(RadarEngineTest, ResetEmptiesTheListsAndTheOrigin) {
  source_.Add(1, kGas, "Fuel", NorthOfOrigin(1));
  Run();
  ASSERT_EQ(Destinations().size(), 1u);
  // Set to a valid selection first, so that the -1 expected below can only come from the reset.
  s().ItinSelectionParam = 0;
  VARIANT out = send(LCMD_RADAR_RESET);
  VariantClear(&out);
  EXPECT_TRUE(Destinations().empty());
  EXPECT_EQ(c().radarCandidates().GetSize(), 0);
  // After a reset the type is 1, which differs from the 0 of a component that has never searched
  // and from the 3 and 4 of a recorded origin.
  EXPECT_EQ(s().LastRadarSearchType, 1);
  EXPECT_EQ(s().LastRadarSearchGPSStatus, -1);
  EXPECT_EQ(s().LastRadarSearchRadius, 0.0);
  EXPECT_EQ(s().LastRadarSearchStartGeolat, 0);
  EXPECT_EQ(s().LastRadarSearchStartGeolon, 0);
  EXPECT_EQ(s().LastRadarSearchStartTimeT, 0);
  EXPECT_EQ(s().ItinSelectionParam, -1);
}

// An integer radius is not converted: code 45 ignores the call altogether. Not even FINISHED is
// sent, so a caller that waits for it must pass a VT_R8 value.
TEST_F(RadarEngineTest, CodeFortyFiveWantsARealRadius) {
  source_.Add(1, kGas, "Fuel", NorthOfOrigin(1));
  VARIANT out = send(LCMD_RADAR_RUN, {I4(10)});
  VariantClear(&out);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(s().LastRadarSearchType, 0);
}

}  // namespace
}  // namespace lumera::testing
