// Dialogs from templates, dialog units, navigation, the item factory, and the focus rules.
#include <plat/res/resources.h>
#include <plat/testing/win.h>
#include <plat/win/dialog.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat::testing;

namespace {

// Exercises the dialog layer end to end against real windows: templates become child dialogs, and
// the tests check the messages, focus, geometry and styles that result. Many of the tests start
// from a host popup and put a dialog inside it, built from a shared template, a small local one or
// the focus fixture. What happened is then read back from a log filled by the dialog's handler,
// from a MessageSpy attached after creation, or from queries such as GetFocus. Creators, resource
// modules and the log pointer are process-wide, so the tests that set them also clear them.
class DialogTest : public WindowTest {};

// Item order matters, because the tab and group tests walk the items in this sequence. The tab
// stops are 101 to 104 and 107, of which 102 is hidden and 103 disabled. The radio buttons 104 to
// 106 form one group, since WS_GROUP on 104 opens it and WS_GROUP on 107 ends it. Positions and
// sizes are dialog units, not pixels.
plat::DialogTemplate pane_template() {
  plat::DialogTemplate t;
  t.style = WS_CHILD | WS_VISIBLE;
  t.ex_style = WS_EX_CONTROLPARENT;
  t.cx = 200;
  t.cy = 100;
  t.items = {
      {"Static", "Label", 100, WS_CHILD | WS_VISIBLE, 0, 4, 4, 40, 8},
      {"Edit", "", 101, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, 4, 16, 80, 12},
      {"Button", "Hidden", 102, WS_CHILD | WS_TABSTOP, 0, 4, 30, 40, 14},
      {"Button", "Disabled", 103, WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 0, 50, 30, 40, 14},
      {"Button", "A", 104, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 4, 50, 40, 10},
      {"Button", "B", 105, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 4, 62, 40, 10},
      {"Button", "C", 106, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 4, 74, 40, 10},
      {"Button", "Go", 107, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 120, 80, 50, 14},
  };
  return t;
}

// WS_POPUP without an owner makes a top-level window, and it is visible from the start, so the
// children placed in it can be visible and take the focus.
HWND host_window() {
  return CreateWindowExA(0, "#32770", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
}

// Records the order of the messages that reach the window object. WM_INITDIALOG is the one message
// it answers; for the rest it returns FALSE, so logging does not consume them.
struct Pane : plat::DialogWindow {
  std::vector<std::string> log;
  bool children_at_size = false;
  // Must be set before Create, because WM_INITDIALOG is answered during that call.
  LRESULT init_answer = TRUE;
  BOOL ProcessWindowMessage(HWND h, UINT msg, WPARAM w, LPARAM, LRESULT& r, DWORD) override {
    switch (msg) {
      // Item 100 is first in the template, so finding it here would mean that items were made
      // before the font was sent. The longer log text makes that wrong order fail the comparison.
      case WM_SETFONT: log.push_back(GetDlgItem(h, 100) ? "setfont+items" : "setfont"); break;
      case WM_INITDIALOG:
        // wParam carries the control proposed for the focus; logging its id shows which item the
        // dialog picked.
        log.push_back("initdialog " + std::to_string(GetDlgCtrlID(plat::FromParam<HWND>(w))));
        r = init_answer;
        return TRUE;
      case WM_SIZE:
        log.push_back("size");
        // 107 is the last item in the template, so its existence stands for the whole set.
        children_at_size = IsWindow(GetDlgItem(h, 107));
        break;
      case WM_NCCREATE: case WM_CREATE: log.push_back("creation message"); break;
      case WM_SHOWWINDOW: log.push_back("show"); break;
      default: break;
    }
    return FALSE;
  }
};

TEST_F(DialogTest, WindowObjectSeesSetFontFirstAndInitDialogAfterItems) {
  HWND host = host_window();
  Pane pane;
  ASSERT_TRUE(pane.Create(host, pane_template(), 0));
  // The exact comparison also proves what is absent: no size entry during creation, no creation
  // message, and no item present at WM_SETFONT. 101 is proposed because the static before it is no
  // tab stop.
  EXPECT_EQ(pane.log, (std::vector<std::string>{"setfont", "initdialog 101", "show"}));
  EXPECT_EQ(GetFocus(), GetDlgItem(pane.m_hWnd, 101));
  // The first WM_SIZE comes once the children exist.
  MoveWindow(pane.m_hWnd, 0, 0, 320, 200, TRUE);
  EXPECT_TRUE(pane.children_at_size);
}

TEST_F(DialogTest, InitDialogFalseLeavesTheFocusToTheHandler) {
  HWND host = host_window();
  Pane pane;
  pane.init_answer = FALSE;
  pane.Create(host, pane_template(), 0);
  // The handler sets no focus itself, so an empty focus shows that the dialog did not assign one
  // after the FALSE answer.
  EXPECT_EQ(GetFocus(), HWND{});
}

// A dialog procedure is a plain function with no object behind it, so it reaches the running
// test's log through this pointer. It must be set before a dialog is created with
// logging_dlg_proc, and cleared before the local vector goes out of scope.
std::vector<std::string>* g_dlg_log = nullptr;
INT_PTR logging_dlg_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_SETFONT) g_dlg_log->push_back("setfont");
  if (msg == WM_INITDIALOG) g_dlg_log->push_back("initdialog param " + std::to_string(l));
  if (msg == WM_CREATE || msg == WM_NCCREATE) g_dlg_log->push_back("creation");
  (void)h;
  (void)w;
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(DialogTest, DialogProcedureFromRegisteredTemplate) {
  HWND host = host_window();
  const HINSTANCE module = HINSTANCE::from_u32(0x7777);
  plat::res::RegisterDialog(module, 105, pane_template());
  std::vector<std::string> log;
  g_dlg_log = &log;
  HWND dlg = CreateDialogParamA(module, 105u, host, logging_dlg_proc, 42);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(log, (std::vector<std::string>{"setfont", "initdialog param 42"}));
  // No template is registered under 999, so creation returns null and the procedure adds nothing
  // to the log.
  EXPECT_FALSE(CreateDialogParamA(module, 999u, host, logging_dlg_proc, 0));
  plat::DialogTemplate no_font = pane_template();
  // Without a font face there is no font to announce, so WM_SETFONT drops out and WM_INITDIALOG
  // becomes the first entry.
  no_font.font_face.clear();
  log.clear();
  CreateDialogIndirectParamA(module, &no_font, host, logging_dlg_proc, 7);
  EXPECT_EQ(log, (std::vector<std::string>{"initdialog param 7"}));
  g_dlg_log = nullptr;
  plat::res::UnregisterModule(module);
}

TEST_F(DialogTest, DialogUnitsMapSixByThirteen) {
  // Horizontal units are quarters of the base width and vertical units are eighths of the base
  // height. So x = 4 gives 4 * 6 / 4 = 6, and y = 16 gives 16 * 13 / 8 = 26.
  RECT r{4, 8, 8, 16};
  MapDialogRect(HWND{}, &r);
  EXPECT_EQ(r.left, 6);
  EXPECT_EQ(r.top, 13);
  EXPECT_EQ(r.right, 12);
  EXPECT_EQ(r.bottom, 26);
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(6, 13));
  HWND host = host_window();
  Pane pane;
  pane.Create(host, pane_template(), 0);
  RECT wr;
  GetWindowRect(GetDlgItem(pane.m_hWnd, 101), &wr);
  EXPECT_EQ(wr.right - wr.left, 120);  // 80 units
  // The edges are mapped separately: the top is 16 * 13 / 8 = 26, the bottom is 28 * 13 / 8 =
  // 45.5, cut to 45, and the difference is 19.
  EXPECT_EQ(wr.bottom - wr.top, 19);   // 12 units: 12 * 13 / 8 (rounded down at each edge)
}

