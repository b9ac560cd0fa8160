// The composite-control base and its table template, driven as a user would: keys, the host's recorded
// MoveFocus calls, colour replies, tooltips, owner-drawn menus, the appearance change and the hosting
// contract.
#include "toolkit_window_test.h"

#include <plat/res/resources.h>
#include <plat/sys/module.h>
#include <toolkit/composite_control_impl.h>
#include <plat/win/icon.h>
#include <plat/win/imagelist.h>
#include <toolkit/owner_menu.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace plat::testing;
using namespace toolkit;

namespace {

// Ids of the children in the dialog template; the tables below and item() find the windows through
// them.
enum : int { kQuick = 427, kAdvanced = 428, kRadar = 430, kHistory = 435, kRadioA = 440, kRadioB = 441 };
constexpr UINT kControlDialog = 105;

plat::DialogTemplate control_template() {
  plat::DialogTemplate t;
  t.style = WS_CHILD | WS_VISIBLE;
  t.cx = 200;
  t.cy = 100;
  // The three buttons are owner-drawn, so their painting goes through the control's table and can
  // be inspected by the drawing tests. In the items below, only radio A carries WS_GROUP, which
  // puts B into A's group.
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
  t.items = {
      {"Button", "QuickSearch", kQuick, button, 0, 2, 2, 48, 14},
      {"Button", "Advanced", kAdvanced, button, 0, 2, 18, 48, 14},
      {"Button", "Radar", kRadar, button, 0, 2, 34, 48, 14},
      {"ComboBox", "", kHistory, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 0, 60, 2, 80, 60},
      {"Button", "A", kRadioA, WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 0, 60, 40, 30, 10},
      {"Button", "B", kRadioB, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 60, 52, 30, 10},
  };
  return t;
}

// A control with observable hooks. Its overrides answer from public fields that a test sets
// beforehand, and record calls in a log that the test compares afterwards, so both the decisions
// of the base class and their order can be checked.
class TestControl : public plat::ComObjectRoot, public CCompositeControlImpl<TestControl> {
 public:
  QV_COM_MAP_BEGIN(TestControl)
  QV_COM_ENTRY(IID_IQuorvelFramework_WindowedControl, IQuorvelFramework_WindowedControl)
  QV_COM_MAP_END()

  static constexpr std::array<ControlOwnerDrawEntry, 4> kOwnerDrawRows{{
      {ODK_TABBUTTON, kQuick, 0, 0, 0, 0, 0, 0x407, 0, 5},
      {ODK_TABBUTTON, kAdvanced, 0, 0, 0, 0, 0, 0x407, 0, 6},
      {ODK_TABBUTTON, kRadar, 0, 0, 0, 0, 0, 0x407, 0, 7},
      {},
  }};
  // The middle value is the tab-stop flag. Tab therefore visits Quick, Advanced and Radar in that
  // order; the radios have rows but are not stops, and the combo has no row at all.
  static constexpr std::array<ControlTabStopEntry, 5> kTabStopRows{{
      {kQuick, 1, 0}, {kAdvanced, 1, 0}, {kRadar, 1, 0}, {kRadioA, 0, 0}, {kRadioB, 0, 0}}};
  // One row for each kind of text, plus one whose id matches no child, to show what the table does
  // with a missing window.
  static constexpr std::array<ControlToolTipEntry, 4> kToolTipRows{{
      {kQuick, 209, nullptr, kToolTipStringResource},
      {kAdvanced, 0, "Provides advanced search options.", kToolTipPlainText},
      {kRadar, 0, nullptr, kToolTipCallback},
      {999, 0, "no window", kToolTipPlainText},
  }};

  TestControl() : CCompositeControlImpl(kControlDialog) {}

