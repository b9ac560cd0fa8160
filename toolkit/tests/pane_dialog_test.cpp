// The pane dialog base and its table template: cyclic Tab over the table, the hand-outs, tooltips,
// colours, the pane's life across tab switches, and the message hook.
#include "toolkit_window_test.h"

#include <plat/res/resources.h>
#include <plat/sys/module.h>
#include <toolkit/composite_control_impl.h>
#include <toolkit/pane_dialog_impl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

using namespace plat::testing;
using namespace toolkit;

namespace {

enum : int { kInput = 435, kGo = 433, kHidden = 434, kDisabled = 436, kSkipped = 437, kLast = 438, kList = 445 };
enum : int { kOwnerButton = 427, kOwnerLast = 428 };
constexpr UINT kPaneDialog = 106, kOwnerDialog = 105;

plat::DialogTemplate pane_template() {
  plat::DialogTemplate t;
  t.style = WS_CHILD | WS_VISIBLE;
  t.cx = 160;
  t.cy = 100;
  const DWORD edit = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  t.items = {
      {"Edit", "text", kInput, edit, 0, 4, 4, 80, 12},
      {"Button", "Go", kGo, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 90, 4, 30, 12},
      {"Button", "Hidden", kHidden, WS_CHILD | WS_TABSTOP, 0, 4, 20, 30, 12},
      {"Button", "Off", kDisabled, WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 0, 40, 20, 30, 12},
      {"Edit", "", kSkipped, edit, 0, 4, 36, 30, 12},
      {"Edit", "last", kLast, edit, 0, 40, 36, 30, 12},
      {"ListBox", "", kList, WS_CHILD | WS_VISIBLE, 0, 4, 52, 80, 40},
  };
  return t;
}

class TestPane : public CPaneDialogImpl<TestPane> {
 public:
  static constexpr std::array<PaneToolTipEntry, 3> kToolTipRows{{
      {kInput, 0, "Type a city, state or a street address.", kToolTipPlainText, 0},
      {kGo, 0, nullptr, kToolTipCallback, 0},
      {kLast, 0, nullptr, kToolTipCallback, 0},
  }};
  static constexpr std::array<PaneTabStopEntry, 6> kTabStopRows{{
      {kInput, 1, 0}, {kGo, 1, 0}, {kHidden, 1, 0}, {kDisabled, 1, 0}, {kSkipped, 0, 0}, {kLast, 1, 0}}};
  static constexpr std::array<PaneOwnerDrawEntry, 2> kOwnerDrawRows{{
      {ODK_STYLEDBUTTON, kGo, 0, 0, 0, 0, 0, 0, ODB_TEXT, 0}, {}}};

  explicit TestPane(CCompositeControlBase* owner = nullptr) : CPaneDialogImpl(owner) {}

