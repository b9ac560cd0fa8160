// Popup menus, message boxes, the save dialog and their responders; resources; mouse input.
#include <plat/res/resources.h>
#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>
#include <plat/win/dialog.h>
#include <plat/win/menu.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace plat::testing;

namespace {

// Fixture that gives each test a visible 300 by 200 popup of the standard dialog class as owner_.
// The tests subclass it, or leave it to its default handling, to see what a menu, box or dialog
// sends its owner. The base SetUp runs before the window is created.
class MenuTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    owner_ = CreateWindowExA(0, "#32770", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  }
  HWND owner_{};
};

// Records the messages a menu sends its owner, in arrival order. A TRUE return ends handling with
// r as the answer; FALSE passes the message on, so WM_INITMENUPOPUP and WM_COMMAND are logged but
// still get their normal processing.
struct MenuOwner : plat::Window {
  std::vector<std::string> log;
  // Answer to WM_MENUCHAR: item position in the low word, MNC_ action in the high word. The
  // initial 0 reads as MNC_IGNORE.
  LRESULT menuchar_answer = 0;
  BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD) override {
    switch (msg) {
      case WM_INITMENUPOPUP: log.push_back("init"); break;
      case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        log.push_back("measure " + std::to_string(mis->itemID) + " data " + std::to_string(mis->itemData));
        // These sizes drive the layout the tests check: a 20 high first item and the 8 high
        // separator put the third item at top 28.
        mis->itemWidth = 120;
        mis->itemHeight = 20;
        r = TRUE;
        return TRUE;
      }
      case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        std::string s = "draw " + std::to_string(dis->itemID) + " action " + std::to_string(dis->itemAction) + " state " +
                        std::to_string(dis->itemState) + " top " + std::to_string(dis->rcItem.top);
        log.push_back(s);
        r = TRUE;
        return TRUE;
      }
      case WM_MENUCHAR:
        // The low word of wParam carries the typed character.
        log.push_back(std::string("menuchar ") + static_cast<char>(LOWORD(w)));
        r = menuchar_answer;
        return TRUE;
      case WM_COMMAND: log.push_back("command " + std::to_string(LOWORD(w))); break;
      default: break;
    }
    return FALSE;
  }
};

// Builds the menu shared by several tests: an enabled owner-drawn item, a separator and a grayed
// owner-drawn item. The separator is not owner-drawn, so the owner gets no measure or draw request
// for it. The caller must destroy the menu.
HMENU three_item_menu() {
  HMENU m = CreatePopupMenu();
  // With MF_OWNERDRAW the last argument is not text but a value handed back as itemData, here 11.
  AppendMenuA(m, MF_OWNERDRAW, 17270, reinterpret_cast<LPCSTR>(uintptr_t{11}));
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_OWNERDRAW | MF_GRAYED, 17271, reinterpret_cast<LPCSTR>(uintptr_t{12}));
  // FALSE means the item is named by command ID rather than by position.
  SetMenuDefaultItem(m, 17270, FALSE);
  return m;
}

