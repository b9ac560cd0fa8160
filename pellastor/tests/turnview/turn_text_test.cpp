// The turn view's texts: times, distances with one decimal, units, direction pictures and next turns.
#include <pellastor/turnview/turn_text.h>

#include "../report_fixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pellastor;

namespace {

// Hours run past a day instead of wrapping: 90000 s is 25 × 3600, so "25:00:00". A negative time
// gives the zero text, not a signed one.
TEST(TurnText, Times) {
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {{0, "00:00:00"}, {3725, "01:02:05"}, {90000, "25:00:00"}, {59, "00:00:59"}, {-5, "00:00:00"}, {36000, "10:00:00"}};
  for (const Case& c : cases) EXPECT_EQ(TurnTimeText::Of(c.seconds).Text(), CString(c.text)) << c.seconds;
}

// An exact 0 and NaN give a bare "0", while 0.04 rounds to "0.0". The sign is dropped, and
// rounding comes before grouping, so 999.96 carries to "1,000.0".
TEST(TurnText, OneDecimal) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0, "0"},        {0.04, "0.0"},      {0.5, "0.5"},         {12, "12.0"},
               {1234.5, "1,234.5"}, {-3.2, "3.2"},  {0.05, "0.1"},        {999.96, "1,000.0"},
               {std::numeric_limits<double>::quiet_NaN(), "0"}, {1e20, "100,000,000,000,000,000,000.0"}};
  for (const Case& c : cases) EXPECT_EQ(OneDecimalText(c.value), CString(c.text)) << c.value;
}

TEST(TurnText, UnitsPerSystem) {
  EXPECT_EQ(TurnUnitText(1), CString("mi"));
  EXPECT_FALSE(TurnUnitText(0).IsEmpty());
  EXPECT_EQ(TurnDistanceText(1.609344, 1), CString("1.0"));
}

// The cases sit on both sides of each limit: 5 is still straight on (4), 5.5 is already 2.
// Negative differences wrap by 360, so -10 is read as 350 and gives 3.
TEST(TurnText, DirectionPictures) {
  struct Case {
    double delta;
    int32_t picture;
  } cases[] = {{0, 4},   {5, 4},   {5.5, 2}, {45, 2},  {46, 0},  {174, 0},  {175, 5}, {185, 5},
               {186, 1}, {314, 1}, {315, 3}, {354, 3}, {355, 4}, {-10, 3}, {-90, 1}};
  for (const Case& c : cases) EXPECT_EQ(DirectionPictureOf(c.delta), c.picture) << c.delta;
}

TEST(TurnText, NextTurnAndLegSums) {
  CRouteLine r = pellastor::testing::GoldenRoute();
  EXPECT_EQ(NextTurnName(r, 0, 0), CString("B Road"));
  EXPECT_EQ(NextTurnName(r, 0, 1), CString("Middle"));  // the last step: the leg's end
  // With road type 0 the entry no longer counts as a turn to name, so the search runs on to the
  // leg's end point, "Middle".
  r.m_legs[0].m_itins[1].m_nRoadType = 0;
  EXPECT_EQ(NextTurnName(r, 0, 0), CString("Middle"));
  EXPECT_EQ(NextTurnName(r, 1, 0), CString("End"));
  r.m_points.resize(1);
  EXPECT_EQ(NextTurnName(r, 0, 1), CString());
  EXPECT_EQ(TimeToLegEnd(r, 0, 1), 180);
  // Leg 0 has two entries, so index 2 is past the last one and sums to 0.
  EXPECT_EQ(TimeToLegEnd(r, 0, 2), 0);
  EXPECT_DOUBLE_EQ(DistanceToLegEnd(r, 0, 0), 5.0);
}

}  // namespace
