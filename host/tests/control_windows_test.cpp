// End to end through dlopen: both test deliverables registered in a registry sandbox and run by the
// host's lifecycle driver, their controls' windows in the host's top window, the focus ring between
// them, each drawing its own icon 110, and nothing left alive at the end.
#include <host/framework.h>

#include <plat/sys/dl.h>
#include <plat/testing/registry_sandbox.h>
#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>
#include <plat/win/icon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "test_component.h"

using namespace plat::testing;

namespace {

struct Library {
  explicit Library(const char* path) {
    module = LoadLibraryA(path);
    EXPECT_TRUE(module) << plat::last_dl_error();
    auto sym = [&](const char* name) { return reinterpret_cast<void (*)()>(GetProcAddress(module, name)); };
    EXPECT_EQ(reinterpret_cast<HRESULT (*)()>(sym("DllRegisterServer"))(), S_OK);
    log_fn = reinterpret_cast<QvTestLogFn>(sym("QvTestLog"));
    clear = reinterpret_cast<QvTestClearLogFn>(sym("QvTestClearLog"));
    live = reinterpret_cast<QvTestLiveObjectsFn>(sym("QvTestLiveObjects"));
    clear();
  }
  bool logged(const std::string& line) const {
    std::string text(static_cast<size_t>(log_fn(nullptr, 0)) + 1, '\0');
    log_fn(text.data(), static_cast<int>(text.size()));
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (l.rfind(line, 0) == 0) return true;
    return false;
  }
  HMODULE module;
  QvTestLogFn log_fn = nullptr;
  QvTestClearLogFn clear = nullptr;
  QvTestLiveObjectsFn live = nullptr;
};

class ControlWindowsTest : public WindowTest {
 protected:
  RegistrySandbox sandbox_;
};

// The control windows among the top window's children (the host's map window is the other one).
std::vector<HWND> children_of(HWND parent) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[64] = "";
    GetClassNameA(c, cls, sizeof cls);
    if (std::string(cls) != "QuorvelHostMap") out.push_back(c);
  }
  return out;
}

COLORREF icon_colour_drawn_on(HWND button) {
  const auto ops = draw_ops(button, "DrawState");
  if (ops.empty()) return CLR_INVALID;
  plat::win::IconPicture picture;
  if (!plat::win::IconPictureOf(HICON::from_u32(ops.back().source), &picture) || picture.pixels.empty())
    return CLR_INVALID;
  return picture.pixels[0];
}

TEST_F(ControlWindowsTest, TwoDeliverablesInTheHostsTopWindow) {
  Library one(QV_TEST_COMPONENT_PATH), two(QV_TEST_COMPONENT2_PATH);
  {
    host::HostConfig config;
    config.annotation_component = false;  // cookies 1 and 2 for the two components
    host::Host h(config);
    ASSERT_TRUE(h.start({kTestComponentProgId, kTestComponent2ProgId})) << (h.errors().empty() ? "" : h.errors()[0]);
    // Each control's window existed when the component attached it: SetState saw it.
    EXPECT_TRUE(one.logged("W1 SetState window"));
    EXPECT_TRUE(two.logged("W2 SetState window"));
    const std::vector<HWND> controls = children_of(h.top_window());
    ASSERT_EQ(controls.size(), 2u);
    for (HWND c : controls) EXPECT_EQ(GetParent(c), h.top_window());
    pump();

    // Each control draws its own icon 110, from its own deliverable.
    EXPECT_EQ(icon_colour_drawn_on(GetDlgItem(controls[0], kTestIconButton)), kTestIconColour);
    EXPECT_EQ(icon_colour_drawn_on(GetDlgItem(controls[1], kTestIconButton)), kTestIcon2Colour);

    // Tab out of the first control's last stop (its pane's Go button): the other component's FocusFirst.
    HWND pane = GetWindow(controls[0], GW_CHILD);
    while (pane && !GetDlgItem(pane, kTestPaneGo)) pane = GetWindow(pane, GW_HWNDNEXT);
    ASSERT_TRUE(pane);
    focus(GetDlgItem(pane, kTestPaneGo));
    pump();
    key(VK_TAB);
    pump();
    EXPECT_TRUE(two.logged("C2 FocusFirst(2)"));
    EXPECT_EQ(GetFocus(), GetDlgItem(controls[1], kTestTabOne));
    // Shift+Tab out of the second control's first stop: the previous component's FocusLast.
    key(VK_TAB, kShift);
    pump();
    EXPECT_TRUE(one.logged("C1 FocusLast(1)"));
    EXPECT_EQ(GetFocus(), GetDlgItem(pane, kTestPaneGo)) << "the first control's last stop";

    // An appearance change reaches both controls.
    h.change_appearance(RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), 0, RGB(9, 9, 9), 0);
    size_t changes = 0;
    for (const host::CallRecord& r : h.record()) changes += r.call == "AppearanceChanged" && r.hr == S_OK;
    EXPECT_EQ(changes, 2u);

    h.shutdown();
    EXPECT_TRUE(children_of(h.top_window()).empty()) << "the control windows went with their controls";
  }
  EXPECT_EQ(one.live(), 0);
  EXPECT_EQ(two.live(), 0);
}

}  // namespace