TEST_F(MenuTest, OwnerDrawRoundTripAndScriptedChoice) {
  MenuOwner o;
  o.SubclassWindow(owner_);
  ScriptedResponders responders;
  // The answer is queued beforehand because TrackPopupMenu returns only once the menu has closed.
  responders.choose_menu_command(17270);
  HMENU m = three_item_menu();
  EXPECT_EQ(GetMenuItemCount(m), 3);
  EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), 17270u);
  const BOOL r = TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, 0, owner_, nullptr);
  EXPECT_EQ(r, 17270);
  // Both items are measured before anything is drawn. Action 1 draws the whole item and action 2
  // redraws it for a selection change. State 32 is the default item, 2 is grayed, and 33 is
  // default plus selected (32 + 1), so the last entry is the chosen item being highlighted.
  EXPECT_EQ(o.log, (std::vector<std::string>{"init", "measure 17270 data 11", "measure 17271 data 12",
                                             "draw 17270 action 1 state 32 top 0",
                                             "draw 17271 action 1 state 2 top 28",
                                             "draw 17270 action 2 state 33 top 0"}));
  ASSERT_EQ(responders.menus_shown().size(), 1u);
  EXPECT_EQ(responders.menus_shown()[0].items.size(), 3u);
  EXPECT_TRUE(responders.menus_shown()[0].items[0].is_default);
  // Without TPM_RETURNCMD the choice is posted as WM_COMMAND.
  o.log.clear();
  // The first showing used up its queued answer, so this one needs its own.
  responders.choose_menu_command(17270);
  EXPECT_TRUE(TrackPopupMenu(m, 0, 10, 10, 0, owner_, nullptr));
  // The command is only posted at this point, so the log still ends with the highlight; pump()
  // then delivers it.
  EXPECT_EQ(o.log.back(), "draw 17270 action 2 state 33 top 0");
  pump();
  EXPECT_EQ(o.log.back(), "command 17270");
  // Dismissed, a grayed item chosen: 0 and nothing posted.
  o.log.clear();
  responders.dismiss_menu();
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr), 0);
  responders.choose_menu_command(17271);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr), 0);
  pump();
  // rfind with start position 0 can match only at the front, so this is a "does not start with"
  // test.
  for (const auto& s : o.log) EXPECT_EQ(s.rfind("command", 0), std::string::npos);
  DestroyMenu(m);
  EXPECT_FALSE(IsMenu(m));
  // The handler is a local object, so it is detached from owner_ before it goes out of scope.
  o.UnsubclassWindow();
}

// What the owner draws for a popup menu's items lands in the menu's own display list, in the menu's
// coordinates; each showing replaces the last one's; destroying the menu empties it.
TEST_F(MenuTest, MenuDisplayListHoldsWhatTheOwnerDrew) {
  // Paints each item as a background fill followed by its label, so a showing leaves one FillRect
  // and one DrawText per item drawn. Every item is 16 high, which fixes the offsets checked below.
  struct Painter : plat::Window {
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM l, LRESULT& r, DWORD) override {
      if (msg == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        mis->itemWidth = 90;
        mis->itemHeight = 16;
        r = TRUE;
        return TRUE;
      }
      if (msg != WM_DRAWITEM) return FALSE;
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      const bool selected = (dis->itemState & ODS_SELECTED) != 0;
      // Win32 accepts a system colour index plus one in place of a brush handle, hence the + 1.
      FillRect(dis->hDC, &dis->rcItem, HBRUSH::from_u32((selected ? COLOR_HIGHLIGHT : COLOR_WINDOW) + 1));
      SetBkMode(dis->hDC, TRANSPARENT);
      // DrawTextA takes a non-const rectangle, so it gets a copy and the item's own one stays as
      // it was.
      RECT text = dis->rcItem;
      DrawTextA(dis->hDC, dis->itemData == 11 ? "&Open" : "Close", -1, &text, DT_SINGLELINE | DT_VCENTER);
      r = TRUE;
      return TRUE;
    }
  } o;
  o.SubclassWindow(owner_);
  HMENU m = three_item_menu();
  EXPECT_TRUE(menu_ops(m).empty()) << "never shown";
  ScriptedResponders responders;
  responders.dismiss_menu();
  TrackPopupMenu(m, TPM_RETURNCMD, 40, 50, 0, owner_, nullptr);

  // Items 0 and 2 are owner-drawn, the separator between them is 8 high.
  const auto fills = menu_ops(m, "FillRect");
  // Nothing was chosen, so each owner-drawn item is painted once and there is no extra highlight
  // pass.
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].rect.top, 0);
  EXPECT_EQ(fills[0].rect.right, 90);
  EXPECT_EQ(fills[0].color, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(fills[1].rect.top, 16 + 8);
  // The lower edge is the first item, the separator and the second item: 16 + 8 + 16 = 40.
  EXPECT_EQ(fills[1].clip.bottom, 16 + 8 + 16) << "the menu's area clips its drawing";
  const auto texts = menu_ops(m, "DrawText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Open");
  // The & is removed from the text and the character after it is underlined, so "&Open" gives
  // "Open" with index 0 underlined.
  EXPECT_EQ(texts[0].underline, 0);
  EXPECT_EQ(texts[1].text, "Close");
  EXPECT_TRUE(draw_ops(owner_).empty()) << "nothing reaches the owner window's list";

  // Showing it again and choosing the first item: only this showing's drawing, ending with the chosen
  // item drawn selected.
  responders.choose_menu_command(17270);
  TrackPopupMenu(m, TPM_RETURNCMD, 40, 50, 0, owner_, nullptr);
  const auto again = menu_ops(m, "FillRect");
  // Two fills come from the first drawing and one from redrawing the chosen item. Had the earlier
  // showing's two been kept, there would be five.
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again.back().color, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(again.back().rect.top, 0);

  DestroyMenu(m);
  EXPECT_TRUE(menu_ops(m).empty());
  o.UnsubclassWindow();
}