  IUnknown* GetFramework() override { return framework; }
  // This cookie and the window cookie below are distinct so that the 3 and 7 in the recorded
  // MoveFocus calls can be told apart.
  SHORT GetComponentCookie() override { return 3; }
  SHORT GetWindowCookie() override { return 7; }
  bool MayTabOut() override { return may_tab_out; }
  // The call is logged before the answer is given, so an attempt that the pane refuses shows up as
  // well.
  bool FocusCurrentPane(bool last) override {
    log.push_back(std::string("FocusCurrentPane(") + (last ? "last" : "first") + ")");
    return pane_takes_focus;
  }
  bool OnEnter() override {
    log.push_back("OnEnter");
    return true;
  }
  bool OnEscape() override {
    log.push_back("OnEscape");
    return true;
  }
  void OnFocusMoved(HWND window) override { moved_to = window; }
  bool IsSpecialChild(HWND child) override { return child == special; }
  bool KeepDefaultEditColors(HWND child) override { return child == keep_default; }
  bool UseControlColorForStatic(HWND child) override { return child == control_coloured; }
  void GetToolTipText(int32_t, char* buffer, size_t capacity) override { CopyToolTipText(buffer, capacity, callback_text.c_str()); }
  void OnAppearanceColoursChanged() override { log.push_back("colours hook"); }
  void OnAppearanceFontsChanged() override { log.push_back("fonts hook"); }

  // A plain pointer that holds no reference; the fixture sets it and outlives the control's use of
  // it.
  IUnknown* framework = nullptr;
  bool may_tab_out = true;
  bool pane_takes_focus = false;
  HWND moved_to{};
  HWND special{}, keep_default{}, control_coloured{};
  std::string callback_text = "Searches around the GPS position.";
  std::vector<std::string> log;
};

// The host's site of the contract, recording its calls.
class RecordingSite : public plat::ComObjectRoot, public IQuorvelFramework_WindowedControlSite {
 public:
  QV_COM_MAP_BEGIN(RecordingSite)
  QV_COM_ENTRY(IID_IQuorvelFramework_WindowedControlSite, IQuorvelFramework_WindowedControlSite)
  QV_COM_MAP_END()
  HRESULT RedrawControl() override {
    ++redraws;
    return S_OK;
  }
  int redraws = 0;
};

// Each test starts with a fresh control that has no window yet. Tests call create() when they need
// one, which leaves room to check behaviour before the window exists.
class CompositeControlTest : public toolkit_test::ToolkitWindowTest {
 protected:
  void SetUp() override {
    ToolkitWindowTest::SetUp();
    // The template and string 209 are registered under this module before the control exists,
    // because the window and the first tooltip are built from them.
    plat::res::RegisterDialog(plat::this_module(), kControlDialog, control_template());
    plat::res::RegisterStrings(plat::this_module(), {{209, "Performs simple searches."}});
    plat::CreateObject(&control_);
    control_->framework = framework();
  }
  void TearDown() override {
    if (control_) {
      // Tests may have destroyed the window already; a second call then just returns S_FALSE. The
      // control goes before the base fixture is torn down, since it still points at the framework.
      control_->DestroyControlWindow();
      control_->Release();
    }
    ToolkitWindowTest::TearDown();
  }
  HWND create() {
    HWND h{};
    // The rectangle is 300 by 162 pixels, the same size as the template's extent, so positions
    // inside the window match the template.
    RECT r{10, 10, 310, 172};
    // EXPECT is needed here because the ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(control_->CreateControlWindow(top_, &r, &h), S_OK);
    pump();
    return h;
  }
  // The window is looked up on each call, so handles stay right after the control window has been
  // destroyed and made again.
  HWND item(int id) { return GetDlgItem(control_->m_hWnd, id); }

