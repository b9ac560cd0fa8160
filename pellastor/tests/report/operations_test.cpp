// The report's operations: add, remove and refresh routes, display options, the GPS update, route names
// and checks, and their refusal while the container is inside an event.
#include "report_test_fixture.h"

#include <plat/testing/win.h>

using namespace pellastor;
using namespace pellastor::testing;
using namespace pellastor_tlb;
using Action = ModelContainer::Action;

namespace {

class OperationsTest : public ReportTest {
 protected:
  // The container answers GetCurrentGPSTrackInfo with this position.
  void AnswerGps(LONG leg, LONG entry, double distance, LONG time) {
    // The flag is at argument 1 because this event carries no route key. The values are captured
    // by copy since the rule outlives this call. It goes to the end of the rules and the first
    // match wins, so a second call would not replace an earlier position.
    wired.container->rules.push_back({kEv_GetCurrentGPSTrackInfo, std::nullopt, std::nullopt, Action::Answer, false,
                                      [=](const EventCall& c) {
                                        c.WriteShort(1, -1);
                                        c.WriteLong(2, leg);
                                        c.WriteLong(3, entry);
                                        c.WriteDouble(4, distance);
                                        c.WriteLong(5, time);
                                      }});
  }
  // Records the by-value arguments of an event the container receives.
  std::vector<std::vector<LONG>>& Record(DISPID id) {
    // Map elements do not move when others are added, so this reference stays good in the rule and
    // in the test while further events are recorded.
    auto& out = recorded[id];
    // The rule replaces the container's own answer and writes nothing back, which suits events
    // that merely tell the container something.
    wired.container->rules.push_back({id, std::nullopt, std::nullopt, Action::Answer, false, [&out](const EventCall& c) {
                                        std::vector<LONG> args;
                                        // Argument 0 is left out. Shorts are widened to LONG so
                                        // that one vector can hold and compare mixed arguments.
                                        for (size_t i = 1; i < c.count(); ++i)
                                          args.push_back(c.Arg(i).vt == VT_I2 ? c.InShort(i) : c.InLong(i));
                                        out.push_back(args);
                                      }});
    return out;
  }
  std::map<DISPID, std::vector<std::vector<LONG>>> recorded;
};

// Route 7 is the selected one. Removing 8 must leave its rows alone, and removing 7 must clear the
// rows, the tree and the node table together.
TEST_F(OperationsTest, RemoveRouteEmptiesTheListOnlyForTheSelectedRoute) {
  CRouteLine other = GoldenRoute();
  other.m_nKey = 8;
  Add(GoldenRoute());
  Add(other);
  report->SetActiveRoute(7);
  ASSERT_FALSE(Rows().empty());
  report->RemoveRoute(8);
  EXPECT_FALSE(Rows().empty());
  EXPECT_EQ(report->RouteItem(8), nullptr);
  report->RemoveRoute(7);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(report->Tree().GetCount(), 0u);
  EXPECT_EQ(report->Nodes().size(), 0u);
}

TEST_F(OperationsTest, RouteKeysAreHeldWhole) {
  // Keys that would change or collide if cut to 16 bits: 65537 is 0x10001 and would become 1, a
  // key also in use, and 40000 would turn negative as a SHORT. -3 covers the sign.
  for (LONG key : {LONG{1}, LONG{65537}, LONG{40000}, LONG{-3}}) {
    CRouteLine r = GoldenRoute();
    r.m_nKey = key;
    Add(r);
  }
  EXPECT_EQ(report->Routes().size(), 4u);
  auto& active = Record(kEv_SetActiveRoute);
  auto& shown = Record(kEv_ShowRoute);
  for (LONG key : {LONG{40000}, LONG{-3}, LONG{1}, LONG{65537}}) {
    // Clearing the selection first makes the call itself responsible for selecting the item,
    // whatever the round before left selected.
    report->Tree().SelectItem(nullptr);
    report->SetActiveRoute(key);
    EXPECT_EQ(report->Tree().GetSelectedItem(), report->RouteItem(key));
    // A click on another route's item fires its key unchanged.
  }
  // Another route is selected before the click, so the click is a real change of selection.
  HTREEITEM item = report->RouteItem(-3);
  report->Tree().SelectItem(report->RouteItem(40000));
  RECT r{};
  report->Tree().GetItemRect(item, &r, TRUE);
  // TRUE above asks for the rectangle of the text alone, so three pixels in hits the label and not
  // the check box. That is why no ShowRoute event may follow.
  POINT pt{r.left + 3, (r.top + r.bottom) / 2};
  report->Tree().ClientToScreen(&pt);
  plat::testing::click_at(pt);
  plat::testing::pump();
  // One event in all: neither SetActiveRoute nor SelectItem, called from the test, has fired it;
  // the click alone did.
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0], (std::vector<LONG>{-3}));
  EXPECT_TRUE(shown.empty());
}