TEST_F(DialogTest, TabAndGroupNavigation) {
  HWND host = host_window();
  Pane pane;
  pane.Create(host, pane_template(), 0);
  auto item = [&](int id) { return GetDlgItem(pane.m_hWnd, id); };
  struct Step {
    int from;
    BOOL previous;
    int expect;
  };
  // Hidden 102 and disabled 103 are skipped; the order wraps.
  for (const Step& s : {Step{101, FALSE, 104}, Step{104, FALSE, 107}, Step{107, FALSE, 101}, Step{101, TRUE, 107},
                        Step{104, TRUE, 101}})
    EXPECT_EQ(GetNextDlgTabItem(pane.m_hWnd, item(s.from), s.previous), item(s.expect)) << s.from;
  // A null start means the search begins at the front, so the first usable tab stop is returned.
  EXPECT_EQ(GetNextDlgTabItem(pane.m_hWnd, HWND{}, FALSE), item(101));
  // The arrows stay inside the radio group: 106 wraps to 104 instead of going on to 107, and going
  // back from 104 wraps to 106. WS_TABSTOP plays no part, as 105 and 106 lack it.
  for (const Step& s : {Step{104, FALSE, 105}, Step{105, FALSE, 106}, Step{106, FALSE, 104}, Step{104, TRUE, 106}})
    EXPECT_EQ(GetNextDlgGroupItem(pane.m_hWnd, item(s.from), s.previous), item(s.expect)) << s.from;
  // Into a WS_EX_CONTROLPARENT child.
  plat::DialogTemplate sub;
  sub.style = WS_CHILD | WS_VISIBLE;
  sub.ex_style = WS_EX_CONTROLPARENT;
  sub.items = {{"Edit", "", 1, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 10, 10}};
  HWND inner = CreateDialogIndirectParamA(HINSTANCE{}, &sub, host, nullptr, 0);
  HWND outer_button = CreateWindowExA(0, "Button", "x", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 5, 5, host,
                                      plat::ChildId(9), HINSTANCE{}, nullptr);
  // The inner edit is the last tab stop of its own dialog, so the search has to climb out of it
  // and continue with the host's next child, the button created after it.
  EXPECT_EQ(GetNextDlgTabItem(host, GetDlgItem(inner, 1), FALSE), outer_button);
}

