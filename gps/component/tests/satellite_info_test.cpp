// The Satellite Info view over the scripted fake component: its lines, its 5 s refresh, the disabled
// channel list and the bound on the counts.
#include "status_pane_fixture.h"

namespace gps::component::testing {
namespace {

using namespace satellite_ids;
using plat::testing::pump;

// The satellite and channel lines.
TEST(SatelliteLines, LinesNameTheSatelliteAndTheChannelBits) {
  EXPECT_EQ(SatelliteLine(7, 45, 270, 38), "7\t45\t270\t38");
  EXPECT_EQ(SatelliteLine(-1, 0, 0, 0), "-1\t0\t0\t0");
  const struct {
    int status;
    const char* line;
  } cases[] = {{0, "12\t----"}, {1 | 8, "12\tN--D"}, {2 | 4, "12\t-ET-"}, {15, "12\tNETD"}, {16, "12\t----"}};
  for (const auto& c : cases) EXPECT_EQ(ChannelLine(12, c.status), c.line) << c.status;
}

class SatelliteInfoTest : public StatusPaneTest {
 protected:
  void show_satellites() {
    show_status();
    click_status(status_ids::kSwitch);
    ASSERT_NE(satellite_window(), HWND{});
  }
};

// The lists and the DOP values at set-up.
TEST_F(SatelliteInfoTest, TheViewListsSatellitesChannelsAndPrecision) {
  fake_->last_gsv = 1;
  fake_->satellites = {{5, 30, 120, 41}, {12, 75, 300, 45}};
  fake_->channels = {{5, 1 | 8}, {12, 15}};
  fake_->pdop = 1.4;
  fake_->hdop = 1.1;
  fake_->vdop = 0.9;
  show_satellites();
  EXPECT_EQ(lines(satellite_item(kSatellites)),
            (std::vector<std::string>{"No.\tElv\tAz\tdB", "5\t30\t120\t41", "12\t75\t300\t45"}));
  EXPECT_EQ(lines(satellite_item(kChannels)), (std::vector<std::string>{"No.\tStat", "5\tN--D", "12\tNETD"}));
  EXPECT_TRUE(IsWindowEnabled(satellite_item(kChannels)));
  EXPECT_TRUE(IsWindowEnabled(satellite_item(kAlmanac)));
  char text[32] = "";
  const std::pair<int, const char*> dops[] = {{kPdop, "1.40"}, {kHdop, "1.10"}, {kVdop, "0.90"}};
  for (auto [id, value] : dops) {
    GetWindowTextA(satellite_item(id), text, sizeof text);
    EXPECT_STREQ(text, value) << id;
  }
}

// Without a new satellite message the satellite list keeps its lines while the channels and DOP values
// refresh every 5 seconds.
TEST_F(SatelliteInfoTest, WithoutANewSatelliteMessageOnlyChannelsAndPrecisionRefresh) {
  fake_->last_gsv = 1;
  fake_->satellites = {{5, 30, 120, 41}};
  fake_->channels = {{5, 1}};
  show_satellites();
  fake_->last_gsv = 0;
  fake_->satellites = {{9, 10, 10, 10}};
  fake_->channels = {{9, 2}};
  fake_->pdop = 2.5;
  tick(kSatelliteRefreshMs - 1000);
  EXPECT_EQ(lines(satellite_item(kChannels)), (std::vector<std::string>{"No.\tStat", "5\tN---"})) << "not yet";
  tick(1000);
  EXPECT_EQ(lines(satellite_item(kSatellites)), (std::vector<std::string>{"No.\tElv\tAz\tdB", "5\t30\t120\t41"}));
  EXPECT_EQ(lines(satellite_item(kChannels)), (std::vector<std::string>{"No.\tStat", "9\t-E--"}));
  char text[32] = "";
  GetWindowTextA(satellite_item(kPdop), text, sizeof text);
  EXPECT_STREQ(text, "2.50");
}

// No channels reported: the Almanac box and its list stay disabled.
TEST_F(SatelliteInfoTest, NoChannelsLeaveTheAlmanacDisabled) {
  fake_->last_gsv = 1;
  fake_->satellites = {{5, 30, 120, 41}};
  show_satellites();
  tick(kSatelliteRefreshMs);
  EXPECT_FALSE(IsWindowEnabled(satellite_item(kChannels)));
  EXPECT_FALSE(IsWindowEnabled(satellite_item(kAlmanac)));
  EXPECT_EQ(lines(satellite_item(kChannels)), std::vector<std::string>{"No.\tStat"});
}

// Counts above 32 list 32 entries; a negative count none.
TEST_F(SatelliteInfoTest, CountsAreBoundedTo32) {
  fake_->last_gsv = 1;
  for (int i = 0; i < 40; ++i) {
    fake_->satellites.push_back({i + 1, 10, 10, 10});
    fake_->channels.push_back({i + 1, 1});
  }
  show_satellites();
  EXPECT_EQ(lines(satellite_item(kSatellites)).size(), 33u);
  EXPECT_EQ(lines(satellite_item(kChannels)).size(), 33u);
  fake_->sat_count = -5;
  fake_->chan_count = -5;
  tick(kSatelliteRefreshMs);
  EXPECT_EQ(lines(satellite_item(kSatellites)).size(), 1u);
  EXPECT_EQ(lines(satellite_item(kChannels)).size(), 1u);
}

// Leaving the view kills the 5 s timer with the window.
TEST_F(SatelliteInfoTest, LeavingTheViewStopsItsRefresh) {
  show_satellites();
  EXPECT_NE(status().satellite_pane().timer(), 0u);
  click_status(status_ids::kSwitch);
  EXPECT_EQ(satellite_window(), HWND{});
  EXPECT_EQ(status().satellite_pane().timer(), 0u);
}

}  // namespace
}  // namespace gps::component::testing