TEST_F(OperationsTest, RefreshAllRoutesFiresTheLineQueryAndEmptiesEverything) {
  Add(GoldenRoute());
  report->SetActiveRoute(7);
  wired.container->log.clear();
  report->RefreshAllRoutes();
  // The whole log is compared, so a query for a single route's data would fail the test. The
  // report ends up empty even though the container still holds route 7.
  EXPECT_EQ(wired.container->log, (std::vector<DISPID>{kEv_BeginLineQuery, kEv_GetNextLine, kEv_EndLineQuery}));
  EXPECT_TRUE(report->Routes().empty());
  EXPECT_EQ(report->Tree().GetCount(), 0u);
  EXPECT_TRUE(Rows().empty());
}

TEST_F(OperationsTest, FailedRefreshKeepsAStaleItemWhoseActionsDoNothing) {
  report->Settings().m_bFullListOnRouteEntry = true;
  Add(GoldenRoute());
  report->SetActiveRoute(7);
  // The rule works once. It spoils the load inside RefreshRoute and is then gone, which lets the
  // AddRoute at the end succeed.
  wired.container->rules.push_back({kEv_GetLineText, std::nullopt, std::nullopt, Action::Fail, true, {}});
  report->RefreshRoute(7);
  EXPECT_EQ(report->FindRoute(7), nullptr);
  // The tree item outlives the route's data, so a lookup of the item succeeds where FindRoute
  // gives null. The steps below act on such an item.
  HTREEITEM stale = report->RouteItem(7);
  ASSERT_NE(stale, nullptr);
  Select(stale);
  EXPECT_TRUE(Rows().empty());
  wired.container->log.clear();
  report->GoTo();
  report->SetRouteCheck(7, false);
  report->UpdateRouteName(7);
  report->SetGPSTrackingStatus(true);
  report->GPSTrackingUpdate();
  RECT r{};
  report->Tree().GetItemRect(stale, &r, TRUE);
  // Clicks every four pixels from the left edge up to the text, to hit whatever is drawn before
  // the label, such as the check box.
  for (int x = 0; x < r.left; x += 4) {
    POINT pt{x, (r.top + r.bottom) / 2};
    report->Tree().ClientToScreen(&pt);
    plat::testing::click_at(pt);
  }
  plat::testing::pump();
  // The tracking calls above may ask for the position; any other event would mean that an action
  // had gone ahead without a route.
  for (DISPID id : wired.container->log) EXPECT_EQ(id, kEv_GetCurrentGPSTrackInfo);
  // A later add of the key replaces the stale item.
  report->AddRoute(7);
  ASSERT_NE(report->FindRoute(7), nullptr);
  EXPECT_NE(report->RouteItem(7), stale);
  // The route item and its two legs; a stale item left behind would make it four.
  EXPECT_EQ(report->Tree().GetCount(), 3u);
}

