// Filling the report list: full, summary, leg and waypoint lists, the stop and arrival rows, the row
// table and the GPS row.
#include "report_test_fixture.h"

#include <plat/win/treeview.h>

using namespace pellastor;
using namespace pellastor::testing;

namespace {

class ListFillTest : public ReportTest {
 protected:
  // Walks the route item's children in tree order. The result is null when the route has no
  // children or index runs past the last one.
  HTREEITEM Leg(LONG routeKey, int index) {
    HTREEITEM item = report->Tree().GetChildItem(report->RouteItem(routeKey));
    for (int i = 0; item && i < index; ++i) item = report->Tree().GetNextSiblingItem(item);
    return item;
  }
};

// Six rows: a departure and two steps for the first leg, a departure and one step for the second,
// then the arrival.
TEST_F(ListFillTest, FullListHasADepartureBeforeEachLegAndOneArrival) {
  report->Settings().m_bFullListOnRouteEntry = true;
  Add(GoldenRoute());
  Select(report->RouteItem(7));
  const std::vector<std::string> turns = Column(1);
  ASSERT_EQ(turns.size(), 6u);
  // rfind with position 0 is a prefix test, so what stands in the brackets is left unchecked.
  EXPECT_EQ(turns[0].rfind("Depart Start (", 0), 0u);
  EXPECT_EQ(turns[3].rfind("Depart Middle (", 0), 0u);
  EXPECT_EQ(turns[5], "Arrive at End");
  EXPECT_EQ(CRouteReport::CountRouteRows(report->FindRoute(7)), 6);
  // Each row's lParam is a handle of the row table, which holds exactly the rows shown.
  const auto rows = plat::win::ListViewRows(report->List().GetSafeHwnd());
  EXPECT_EQ(report->Rows().size(), rows.size());
  for (const auto& r : rows) EXPECT_NE(report->Rows().Find(static_cast<uint32_t>(r.lparam)), nullptr);
}

TEST_F(ListFillTest, StreetRoutesAndNumberedPackagesHaveNoDepartureRows) {
  struct Case {
    LONG routeType;
    SHORT package;
    // Route type 4 with package 1 gives the full six rows. Types 0 and 3 lose both departures, 6 -
    // 2 = 4, and package 6 gives five rows on the same type 4 legs.
    size_t rows;
  } cases[] = {{4, 1, 6}, {0, 1, 4}, {3, 1, 4}, {4, 6, 5}};
  for (const Case& c : cases) {
    CRouteLine r = GoldenRoute();
    for (CRouteLeg& leg : r.m_legs) leg.m_nRouteType = c.routeType;
    report->Settings().m_bFullListOnRouteEntry = true;
    report->SetPackageType(c.package);
    Add(r);
    Select(report->RouteItem(7));
    EXPECT_EQ(Rows().size(), c.rows) << c.routeType << " " << c.package;
    EXPECT_EQ(Column(1).back(), "Arrive at End");
  }
}

// The full-list setting is left alone here, so selecting a route gives the summary. One point
// without legs still earns a row; a route without points gives an empty list.
TEST_F(ListFillTest, SummaryShowsOneRowOrNone) {
  CRouteLine r = GoldenRoute();
  Add(r);
  Select(report->RouteItem(7));
  EXPECT_EQ(Rows().size(), 1u);
  r.m_points.resize(1);
  r.m_legs.clear();
  Add(r);
  Select(report->RouteItem(7));
  EXPECT_EQ(Rows().size(), 1u);
  r.m_points.clear();
  Add(r);
  Select(report->RouteItem(7));
  EXPECT_EQ(Rows().size(), 0u);
}

TEST_F(ListFillTest, LegListAndUnknownLeg) {
  Add(GoldenRoute());
  Select(Leg(7, 1));
  const std::vector<std::string> turns = Column(1);
  ASSERT_EQ(turns.size(), 3u);
  EXPECT_EQ(turns[0].rfind("Depart Middle (", 0), 0u);
  EXPECT_EQ(turns[2], "Arrive at End");
  // Key 99 belongs to no leg. The three rows of the leg shown before must go, from the list and
  // from the row table alike, or old handles would outlive their rows.
  report->FillLegList(7, 99);
  EXPECT_EQ(Rows().size(), 0u);
  EXPECT_EQ(report->Rows().size(), 0u);
}

TEST_F(ListFillTest, WaypointListShowsEachPointWithWaypointColumns) {
  CRouteLine r = GoldenRoute();
  r.m_bIsWaypointList = true;
  Add(r);
  // A waypoint list gets no leg items below its route, and its rows are the three points with no
  // arrival row added.
  EXPECT_EQ(report->Tree().GetChildItem(report->RouteItem(7)), nullptr);
  Select(report->RouteItem(7));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"Start", "Middle", "End"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"note of Start", "note of Middle", "note of End"}));
  EXPECT_TRUE(report->WaypointColumnsShown());
}

TEST_F(ListFillTest, HasStopRowByPointType) {
  struct Case {
    LONG pointType;
    LONG routeType;
    bool expected;
  } cases[] = {{0, 4, true}, {0, 10, true}, {0, 3, false}, {2, 0, true}, {3, 0, true}, {5, 0, true}, {1, 4, false}, {4, 4, false}};
  for (const Case& c : cases) {
    CRouteLine r = GoldenRoute();
    for (CRouteLeg& leg : r.m_legs) leg.m_nRouteType = c.routeType;
    r.m_points[0].m_nType = c.pointType;
    EXPECT_EQ(CRouteReport::HasStopRow(&r, 0), c.expected) << c.pointType << " " << c.routeType;
  }
  const CRouteLine r = GoldenRoute();
  EXPECT_FALSE(CRouteReport::HasStopRow(nullptr, 0));
  // The route has three points, so index 3 is the first one past the end.
  EXPECT_FALSE(CRouteReport::HasStopRow(&r, 3));
  EXPECT_FALSE(CRouteReport::HasStopRow(&r, -1));
  EXPECT_EQ(CRouteReport::CountRouteRows(nullptr), 0);
}

TEST_F(ListFillTest, GpsRowIsResetByEveryFill) {
  report->Settings().m_bFullListOnRouteEntry = true;
  Add(GoldenRoute());
  // Set before the selection, so that the fill has a row to reset; -1 stands for no row.
  report->SetGpsRow(4);
  Select(report->RouteItem(7));
  EXPECT_EQ(report->Gps().list_row, -1);
}

TEST_F(ListFillTest, KeepPositionRestoresTheSelection) {
  report->Settings().m_bFullListOnRouteEntry = true;
  Add(GoldenRoute());
  Select(report->RouteItem(7));
  report->List().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  // With true, row 2 is selected again after the refill; with false, the same refill leaves no row
  // selected.
  report->ShowTreeSelection(report->RouteItem(7), true);
  EXPECT_EQ(report->List().GetNextItem(-1, LVNI_SELECTED), 2);
  report->ShowTreeSelection(report->RouteItem(7), false);
  EXPECT_EQ(report->List().GetNextItem(-1, LVNI_SELECTED), -1);
}

}  // namespace