TEST_F(DialogTest, DefaultButtonMovesBetweenPushButtonsOnly) {
  HWND host = host_window();
  plat::DialogTemplate t;
  t.style = WS_CHILD | WS_VISIBLE;
  t.items = {{"Button", "Go", 433, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 0, 0, 40, 14},
             {"Button", "Stop", 434, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 20, 40, 14},
             {"Button", "Draw", 435, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 40, 40, 14}};
  HWND dlg = CreateDialogIndirectParamA(HINSTANCE{}, &t, host, nullptr, 0);
  // Making 433 the default first gives the next call a previous default to take back.
  SendMessageA(dlg, DM_SETDEFID, 433, 0);
  SendMessageA(dlg, DM_SETDEFID, 434, 0);
  // The low word holds the id and the high word the DC_HASDEFID flag.
  EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(434, DC_HASDEFID));
  EXPECT_EQ(GetWindowLongPtrA(GetDlgItem(dlg, 433), GWL_STYLE) & BS_TYPEMASK, LONG_PTR{BS_PUSHBUTTON});
  EXPECT_EQ(GetWindowLongPtrA(GetDlgItem(dlg, 434), GWL_STYLE) & BS_TYPEMASK, LONG_PTR{BS_DEFPUSHBUTTON});
  SendMessageA(dlg, DM_SETDEFID, 435, 0);
  // The button type is a single value within BS_TYPEMASK, not a set of flags, so writing
  // BS_DEFPUSHBUTTON here would erase BS_OWNERDRAW and the button would stop being owner-drawn.
  // 434 still gives up its default look.
  EXPECT_EQ(GetWindowLongPtrA(GetDlgItem(dlg, 435), GWL_STYLE) & BS_TYPEMASK, LONG_PTR{BS_OWNERDRAW});
  EXPECT_EQ(GetWindowLongPtrA(GetDlgItem(dlg, 434), GWL_STYLE) & BS_TYPEMASK, LONG_PTR{BS_PUSHBUTTON});
}

