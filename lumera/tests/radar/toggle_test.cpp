// The host command state the Radar toggles by keyboard around a run: character 115 to the focus window
// before each LCTL_RADAR_BEGIN and once after LCTL_RADAR_CLEAR, only when the command menu's slot 19
// gives two non-zero numbers first.
#include "radar_host_fakes.h"

namespace lumera::testing {
namespace {

class RadarToggleTest : public RadarHostTest {
 protected:
  void SetUp() override {
    RadarHostTest::SetUp();
    connect();
    log_.clear();
  }
  // The WM_CHAR codes a window received.
  static std::vector<WPARAM> chars(const plat::testing::MessageSpy& spy) {
    std::vector<WPARAM> out;
    for (const auto& e : spy.entries())
      if (e.msg.message == WM_CHAR) out.push_back(e.msg.wParam);
    return out;
  }
};

TEST_F(RadarToggleTest, TheCharacterGoesBeforeEachBeginAndOnceAfterClearOnlyForALiveCommand) {
  const struct {
    LONG a, b;
    size_t sent;  // characters for two BEGINs, a CLEAR and a second CLEAR
  } rows[] = {{0, 0, 0}, {1, 0, 0}, {0, 7, 0}, {3, 4, 3}, {-1, -1, 3}};
  for (const auto& r : rows) {
    windows_->toggle[0] = r.a;
    windows_->toggle[1] = r.b;
    windows_->toggle[2] = 9;
    plat::testing::MessageSpy spy(top_);
    c().ToggleBeforeBegin();  // the run's start
    c().ToggleBeforeBegin();  // routing starts
    c().ToggleAfterClear();
    c().ToggleAfterClear();  // forgotten after the first
    EXPECT_EQ(chars(spy), std::vector<WPARAM>(r.sent, 115)) << r.a << "," << r.b;
    for (const auto& e : spy.entries()) {
      if (e.msg.message == WM_CHAR) {
        EXPECT_FALSE(e.posted) << "sent, not posted";
      }
    }
    EXPECT_EQ(log_, (Log{"GetRadarToggleCommand", "GetRadarToggleCommand"}));
    log_.clear();
  }
}

TEST_F(RadarToggleTest, TheCharacterGoesToTheWindowThatHasTheFocus) {
  windows_->toggle[0] = 1;
  windows_->toggle[1] = 1;
  HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top_, plat::ChildId(12), HINSTANCE{},
                              nullptr);
  SetFocus(edit);
  plat::testing::MessageSpy onTop(top_), onEdit(edit);
  c().ToggleBeforeBegin();
  SetFocus(top_);
  c().ToggleAfterClear();
  EXPECT_EQ(chars(onEdit), (std::vector<WPARAM>{115}));
  EXPECT_EQ(chars(onTop), (std::vector<WPARAM>{115}));
  DestroyWindow(edit);
}

TEST_F(RadarToggleTest, WithoutAFocusWindowNothingIsReadOrSent) {
  windows_->toggle[0] = 1;
  windows_->toggle[1] = 1;
  SetFocus(nullptr);
  plat::testing::MessageSpy spy(top_);
  c().ToggleBeforeBegin();
  EXPECT_TRUE(log_.empty());
  SetFocus(top_);
  c().ToggleAfterClear();
  EXPECT_TRUE(chars(spy).empty()) << "nothing was sent before, so nothing after";
  // Sent at BEGIN, no focus at CLEAR: kept until a CLEAR finds a focus window.
  c().ToggleBeforeBegin();
  SetFocus(nullptr);
  c().ToggleAfterClear();
  SetFocus(top_);
  c().ToggleAfterClear();
  EXPECT_EQ(chars(spy), (std::vector<WPARAM>{115, 115}));
}

TEST_F(RadarToggleTest, WithoutTheCommandMenuNothingIsSent) {
  disconnect();
  fw_->provide_service(IID_IQuorvelFramework_CommandMenu, nullptr);
  connect();
  plat::testing::MessageSpy spy(top_);
  c().ToggleBeforeBegin();
  c().ToggleAfterClear();
  EXPECT_TRUE(chars(spy).empty());
}

}  // namespace
}  // namespace lumera::testing
