// The push button with its own tooltip.
#include <pellastor/controls/tooltip_button.h>

#include "fake_owner.h"

#include <plat/testing/win.h>

#include <gtest/gtest.h>

using namespace pellastor;
using namespace pellastor::testing;
using namespace plat::testing;

namespace {

// Checks that the button creates its tooltip window with the first text, keeps the same window
// when the text changes, and passes mouse messages on to it.
class ToolTipButtonTest : public WindowTest {};

TEST_F(ToolTipButtonTest, FirstTextCreatesSecondUpdatesMouseRelayed) {
  HostDialog host;
  CToolTipButton button;
  ASSERT_TRUE(button.Create("GPS Track", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{10, 10, 110, 40}, &host, 18010));
  mouse_move(center_of(button));
  pump();
  // A mouse move before a text is set must not create the tooltip.
  EXPECT_FALSE(button.ToolTipWindow());  // nothing to relay to yet

  button.SetToolTipText("Follow the GPS position");
  HWND tips = button.ToolTipWindow();
  ASSERT_TRUE(tips);
  // TTS_ALWAYSTIP lets the tip appear even while the owner window is inactive.
  EXPECT_EQ(GetWindowLongPtrA(tips, GWL_STYLE) & TTS_ALWAYSTIP, TTS_ALWAYSTIP);
  EXPECT_EQ(tooltip_text(tips, button), std::optional<std::string>("Follow the GPS position"));
  button.SetToolTipText("Stop following");
  EXPECT_EQ(button.ToolTipWindow(), tips);
  EXPECT_EQ(tooltip_text(tips, button), std::optional<std::string>("Stop following"));

  // The count is taken after the texts are set, so only relays caused by the input below are
  // measured.
  const int before = plat::win::TooltipRelayCount(tips);
  mouse_move(POINT{20, 20});
  click(button);
  pump();
  // A move, then the click's move, button down and button up.
  EXPECT_GE(plat::win::TooltipRelayCount(tips) - before, 3);
}

}  // namespace