  bool MayTabOut() override { return may_tab_out; }
  void GetToolTipText(int32_t id, char* buffer, size_t capacity) override {
    if (id == kGo && with_callback_text) CopyToolTipText(buffer, capacity, "Performs the search.");
  }
  bool OnEnter() override {
    log.push_back("OnEnter");
    return true;
  }
  void ApplyColours() override { log.push_back("ApplyColours"); }
  bool OnHookMessage(MSG& msg) override {
    if (!forward_keys) return false;
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) hooked.push_back(msg.message);
    return ForwardKeysAsHookMessages(msg);
  }
  ChildKeyPath ChildKeys() const override { return forward_keys ? ChildKeyPath::kMessageHook : ChildKeyPath::kChildMessages; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override {
    if (map_id == 0 && msg == WMX_HOOK_KEYDOWN) {
      // A forwarding handler that pumps the key messages itself, as the QuickSearch pane does.
      const MSG* m = reinterpret_cast<const MSG*>(l);
      log.push_back("hook keydown " + std::to_string(m->wParam));
      MSG more{};
      while (PeekMessageA(&more, HWND{}, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) log.push_back("drained " + std::to_string(more.message));
      if (destroy_in_forward) DestroyWindow();
      result = 0;
      return TRUE;
    }
    return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
  }

  bool may_tab_out = true;
  bool with_callback_text = true;
  bool forward_keys = false;
  bool destroy_in_forward = false;
  std::vector<UINT> hooked;
  std::vector<std::string> log;
};

// A small owner control for the pane's backward hand-out.
class OwnerControl : public plat::ComObjectRoot, public CCompositeControlImpl<OwnerControl> {
 public:
  QV_COM_MAP_BEGIN(OwnerControl)
  QV_COM_ENTRY(IID_IQuorvelFramework_WindowedControl, IQuorvelFramework_WindowedControl)
  QV_COM_MAP_END()
  static constexpr std::array<ControlOwnerDrawEntry, 1> kOwnerDrawRows{{{}}};
  static constexpr std::array<ControlTabStopEntry, 2> kTabStopRows{{{kOwnerButton, 1, 0}, {kOwnerLast, 1, 0}}};
  static constexpr std::array<ControlToolTipEntry, 0> kToolTipRows{};
  OwnerControl() : CCompositeControlImpl(kOwnerDialog) {}
  IUnknown* GetFramework() override { return framework; }
  SHORT GetComponentCookie() override { return 4; }
  SHORT GetWindowCookie() override { return 9; }
  IUnknown* framework = nullptr;
};

plat::DialogTemplate owner_template() {
  plat::DialogTemplate t;
  t.style = WS_CHILD | WS_VISIBLE;
  t.cx = 300;
  t.cy = 150;
  t.items = {{"Button", "Quick", kOwnerButton, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 2, 2, 40, 12},
             {"Button", "Adv", kOwnerLast, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 2, 16, 40, 12}};
  return t;
}

class PaneDialogTest : public toolkit_test::ToolkitWindowTest {
 protected:
  void SetUp() override {
    ToolkitWindowTest::SetUp();
    plat::res::RegisterDialog(plat::this_module(), kPaneDialog, pane_template());
    plat::res::RegisterDialog(plat::this_module(), kOwnerDialog, owner_template());
  }
  HWND show(TestPane& pane, HWND parent = HWND{}) {
    HWND h = pane.Create(parent ? parent : top_, plat::this_module(), kPaneDialog);
    pump();
    return h;
  }
  static HWND item(TestPane& p, int id) { return GetDlgItem(p.m_hWnd, id); }
};

// Tab goes round the table's qualifying rows: flag-0 rows and hidden or disabled windows are skipped.
TEST_F(PaneDialogTest, CyclicTabOverTheTable) {
  TestPane pane;
  show(pane);
  EXPECT_EQ(pane.GetFirstTabStop(), item(pane, kInput));
  EXPECT_EQ(pane.GetLastTabStop(), item(pane, kLast));
  EXPECT_EQ(pane.GetNextTabStop(item(pane, kGo)), item(pane, kLast)) << "hidden, disabled and flag-0 rows skipped";
  EXPECT_EQ(pane.GetNextTabStop(item(pane, kLast)), item(pane, kInput)) << "wraps after the last row";
  EXPECT_EQ(pane.GetPrevTabStop(item(pane, kInput)), item(pane, kLast)) << "and before the first";
  EXPECT_EQ(pane.GetNextTabStop(item(pane, kList)), item(pane, kList)) << "a window without a row answers itself";
  EXPECT_TRUE(pane.IsTabStop(kGo));
  EXPECT_FALSE(pane.IsTabStop(kSkipped));
  EXPECT_FALSE(pane.IsTabStop(kList));
  EXPECT_EQ(pane.child_thunk_count(), 6u) << "every row subclassed, flag 0 too";

  pane.may_tab_out = false;
  focus(item(pane, kLast));
  pump();
  key(VK_TAB);
  pump();
  EXPECT_EQ(GetFocus(), item(pane, kInput));
  key(VK_TAB, kShift);
  pump();
  EXPECT_EQ(GetFocus(), item(pane, kLast));
  key(VK_TAB);
  key(VK_TAB);
  pump();
  EXPECT_EQ(GetFocus(), item(pane, kGo));
  EXPECT_EQ(SendMessageA(item(pane, kLast), WM_GETDLGCODE, 0, 0) & (DLGC_WANTARROWS | DLGC_WANTALLKEYS),
            static_cast<LRESULT>(DLGC_WANTARROWS | DLGC_WANTALLKEYS));
}

// Out of the last stop forward to the host; Shift+Tab out of the first to the owner's last tab stop, or
// without an owner backward to the host.
TEST_F(PaneDialogTest, HandOutsForwardAndBackward) {
  plat::ComObject<OwnerControl>* owner = nullptr;
  plat::CreateObject(&owner);
  owner->framework = framework();
  HWND control = HWND{};
  RECT r{0, 0, 450, 243};
  ASSERT_EQ(owner->CreateControlWindow(top_, &r, &control), S_OK);
  {
    TestPane pane(owner);
    show(pane, control);
    focus(item(pane, kLast));
    pump();
    clear_record();
    key(VK_TAB);
    pump();
    EXPECT_EQ(focus_calls(), (std::vector<std::string>{"MoveFocus(0, 0, 4, 9)"})) << "the owner's cookies";
    focus(item(pane, kInput));
    pump();
    clear_record();
    key(VK_TAB, kShift);
    pump();
    EXPECT_TRUE(focus_calls().empty());
    EXPECT_EQ(GetFocus(), GetDlgItem(control, kOwnerLast));
  }
  {
    TestPane alone;
    alone.Connect(framework());
    show(alone);
    focus(item(alone, kInput));
    pump();
    clear_record();
    key(VK_TAB, kShift);
    pump();
    EXPECT_EQ(focus_calls(), (std::vector<std::string>{"MoveFocus(-1, 0, -1, -1)"}));
  }
  owner->DestroyControlWindow();
  owner->Release();
}

// Tooltips: plain text, a callback answered by the pane, and a callback row the pane leaves empty.
TEST_F(PaneDialogTest, ToolTipsAndCallbackRowsWithoutText) {
  TestPane pane;
  show(pane);
  EXPECT_EQ(tooltip_text(pane.tooltip(), item(pane, kInput)), std::optional<std::string>("Type a city, state or a street address."));
  EXPECT_EQ(tooltip_text(pane.tooltip(), item(pane, kGo)), std::optional<std::string>("Performs the search."));
  EXPECT_EQ(tooltip_text(pane.tooltip(), item(pane, kLast)), std::optional<std::string>("")) << "no override: no text";
}

// Colours: an uncoloured child keeps the system's edit colours; WM_DRAWITEM is handled for every type.
TEST_F(PaneDialogTest, UncolouredChildAndDrawItemOfEveryType) {
  TestPane pane;
  pane.Connect(framework());
  show(pane);
  const Appearance a = host_appearance();
  HDC dc = GetDC(pane.m_hWnd);
  LRESULT result = 0;
  EXPECT_TRUE(pane.ProcessWindowMessage(pane.m_hWnd, WM_CTLCOLOREDIT, dc.to_u32(),
                                        static_cast<LPARAM>(item(pane, kInput).to_u32()), result, 0));
  EXPECT_EQ(static_cast<uint32_t>(result), a.brush(3).to_u32());
  pane.AddUncoloredChild(item(pane, kInput));
  EXPECT_FALSE(pane.ProcessWindowMessage(pane.m_hWnd, WM_CTLCOLOREDIT, dc.to_u32(),
                                         static_cast<LPARAM>(item(pane, kInput).to_u32()), result, 0));
  ReleaseDC(pane.m_hWnd, dc);
  for (UINT type : {ODT_BUTTON, ODT_STATIC, ODT_LISTBOX, ODT_COMBOBOX}) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = 999;
    EXPECT_NE(SendMessageA(pane.m_hWnd, WM_DRAWITEM, 999, reinterpret_cast<LPARAM>(&dis)), 0) << type;
  }
}

// Connect holds the framework and reads the values; without a framework the values stay.
TEST_F(PaneDialogTest, RefreshAppearanceWithoutAFrameworkKeepsTheValues) {
  TestPane pane;
  pane.appearance().values[5] = 0x123456;
  pane.RefreshAppearance();
  EXPECT_EQ(pane.appearance().values[5], 0x123456);
  EXPECT_TRUE(pane.log.empty()) << "no ApplyColours";
  pane.Connect(framework());
  EXPECT_EQ(pane.appearance().values[5], static_cast<LONG>(RGB(255, 255, 255)));
  EXPECT_EQ(pane.log, (std::vector<std::string>{"ApplyColours"}));
  EXPECT_EQ(pane.framework(), framework());
  pane.Connect(nullptr);
  EXPECT_EQ(pane.framework(), nullptr);
}

// Fifty tab switches (the pane's window made and destroyed) leave the live windows and GDI objects as
// they were: thunks, tooltip windows and the uncoloured list go with each window.
TEST_F(PaneDialogTest, FiftyTabSwitchesLeakNothing) {
  TestPane pane;
  pane.Connect(framework());
  show(pane);
  pane.AddUncoloredChild(item(pane, kInput));
  pane.DestroyWindow();
  pump();
  const auto windows = live_windows();
  const auto gdi = live_gdi_objects();
  for (int i = 0; i < 50; ++i) {
    show(pane);
    InvalidateRect(item(pane, kGo), nullptr, TRUE);
    pump();
    EXPECT_EQ(pane.child_thunk_count(), 6u);
    pane.DestroyWindow();
    pump();
    EXPECT_EQ(pane.child_thunk_count(), 0u);
    EXPECT_FALSE(pane.tooltip());
    EXPECT_FALSE(pane.IsUncoloredChild(item(pane, kInput)));
  }
  EXPECT_EQ(live_windows(), windows);
  EXPECT_EQ(live_gdi_objects(), gdi);
}

// The hook: installed with the window, removed with it; keys of windows outside the pane are not
// forwarded; a forwarding handler that pumps key messages itself, and one that destroys the pane.
TEST_F(PaneDialogTest, MessageHook) {
  HWND outside = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 300, 300, 50, 12, top_, plat::ChildId(5),
                                 HINSTANCE{}, nullptr);
  TestPane pane;
  pane.forward_keys = true;
  EXPECT_EQ(TestPane::hooked_pane(), nullptr);
  show(pane);
  EXPECT_EQ(TestPane::hooked_pane(), &pane);
  EXPECT_TRUE(TestPane::hook_handle());

