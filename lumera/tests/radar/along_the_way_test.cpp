// The along-the-way route state: the host's route-change events for the active route, the along-the-way
// route and other routes; the along-the-way result sets reset and the deferred event; the hint that says
// what an along-the-way search still needs; the search-hint groups; the distance lists by unit system.
#include "radar_host_fakes.h"
#include "../search_fakes.h"

namespace lumera::testing {
namespace {

// Sets up a host with three routes and lets each test pick the active and the along-the-way one,
// then watches three outlets: calls to the host, messages to the control, and timers.
class AlongTheWayTest : public RadarHostTest {
 protected:
  // The routes must be in place before connect, and the log is emptied after it so that reads made
  // while connecting do not count in a test.
  void SetUp() override {
    RadarHostTest::SetUp();
    routes_->names = {{12, "Trip"}, {20, "Along"}, {31, "Other"}};
    routes_->calculatedRoutes = {12};
    connect();
    log_.clear();
  }
  void TearDown() override {
    RadarHostTest::TearDown();
    EXPECT_EQ(live_search_objects(), 0);
  }
  // The active route 12 ("Trip") and the along-the-way route 20 ("Along").
  void routes(int32_t active, int32_t along) {
    routes_->activeRoute = active;
    // The active route is read through the component, which takes its name and calculated state
    // from the fake host, while the along-the-way state below is written directly.
    c().ReadActiveRoute(active);
    s().m_nATWRouteID = along;
    *s().pstrATWRouteName = along ? "Along" : "";
    // Add appends, so the shape holds one point only if it was empty before this call.
    s().parATWRouteShapePoints->Add({kDefaultPoint, kDefaultPoint});
    // Reading the active route has itself called the host, so the records are cleared to leave
    // only what the test causes.
    log_.clear();
    control_->calls.clear();
    fw_->record().clear();
  }
  // True when the control got exactly one message and it was the route change; the size check
  // rules out others beside it.
  bool route_changed_sent() const {
    const std::vector<LONG> codes = control_codes();
    return std::count(codes.begin(), codes.end(), LCTL_ROUTE_CHANGED) == 1 && codes.size() == 1;
  }
  static constexpr uint32_t kDefaultPoint = 0x80000000u;
};

TEST_F(AlongTheWayTest, TheActiveRouteDeletedClearsItsIdAndSendsNothing) {
  routes(12, 20);
  // The bit 0x8 reports a deletion. The id is cleared without asking the host, as the empty log
  // shows.
  EXPECT_EQ(c().OnRouteChanged(0, 12, 0x8), S_OK);
  EXPECT_EQ(s().m_nCurrentAppRouteID, 0);
  EXPECT_TRUE(control_codes().empty());
  EXPECT_TRUE(log_.empty());
  // Deleting a route the component does not know: nothing either.
  EXPECT_EQ(c().OnRouteChanged(0, 31, 0x8), S_OK);
  EXPECT_TRUE(control_codes().empty());
}

TEST_F(AlongTheWayTest, AChangeOfTheActiveRouteReadsItAgainAndNotifiesTheControl) {
  routes(12, 20);
  routes_->names[12] = "Trip renamed";
  routes_->calculatedRoutes.clear();
  EXPECT_EQ(c().OnRouteChanged(-1, 12, 0x1), S_OK);
  // The exact log fixes the order of the reads: first which route is active, then its name and its
  // calculated state.
  EXPECT_EQ(log_, (Log{"GetActiveRouteId", "GetRouteName(12)", "IsCalculated(12)"}));
  EXPECT_EQ(*s().pstrActiveRouteName, CString("Trip renamed"));
  EXPECT_EQ(s().m_bActiveRtIsCalculated, 0);
  EXPECT_TRUE(route_changed_sent());
  EXPECT_EQ(s().m_nATWRouteID, 20) << "another route's along-the-way state stays";
}

TEST_F(AlongTheWayTest, AnotherRouteChangedNeverBecomesTheActiveRoute) {
  routes(12, 20);
  // The host still names 12 as active, so the event for 31 changes no stored state, yet the
  // control is told.
  EXPECT_EQ(c().OnRouteChanged(-1, 31, 0x2), S_OK);
  EXPECT_EQ(s().m_nCurrentAppRouteID, 12);
  EXPECT_EQ(*s().pstrActiveRouteName, CString("Trip"));
  EXPECT_TRUE(route_changed_sent());
  // Only when the host names no active route is the changed route read.
  routes_->activeRoute = 0;
  control_->calls.clear();
  EXPECT_EQ(c().OnRouteChanged(-1, 31, 0x1), S_OK);
  EXPECT_EQ(s().m_nCurrentAppRouteID, 31);
  EXPECT_EQ(*s().pstrActiveRouteName, CString("Other"));
  EXPECT_TRUE(route_changed_sent());
}

TEST_F(AlongTheWayTest, ARenameOfTheAlongTheWayRouteRereadsItsName) {
  routes(12, 20);
  routes_->names[20] = "Along renamed";
  // The bit 0x1 alone is a rename: the name is read again, while the id and the shape's one point
  // stay and no deferred event is scheduled.
  EXPECT_EQ(c().OnRouteChanged(-1, 20, 0x1), S_OK);
  EXPECT_EQ(*s().pstrATWRouteName, CString("Along renamed"));
  EXPECT_EQ(s().m_nATWRouteID, 20);
  EXPECT_EQ(s().parATWRouteShapePoints->GetSize(), 1u);
  EXPECT_TRUE(route_changed_sent());
  EXPECT_EQ(fw_->timer_count(), 0u);
  // A name the host cannot give is empty.
  routes_->names.erase(20);
  c().OnRouteChanged(-1, 20, 0x1);
  EXPECT_EQ(*s().pstrATWRouteName, CString(""));
}

TEST_F(AlongTheWayTest, StopsOrCalculationOfTheAlongTheWayRouteResetItsResultsAndFireLater) {
  plat::ComObject<SiteSink>* site = nullptr;
  plat::CreateObject(&site);
  DWORD cookie = 0;
  ASSERT_EQ(c().controlSitePoint().Advise(site->GetControllingUnknown(), &cookie), S_OK);
  // Either 0x2 or 0x8 is enough for a reset, also when combined with other bits. In 0x1 | 0x2 the
  // reset wins over the rename.
  for (LONG bits : {0x2, 0x8, 0x1 | 0x2, 0x8 | 0x4}) {
    // Each pass resets the along-the-way route, so it has to be set up anew for the next one.
    routes(12, 20);
    // Cached results: QuickSearch hints 14, 26 and 5; an Advanced option of hint 26 and one of hint 3.
    s().m_TabOfLastResults = kLumeraTabQuickSearch;
    for (int32_t hint : {14, 26, 5}) {
      // Results are stored under the tab and hint current at that moment, so both must be set
      // before SetCurrentResultSet.
      s().m_CurrentSearchHintQS = hint;
      c().SetCurrentResultSet(FakeSet::Make({ItemSpec{}}));
    }
    auto along = std::make_unique<LumeraAdvOption>();
    along->hint = 26;
    auto other = std::make_unique<LumeraAdvOption>();
    other->hint = 3;
    // The plain pointers are taken before ownership moves into the vector. They stay valid because
    // moving a unique_ptr does not move the option.
    LumeraAdvOption* alongOption = along.get();
    LumeraAdvOption* otherOption = other.get();
    c().advOptions().push_back(std::move(along));
    c().advOptions().push_back(std::move(other));
    s().m_TabOfLastResults = kLumeraTabAdvanced;
    for (LumeraAdvOption* option : {alongOption, otherOption}) {
      s().m_CurrentSearchAdvOption = option;
      c().SetCurrentResultSet(FakeSet::Make({ItemSpec{}}));
    }
    EXPECT_EQ(c().OnRouteChanged(-1, 20, bits), S_OK);
    EXPECT_EQ(s().m_nATWRouteID, 0);
    EXPECT_EQ(*s().pstrATWRouteName, CString(""));
    EXPECT_EQ(s().parATWRouteShapePoints->GetSize(), 0u);
    // Selecting each option in turn reads its own cached set: the one of hint 26 is gone, the one
    // of hint 3 is kept.
    s().m_CurrentSearchAdvOption = alongOption;
    EXPECT_EQ(c().GetCurrentResultSet(), nullptr) << "option of hint 26, bits " << bits;
    s().m_CurrentSearchAdvOption = otherOption;
    EXPECT_NE(c().GetCurrentResultSet(), nullptr);
    s().m_TabOfLastResults = kLumeraTabQuickSearch;
    for (int32_t hint : {14, 26, 5}) {
      s().m_CurrentSearchHintQS = hint;
      // Of the three cached sets only that of hint 5 survives; 14 and 26 are the along-the-way
      // hints.
      EXPECT_EQ(c().GetCurrentResultSet() != nullptr, hint == 5) << hint;
    }
    EXPECT_TRUE(route_changed_sent());
    // The id is kept aside for the deferred event, since m_nATWRouteID is already 0 by the time
    // the event fires.
    EXPECT_EQ(c().pendingAlongRouteId(), 20);
    EXPECT_EQ(fw_->timer_count(), 1u);
    site->events.clear();
    // 149 is one short of the delay, so nothing may arrive yet; one more step makes 150 and fires
    // the event, which still carries route 20.
    advance(149);
    EXPECT_TRUE(site->events.empty());
    advance(1);
    EXPECT_EQ(site->events, (std::vector<std::string>{"3,20"})) << bits;
    EXPECT_EQ(fw_->timer_count(), 0u);
    // The state's plain pointer is nulled before the options it points into are destroyed.
    // Clearing the results drops the set of hint 5, so the next pass starts empty.
    s().m_CurrentSearchAdvOption = nullptr;
    c().ClearCurrentResults(true);
    c().advOptions().clear();
  }
  // The sink is unadvised before the test gives up its own reference.
  c().controlSitePoint().Unadvise(cookie);
  site->Release();
}

TEST_F(AlongTheWayTest, TheCurrentDisplayIsRefreshedOnlyForAnAlongTheWayHint) {
  for (int32_t hint : {14, 5}) {
    routes(12, 20);
    s().SelectedSubtab = kLumeraTabQuickSearch;
    s().m_CurrentSearchHintQS = hint;
    // The argument false turns off the notification, so even for hint 14 there is a pane refresh
    // but no timer.
    c().RefreshAlongRoute(false);
    const std::vector<LONG> codes = control_codes();
    EXPECT_EQ(codes.size(), hint == 14 ? 1u : 0u) << hint;
    if (hint == 14) {
      EXPECT_EQ(codes[0], LCTL_REFRESH_PANE);
      EXPECT_EQ(control_->calls[0], "Message(3, I4:1, EMPTY)");
    }
    EXPECT_EQ(fw_->timer_count(), 0u) << "no notify, no deferred event";
  }
}

TEST_F(AlongTheWayTest, SlotFourReadsTheActiveRouteAgain) {
  routes(12, 20);
  routes_->names[12] = "Trip 2";
  // The event names 31, but the host's active route 12 is what gets read. 31 is taken only once
  // the host names none, and unlike OnRouteChanged this path sends the control nothing.
  EXPECT_EQ(c().OnRouteUpdated(0, 31), S_OK);
  EXPECT_EQ(s().m_nCurrentAppRouteID, 12);
  EXPECT_EQ(*s().pstrActiveRouteName, CString("Trip 2"));
  routes_->activeRoute = 0;
  EXPECT_EQ(c().OnRouteUpdated(0, 31), S_OK);
  EXPECT_EQ(s().m_nCurrentAppRouteID, 31);
  EXPECT_TRUE(control_codes().empty());
}

TEST_F(AlongTheWayTest, TheHintGroupsFollowTheSelectedTab) {
  const struct {
    int32_t tab, qsHint, advHint;
    bool along, radius;
  } rows[] = {
      {kLumeraTabQuickSearch, 14, 15, true, false},  {kLumeraTabQuickSearch, 26, 14, true, false},
      {kLumeraTabQuickSearch, 25, 14, false, true},  {kLumeraTabAdvanced, 14, 15, false, true},
      {kLumeraTabAdvanced, 3, 26, true, false},      {kLumeraTabResults, 14, 15, false, false},
      {kLumeraTabRadar, 14, 26, false, false},       {kLumeraTabQuickSearch, 13, 16, false, false},
  };
  // Each tab looks at its own hint field, and the other field acts as a decoy. The Advanced row
  // with 14 and 15 is in the radius group because of 15, and the 14 must not make it
  // along-the-way. On the Results and Radar tabs neither group applies, whatever the hints.
  for (const auto& r : rows) {
    s().SelectedSubtab = r.tab;
    s().m_CurrentSearchHintQS = r.qsHint;
    s().m_CurrentSearchHintAdv = r.advHint;
    EXPECT_EQ(c().IsAlongTheWayOption(), r.along) << r.tab << " " << r.qsHint << " " << r.advHint;
    EXPECT_EQ(c().IsRadiusGroupOption(), r.radius) << r.tab << " " << r.qsHint << " " << r.advHint;
  }
}

TEST_F(AlongTheWayTest, TheAlongRouteMessageSaysWhatIsMissing) {
  // Only hint 14 is given a label. That is why hint 26, though an along-the-way hint, yields no
  // message in the table below.
  plat::testing::RegistrySandbox reg(
      "[HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Test\\ResultFields]\n\"Hint14_Name\"=\"Along My Route\"\n");
  c().LoadResultFieldSettings("Software\\Quorvel\\Test\\ResultFields");
  const std::string uncalculated = "Current route is uncalculated.\nClick the <b>%s</b> tab to calculate your route.";
  const std::string create = "Click the <b>%s</b> tab to create a route.";
  const struct {
    const char* name;
    int32_t hint;
    const char* active;
    const char* along;
    int32_t calculated, onlyIfCalculated;
    std::string text;  // %s: the route tab's caption
  } rows[] = {
      {"not an along-the-way hint", 5, "", "", 0, 1, ""},
      {"hint without a label", 26, "", "", 0, 1, ""},
      {"no active route, calculation needed", 14, "", "", 0, 1, create},
      {"no active route", 14, "", "", 0, 0, create},
      {"uncalculated, calculation needed", 14, "Trip", "Along", 0, 1, uncalculated},
      {"uncalculated, allowed", 14, "Trip", "Along", 0, 0, ""},
      {"calculated", 14, "Trip", "Along", 1, 1, ""},
      {"same name, uncalculated", 14, "Trip", "Trip", 0, 1, ""},
      {"no along-the-way route yet", 14, "Trip", "", 0, 1, ""},
      {"names differ only in case", 14, "Trip", "TRIP", 0, 1, uncalculated},
  };
  // The empty caption must come first: it leaves the tab name unset and expects "Route", while the
  // second pass stores "Navigate" in the state.
  for (const char* tab : {"", "Navigate"}) {
    if (*tab) *s().pstrNavTabName = tab;
    const std::string caption = *tab ? tab : "Route";
    // An uncalculated route gives a message only when calculation is required and an along-the-way
    // route with a different name exists. "Trip" against "Trip" gives none, but against "TRIP" it
    // does, because the comparison is case-sensitive.
    for (const auto& r : rows) {
      s().SelectedSubtab = kLumeraTabQuickSearch;
      s().m_CurrentSearchHintQS = r.hint;
      *s().pstrActiveRouteName = r.active;
      *s().pstrATWRouteName = r.along;
      s().m_bActiveRtIsCalculated = r.calculated;
      s().m_bATWOnlyIfCalculated = r.onlyIfCalculated;
      // The old text shows that the call also empties the string when there is nothing to say.
      CString text("stale");
      c().BuildAlongRouteMessage(&text);
      std::string expected = r.text;
      if (const size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, caption);
      EXPECT_EQ(text.str(), expected) << r.name << " / " << caption;
    }
  }
}

TEST_F(AlongTheWayTest, TheDistanceListsFollowTheUnitSystem) {
  *s().parFindPOIsUS = {1.0};
  *s().parFindPOIsMetric = {2.0};
  *s().parFindPOIsNautical = {3.0};
  *s().parATWPOIsUS = {4.0};
  *s().parATWPOIsMetric = {5.0};
  *s().parATWPOIsNautical = {6.0};
  // Every list holds one number of its own, so the value found tells which list was picked: system
  // 0 gives the metric lists, 1 the US ones, 2 and 3 the nautical ones.
  const struct {
    int32_t system;
    double find, along;  // 0: none
  } rows[] = {{0, 2.0, 5.0}, {1, 1.0, 4.0}, {2, 3.0, 6.0}, {3, 3.0, 6.0}, {7, 0, 0}, {-1, 0, 0}};
  for (const auto& r : rows) {
    s().m_current_system = r.system;
    const std::vector<double>* find = c().SelectDistanceList();
    const std::vector<double>* along = c().SelectDistanceList2();
    // A system outside 0 to 3 yields null from both functions, not an empty list, so callers have
    // to check the pointer.
    if (r.find == 0) {
      EXPECT_EQ(find, nullptr) << r.system;
      EXPECT_EQ(along, nullptr) << r.system;
      continue;
    }
    ASSERT_NE(find, nullptr);
    ASSERT_NE(along, nullptr);
    EXPECT_EQ(*find, std::vector<double>{r.find}) << r.system;
    EXPECT_EQ(*along, std::vector<double>{r.along}) << r.system;
  }
}

}  // namespace
}  // namespace lumera::testing
