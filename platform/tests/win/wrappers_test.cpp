// The framework-named classes: creation with the object first, reflection, data exchange, CMenu.
#include <plat/testing/win.h>
#include <plat/win/wrappers.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat::testing;

namespace {

// Exercises the window, dialog, combo box and menu wrappers against windows made under one
// top-level window, which SetUp creates afresh for each test. Small subclasses override a message
// or exchange hook, count or record what arrives, and mostly pass the rest to their base. The
// tests then compare those records with the expected order of creation messages, the split of
// button clicks between child and parent, and the data moved between members and controls. The
// base SetUp runs before the window is created.
class WrappersTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    top_ = CreateWindowExA(0, "#32770", "top", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  }
  HWND top_{};
};

// Logs each message before forwarding it, so the order in seen is the order of arrival even when
// the base call triggers nested messages.
struct LoggingWnd : CWnd {
  std::vector<UINT> seen;
  bool post_nc_destroy = false;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    seen.push_back(msg);
    return CWnd::WindowProc(msg, w, l);
  }
  // Only sets a flag and deletes nothing, since the tests keep these objects on the stack.
  void PostNcDestroy() override { post_nc_destroy = true; }
};

TEST_F(WrappersTest, CreateAttachesBeforeTheFirstMessage) {
  CWnd* parent = CWnd::FromHandle(top_);
  ASSERT_TRUE(parent);
  LoggingWnd w;
  ASSERT_TRUE(w.Create("Static", "x", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, parent, 5));
  // Guards the begin() + 4 range below, which would run past the end with fewer messages.
  ASSERT_GE(w.seen.size(), 4u);
  EXPECT_EQ(std::vector<UINT>(w.seen.begin(), w.seen.begin() + 4), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
  EXPECT_EQ(CWnd::FromHandle(w.m_hWnd), &w);
  EXPECT_FALSE(w.PreTranslateMessage(nullptr));
  // Copied first because m_hWnd is null after DestroyWindow, while the lookup below still needs
  // the old handle value.
  const HWND h = w.m_hWnd;
  w.DestroyWindow();
  EXPECT_TRUE(w.post_nc_destroy);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  EXPECT_FALSE(w.m_hWnd);
}

// A button that handles its own reflected click; a parent that handles what is not reflected.
struct SelfClickingButton : CButton {
  int reflected = 0;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    // The notification code is in the high word of w. Returning 0 without calling the base
    // consumes the click here, so it does not reach the parent's count.
    if (msg == OCM_COMMAND && HIWORD(w) == BN_CLICKED) {
      ++reflected;
      return 0;
    }
    return CButton::WindowProc(msg, w, l);
  }
};

struct ParentDlg : CDialog {
  int parent_clicks = 0;
  CButton plain;
  SelfClickingButton reflecting;
  CString name;
  std::vector<UINT> early;  // messages seen before any control existed
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    // Item 10 is the first in the template, so its lookup fails until the dialog starts making
    // controls. Until then each message is recorded.
    if (!::GetDlgItem(m_hWnd, 10)) early.push_back(msg);
    return CDialog::WindowProc(msg, w, l);
  }
  BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* r) override {
    // The base goes first and answers TRUE for what it handled, including a click consumed by the
    // reflected child. Only clicks left over are counted.
    if (CDialog::OnWndMsg(msg, w, l, r)) return TRUE;
    if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) ++parent_clicks;
    return FALSE;
  }
  // One routine serves both directions: creation attaches the two buttons and writes name to edit
  // 12, and UpdateData(TRUE) reads the edit back into name.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, 10, plain);
    DDX_Control(dx, 11, reflecting);
    DDX_Text(dx, 12, name);
  }
};

TEST_F(WrappersTest, DialogCreationDataExchangeAndReflection) {
  plat::DialogTemplate t;
  t.style = WS_CHILD | WS_VISIBLE;
  t.cx = 200;
  t.cy = 100;
  t.items = {{"Button", "plain", 10, WS_CHILD | WS_VISIBLE, 0, 0, 0, 40, 14},
             {"Button", "self", 11, WS_CHILD | WS_VISIBLE, 0, 0, 20, 40, 14},
             {"Edit", "", 12, WS_CHILD | WS_VISIBLE, 0, 0, 40, 40, 14}};
  ParentDlg dlg;
  // Must be set before creation, whose initial exchange copies it into the edit.
  dlg.name = "initial";
  ASSERT_TRUE(dlg.CreateIndirect(t, CWnd::FromHandle(top_)));
  // The object saw the creation messages before any control existed.
  ASSERT_GE(dlg.early.size(), 2u);
  EXPECT_EQ(dlg.early[0], WM_NCCREATE);
  EXPECT_EQ(dlg.early[1], WM_CREATE);
  EXPECT_EQ(dlg.plain.m_hWnd, ::GetDlgItem(dlg.m_hWnd, 10));
  CString text;
  dlg.GetDlgItemText(12, text);
  EXPECT_EQ(std::string(text), "initial");
  click(dlg.plain);
  click(dlg.reflecting);
  pump();
  // Two clicks were made: the plain button's reaches the parent, the other stops at its own
  // button, giving one each.
  EXPECT_EQ(dlg.parent_clicks, 1);
  EXPECT_EQ(dlg.reflecting.reflected, 1);
  ::SetDlgItemTextA(dlg.m_hWnd, 12, "typed");
  dlg.UpdateData(TRUE);
  EXPECT_EQ(std::string(dlg.name), "typed");
  dlg.DestroyWindow();
}