  focus(outside);
  pump();
  key(VK_RETURN);
  pump();
  EXPECT_TRUE(pane.hooked.empty()) << "not a descendant of the pane";

  focus(item(pane, kInput));
  pump();
  pane.log.clear();
  key(VK_RETURN);
  pump();
  // The handler drains the key-up itself (the hook sees it retrieved inside the handler too); the
  // translated WM_CHAR comes after.
  EXPECT_EQ(pane.hooked, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_CHAR}));
  EXPECT_EQ(pane.log, (std::vector<std::string>{"hook keydown 13", "drained " + std::to_string(WM_KEYUP)}))
      << "keys through the hook only: no OnEnter from map 1";
  MSG left{};
  EXPECT_FALSE(PeekMessageA(&left, HWND{}, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));

  pane.destroy_in_forward = true;
  focus(item(pane, kInput));
  pump();
  key(VK_RETURN);
  pump();
  EXPECT_FALSE(IsWindow(item(pane, kInput)));
  EXPECT_EQ(TestPane::hooked_pane(), nullptr) << "removed with the window";
  key(VK_RETURN);
  pump();
}

// The pane's owner-drawn button comes from its table; a button without a row gets the flat painter.
TEST_F(PaneDialogTest, OwnerDrawnButtonFromTheTable) {
  TestPane pane;
  pane.Connect(framework());
  show(pane);
  InvalidateRect(item(pane, kGo), nullptr, TRUE);
  pump();
  const auto texts = drawn_texts(item(pane, kGo));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Go");
  EXPECT_EQ(texts[0].text_color, host_appearance().colour(9));
}

}  // namespace