  plat::ComObject<TestControl>* control_ = nullptr;
};

// The key table of the control's children: where the focus is, the key, whether tabbing out is allowed
// and what FocusCurrentPane answers, against the host's MoveFocus calls and the focused window.
TEST_F(CompositeControlTest, TabKeysAgainstTheHostsFocusCalls) {
  // One row is one key press. The host calls and the log are compared in full, so an unexpected
  // extra call fails too. With focused_id 0, the loop checks neither the focus nor OnFocusMoved.
  struct Case {
    const char* name;
    int focus_id;
    uint32_t modifiers;
    bool may_tab_out, pane_takes;
    bool only_one_stop;
    std::vector<std::string> host_calls;
    int focused_id;  // 0: unchanged
    std::vector<std::string> log;
  };
  // The pane is asked before the host when Tab leaves the last stop. Shift+Tab from the first of
  // several stops goes to the host without asking the pane, while with a single stop it asks for
  // the pane's last position first. Ctrl+Tab skips the pane from any position and passes -1 as the
  // second argument.
  const Case cases[] = {
      {"Tab in the middle moves on", kAdvanced, 0, true, false, false, {}, kRadar, {}},
      {"Shift+Tab in the middle moves back", kAdvanced, kShift, true, false, false, {}, kQuick, {}},
      {"Tab at the last goes to the pane", kRadar, 0, true, true, false, {}, 0, {"FocusCurrentPane(first)"}},
      {"Tab at the last without a pane goes forward to the host", kRadar, 0, true, false, false, {"MoveFocus(0, 0, 3, 7)"}, 0,
       {"FocusCurrentPane(first)"}},
      {"Shift+Tab at the first goes backward to the host", kQuick, kShift, true, false, false, {"MoveFocus(-1, 0, 3, 7)"}, 0, {}},
      {"Tab at the first moves on", kQuick, 0, true, false, false, {}, kAdvanced, {}},
      {"Ctrl+Tab hands out forward", kAdvanced, kCtrl, true, false, false, {"MoveFocus(0, -1, 3, 7)"}, 0, {}},
      {"Ctrl+Shift+Tab hands out backward", kAdvanced, kCtrl | kShift, true, false, false, {"MoveFocus(-1, -1, 3, 7)"}, 0, {}},
      {"without tabbing out the last wraps to the first", kRadar, 0, false, false, false, {}, kQuick, {}},
      {"without tabbing out the first wraps to the last", kQuick, kShift, false, false, false, {}, kRadar, {}},
      {"one stop: Tab to the pane", kQuick, 0, true, true, true, {}, 0, {"FocusCurrentPane(first)"}},
      {"one stop: Tab out forward", kQuick, 0, true, false, true, {"MoveFocus(0, 0, 3, 7)"}, 0, {"FocusCurrentPane(first)"}},
      {"one stop: Shift+Tab out backward", kQuick, kShift, true, false, true, {"MoveFocus(-1, 0, 3, 7)"}, 0,
       {"FocusCurrentPane(last)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window is made again for each case, so children disabled or hidden by one case are back
    // to normal in the next. The control object itself is reused, which is why its answers and log
    // are reset below.
    HWND h = create();
    control_->may_tab_out = c.may_tab_out;
    control_->pane_takes_focus = c.pane_takes;
    if (c.only_one_stop) {
      // Disabling one button and hiding the other covers two separate reasons for a row not to
      // qualify, and leaves Quick as the only stop.
      EnableWindow(item(kAdvanced), FALSE);
      ShowWindow(item(kRadar), SW_HIDE);
    }
    focus(item(c.focus_id));
    pump();
    // Setting the focus may itself produce calls, so the records are cleared after the queue is
    // drained and just before the key.
    clear_record();
    control_->log.clear();
    // With the old value cleared, a match below can only come from this key.
    control_->moved_to = HWND{};
    key(VK_TAB, c.modifiers);
    pump();
    EXPECT_EQ(focus_calls(), c.host_calls);
    EXPECT_EQ(control_->log, c.log);
    if (c.focused_id) {
      EXPECT_EQ(GetFocus(), item(c.focused_id));
      EXPECT_EQ(control_->moved_to, item(c.focused_id)) << "OnFocusMoved";
    }
    control_->DestroyControlWindow();
    // A surviving window would make the next create() fail as already made, so the loop stops here
    // instead of reporting errors that merely follow.
    ASSERT_FALSE(IsWindow(h));
  }
}

// Enter and Escape are consumed by OnEnter / OnEscape; their WM_CHAR never reaches the child.
TEST_F(CompositeControlTest, EnterAndEscapeAreConsumed) {
  create();
  focus(item(kAdvanced));
  pump();
  MessageSpy spy(item(kAdvanced));
  key(VK_RETURN);
  key(VK_ESCAPE);
  pump();
  // The two keys were queued together, so the log also proves that they were handled in order.
  EXPECT_EQ(control_->log, (std::vector<std::string>{"OnEnter", "OnEscape"}));
  EXPECT_EQ(SendMessageA(item(kAdvanced), WM_CHAR, VK_RETURN, 0), 0);
}

// Down on the first radio of a group clicks the next one; WM_GETDLGCODE adds arrows and Tab.
TEST_F(CompositeControlTest, DownInAGroupClicksTheNextRadioAndDlgCodeBits) {
  create();
  // A starts checked so that one click has two visible effects: B becomes checked, and the
  // automatic radio behaviour clears A.
  CheckDlgButton(control_->m_hWnd, kRadioA, BST_CHECKED);
  focus(item(kRadioA));
  pump();
  key(VK_DOWN);
  pump();
  EXPECT_EQ(IsDlgButtonChecked(control_->m_hWnd, kRadioB), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(control_->m_hWnd, kRadioA), static_cast<UINT>(BST_UNCHECKED));
  // OnFocusMoved reports the radio even though its tab-stop flag is 0; arrow movement follows the
  // dialog group, not the tab table.
  EXPECT_EQ(control_->moved_to, item(kRadioB));
  const LRESULT code = SendMessageA(item(kQuick), WM_GETDLGCODE, 0, 0);
  // The mask removes the child's own bits, so only the two added ones are compared here.
  EXPECT_EQ(code & (DLGC_WANTARROWS | DLGC_WANTTAB), static_cast<LRESULT>(DLGC_WANTARROWS | DLGC_WANTTAB));
  EXPECT_EQ(code & DLGC_BUTTON, static_cast<LRESULT>(DLGC_BUTTON)) << "the child's own answer kept";
}

// The WM_CTLCOLOR* replies: background and text colour left in the DC and the brush returned.
TEST_F(CompositeControlTest, ColourRepliesForEachMessageAndPredicate) {
  create();
  const Appearance a = host_appearance();
  HWND combo = item(kHistory);
  // The edit is a child of the combo, not of the control, and has to be reached through it.
  HWND combo_edit = GetDlgItem(combo, kComboEditId);
  ASSERT_TRUE(combo_edit);
  // For an unhandled message the brush and colours in the row are fillers that the loop does not
  // compare.
  struct Case {
    const char* name;
    UINT msg;
    HWND child;
    HWND* predicate;  // which predicate answers true for `child`
    COLORREF bk, text;
    HBRUSH brush;
    bool handled;
  };
  const HBRUSH white = HBRUSH(GetStockObject(WHITE_BRUSH));
  // A control-coloured static differs from a plain one only in its background colour; the brush
  // stays the same. The two combo rows send the same message for the same edit, and only the
  // predicate changes the reply: white and black for a special combo, no handling for one that
  // keeps its defaults.
  const Case cases[] = {
      {"dialog", WM_CTLCOLORDLG, control_->m_hWnd, nullptr, a.colour(6), 0, a.brush(4), true},
      {"static", WM_CTLCOLORSTATIC, item(kRadioA), nullptr, a.colour(6), a.colour(9), a.brush(4), true},
      {"control-coloured static", WM_CTLCOLORSTATIC, item(kRadioA), &control_->control_coloured, a.colour(5), a.colour(9), a.brush(4), true},
      {"edit", WM_CTLCOLOREDIT, combo_edit, nullptr, a.colour(5), a.colour(9), a.brush(3), true},
      {"special combo's edit", WM_CTLCOLOREDIT, combo_edit, &control_->special, RGB(255, 255, 255), 0, white, true},
      {"default-coloured combo's edit", WM_CTLCOLOREDIT, combo_edit, &control_->keep_default, 0, 0, HBRUSH{}, false},
      {"button", WM_CTLCOLORBTN, item(kQuick), nullptr, a.colour(5), 0, a.brush(3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control_->special = control_->keep_default = control_->control_coloured = HWND{};
    // For an edit message the predicate is set to the combo, although the edit is the window in
    // the message. The case passes only if the control asks about the parent combo.
    if (c.predicate) *c.predicate = c.msg == WM_CTLCOLOREDIT ? combo : c.child;
    HDC dc = GetDC(control_->m_hWnd);
    // The DC starts with marker colours, so a colour that the handler fails to set is noticed
    // instead of being matched by a default.
    SetBkColor(dc, RGB(1, 1, 1));
    SetTextColor(dc, RGB(2, 2, 2));
    LRESULT handled_result = 0;
    // The message procedure is called directly with map 0, with the DC in the first parameter and
    // the child in the second, as Windows passes them.
    const BOOL handled = control_->ProcessWindowMessage(control_->m_hWnd, c.msg, dc.to_u32(),
                                                        static_cast<LPARAM>(c.child.to_u32()), handled_result, 0);
    EXPECT_EQ(handled != FALSE, c.handled);
    if (c.handled) {
      EXPECT_EQ(static_cast<uint32_t>(handled_result), c.brush.to_u32());
      EXPECT_EQ(GetBkColor(dc), c.bk);
      // Dialog and button replies are checked for background and brush only; the 0 in their text
      // column is a filler.
      if (c.msg != WM_CTLCOLORDLG && c.msg != WM_CTLCOLORBTN) EXPECT_EQ(GetTextColor(dc), c.text);
    }
    ReleaseDC(control_->m_hWnd, dc);
  }
}

// Tooltips of kinds 0, 1 and 2 through the TTN_NEEDTEXTA round trip; a row without a window adds a tool
// for a null window; an override writing 200 characters delivers 79.
TEST_F(CompositeControlTest, ToolTipsFromTheTable) {
  create();
  HWND tip = control_->tooltip();
  ASSERT_TRUE(tip);
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 4);
  // Each of the three lookups takes a different route: string resource 209, the text in the table,
  // and the GetToolTipText override.
  EXPECT_EQ(tooltip_text(tip, item(kQuick)), std::optional<std::string>("Performs simple searches."));
  EXPECT_EQ(tooltip_text(tip, item(kAdvanced)), std::optional<std::string>("Provides advanced search options."));
  EXPECT_EQ(tooltip_text(tip, item(kRadar)), std::optional<std::string>("Searches around the GPS position."));
  EXPECT_EQ(plat::win::TooltipText(tip, control_->m_hWnd, 0), std::optional<std::string>("no window"));
  control_->callback_text = std::string(200, 'w');
  // The copy keeps room for the terminator, so 79 characters arrive from a buffer of 80.
  EXPECT_EQ(tooltip_text(tip, item(kRadar)), std::optional<std::string>(std::string(79, 'w')));
  control_->RemoveToolTip(kAdvanced);
  EXPECT_FALSE(tooltip_text(tip, item(kAdvanced)));
  // Only the id is passed, so the text of the restored tool has to come from the table row again.
  control_->AddToolTip(kAdvanced);
  EXPECT_TRUE(tooltip_text(tip, item(kAdvanced)));
  // Mouse messages of the children reach the tooltip.
  const int relayed = plat::win::TooltipRelayCount(tip);
  mouse_move(center_of(item(kQuick)));
  pump();
  // The count is compared with its value before the move, because earlier messages may have been
  // relayed already.
  EXPECT_GT(plat::win::TooltipRelayCount(tip), relayed);
}

// The hot button: the mouse over an owner-drawn button makes it hot (its frame black); over the control
// itself nothing is hot.
TEST_F(CompositeControlTest, HotButtonFollowsTheMouse) {
  create();
  mouse_move(center_of(item(kAdvanced)));
  pump();
  EXPECT_EQ(control_->hot_window(), item(kAdvanced));
  const auto frames = draw_ops(item(kAdvanced), "FrameRect");
  ASSERT_FALSE(frames.empty());
  // The button may have been painted before it became hot, so the newest frame is the one that
  // counts.
  EXPECT_EQ(frames.back().color, RGB(0, 0, 0));
  // The lowest child ends at 62 dialog units, about 100 pixels, so this point lies on the bare
  // control. It is converted because mouse_move works in screen coordinates.
  POINT empty{150, 150};
  ClientToScreen(control_->m_hWnd, &empty);
  mouse_move(empty);
  pump();
  EXPECT_FALSE(control_->hot_window());
}

// Owner-drawn menus: sizes (+38 / +2, bare for headers), the drawn entries and WM_MENUCHAR.
TEST_F(CompositeControlTest, OwnerDrawnMenus) {
  create();
  control_->SetOwnerDrawnMenus(true);
  const Appearance a = host_appearance();
  // The menu stores only the addresses of these items, so they must stay alive until DestroyMenu.
  OwnerMenuItem open{0, "&Open\tCtrl+O", -1}, header{kMenuItemHeader, "Find", -1}, wide{kMenuItemFullWidth, "Wide", -1};
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_OWNERDRAW, 1, reinterpret_cast<LPCSTR>(&header));
  AppendMenuA(m, MF_OWNERDRAW, 2, reinterpret_cast<LPCSTR>(&open));
  AppendMenuA(m, MF_OWNERDRAW, 0, nullptr);  // a separator: no item data
  AppendMenuA(m, MF_OWNERDRAW | MF_GRAYED, 3, reinterpret_cast<LPCSTR>(&wide));
  // FALSE selects the item by command id rather than by position, so "Open" becomes the default
  // and is expected in bold.
  SetMenuDefaultItem(m, 2, FALSE);
  ScriptedResponders responders;
  // TrackPopupMenu does not return until the menu closes, so the choice has to be scripted before
  // the call.
  responders.choose_menu_command(2);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, control_->m_hWnd, nullptr), 2);
  const auto fills = menu_ops(m, "FillRect");
  // The first four fills are indexed below, one for each item in menu order. Later ones come from
  // redrawing the selection, hence a minimum rather than an exact count.
  ASSERT_GE(fills.size(), 4u);
  // Widths: "Find" 4 x 5 bare; "Open" + "Ctrl+O" = 10 characters x 5 + 38; heights 13 + 2 or bare 13.
  EXPECT_EQ(fills[0].rect.right - fills[0].rect.left, 20 + 0) << "header, bare (the widest item sets the menu)";
  EXPECT_EQ(fills[0].rect.bottom - fills[0].rect.top, 13);
  EXPECT_EQ(fills[1].rect.bottom - fills[1].rect.top, 15);
  EXPECT_EQ(fills[1].color, a.colour(5)) << "brush 3 when not selected";
  EXPECT_EQ(fills[2].color, a.colour(5)) << "the separator's field brush";
  // The menu is as wide as its widest item, "Open" with its accelerator: 10 x 5 + 38 = 88, so the
  // full-width fill is 94.
  EXPECT_EQ(fills[3].rect.right - fills[3].rect.left, 88 + 6) << "full width: the menu's width + 6";
  const auto texts = menu_ops(m, "DrawText");
  // The flags start false, so a text that was not drawn at all fails the checks just like one
  // drawn wrongly.
  bool bold_default = false, grey_disabled = false, accelerator_right = false;
  for (const auto& t : texts) {
    if (t.text == "Open") bold_default = t.font.lfWeight == 700;
    if (t.text == "Ctrl+O") accelerator_right = (t.flags & DT_RIGHT) != 0;
    if (t.text == "Wide") grey_disabled = t.text_color == GetSysColor(COLOR_GRAYTEXT);
  }
  EXPECT_TRUE(bold_default);
  EXPECT_TRUE(accelerator_right);
  EXPECT_TRUE(grey_disabled);
  // The chosen item was redrawn selected: brush 4.
  EXPECT_EQ(menu_ops(m, "FillRect").back().color, a.colour(6));
  DestroyMenu(m);
}

// Items with flags 0x1 and 0x2 draw their image of the menu image list at the item's left and top.
TEST_F(CompositeControlTest, OwnerDrawnMenuItemImage) {
  create();
  HIMAGELIST images = ImageList_Create(16, 16, 0, 2, 2);
  // The picture needs one colour per pixel: 16 x 16 = 256.
  plat::win::IconPicture picture{16, 16, std::vector<COLORREF>(256, RGB(0, 128, 0)), {}};
  HICON icon = plat::win::CreateIconFromPicture(picture);
  // The icon is added twice so that index 1 exists. Using 1 rather than 0 shows that the item's
  // own index reaches the drawing call.
  ImageList_ReplaceIcon(images, -1, icon);
  ImageList_ReplaceIcon(images, -1, icon);
  control_->SetOwnerDrawnMenus(true, images);
  // Both items name image 1, but the second carries only flag 0x1, so the flags alone decide
  // whether the image is drawn.
  OwnerMenuItem with{kMenuItemImage, "Go to", 1}, half{0x1, "No image", 1};
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_OWNERDRAW, 1, reinterpret_cast<LPCSTR>(&with));
  AppendMenuA(m, MF_OWNERDRAW, 2, reinterpret_cast<LPCSTR>(&half));
  ScriptedResponders responders;
  // Nothing needs to be chosen here; the items are painted before the menu is dismissed.
  responders.dismiss_menu();
  TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, control_->m_hWnd, nullptr);
  const auto drawn = menu_ops(m, "ImageList_Draw");
  ASSERT_EQ(drawn.size(), 1u) << "only with both flags";
  EXPECT_EQ(drawn[0].index, 1);
  EXPECT_EQ(drawn[0].rect.left, 0);
  EXPECT_EQ(drawn[0].rect.top, 0);
  DestroyMenu(m);
  // The control is told to stop using the image list before the list is destroyed, so it keeps no
  // dead handle.
  control_->SetOwnerDrawnMenus(false);
  ImageList_Destroy(images);
  DestroyIcon(icon);
}