TEST_F(DialogTest, ItemsNamedByAClassStringGoThroughTheFactory) {
  HWND host = host_window();
  const std::string clsid = "{0D3B1B9A-2C44-4E0B-9F1A-7A5B2E1C0001}";
  plat::DialogTemplate t;
  t.style = WS_CHILD;
  t.items = {{clsid, "", 18, WS_CHILD | WS_VISIBLE, 0, 0, 0, 40, 40}};
  // No creator: the dialog fails.
  EXPECT_FALSE(CreateDialogIndirectParamA(HINSTANCE{}, &t, host, nullptr, 0));
  // A creator that fails: the dialog fails.
  plat::RegisterDialogItemCreator(clsid, [](HWND, const plat::DialogItemTemplate&, const RECT&) { return HWND{}; });
  EXPECT_FALSE(CreateDialogIndirectParamA(HINSTANCE{}, &t, host, nullptr, 0));
  // A creator that makes a static in its place.
  plat::RegisterDialogItemCreator(clsid, [](HWND dlg, const plat::DialogItemTemplate& item, const RECT& px) {
    // The rectangle arrives already in pixels and can go straight to CreateWindowExA. The creator
    // has to pass on the item's id itself, or GetDlgItemTextA below would not find the control
    // under 18.
    return CreateWindowExA(0, "Static", "made", item.style, px.left, px.top, px.right - px.left, px.bottom - px.top,
                           dlg, plat::ChildId(static_cast<uint32_t>(item.id)), HINSTANCE{}, nullptr);
  });
  HWND dlg = CreateDialogIndirectParamA(HINSTANCE{}, &t, host, nullptr, 0);
  ASSERT_TRUE(dlg);
  char buf[16];
  GetDlgItemTextA(dlg, 18, buf, sizeof buf);
  EXPECT_STREQ(buf, "made");
  plat::UnregisterDialogItemCreator(clsid);
  EXPECT_EQ(GetWindow(host, GW_CHILD), dlg);  // the failed dialogs left nothing behind
}

// ---- Focus rules ----

struct FocusFixture {
  // Nested handles: top holds pane, and pane holds edit and button. Destroying top therefore
  // destroys all four.
  HWND top, pane, edit, button;
};

FocusFixture make_focus_fixture() {
  FocusFixture f;
  f.top = host_window();
  plat::DialogTemplate t;
  t.style = WS_CHILD | WS_VISIBLE;
  t.items = {{"Edit", "", 1, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 40, 12},
             {"Button", "b", 2, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 20, 40, 12}};
  // The null procedure leaves WM_INITDIALOG to the default handling, so the focus lands on the
  // first tab stop, the edit.
  f.pane = CreateDialogIndirectParamA(HINSTANCE{}, &t, f.top, nullptr, 0);
  f.edit = GetDlgItem(f.pane, 1);
  f.button = GetDlgItem(f.pane, 2);
  return f;
}

TEST_F(DialogTest, FocusChangesSendKillThenSet) {
  FocusFixture f = make_focus_fixture();
  ASSERT_EQ(GetFocus(), f.edit);
  MessageSpy spy_edit(f.edit), spy_button(f.button), spy_pane(f.pane);
  SetFocus(f.button);
  ASSERT_EQ(spy_edit.messages({WM_KILLFOCUS}).size(), 1u);
  // WM_KILLFOCUS names the window that gains the focus in wParam.
  EXPECT_EQ(plat::FromParam<HWND>(spy_edit.entries()[0].msg.wParam), f.button);
  EXPECT_EQ(spy_button.messages({WM_SETFOCUS}).size(), 1u);
  // The edit reports its loss to its parent as a WM_COMMAND notification, which is why the pane's
  // spy sees it under id 1.
  EXPECT_EQ(spy_pane.commands(1), (std::vector<UINT>{EN_KILLFOCUS}));
  spy_edit.clear();
  SetFocus(f.button);  // unchanged: nothing
  EXPECT_TRUE(spy_edit.messages().empty());
}