// A context menu with a submenu (the host's "Find Travel POIs" kind): a command inside it is chosen after
// the submenu opens; a grayed command inside it is not; the responder sees the submenu's items.
TEST_F(MenuTest, CommandsInsideASubmenu) {
  // Logs the handle of each popup about to open together with its lParam, whose low word is the
  // item's position in the parent menu.
  struct Owner : plat::Window {
    std::vector<std::string> log;
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM l, LRESULT&, DWORD) override {
      if (msg == WM_INITMENUPOPUP) log.push_back("init " + std::to_string(w) + " at " + std::to_string(l));
      if (msg == WM_COMMAND) log.push_back("command " + std::to_string(LOWORD(w)));
      return FALSE;
    }
  } o;
  o.SubclassWindow(owner_);
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 301, "by Radius");
  AppendMenuA(sub, MF_STRING | MF_GRAYED, 302, "Along the Way");
  HMENU root = CreatePopupMenu();
  AppendMenuA(root, MF_STRING, 300, "Delete MapTa&g");
  // With MF_POPUP the ID argument carries the submenu's handle. The submenu now belongs to root
  // and is destroyed along with it, so it needs no DestroyMenu of its own.
  AppendMenuA(root, MF_POPUP, static_cast<UINT_PTR>(sub.to_u32()), "&Find Travel POIs");
  ScriptedResponders responders;
  // Each showing takes one answer in the order queued: 301 serves the first call and 302 the
  // second.
  responders.choose_menu_command(301);
  responders.choose_menu_command(302);
  EXPECT_TRUE(TrackPopupMenu(root, TPM_RIGHTBUTTON, 5, 5, 0, owner_, nullptr));
  EXPECT_EQ(TrackPopupMenu(root, TPM_RETURNCMD, 5, 5, 0, owner_, nullptr), 0);
  pump();
  const std::string root_init = "init " + std::to_string(root.to_u32()) + " at 0";
  const std::string sub_init = "init " + std::to_string(sub.to_u32()) + " at 1";
  // The submenu sits at position 1, hence "at 1". It opens only for the first showing, since 302
  // is grayed and the second ends without opening it. The command comes last because it was posted
  // and waits for pump(), which runs after both showings.
  EXPECT_EQ(o.log, (std::vector<std::string>{root_init, sub_init, root_init, "command 301"}));
  ASSERT_EQ(responders.menus_shown().size(), 2u);
  const auto& items = responders.menus_shown()[0].items;
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(items[1].submenu.size(), 2u);
  EXPECT_EQ(items[1].submenu[0].text, "by Radius");
  EXPECT_EQ(items[1].submenu[1].flags & MF_GRAYED, MF_GRAYED);
  // The item text read back into a buffer of exactly cch bytes: cch - 1 bytes and the terminator.
  char buf[6];
  // buf is one byte longer than the cch passed, so the last 'x' would be overwritten if the call
  // wrote past its limit.
  std::memset(buf, 'x', sizeof buf);
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = buf;
  info.cch = 5;
  ASSERT_TRUE(GetMenuItemInfoA(sub, 301, FALSE, &info));
  EXPECT_STREQ(buf, "by R");
  EXPECT_EQ(buf[5], 'x');
  // On return cch holds the full text length, 9 for "by Radius", not the 4 characters copied.
  EXPECT_EQ(info.cch, 9u);
  o.UnsubclassWindow();
  DestroyMenu(root);
  EXPECT_FALSE(IsMenu(sub));  // destroyed with its parent menu
}