TEST_F(CompositeControlTest, MenuCharComparesTheCharacterAfterTheLastAmpersand) {
  // The marked letters are B in the first text and Z in the last. The second text ends in its
  // ampersand and so has no character to match.
  OwnerMenuItem foo{0, "Fo&o &Bar", -1}, trailing{0, "x&", -1}, plain{0, "&Zed", -1};
  HMENU m = CreatePopupMenu();
  // An item with null data comes first, so the search has to pass over it before it reaches a
  // text.
  AppendMenuA(m, MF_OWNERDRAW, 0, nullptr);
  AppendMenuA(m, MF_OWNERDRAW, 1, reinterpret_cast<LPCSTR>(&trailing));
  AppendMenuA(m, MF_OWNERDRAW, 2, reinterpret_cast<LPCSTR>(&foo));
  AppendMenuA(m, MF_OWNERDRAW, 3, reinterpret_cast<LPCSTR>(&plain));
  struct Case {
    char ch;
    LRESULT expected;
  };
  // The low word of the answer is the item's position, not its command: "Fo&o &Bar" stands at
  // position 2, so both 'b' and 'B' give 2. 'o' follows an ampersand too, but not the last one,
  // and gives 0.
  const Case cases[] = {{'b', MAKELRESULT(2, MNC_EXECUTE)}, {'B', MAKELRESULT(2, MNC_EXECUTE)}, {'o', 0},
                        {'z', MAKELRESULT(3, MNC_EXECUTE)}, {'x', 0}, {'&', 0}};
  for (const Case& c : cases) EXPECT_EQ(OwnerMenuChar(m, c.ch), c.expected) << c.ch;
  // The item data field is null, which stands for a separator or an item without text.
  MEASUREITEMSTRUCT mis{ODT_MENU, 0, 0, 0, 0, 0};
  MeasureOwnerMenuItem(mis, host_appearance());
  EXPECT_EQ(mis.itemWidth, 38u) << "a null item data measures as the empty text";
  // The height does not depend on the text: 13 for the font plus 2, even when there is nothing to
  // write.
  EXPECT_EQ(mis.itemHeight, 15u);
  DestroyMenu(m);
}