namespace {

// The GPS panes' policy: Enter, Escape and Tab of a child reach the key routine through the hook, and
// the child's own map-1 key handling stays out of it (one path only).
class HookKeyPane : public CPaneDialogImpl<HookKeyPane> {
 public:
  static constexpr std::array<PaneToolTipEntry, 0> kToolTipRows{};
  static constexpr std::array<PaneTabStopEntry, 2> kTabStopRows{{{kInput, 1, 0}, {kLast, 1, 0}}};
  static constexpr std::array<PaneOwnerDrawEntry, 1> kOwnerDrawRows{{{}}};
  bool OnHookMessage(MSG& msg) override { return ForwardNavigationKeys(msg); }
  ChildKeyPath ChildKeys() const override { return ChildKeyPath::kMessageHook; }
  bool OnEnter() override {
    ++enters;
    return true;
  }
  bool MayTabOut() override { return false; }
  int enters = 0;
};

TEST_F(PaneDialogTest, NavigationKeysThroughTheHookOnly) {
  HookKeyPane pane;
  pane.Create(top_, plat::this_module(), kPaneDialog);
  pump();
  HWND input = GetDlgItem(pane.m_hWnd, kInput), last = GetDlgItem(pane.m_hWnd, kLast);
  focus(input);
  pump();
  key(VK_RETURN);
  pump();
  EXPECT_EQ(pane.enters, 1) << "once, through the hook";
  key(VK_TAB);
  pump();
  EXPECT_EQ(GetFocus(), last);
  char text[16] = {};
  GetWindowTextA(input, text, sizeof text);
  EXPECT_STREQ(text, "text") << "the translated Tab character was swallowed";
  key(VK_TAB);
  pump();
  EXPECT_EQ(GetFocus(), input) << "cyclic inside without tabbing out";
}

// Leaving the pane: WM_KILLFOCUS of a child to a window outside calls OnFocusLeaving; moving inside
// does not.
class LeavingPane : public CPaneDialogImpl<LeavingPane> {
 public:
  static constexpr std::array<PaneToolTipEntry, 0> kToolTipRows{};
  static constexpr std::array<PaneTabStopEntry, 2> kTabStopRows{{{kInput, 1, 0}, {kLast, 1, 0}}};
  static constexpr std::array<PaneOwnerDrawEntry, 1> kOwnerDrawRows{{{}}};
  void OnFocusLeaving(HWND child, HWND) override { left.push_back(child); }
  void OnFocusMoved(HWND window) override { moved.push_back(window); }
  std::vector<HWND> left, moved;
};

TEST_F(PaneDialogTest, FocusLeavingAndMovedHooks) {
  HWND outside = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 300, 300, 50, 12, top_, plat::ChildId(5),
                                 HINSTANCE{}, nullptr);
  LeavingPane pane;
  pane.Create(top_, plat::this_module(), kPaneDialog);
  HWND input = GetDlgItem(pane.m_hWnd, kInput), last = GetDlgItem(pane.m_hWnd, kLast);
  SetFocus(input);
  SetFocus(last);
  EXPECT_TRUE(pane.left.empty());
  SetFocus(outside);
  EXPECT_EQ(pane.left, (std::vector<HWND>{last}));
  EXPECT_EQ(pane.moved, (std::vector<HWND>{input, last})) << "WM_SETFOCUS of each child";
}

}  // namespace