// The owner-drawn items have no text to match a key against, so the typed character is put to the
// owner and its answer decides the result.
TEST_F(MenuTest, TypedMnemonicChoosesThroughMenuChar) {
  MenuOwner o;
  o.SubclassWindow(owner_);
  ScriptedResponders responders;
  HMENU m = three_item_menu();
  struct Case {
    LRESULT answer;
    int expect;
  };
  // Position 0 with MNC_EXECUTE picks the first item. Position 7 lies beyond the three items and
  // so chooses nothing, as does MNC_IGNORE.
  for (const Case& c : {Case{MAKELRESULT(0, MNC_EXECUTE), 17270}, Case{MAKELRESULT(7, MNC_EXECUTE), 0},
                        Case{MAKELRESULT(0, MNC_IGNORE), 0}}) {
    o.menuchar_answer = c.answer;
    o.log.clear();
    responders.type_menu_char('s');
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr), c.expect);
    EXPECT_NE(std::find(o.log.begin(), o.log.end(), "menuchar s"), o.log.end());
  }
  DestroyMenu(m);
  o.UnsubclassWindow();
}

// owner_ is deliberately not subclassed here: the measure and draw messages have to reach its
// default handling, which passes them to the handler set for the menu.
TEST_F(MenuTest, MenuObjectGetsItsOwnerDrawThroughTheOwnersDefaultHandling) {
  struct Drawer : plat::win::MenuDrawHandler {
    int measured = 0, drawn = 0;
    void MeasureItem(MEASUREITEMSTRUCT* mis) override {
      ++measured;
      mis->itemHeight = 30;
    }
    void DrawItem(DRAWITEMSTRUCT*) override { ++drawn; }
  } drawer;
  HMENU m = three_item_menu();
  // The menu calls back through this pointer, so drawer has to outlive every showing.
  plat::win::SetMenuDrawHandler(m, &drawer);
  ScriptedResponders responders;
  TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr);
  TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr);
  // Two owner-drawn items over two showings make 4. The draw count matches because no item is
  // chosen, so none is redrawn as selected.
  EXPECT_EQ(drawer.measured, 4);  // measured again on every show
  EXPECT_EQ(drawer.drawn, 4);
  DestroyMenu(m);
}

TEST_F(MenuTest, MessageBoxDefaultsAndScripts) {
  struct Case {
    UINT style;
    int expect;
  };
  // With no responder in place a box answers with its default button: the first one, or the one
  // named by MB_DEFBUTTON2 or 3. For Yes, No, Cancel with MB_DEFBUTTON3 that is Cancel.
  for (const Case& c : {Case{MB_OK, IDOK}, Case{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}, Case{MB_YESNO, IDYES},
                        Case{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, Case{MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO}})
    EXPECT_EQ(MessageBoxA(owner_, "text", "caption", c.style), c.expect) << c.style;
  ScriptedResponders responders;
  responders.answer_message_box(IDNO);
  // The unscripted default for MB_YESNO would be IDYES, so IDNO can only come from the queue.
  EXPECT_EQ(MessageBoxA(owner_, "Delete?", "Route", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(owner_, "again", "Route", MB_YESNO), IDYES);  // queue empty: the default
  ASSERT_EQ(responders.boxes_shown().size(), 2u);
  EXPECT_EQ(responders.boxes_shown()[0].text, "Delete?");
  // Five boxes from the loop and two after it. The responders list only the last two because they
  // were created after the loop.
  EXPECT_EQ(plat::win::UiLog().size(), 7u);
  // A callback answer sees what is shown.
  responders.answer_message_box_with([](const plat::win::MessageBoxShown& shown) {
    return shown.text == "Overwrite?" ? IDNO : IDYES;
  });
  EXPECT_EQ(MessageBoxA(owner_, "Overwrite?", "Log", MB_YESNO), IDNO);
  // The callback finds the item by its text and answers with that item's ID.
  responders.answer_menu_with([](const plat::win::MenuShown& shown) {
    plat::win::MenuAnswer a;
    for (const auto& item : shown.items)
      if (item.text == "Second") a.command = item.id;
    return a;
  });
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_STRING, 40, "First");
  AppendMenuA(m, MF_STRING, 41, "Second");
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr), 41);
  DestroyMenu(m);
}