TEST_F(OperationsTest, OperationsInsideAnEventAreRefused) {
  struct Case {
    DISPID event;
    std::function<void(CRouteReport&)> inside;
  };
  // Each case pairs an event with an operation that the container tries while it is still
  // answering that event.
  const Case cases[] = {
      {kEv_GetLineText, [](CRouteReport& r) { r.RemoveRoute(7); }},
      {kEv_GetLineText, [](CRouteReport& r) { r.AddRoute(7); }},
      {kEv_GetLineText, [](CRouteReport& r) { r.RefreshRoute(7); }},
      {kEv_GetLineText, [](CRouteReport& r) { r.RefreshAllRoutes(); }},
      {kEv_GetLineText, [](CRouteReport& r) { r.SetRouteCheck(7, false); }},
      {kEv_GetLineText, [](CRouteReport& r) { r.UpdateRouteName(7); }},
      {kEv_GetItinName, [](CRouteReport& r) { r.RemoveRoute(7); }},
      {kEv_AdjustBearing, [](CRouteReport& r) { r.RemoveRoute(7); }},
  };
  for (const Case& c : cases) {
    // Added anew in each round, so that every case starts from a loaded and displayed route.
    Add(GoldenRoute());
    report->SetActiveRoute(7);
    CRouteReport* rep = report.get();
    auto inside = c.inside;
    // Put in front so that it is matched first, and used once: the rule is erased before its
    // function runs, so an event fired by the inner call could not start it again.
    wired.container->rules.insert(wired.container->rules.begin(),
                                  {c.event, std::nullopt, std::nullopt, Action::Answer, true,
                                   [rep, inside](const EventCall& call) {
                                     inside(*rep);
                                     // Only the flag is written, so the outer operation carries on
                                     // as if the event had been answered.
                                     call.WriteShort(call.FirstOutput(), -1);
                                   }});
    // Each event needs its own trigger. Renaming asks for the line text and refreshing reloads the
    // entries. The bearing is adjusted when a full list is filled with magnetic bearings, so that
    // case sets both and puts them back for later rounds.
    if (c.event == kEv_GetLineText) report->UpdateRouteName(7);
    if (c.event == kEv_GetItinName) report->RefreshRoute(7);
    if (c.event == kEv_AdjustBearing) {
      report->SetBearingType(kBearingMagneticCommand);
      report->Settings().m_bFullListOnRouteEntry = true;
      report->SetActiveRoute(7);
      report->SetBearingType(kBearingTrueCommand);
      report->Settings().m_bFullListOnRouteEntry = false;
    }
    // The route and its item show that the removal was refused, and the displayed flag shows the
    // same for the check.
    EXPECT_NE(report->FindRoute(7), nullptr) << c.event;
    EXPECT_NE(report->RouteItem(7), nullptr) << c.event;
    EXPECT_TRUE(report->FindRoute(7)->m_bDisplayed) << c.event;
    wired.container->rules.clear();
  }
}

TEST_F(OperationsTest, UpdateRouteNameUnansweredChangesNothing) {
  Add(GoldenRoute());
  // Ignore leaves the flag unwritten, unlike Fail, which writes 0. The old name and date must
  // survive both queries.
  wired.container->rules.push_back({kEv_GetLineText, std::nullopt, std::nullopt, Action::Ignore, false, {}});
  wired.container->rules.push_back({kEv_GetLineDateLastModified, std::nullopt, std::nullopt, Action::Ignore, false, {}});
  report->UpdateRouteName(7);
  EXPECT_EQ(report->FindRoute(7)->m_strText, CString("Trip"));
  EXPECT_EQ(report->FindRoute(7)->m_nDateLastModified, 1'000'500);
  wired.container->rules.clear();
  // Changed in the container alone; the report learns of it through the next UpdateRouteName,
  // which must renew the item's text too.
  wired.container->routes[7].m_strText = "Renamed";
  report->UpdateRouteName(7);
  EXPECT_EQ(report->FindRoute(7)->m_strText, CString("Renamed"));
  EXPECT_EQ(std::string(report->Tree().GetItemText(report->RouteItem(7))).rfind("Renamed : ", 0), 0u);
}

TEST_F(OperationsTest, BearingTypeRebuildsTheHeader) {
  // Set before InitializeWindow so that the list is built with these columns. The second pair is
  // column 1, the one whose title is read below.
  report->Settings().m_itinColumns = {{16, 36}, {11, 80}};
  report->InitializeWindow();
  auto header = [&] {
    char text[64] = {};
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT;
    c.pszText = text;
    c.cchTextMax = sizeof text;
    report->List().GetColumn(1, &c);
    return std::string(text);
  };
  report->SetBearingType(kBearingMagneticCommand);
  EXPECT_EQ(header(), "Bearing (M)");
  report->SetBearingType(kBearingTrueCommand);
  EXPECT_EQ(header(), "Bearing (T)");
  // 7 is neither of the two bearing commands, so both the title and the stored type stay as they
  // were.
  report->SetBearingType(7);
  EXPECT_EQ(header(), "Bearing (T)");
  EXPECT_EQ(report->Display().bearing_type, 1);
}