// The appearance change: values 5 to 10 stored, all ten re-read, WM_SETFONT to the direct children only,
// both hooks, then an invalidation (with a window) or the site's redraw (without).
TEST_F(CompositeControlTest, AppearanceChange) {
  plat::ComObject<RecordingSite>* site = nullptr;
  plat::CreateObject(&site);
  // The site is attached while no window exists, so the first call has to take the path that
  // redraws through the site.
  control_->SetSite(site->GetControllingUnknown());
  // The colour changes at the host only, so it can reach the control only if the control reads the
  // values again.
  framework_->set_appearance(kAppearanceTextColour, RGB(9, 9, 9));
  EXPECT_EQ(control_->AppearanceChanged(1, 2, 3, 4, 5, 6), S_OK);
  EXPECT_EQ(site->redraws, 1) << "no window: the site redraws";
  EXPECT_EQ(control_->appearance().values[9], static_cast<LONG>(RGB(9, 9, 9))) << "re-read from the host";
  // The arguments were the small numbers 1 to 6; finding white here shows that the host's value
  // replaced what was passed in.
  EXPECT_EQ(control_->appearance().values[7], static_cast<LONG>(RGB(255, 255, 255)));
  EXPECT_EQ(control_->log, (std::vector<std::string>{"colours hook", "fonts hook"}));

  create();
  // This static is a child of a radio, which makes it a grandchild of the control and lets the
  // test tell direct children from deeper ones.
  HWND inner = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 5, 5, item(kRadioA), plat::ChildId(77), HINSTANCE{},
                               nullptr);
  MessageSpy direct(item(kQuick)), grandchild(inner);
  // Validating first empties the update region, so an update rectangle found afterwards must come
  // from AppearanceChanged.
  ValidateRect(control_->m_hWnd, nullptr);
  EXPECT_EQ(control_->AppearanceChanged(1, 2, 3, 4, 5, 6), S_OK);
  EXPECT_EQ(direct.messages({WM_SETFONT}).size(), 1u);
  EXPECT_TRUE(grandchild.messages({WM_SETFONT}).empty());
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(control_->m_hWnd, &update, FALSE));
  // The count is still the one from the first call: with a window, the control repaints itself and
  // leaves the site alone.
  EXPECT_EQ(site->redraws, 1);
  // The control lets go of the site before the test gives up its own reference.
  control_->SetSite(nullptr);
  site->Release();
}

