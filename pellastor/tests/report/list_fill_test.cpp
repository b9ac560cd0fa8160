// Filling the report list: full, summary, leg and waypoint lists, the stop and arrival rows.
#include "report_test_fixture.h"

using namespace pellastor;
using namespace pellastor::testing;

namespace {

class ListFillTest : public ReportTest {};

TEST_F(ListFillTest, FullListHasADepartureBeforeEachLegAndOneArrival) {
  report->Settings().m_bFullListOnRouteEntry = true;
  Add(GoldenRoute());
  Select(report->RouteItem(7));
  const std::vector<std::string> turns = Column(1);
  ASSERT_EQ(turns.size(), 6u);
  EXPECT_EQ(turns[0].rfind("Depart Start (", 0), 0u);
  EXPECT_EQ(turns[3].rfind("Depart Middle (", 0), 0u);
  EXPECT_EQ(turns[5], "Arrive at End");
  EXPECT_EQ(CRouteReport::CountRouteRows(report->FindRoute(7)), 6);
}

}  // namespace