// Each case acts either on the focused edit or on the pane around it. Disabling leaves no focus at
// all, while hiding and destroying hand it to the parent of the window acted on: the pane for the
// edit, the top window for the pane.
TEST_F(DialogTest, DisablingHidingAndDestroyingTheFocus) {
  struct Case {
    const char* action;
    bool ancestor;
    bool expect_parent;  // else no focus
  };
  for (const Case& c : {Case{"disable", false, false}, Case{"disable", true, false}, Case{"hide", false, true},
                        Case{"hide", true, true}, Case{"destroy", false, true}, Case{"destroy", true, true}}) {
    FocusFixture f = make_focus_fixture();
    SetFocus(f.edit);
    MessageSpy spy(f.edit);
    HWND target = c.ancestor ? f.pane : f.edit;
    const std::string a = c.action;
    // Taken before the action, because a destroyed target can no longer be asked for its parent.
    const HWND expect = c.expect_parent ? GetParent(target) : HWND{};
    if (a == "disable") EnableWindow(target, FALSE);
    if (a == "hide") ShowWindow(target, SW_HIDE);
    if (a == "destroy") DestroyWindow(target);
    EXPECT_EQ(GetFocus(), expect) << c.action << " ancestor=" << c.ancestor;
    if (a != "destroy") {
      ASSERT_FALSE(spy.entries().empty());
      EXPECT_EQ(spy.entries()[0].msg.message, WM_KILLFOCUS);
      EXPECT_EQ(plat::FromParam<HWND>(spy.entries()[0].msg.wParam), expect);
    }
    DestroyWindow(f.top);
  }
}

TEST_F(DialogTest, DestroyedSubDialogLeavesFocusOnItsParentPaneAndKeysReachIt) {
  FocusFixture f = make_focus_fixture();
  plat::DialogTemplate sub;
  sub.style = WS_CHILD | WS_VISIBLE;
  sub.items = {{"Edit", "", 1, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 40, 12}};
  HWND subdlg = CreateDialogIndirectParamA(HINSTANCE{}, &sub, f.pane, nullptr, 0);
  ASSERT_EQ(GetFocus(), GetDlgItem(subdlg, 1));
  DestroyWindow(subdlg);
  // The focus goes to the direct parent, not back to the edit that had it before the sub-dialog
  // opened.
  EXPECT_EQ(GetFocus(), f.pane);
  MessageSpy spy(f.pane);
  key('Q');
  pump();
  EXPECT_EQ(spy.messages({WM_KEYDOWN, WM_CHAR}), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
}

TEST_F(DialogTest, KeysWithoutAFocusGoToTheActiveWindow) {
  FocusFixture f = make_focus_fixture();
  EnableWindow(f.edit, FALSE);
  // Confirms the starting state: disabling the focused edit has left the thread without a focus
  // window.
  ASSERT_EQ(GetFocus(), HWND{});
  MessageSpy spy(f.top);
  key('Q');
  pump();
  EXPECT_EQ(spy.messages({WM_KEYDOWN}), (std::vector<UINT>{WM_KEYDOWN}));
}

}  // namespace