// The hosting contract: the extent from the template (200 x 100 dialog units = 300 x 162 pixels), the
// window as a child of the host's window, and destruction.
TEST_F(CompositeControlTest, HostingContract) {
  // The extent is available before any window is made, because it comes from the template.
  SIZE extent{};
  EXPECT_EQ(control_->GetExtent(&extent), S_OK);
  // Pixels are converted to hundredths of a millimetre at 96 pixels per inch, with integer
  // division: 300 gives 7937 and 162 gives 4286.
  EXPECT_EQ(extent.cx, 300 * 2540 / 96);
  EXPECT_EQ(extent.cy, 162 * 2540 / 96);
  EXPECT_EQ(control_->GetExtent(nullptr), E_POINTER);
  EXPECT_EQ(control_->SetObjectRects(nullptr), E_POINTER);
  RECT r{0, 0, 10, 10};
  // A valid rectangle is not enough: placing the control fails until its window exists, while a
  // null pointer is reported as such either way.
  EXPECT_EQ(control_->SetObjectRects(&r), E_FAIL) << "no window yet";
  HWND h = create();
  EXPECT_EQ(GetParent(h), top_);
  EXPECT_TRUE(control_->InPlaceActive());
  EXPECT_EQ(control_->CreateControlWindow(top_, nullptr, nullptr), E_FAIL) << "already made";
  // The rectangle is offset from the origin, so the width of 100 checked below shows that right
  // minus left is used and not the right edge.
  RECT moved{5, 6, 105, 56};
  EXPECT_EQ(control_->SetObjectRects(&moved), S_OK);
  RECT client{};
  GetClientRect(h, &client);
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(control_->DestroyControlWindow(), S_OK);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(control_->InPlaceActive());
  // Destroying twice is allowed and reported as S_FALSE, which the fixture's TearDown depends on
  // after this test.
  EXPECT_EQ(control_->DestroyControlWindow(), S_FALSE);
  IUnknown* unknown = control_->GetControllingUnknown();
  IQuorvelFramework_WindowedControl* contract = nullptr;
  EXPECT_EQ(unknown->QueryInterface(IID_IQuorvelFramework_WindowedControl, reinterpret_cast<void**>(&contract)), S_OK);
  // The successful QueryInterface added a reference, which has to be given back; the controlling
  // unknown above was only borrowed.
  contract->Release();
}

