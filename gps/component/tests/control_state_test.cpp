// The shared user-interface record keeps the layout the control relies on.
#include <typelibs/gps/gps_types.h>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(ControlState, LayoutOfTheSharedRecord) {
  EXPECT_EQ(sizeof(ControlState), 868u);
  EXPECT_EQ(offsetof(ControlState, SelectedPort), 14u * 4);
  EXPECT_EQ(offsetof(ControlState, DeviceSettings), 15u * 4);
  EXPECT_EQ(offsetof(ControlState, HoldSelectedDevice), 15u * 4 + 52);  // 50 bytes, then alignment
  EXPECT_EQ(sizeof(ControlState::LogFile), 300u);
  EXPECT_EQ(sizeof(ControlState::Date), 20u);
  EXPECT_EQ(sizeof(ControlState::PointLabel), 50u);
  EXPECT_EQ(offsetof(ControlState, AutoSplitMapDisplayed), 864u);
}

}  // namespace