namespace {

TEST_F(DialogTest, IsDialogMessageForAHostThatCallsIt) {
  HWND host = host_window();
  Pane pane;
  pane.Create(host, pane_template(), 0);
  SendMessageA(pane.m_hWnd, DM_SETDEFID, 107, 0);
  MessageSpy spy(pane.m_hWnd);
  HWND edit = GetDlgItem(pane.m_hWnd, 101);
  MSG tab{edit, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageA(pane.m_hWnd, &tab));
  EXPECT_EQ(GetFocus(), GetDlgItem(pane.m_hWnd, 104));
  // The focus is now on radio button 104, which is not a push button, so Enter falls to the
  // default button 107.
  MSG enter{GetFocus(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageA(pane.m_hWnd, &enter));
  MSG escape{GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageA(pane.m_hWnd, &escape));
  EXPECT_EQ(spy.commands(101), (std::vector<UINT>{EN_KILLFOCUS}));  // the Tab moved the focus
  EXPECT_EQ(spy.commands(107), (std::vector<UINT>{BN_CLICKED}));     // Enter: the default button
  // Escape sends IDCANCEL even though the template has no item with that id.
  EXPECT_EQ(spy.commands(IDCANCEL), (std::vector<UINT>{BN_CLICKED}));
  MSG other{GetFocus(), WM_KEYDOWN, 'A', 0, 0, {}};
  // FALSE tells the host that the message was not used, so it still has to translate and dispatch
  // it.
  EXPECT_FALSE(IsDialogMessageA(pane.m_hWnd, &other));
}

TEST_F(DialogTest, ModuleCursorsByResourceId) {
  const HINSTANCE module = HINSTANCE::from_u32(0x3131);
  const HCURSOR hand = plat::res::RegisterCursor(module, 8124);
  EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(8124)), hand);
  // An id that was not registered for the module yields null, with no fallback to another cursor.
  EXPECT_FALSE(LoadCursorA(module, MAKEINTRESOURCEA(8125)));
  EXPECT_NE(hand, LoadCursorA(HINSTANCE{}, IDC_ARROW));
  plat::res::UnregisterModule(module);
}

}  // namespace

namespace {

// GetDlgItemInt: the item's text as a number, with the ok flag; signed values must fit an int32.
TEST_F(DialogTest, DlgItemIntReadsOnlyWholeNumbersInRange) {
  HWND dlg = host_window();
  CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, dlg, plat::ChildId(5), HINSTANCE{}, nullptr);
  struct Case {
    const char* text;
    BOOL is_signed;
    BOOL ok;
    UINT value;
  };
  // The pairs sit on both sides of each limit: 4294967295 is the largest unsigned value and one
  // more fails, while signed text runs from -2147483648 to 2147483647. Surrounding spaces are
  // accepted, but trailing letters, empty text and a minus sign in unsigned mode are not. Each
  // failure returns 0, so only the flag tells it from a real zero.
  const Case cases[] = {{"42", FALSE, TRUE, 42},
                        {" 7 ", FALSE, TRUE, 7},
                        {"-5", TRUE, TRUE, static_cast<UINT>(-5)},
                        {"-5", FALSE, FALSE, 0},
                        {"4294967295", FALSE, TRUE, 4294967295u},
                        {"4294967296", FALSE, FALSE, 0},
                        {"2147483647", TRUE, TRUE, 2147483647u},
                        {"2147483648", TRUE, FALSE, 0},
                        {"-2147483648", TRUE, TRUE, 0x80000000u},
                        {"-2147483649", TRUE, FALSE, 0},
                        {"12a", FALSE, FALSE, 0},
                        {"", FALSE, FALSE, 0}};
  for (const Case& c : cases) {
    SetDlgItemTextA(dlg, 5, c.text);
    // 2 is neither TRUE nor FALSE, so a call that forgets to write the flag fails the check in
    // either kind of case.
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(dlg, 5, &ok, c.is_signed), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  // The signed flag decides the text: the same bits read as unsigned would be 4294967284.
  SetDlgItemInt(dlg, 5, static_cast<UINT>(-12), TRUE);
  char buf[16];
  GetDlgItemTextA(dlg, 5, buf, sizeof buf);
  EXPECT_STREQ(buf, "-12");
}

}  // namespace