// A box and a menu are modal and run while the outer WM_PAINT is still being handled; one
// invalidation must still give exactly one paint.
TEST_F(MenuTest, BoxAndMenuRaisedInsidePaintDoNotReenterPainting) {
  struct Painter : plat::Window {
    int paints = 0;
    BOOL ProcessWindowMessage(HWND h, UINT msg, WPARAM, LPARAM, LRESULT& r, DWORD) override {
      if (msg != WM_PAINT) return FALSE;
      ++paints;
      PAINTSTRUCT ps;
      // BeginPaint comes before the box because it validates the update region; while the region
      // stays invalid, WM_PAINT remains due.
      BeginPaint(h, &ps);
      MessageBoxA(h, "from paint", "x", MB_OK);
      HMENU m = CreatePopupMenu();
      AppendMenuA(m, MF_STRING, 1, "one");
      TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, h, nullptr);
      DestroyMenu(m);
      EndPaint(h, &ps);
      r = 0;
      return TRUE;
    }
  } painter;
  ScriptedResponders responders;
  painter.SubclassWindow(owner_);
  InvalidateRect(owner_, nullptr, TRUE);
  pump();
  EXPECT_EQ(painter.paints, 1);
  painter.UnsubclassWindow();
}

// ---- Save dialog ----

std::vector<std::string>* g_hook_log = nullptr;
// Hook for the save dialog. It is a plain function pointer with no room for state, so it logs
// through g_hook_log, which must be set before the dialog opens because it is used without a null
// check.
UINT_PTR centring_hook(HWND dlg, UINT msg, WPARAM, LPARAM l) {
  if (msg == WM_INITDIALOG) {
    auto* ofn = reinterpret_cast<OPENFILENAMEA*>(l);
    g_hook_log->push_back(std::string("init ") + ofn->lpstrTitle);
  }
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == CDN_INITDONE) {
    g_hook_log->push_back("initdone");
    // The hook is given a child window, so the dialog itself is its parent. The flags make the
    // null window and the two zero sizes irrelevant; only the position 100, 80 counts.
    SetWindowPos(GetParent(dlg), HWND{}, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  return 0;
}

TEST_F(MenuTest, SaveDialogDefaultsAndTheGpsLogCall) {
  // Used both ways: the proposed name goes in and the chosen full path comes out.
  char file[MAX_PATH] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner_;
  ofn.lpstrFilter = "GPS logs (*.gpl)\0*.gpl\0\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = "C:\\Logs";
  ofn.lpstrTitle = "Save GPS log";
  // OFN_ENABLEHOOK puts lpfnHook to use, and OFN_EXPLORER selects the dialog style that sends the
  // hook CDN_ notifications such as CDN_INITDONE.
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_ENABLEHOOK | OFN_EXPLORER | OFN_HIDEREADONLY;
  ofn.lpfnHook = centring_hook;
  std::vector<std::string> hook_log;
  g_hook_log = &hook_log;
  // The call with an empty initial name: the default cancels.
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  // The hook runs in full even when the dialog ends in a cancel.
  EXPECT_EQ(hook_log, (std::vector<std::string>{"init Save GPS log", "initdone"}));
  // With a proposed name the default confirms the folder and the name.
  std::strcpy(file, "auto.gpl");
  EXPECT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_STREQ(file, "C:\\Logs\\auto.gpl");
  // Offset of the file name within the path: "C:\Logs\" is 8 characters long, so "auto.gpl" starts
  // at index 8.
  EXPECT_EQ(ofn.nFileOffset, 8);
  // Scripted: the stand-in's move is recorded; a path longer than the buffer answers FALSE.
  ScriptedResponders responders;
  responders.answer_save(std::string("D:\\trip.gpl"));
  // An empty name would cancel by default, so the TRUE below shows that the scripted answer was
  // used.
  file[0] = '\0';
  EXPECT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_STREQ(file, "D:\\trip.gpl");
  ASSERT_EQ(responders.saves_shown().size(), 1u);
  const auto& shown = responders.saves_shown()[0];
  // The length is given because the filter contains a NUL: 16 characters of description, its NUL,
  // 5 of pattern and the pattern's NUL make 23.
  EXPECT_EQ(shown.filter, std::string("GPS logs (*.gpl)\0*.gpl", 23));
  ASSERT_EQ(shown.stand_in_moves.size(), 1u);
  EXPECT_EQ(shown.stand_in_moves[0].x, 100);
  EXPECT_EQ(shown.stand_in_moves[0].flags, SWP_NOSIZE | SWP_NOZORDER);
  // 400 characters cannot fit the MAX_PATH (260) buffer.
  responders.answer_save(std::string(400, 'x'));
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  EXPECT_STREQ(file, "D:\\trip.gpl");  // untouched
  // hook_log is a local, so the global pointer to it is cleared before the test ends.
  g_hook_log = nullptr;
  // Both stand-in windows are gone.
  EXPECT_EQ(GetWindow(owner_, GW_HWNDNEXT), HWND{});
}

// ---- Resources ----

TEST_F(MenuTest, LoadStringTruncationAndSearchOrder) {
  const HINSTANCE module = HINSTANCE::from_u32(0x4242);
  plat::res::RegisterStrings(module, {{18043, "%.2f\xB0"}, {100, "Hello"}});
  // size counts the terminator and answer does not: size 5 leaves room for "Hell" and returns 4,
  // while size 6 is the first to hold all of "Hello".
  struct Case {
    int size;
    int answer;
    const char* text;
  };
  for (const Case& c : {Case{1, 0, ""}, Case{5, 4, "Hell"}, Case{6, 5, "Hello"}, Case{7, 5, "Hello"}}) {
    char buf[16];
    // Filling with 'x' means the text can compare equal only if the call wrote its own terminator.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(LoadStringA(module, 100, buf, c.size), c.answer) << c.size;
    EXPECT_STREQ(buf, c.text) << c.size;
  }
  char buf[16] = "unchanged";
  // Size 0 leaves the buffer alone, whereas an unknown ID, as in the next call, empties it. Both
  // return 0.
  EXPECT_EQ(LoadStringA(module, 100, buf, 0), 0);
  EXPECT_STREQ(buf, "unchanged");
  EXPECT_EQ(LoadStringA(module, 999, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(LoadStringA(module, 18043, buf, sizeof buf), 5);
  // char may be signed, in which case 0xB0 would compare as -80; the cast avoids that.
  EXPECT_EQ(static_cast<unsigned char>(buf[4]), 0xB0);
  plat::res::RegisterStrings(plat::res::PlatformModule(), {{100, "platform"}, {101, "only platform"}});
  // ID 100 is in both tables and the module's own wins; 101 is found only in the platform's; 102
  // is in neither, so the result is empty.
  EXPECT_EQ(plat::res::LoadStringSearch(module, 100), std::optional<std::string>("Hello"));
  EXPECT_EQ(plat::res::LoadStringSearch(module, 101), std::optional<std::string>("only platform"));
  EXPECT_FALSE(plat::res::LoadStringSearch(module, 102));
  plat::res::UnregisterModule(module);
  // The platform table still has ID 100, yet the answer is 0: LoadStringA does not fall back to it
  // as LoadStringSearch does.
  EXPECT_EQ(LoadStringA(module, 100, buf, sizeof buf), 0);
}

// ---- Mouse ----

LRESULT dbl_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST_F(MenuTest, MouseEventsHitTestCursorAndDoubleClicks) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = dbl_proc;
  wc.lpszClassName = "MouseDbl";
  // Only a class with CS_DBLCLKS receives WM_LBUTTONDBLCLK; the second class below drops the style
  // to show the difference.
  wc.style = CS_DBLCLKS;
  wc.hCursor = LoadCursorA(HINSTANCE{}, IDC_SIZEWE);
  RegisterClassExA(&wc);
  wc.lpszClassName = "MouseSingle";
  wc.style = 0;
  RegisterClassExA(&wc);
  HWND dbl = CreateWindowExA(0, "MouseDbl", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, owner_, plat::ChildId(1), HINSTANCE{}, nullptr);
  HWND single = CreateWindowExA(0, "MouseSingle", "", WS_CHILD | WS_VISIBLE, 0, 60, 100, 50, owner_, plat::ChildId(2), HINSTANCE{}, nullptr);
  HWND label = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 120, 100, 20, owner_, plat::ChildId(3), HINSTANCE{}, nullptr);
  MessageSpy spy_dbl(dbl), spy_single(single), spy_owner(owner_);
  double_click(dbl);
  double_click(single);
  pump();
  const std::vector<UINT> mouse = {WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  // A double click is four events: down, up, double-click, up. Each is preceded by a hit test and
  // a cursor request, which makes twelve messages.
  EXPECT_EQ(spy_dbl.messages(mouse), (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN, WM_NCHITTEST,
                                                        WM_SETCURSOR, WM_LBUTTONUP, WM_NCHITTEST, WM_SETCURSOR,
                                                        WM_LBUTTONDBLCLK, WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONUP}));
  // Without the class style the second press arrives as another plain button-down.
  EXPECT_EQ(spy_single.messages({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  // The cursor comes from the window class: dbl_proc leaves WM_SETCURSOR to DefWindowProcA, which
  // sets it.
  EXPECT_EQ(current_cursor(), LoadCursorA(HINSTANCE{}, IDC_SIZEWE));
  // A plain static is transparent: its parent gets the mouse.
  spy_owner.clear();
  click(label);
  pump();
  EXPECT_EQ(spy_owner.messages({WM_LBUTTONDOWN}), (std::vector<UINT>{WM_LBUTTONDOWN}));
  // While captured every mouse message goes to the capture window in its client coordinates.
  SetCapture(dbl);
  spy_dbl.clear();
  click(single);
  pump();
  ASSERT_EQ(spy_dbl.messages({WM_LBUTTONDOWN}).size(), 1u);
  for (const auto& e : spy_dbl.entries()) {
    if (e.msg.message == WM_LBUTTONDOWN) {
      // The click lands at the middle of single, y 60 + 25 = 85 in the owner, and dbl starts at y
      // 0, so it sees 85, below its own height of 50. The cast to SHORT keeps the sign, as
      // captured coordinates can also be negative.
      EXPECT_EQ(static_cast<SHORT>(HIWORD(e.msg.lParam)), 85);
    }
  }
  // Capture must end here, or the right click below would go to dbl instead of single.
  ReleaseCapture();
  // Right clicks and the MK_ flags.
  spy_single.clear();
  rclick(single);
  pump();
  EXPECT_EQ(spy_single.messages({WM_RBUTTONDOWN, WM_RBUTTONUP}), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
  for (const auto& e : spy_single.entries()) {
    if (e.msg.message == WM_RBUTTONDOWN) {
      // An exact match, so no other button or modifier key may be flagged as held.
      EXPECT_EQ(e.msg.wParam, WPARAM{MK_RBUTTON});
    }
  }
}

TEST_F(MenuTest, WaitCursorAndRestoreIsRecorded) {
  // Starts from empty records so that the counts below cover this test's calls alone.
  plat::win::ClearRecords();
  // SetCursor returns the previous cursor, which the next line uses to restore it.
  HCURSOR old = SetCursor(LoadCursorA(HINSTANCE{}, IDC_WAIT));
  SetCursor(old);
  MessageBeep(MB_ICONEXCLAMATION);
  const auto history = cursor_history();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0], LoadCursorA(HINSTANCE{}, IDC_WAIT));
  EXPECT_EQ(beeps(), (std::vector<UINT>{MB_ICONEXCLAMATION}));
}

}  // namespace