// IDOK and IDCANCEL reach OnOK and OnCancel whether clicked on their buttons or sent without a control.
TEST_F(WrappersTest, DialogOkAndCancelFromButtonsAndCommands) {
  // Neither override calls its base, so the dialog stays open for all four commands.
  struct Dlg : CDialog {
    std::vector<std::string> calls;
    void OnOK() override { calls.push_back("ok"); }
    void OnCancel() override { calls.push_back("cancel"); }
  } dlg;
  plat::DialogTemplate t;
  t.style = WS_CHILD | WS_VISIBLE;
  t.cx = 200;
  t.cy = 100;
  t.items = {{"Button", "OK", IDOK, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 0, 0, 40, 14},
             {"Button", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE, 0, 50, 0, 40, 14}};
  ASSERT_TRUE(dlg.CreateIndirect(t, CWnd::FromHandle(top_)));
  click(::GetDlgItem(dlg.m_hWnd, IDOK));
  click(::GetDlgItem(dlg.m_hWnd, IDCANCEL));
  // Runs before the direct sends so that any click still queued is handled first; the expected
  // order depends on it.
  pump();
  ::SendMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  ::SendMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
  EXPECT_EQ(dlg.calls, (std::vector<std::string>{"ok", "cancel", "ok", "cancel"}));
  dlg.DestroyWindow();
}

TEST_F(WrappersTest, AtlStyleReflectionMacro) {
  struct Parent : plat::Window {
    int own = 0;
    // Reflection is listed before the WM_COMMAND handler, so OnCommand sees only commands the
    // child did not answer.
    PLAT_BEGIN_MSG_MAP(Parent)
      PLAT_REFLECT_NOTIFICATIONS()
      PLAT_MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    PLAT_END_MSG_MAP()
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&) {
      ++own;
      return 0;
    }
  } parent;
  struct Child : plat::Window {
    int reflected = 0;
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& r, DWORD) override {
      // FALSE leaves other messages, such as BM_CLICK, to the button's previous procedure, which
      // raises the command.
      if (msg != OCM_COMMAND) return FALSE;
      ++reflected;
      r = 0;
      return TRUE;
    }
  } child;
  parent.SubclassWindow(top_);
  HWND handled = CreateWindowExA(0, "Button", "a", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, top_, plat::ChildId(1), HINSTANCE{}, nullptr);
  HWND unhandled = CreateWindowExA(0, "Button", "b", WS_CHILD | WS_VISIBLE, 0, 30, 20, 20, top_, plat::ChildId(2), HINSTANCE{}, nullptr);
  // Only this button gets a reflecting object; the other's command falls through to the parent.
  child.SubclassWindow(handled);
  SendMessageA(handled, BM_CLICK, 0, 0);
  SendMessageA(unhandled, BM_CLICK, 0, 0);
  EXPECT_EQ(child.reflected, 1);
  EXPECT_EQ(parent.own, 1);
  // Both windows still exist here, so the local objects must be detached before they go out of
  // scope.
  child.UnsubclassWindow();
  parent.UnsubclassWindow();
}

TEST_F(WrappersTest, ComboTextIntoCString) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 100, 100}, CWnd::FromHandle(top_), 281));
  combo.AddString(std::string(120, 'k').c_str());
  CString s;
  combo.GetLBText(0, s);
  EXPECT_EQ(s.GetLength(), 120);
  // The list has one item, so index 5 is out of range; the string must end up empty and not keep
  // the 120 characters.
  combo.GetLBText(5, s);
  EXPECT_EQ(s.GetLength(), 0);
}

struct UniMenu : CMenu {
  int measured = 0, drawn = 0;
  void MeasureItem(MEASUREITEMSTRUCT* mis) override {
    ++measured;
    mis->itemWidth = 50;
    mis->itemHeight = 18;
  }
  void DrawItem(DRAWITEMSTRUCT* dis) override {
    ++drawn;
    EXPECT_EQ(dis->CtlType, ODT_MENU);
  }
};

TEST_F(WrappersTest, MenuObjectThroughItsOwner) {
  ScriptedResponders responders;
  // Scripts the choice in advance, so that tracking the menu returns without a user.
  responders.choose_menu_command(18151);
  UniMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // With MF_OWNERDRAW the last argument is item data, not text, so 1 and 2 are never read as
  // strings.
  menu.AppendMenu(MF_OWNERDRAW, 18150, reinterpret_cast<LPCSTR>(uintptr_t{1}));
  menu.AppendMenu(MF_OWNERDRAW, 18151, reinterpret_cast<LPCSTR>(uintptr_t{2}));
  menu.SetDefaultItem(18150);
  EXPECT_EQ(CMenu::FromHandle(menu.m_hMenu), &menu);
  LoggingWnd owner;
  owner.Create("Static", "", WS_CHILD, RECT{0, 0, 5, 5}, CWnd::FromHandle(top_), 9);
  // TPM_RETURNCMD makes the result the chosen command id. The menu's measure and draw requests go
  // through the owner window.
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 18151);
  EXPECT_EQ(menu.measured, 2);
  EXPECT_EQ(menu.drawn, 3);  // two items, then the chosen one selected
  EXPECT_TRUE(menu.DestroyMenu());
  owner.DestroyWindow();
}

}  // namespace