TEST_F(OperationsTest, GpsUpdateFollowsOnlyAfterTheScrollDelay) {
  report->Settings().m_bFullListOnRouteEntry = true;
  Add(GoldenRoute());
  report->SetActiveRoute(7);
  AnswerGps(1, 0, 1.5, 60);
  struct Case {
    DWORD delay;
    uint64_t sinceScrollMs;
    bool follows;
  } cases[] = {{20, 5'000, false}, {20, 21'000, true}, {0, 0, false}, {0, 1'000, true}};
  for (const Case& c : cases) {
    report->SetGpsListScrollDelay(c.delay);
    // Tracking goes off so that turning it on below makes a new update in each round. Index -1 in
    // the next call clears the selection of all rows, which keeps a selection from the round
    // before out of the check.
    report->SetGPSTrackingStatus(false);
    report->List().SetItemState(-1, 0, LVIS_SELECTED);
    report->ListScrolled();
    clock_.advance(c.sinceScrollMs);
    // Cleared after tracking was switched off, since leaving it logs a view change from the second
    // round on.
    site.log.clear();
    report->SetGPSTrackingStatus(true);
    const int row = report->Gps().list_row;
    // Rows 0 to 2 are the first leg's departure and two steps, row 3 is the departure from Middle,
    // so leg 1, entry 0 is row 4. The row is noted even when the selection does not follow.
    EXPECT_EQ(row, 4) << c.delay << " " << c.sinceScrollMs;  // the step row of leg 1, entry 0
    EXPECT_EQ(report->List().GetNextItem(-1, LVNI_SELECTED) == row, c.follows) << c.delay << " " << c.sinceScrollMs;
    EXPECT_EQ(site.log, (std::vector<std::string>{"update 7 1,0 row 4"}));
    EXPECT_TRUE(report->ShowTurnsButton().IsWindowEnabled());
  }
}

TEST_F(OperationsTest, SetActiveRouteFollowsTheGpsOnlyWithTheTurnView) {
  Add(GoldenRoute());
  AnswerGps(0, 0, 1.0, 30);
  report->SetGPSTrackingStatus(true);
  for (bool view : {false, true}) {
    site.turn_view = view;
    // Drops the position query made when tracking was switched on, and those of the round before,
    // so the count belongs to SetActiveRoute alone.
    wired.container->log.clear();
    report->SetActiveRoute(7);
    EXPECT_EQ(Count(kEv_GetCurrentGPSTrackInfo), view ? 1u : 0u) << view;
  }
}

TEST_F(OperationsTest, GpsUpdateSelectsTheLegOfThePosition) {
  Add(GoldenRoute());
  HTREEITEM first = report->Tree().GetChildItem(report->RouteItem(7));
  Select(first);
  // The position is on leg 1 while leg 0 is shown, so the update has to move the tree selection
  // and refill the list with the last leg, whose final row is the arrival.
  AnswerGps(1, 0, 1.0, 30);
  report->SetGPSTrackingStatus(true);
  EXPECT_EQ(report->Tree().GetSelectedItem(), report->Tree().GetNextSiblingItem(first));
  EXPECT_EQ(Column(1).back(), "Arrive at End");
}

TEST_F(OperationsTest, ProductOneAndGpsOffReturnToTheDirections) {
  struct Case {
    std::function<void(CRouteReport&)> op;
  } cases[] = {{[](CRouteReport& r) { r.SetProduct(1); }},
               {[](CRouteReport& r) { r.SetGPSStatus(false); }},
               {[](CRouteReport& r) { r.SetGPSTrackingStatus(false); }}};
  Add(GoldenRoute());
  report->SetActiveRoute(7);
  AnswerGps(0, 0, 1.0, 30);
  for (const Case& c : cases) {
    // Undoes the product 1 set by the first case, so that tracking can start again.
    report->SetProduct(0);
    report->SetGPSTrackingStatus(true);
    ASSERT_TRUE(report->GetGPSTrackingStatus());
    site.log.clear();
    c.op(*report);
    EXPECT_FALSE(report->GetGPSTrackingStatus());
    EXPECT_FALSE(report->ShowTurnsButton().IsWindowEnabled());
    EXPECT_EQ(site.log, (std::vector<std::string>{"direction view"}));
  }
  // Switching GPS on again makes the button usable but does not resume tracking; the user has to
  // ask for that.
  report->SetGPSStatus(true);
  EXPECT_TRUE(report->GpsTrackButton().IsWindowEnabled());
  EXPECT_FALSE(report->GetGPSTrackingStatus());
}

TEST_F(OperationsTest, SetRouteCheckChangesTheFlagAndImage) {
  Add(GoldenRoute());
  HTREEITEM item = report->RouteItem(7);
  // Only the state image bits are read, the ones that draw the check box, so a change in selection
  // cannot pass for a changed check.
  const UINT before = report->Tree().GetItemState(item, TVIS_STATEIMAGEMASK);
  report->SetRouteCheck(7, false);
  EXPECT_FALSE(report->FindRoute(7)->m_bDisplayed);
  EXPECT_NE(report->Tree().GetItemState(item, TVIS_STATEIMAGEMASK), before);
  report->SetRouteCheck(99, false);  // unknown: nothing
}

}  // namespace