// Tab buttons drawn through the control's table: the latched row sunken, bold, highlighted.
TEST_F(CompositeControlTest, TabButtonsDrawnFromTheTable) {
  create();
  // The state is set on the row the control hands out, and it affects that button alone, so the
  // other one serves as the comparison.
  control_->OwnerDrawRow(kAdvanced)->state = 1;
  // Writing the state does not repaint anything by itself, so both buttons are invalidated and the
  // queue is drained before the drawing is read.
  InvalidateRect(item(kAdvanced), nullptr, TRUE);
  InvalidateRect(item(kQuick), nullptr, TRUE);
  pump();
  const Appearance a = host_appearance();
  const auto latched = draw_ops(item(kAdvanced));
  const auto released = draw_ops(item(kQuick));
  // Returns the first operation of that name. If there is none, an empty operation comes back and
  // the comparison fails with a readable message.
  auto find = [](const std::vector<plat::win::DrawOp>& ops, const char* name) {
    for (const auto& op : ops)
      if (op.op == name) return op;
    return plat::win::DrawOp{};
  };
  // The edge style is recorded in the upper 16 bits of the flags, so it is shifted down before the
  // comparison.
  EXPECT_EQ(find(latched, "DrawEdge").flags >> 16, EDGE_SUNKEN);
  EXPECT_EQ(find(latched, "FillRect").color, a.colour(6)) << "highlighted while down";
  EXPECT_EQ(find(latched, "DrawText").font.lfWeight, 700);
  EXPECT_EQ(find(released, "DrawEdge").flags >> 16, EDGE_RAISED);
  EXPECT_EQ(find(released, "DrawText").font.lfWeight, 400);
  // An id without a row gives null, so callers must test the result unless they know the row
  // exists.
  EXPECT_FALSE(control_->OwnerDrawRow(999));
}

}  // namespace
