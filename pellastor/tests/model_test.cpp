#include "report_fixture.h"

#include <pellastor/route_model.h>

#include <gtest/gtest.h>

namespace {

using namespace pellastor;
using pellastor::testing::GoldenRoute;

TEST(RouteModel, StartPointKeepsOnlyPositionsOnTheGlobe) {
  struct Case {
    uint32_t x, y;
    bool kept;
  } cases[] = {
      {0x80000000, 0x53000000, true},   // +90°
      {0x80000000, 0xAD000000, true},   // −90°
      {0x26000000, 0x80000000, true},   // −180°
      {0xDA000000, 0x80000000, false},  // +180° is not kept
      {0x80000000, 0x52FFFFFF, false},
      {0x80000000, 0xAD000001, false},
      {0x25FFFFFF, 0x80000000, false},
  };
  for (const Case& c : cases) {
    CItinEntry e;
    e.SetStartPoint(c.x, c.y);
    EXPECT_EQ(e.m_nStartX, c.kept ? c.x : 0u) << std::hex << c.x << " " << c.y;
    EXPECT_EQ(e.m_nStartY, c.kept ? c.y : 0u) << std::hex << c.x << " " << c.y;
  }
}

TEST(RouteModel, BearingKindsAndLegCopyClearsTheInverseFlag) {
  CItinEntry e;
  e.SetBearing(12.5, CItinEntry::kHeadBearing);
  e.SetBearing(99.0, 6);  // no such kind
  EXPECT_EQ(e.GetBearing(CItinEntry::kHeadBearing), 12.5);
  EXPECT_EQ(e.GetBearing(6), 0.0);
  CRouteLeg leg;
  leg.SetMBR(1, 2, 3, 4, true);
  LONG a, b, c, d;
  EXPECT_TRUE(leg.GetMBR(a, b, c, d));
  const CRouteLeg copy(leg);
  EXPECT_FALSE(copy.GetMBR(a, b, c, d));
  EXPECT_EQ(d, 4);
  CRouteLeg assigned;
  assigned = leg;
  EXPECT_FALSE(assigned.GetMBR(a, b, c, d));
}

TEST(RouteModel, FindItinRunsAcrossLegsAndEmptyLegs) {
  CRouteLine r = GoldenRoute();
  r.m_legs.insert(r.m_legs.begin() + 1, CRouteLeg{});  // an empty leg between the two
  EXPECT_EQ(r.FindItin(0, 1)->m_strName, CString("B Road"));
  EXPECT_EQ(r.FindItin(0, 2)->m_strName, CString("C Lane"));  // index = leg 0's count: runs on
  EXPECT_EQ(r.FindItin(1, 0)->m_strName, CString("C Lane"));
  EXPECT_EQ(r.FindItin(0, 3), nullptr);
  EXPECT_EQ(r.FindItin(0, -1), nullptr);
  EXPECT_EQ(r.FindItin(5, 0), nullptr);
  EXPECT_EQ(r.FindLegByKey(2), 2);
  EXPECT_EQ(r.FindLegByKey(9), -1);
  EXPECT_EQ(r.FindPointByKey(13), 2);
}

TEST(RouteModel, CommonRouteType) {
  CRouteLine r;
  EXPECT_EQ(r.GetCommonRouteType(), 0);
  CRouteLeg leg;
  leg.m_nRouteType = 0;
  r.m_legs = {leg};
  EXPECT_EQ(r.GetCommonRouteType(), 0);
  leg.m_nRouteType = 7;
  r.m_legs = {leg, leg};
  EXPECT_EQ(r.GetCommonRouteType(), 7);
  leg.m_nRouteType = 4;
  r.m_legs.push_back(leg);
  EXPECT_EQ(r.GetCommonRouteType(), 8);
}

TEST(RouteModel, SumsToTheNextStop) {
  CRouteLine r = GoldenRoute();
  // A third leg after an intermediate point that is no stop but has a stay.
  CRouteLeg c;
  c.m_fDistance = 6.0;
  c.m_nTime = 360;
  r.m_legs.push_back(c);
  r.m_points.push_back(pellastor::testing::MakePoint("After", 14, kPointIsStop, 0));
  r.m_points[2].m_nAttribute = kPointHasStay;  // End becomes a pass with a stay
  r.m_points[2].m_nDuration = 60;
  EXPECT_DOUBLE_EQ(r.DistanceToNextStop(0, 0), 5.0);  // point 1 is a stop: the sum ends with leg 0
  EXPECT_EQ(r.TimeToNextStop(0, 1), 180);
  EXPECT_DOUBLE_EQ(r.DistanceToNextStop(1, 0), 4.0 + 6.0);
  EXPECT_EQ(r.TimeToNextStop(1, 0), 240 + 60 + 360);  // the stay of the point passed counts
  EXPECT_EQ(r.TimeToNextStop(2, 0), 0);                // leg 2 has no entries
  EXPECT_EQ(r.DistanceToNextStop(0, 2), 0.0);          // no such entry
  EXPECT_EQ(r.TimeToNextStop(-1, 0), 0);
}

}  // namespace
