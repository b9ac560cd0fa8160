// The list view: geometry, the notification rules, mouse and key input, sorting and texts.
#include "notify_recorder.h"

#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>
#include <plat/testing/win_lists.h>
#include <plat/win/font.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

using namespace plat::testing;
using lists_test::codes;
using lists_test::Note;
using lists_test::notes;

namespace {

constexpr int kTextHeight = 13;                // the default font by the metric rule
// The header adds 6 pixels to the text height and a row adds 3. The expected positions below are
// computed from these, so a change in the metric rule is made here.
constexpr int kHeader = kTextHeight + 6;       // 19
constexpr int kRow = kTextHeight + 3;          // 16
// The state image index sits in bits 12 to 15: 1 is an empty box (0x1000) and 2 a checked one
// (0x2000).
constexpr UINT kChecked = 0x2000, kUnchecked = 0x1000;

// Helpers that build lists by message and read their state back. The mouse and key helpers only
// queue input, so those tests pump before checking, while SendMessage calls have notified the
// parent by the time they return.
class ListViewTest : public lists_test::RecorderTest {
 protected:
  // The list sits at 10,10 in the parent and is 300 wide, which the tests that click or hit-test
  // at fixed points rely on. The extended style is sent as its own mask, so other extended bits
  // stay as they are.
  HWND make_list(DWORD style, int cy = 200, DWORD ex = 0, int id = 300) {
    HWND l = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 300, cy, parent_,
                             plat::ChildId(static_cast<uint32_t>(id)), HINSTANCE{}, nullptr);
    if (ex) SendMessageA(l, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, static_cast<LPARAM>(ex));
    return l;
  }
  // Appends: the header's item count is also the index of the next free column.
  static void add_column(HWND l, const char* text, int width) {
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = const_cast<char*>(text);
    c.cx = width;
    const int n = static_cast<int>(SendMessageA(plat::FromParam<HWND>(SendMessageA(l, LVM_GETHEADER, 0, 0)),
                                                HDM_GETITEMCOUNT, 0, 0));
    SendMessageA(l, LVM_INSERTCOLUMNA, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&c));
  }
  // Asks for a row far beyond the end, which the list turns into an append. The index it answers
  // is the real one and is then used to set the sub-item's text.
  static int add_row(HWND l, const std::string& text, LPARAM param = 0, const char* sub = nullptr) {
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = 1 << 20;
    it.pszText = const_cast<char*>(text.c_str());
    it.lParam = param;
    const int i = static_cast<int>(SendMessageA(l, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
    if (sub) {
      LVITEMA s{};
      s.iSubItem = 1;
      s.pszText = const_cast<char*>(sub);
      SendMessageA(l, LVM_SETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&s));
    }
    return i;
  }
  // The standard list: columns of 100 and 80 pixels, and row N with the texts "rowN" and "sN" and
  // lParam 1000 + N. The notes are cleared last, so a test's record starts after the filling.
  HWND filled(DWORD style, int rows, DWORD ex = 0, int cy = 200) {
    HWND l = make_list(style, cy, ex);
    add_column(l, "Name", 100);
    add_column(l, "Size", 80);
    for (int i = 0; i < rows; ++i) add_row(l, "row" + std::to_string(i), 1000 + i, ("s" + std::to_string(i)).c_str());
    notes().clear();
    return l;
  }
  static UINT state(HWND l, int i) { return static_cast<UINT>(SendMessageA(l, LVM_GETITEMSTATE, static_cast<WPARAM>(i), 0xFFFF)); }
  // An index of -1 means every item, so the value must keep its sign when widened to WPARAM. Only
  // the bits in mask are changed.
  static void set_state(HWND l, int i, UINT s, UINT mask) {
    LVITEMA it{};
    it.state = s;
    it.stateMask = mask;
    SendMessageA(l, LVM_SETITEMSTATE, static_cast<WPARAM>(static_cast<intptr_t>(i)), reinterpret_cast<LPARAM>(&it));
  }
  // (item, old, new) of each LVN_ITEMCHANGED recorded.
  static std::vector<std::tuple<int, UINT, UINT>> changes() {
    std::vector<std::tuple<int, UINT, UINT>> out;
    // Text and lParam changes use the same notification code with other bits in changed, so only
    // pure state changes pass.
    for (const Note& n : notes())
      if (n.code == LVN_ITEMCHANGED && n.changed == LVIF_STATE) out.emplace_back(n.item, n.old_state, n.new_state);
    return out;
  }
  // Walks the selected rows with LVM_GETNEXTITEM, starting before row 0, so the result is in
  // ascending order.
  static std::vector<int> selected(HWND l) {
    std::vector<int> out;
    for (int i = -1; (i = static_cast<int>(SendMessageA(l, LVM_GETNEXTITEM, static_cast<WPARAM>(static_cast<intptr_t>(i)), LVNI_SELECTED))) >= 0;)
      out.push_back(i);
    return out;
  }
  // No pictures are added, since the tests that use it need only the image size or the handle.
  static HIMAGELIST images(int cx, int cy) { return ImageList_Create(cx, cy, ILC_COLOR8 | ILC_MASK, 4, 4); }
};

// ---- Geometry ----

TEST_F(ListViewTest, HeaderRowAndPageFollowTheMetricRule) {
  struct Case {
    const char* name;
    DWORD style, ex;
    int small_side, state_side, cy;
    int header, row;
  };
  // A row is as high as the text rule or the image plus one pixel, whichever is larger: images of
  // 16 give 17 and of 32 give 33, while a 12-pixel state image gives 13 and leaves the row at 16.
  // The page counts whole rows below the header, so 150 pixels with 17-pixel rows hold (150 - 19)
  // / 17 = 7, and a list of 10 pixels holds none.
  const std::vector<Case> cases = {
      {"report", LVS_REPORT, 0, 0, 0, 200, kHeader, kRow},
      {"no header", LVS_REPORT | LVS_NOCOLUMNHEADER, 0, 0, 0, 200, 0, kRow},
      {"small icon view", LVS_SMALLICON, 0, 0, 0, 200, 0, kRow},
      {"check boxes", LVS_REPORT, LVS_EX_CHECKBOXES, 0, 0, 200, kHeader, 17},
      {"small list 16", LVS_REPORT, 0, 16, 0, 150, kHeader, 17},
      {"small list 32", LVS_REPORT, 0, 32, 0, 100, kHeader, 33},
      {"state list 11x12", LVS_REPORT, 0, 0, 12, 60, kHeader, kRow},
      {"tiny", LVS_REPORT, 0, 0, 0, 10, kHeader, kRow},
  };
  for (const Case& c : cases) {
    HWND l = make_list(c.style, c.cy, c.ex);
    // Without LVS_SHAREIMAGELISTS the list owns what it is given, so the DestroyWindow at the end
    // of the turn frees these image lists too.
    if (c.small_side) SendMessageA(l, LVM_SETIMAGELIST, LVSIL_SMALL, plat::ToParam(images(c.small_side, c.small_side)));
    if (c.state_side) SendMessageA(l, LVM_SETIMAGELIST, LVSIL_STATE, plat::ToParam(images(11, c.state_side)));
    add_column(l, "A", 120);
    for (int i = 0; i < 3; ++i) add_row(l, "x");
    RECT r{};
    // The rectangle's left field carries the wanted part into the call and is overwritten with the
    // answer. It must therefore be set again before each request.
    r.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(l, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r))) << c.name;
    EXPECT_EQ(r.top, c.header + c.row) << c.name;
    EXPECT_EQ(r.bottom - r.top, c.row) << c.name;
    EXPECT_EQ(SendMessageA(l, LVM_GETCOUNTPERPAGE, 0, 0), std::max(0, (c.cy - c.header) / c.row)) << c.name;
    DestroyWindow(l);
  }
}

// Fixes the layout of a row from left to right: check box 0 to 16, small image 16 to 32, label up
// to the column's edge at 100, then column 1 up to 180. The hit tests afterwards probe the same
// boxes.
TEST_F(ListViewTest, ItemRectanglesAndHitTestsFollowTheLayout) {
  HWND l = filled(LVS_REPORT, 30, LVS_EX_CHECKBOXES);
  SendMessageA(l, LVM_SETIMAGELIST, LVSIL_SMALL, plat::ToParam(images(16, 16)));
  const int row = 17;
  // The distance is in pixels, so 3 x 17 = 51 moves exactly three rows and row 3 is the first
  // below the header. Row 4 then starts at 19 + 17 = 36.
  SendMessageA(l, LVM_SCROLL, 0, 3 * row);  // three rows down
  ASSERT_EQ(SendMessageA(l, LVM_GETTOPINDEX, 0, 0), 3);
  RECT r{};
  r.left = LVIR_ICON;
  SendMessageA(l, LVM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 16);
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.top, kHeader + row);
  r = RECT{LVIR_LABEL, 0, 0, 0};
  SendMessageA(l, LVM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 32);
  EXPECT_EQ(r.right, 100);
  // For a sub-item the top field carries the column number in, beside the part in left.
  r = RECT{LVIR_LABEL, 1, 0, 0};
  SendMessageA(l, LVM_GETSUBITEMRECT, 4, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 180);

  struct Case {
    POINT pt;
    bool sub;
    int item;
    UINT flags;
    int sub_item;
  };
  // Five pixels into row 4: 19 + 17 + 5 = 41.
  const int y4 = kHeader + row + 5;
  // The same point in column 1 is a miss for LVM_HITTEST but a hit on sub-item 1 for
  // LVM_SUBITEMHITTEST. In the last case y 199 lies 180 pixels below the header, and 180 / 17 = 10
  // rows below row 3, so row 13 is hit although it is only partly visible.
  const std::vector<Case> cases = {
      {{5, y4}, false, 4, LVHT_ONITEMSTATEICON, 0},  {{20, y4}, false, 4, LVHT_ONITEMICON, 0},
      {{50, y4}, false, 4, LVHT_ONITEMLABEL, 0},     {{150, y4}, false, -1, LVHT_NOWHERE, 0},
      {{150, y4}, true, 4, LVHT_ONITEMLABEL, 1},     {{250, y4}, true, -1, LVHT_NOWHERE, 0},
      {{50, 5}, false, -1, LVHT_NOWHERE, 0},         {{50, kHeader + 1}, false, 3, LVHT_ONITEMLABEL, 0},
      {{50, 199}, false, 3 + (199 - kHeader) / row, LVHT_ONITEMLABEL, 0},
  };
  for (const Case& c : cases) {
    LVHITTESTINFO info{};
    info.pt = c.pt;
    const int got = static_cast<int>(SendMessageA(l, c.sub ? LVM_SUBITEMHITTEST : LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(got, c.item) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(info.flags, c.flags) << c.pt.x << "," << c.pt.y;
    if (c.sub) EXPECT_EQ(info.iSubItem, c.sub_item) << c.pt.x;
  }
  // Full-row selection makes the other columns part of the row.
  SendMessageA(l, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  LVHITTESTINFO info{};
  info.pt = POINT{150, y4};
  EXPECT_EQ(SendMessageA(l, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), 4);
  EXPECT_EQ(info.flags, LVHT_ONITEMLABEL);
}

TEST_F(ListViewTest, ScrollingStaysInBounds) {
  HWND l = filled(LVS_REPORT, 30);  // 11 rows per page in 200 pixels
  // (200 - 19) / 16 = 11 whole rows, so the last possible top row is 30 - 11 = 19.
  const int page = (200 - kHeader) / kRow;
  ASSERT_EQ(SendMessageA(l, LVM_GETCOUNTPERPAGE, 0, 0), page);
  struct Step {
    const char* name;
    std::function<void()> act;
    int top;
  };
  // Each step starts where the one before left the list. A scroll of 83 pixels counts as 5 rows,
  // as the odd 3 pixels are dropped. Making row 20 visible from above puts it last on the page,
  // top 20 - 11 + 1 = 10, after which row 15 is in view and moves nothing. One wheel notch goes
  // three rows, from 4 to 7.
  const std::vector<Step> steps = {
      {"scroll 5 rows", [&] { SendMessageA(l, LVM_SCROLL, 0, 5 * kRow + 3); }, 5},
      {"scroll past the end", [&] { SendMessageA(l, LVM_SCROLL, 0, 100 * kRow); }, 30 - page},
      {"scroll past the start", [&] { SendMessageA(l, LVM_SCROLL, 0, -100 * kRow); }, 0},
      {"ensure visible below", [&] { SendMessageA(l, LVM_ENSUREVISIBLE, 20, FALSE); }, 20 - page + 1},
      {"ensure visible inside", [&] { SendMessageA(l, LVM_ENSUREVISIBLE, 15, FALSE); }, 20 - page + 1},
      {"ensure visible above", [&] { SendMessageA(l, LVM_ENSUREVISIBLE, 2, FALSE); }, 2},
      {"line down", [&] { SendMessageA(l, WM_VSCROLL, SB_LINEDOWN, 0); }, 3},
      {"page down", [&] { SendMessageA(l, WM_VSCROLL, SB_PAGEDOWN, 0); }, 3 + page},
      {"bottom", [&] { SendMessageA(l, WM_VSCROLL, SB_BOTTOM, 0); }, 30 - page},
      {"thumb", [&] { SendMessageA(l, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 4), 0); }, 4},
      {"wheel down one notch", [&] { SendMessageA(l, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0); }, 7},
      {"top", [&] { SendMessageA(l, WM_VSCROLL, SB_TOP, 0); }, 0},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(SendMessageA(l, LVM_GETTOPINDEX, 0, 0), s.top) << s.name;
    EXPECT_EQ(GetScrollPos(l, SB_VERT), s.top) << s.name;
  }
  // Horizontally by pixels, within the columns' total width (180) beyond the client width (300): none.
  SendMessageA(l, LVM_SCROLL, 50, 0);
  EXPECT_EQ(GetScrollPos(l, SB_HORZ), 0);
  // The columns are now 100 + 400 = 500 wide in a client area of 300, so the horizontal position
  // can reach 200 and the scroll by 1000 stops there.
  SendMessageA(l, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(400, 0));
  SendMessageA(l, LVM_SCROLL, 50, 0);
  EXPECT_EQ(GetScrollPos(l, SB_HORZ), 50);
  SendMessageA(l, LVM_SCROLL, 1000, 0);
  EXPECT_EQ(GetScrollPos(l, SB_HORZ), 500 - 300);
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  SendMessageA(l, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, -200);
  EXPECT_TRUE(codes({LVN_ITEMCHANGED}).empty()) << "scrolling notifies nothing";
}

// ---- Rule 1: LVN_ITEMCHANGED ----

TEST_F(ListViewTest, SetItemStateOnEveryItemNotifiesLosersFirst) {
  // Rows 1 and 3 are set up as selected with the focus on 3, and the steps after that each start
  // from the states left before. The old and new values must be the item's full state, not just
  // the bits that changed.
  HWND l = filled(LVS_REPORT, 5);
  set_state(l, 1, LVIS_SELECTED, LVIS_SELECTED);
  // In a multi-selection list setting one item adds to the selection, so row 1 keeps its state and
  // no note is sent for it.
  set_state(l, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(changes(), (std::vector<std::tuple<int, UINT, UINT>>{{1, 0u, LVIS_SELECTED},
                                                                 {3, 0u, LVIS_SELECTED | LVIS_FOCUSED}}));
  notes().clear();
  // Deselect all: only the selected items change, each with its full states.
  set_state(l, -1, 0, LVIS_SELECTED);
  EXPECT_EQ(changes(), (std::vector<std::tuple<int, UINT, UINT>>{{1, LVIS_SELECTED, 0u},
                                                                 {3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_FOCUSED}}));
  notes().clear();
  // Focus moves: the item losing it comes before the item gaining it, whatever the indexes.
  set_state(l, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  EXPECT_EQ(changes(), (std::vector<std::tuple<int, UINT, UINT>>{{3, LVIS_FOCUSED, 0u},
                                                                 {0, 0u, LVIS_FOCUSED | LVIS_SELECTED}}));
  notes().clear();
  // Row 0 is selected already and therefore silent, which leaves rows 1 to 4 to be reported.
  set_state(l, -1, LVIS_SELECTED, LVIS_SELECTED);  // select all: four gain, in order
  EXPECT_EQ(changes().size(), 4u);
  EXPECT_EQ(std::get<0>(changes()[0]), 1);
  EXPECT_EQ(SendMessageA(l, LVM_GETSELECTEDCOUNT, 0, 0), 5);
}

TEST_F(ListViewTest, SingleSelectionAndTheStatePartOfSetItem) {
  // With LVS_SINGLESEL a newly selected row takes the selection from the old one, and the same
  // loser-first order applies when the state comes through LVM_SETITEM.
  HWND l = filled(LVS_REPORT | LVS_SINGLESEL, 4);
  set_state(l, 0, LVIS_SELECTED, LVIS_SELECTED);
  notes().clear();
  LVITEMA it{};
  it.mask = LVIF_STATE;
  it.iItem = 2;
  it.state = LVIS_SELECTED;
  it.stateMask = LVIS_SELECTED;
  SendMessageA(l, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(changes(), (std::vector<std::tuple<int, UINT, UINT>>{{0, LVIS_SELECTED, 0u}, {2, 0u, LVIS_SELECTED}}));
  EXPECT_EQ(selected(l), std::vector<int>{2});
  // Text, image and lParam of the main item are notified with their own bit; sub-items are not.
  notes().clear();
  it = LVITEMA{};
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.iItem = 1;
  it.pszText = const_cast<char*>("renamed");
  it.lParam = 77;
  SendMessageA(l, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  LVITEMA sub{};
  sub.iSubItem = 1;
  sub.pszText = const_cast<char*>("sub");
  SendMessageA(l, LVM_SETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&sub));
  SendMessageA(l, LVM_SETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&sub));
  // Column 0 is the item itself, so the same message that was silent for the sub-item now sends a
  // note for row 3.
  sub.iSubItem = 0;
  SendMessageA(l, LVM_SETITEMTEXTA, 3, reinterpret_cast<LPARAM>(&sub));
  ASSERT_EQ(codes(), (std::vector<UINT>{LVN_ITEMCHANGED, LVN_ITEMCHANGED}));
  EXPECT_EQ(notes()[0].item, 1);
  EXPECT_EQ(notes()[0].changed, LVIF_TEXT | LVIF_PARAM);
  EXPECT_EQ(notes()[1].item, 3);
  EXPECT_EQ(notes()[1].changed, LVIF_TEXT);
  // Insertions and deletions are not notified.
  notes().clear();
  add_row(l, "new");
  SendMessageA(l, LVM_DELETEITEM, 0, 0);
  EXPECT_TRUE(notes().empty());
  // Deleting row 0 moved the renamed row up from index 1, together with its lParam.
  EXPECT_EQ(list_rows(l)[0].texts[0], "renamed");
  EXPECT_EQ(list_rows(l)[0].lparam, 77);
}

// A handler that answers the first notification by changing the selection again sees a consistent list.
TEST_F(ListViewTest, ProgrammaticSelectionNotifiesBeforeTheCallReturns) {
  HWND l = filled(LVS_REPORT, 3);
  bool seen = false;
  // Nothing is pumped between set_state and the check, so the flag can be set only by a
  // notification sent during the call.
  lists_test::answer() = [&](const NMHDR* h) -> LRESULT {
    if (h->code == LVN_ITEMCHANGED) seen = true;
    return 0;
  };
  set_state(l, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_TRUE(seen);
}

// ---- Rule 2: the mouse ----

TEST_F(ListViewTest, LeftClicksSelectByTheirModifiers) {
  // Checks the selection, and the focus row apart from it, after each kind of click. Consecutive
  // steps click different rows, so no two of them join into a double click although the clock is
  // not moved.
  HWND l = filled(LVS_REPORT | LVS_SHOWSELALWAYS, 8);
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<int> selected;
    int focus;
  };
  // A control click that removes row 2 still moves the focus and the mark to it. The shift click
  // on row 4 therefore selects 2 to 4 and drops row 5. A click that misses every row clears the
  // selection but leaves the focus on row 6.
  const std::vector<Step> steps = {
      {"plain", [&] { select_row(l, 2); }, {2}, 2},
      {"ctrl adds", [&] { select_row(l, 5, kCtrl); }, {2, 5}, 5},
      {"ctrl removes", [&] { select_row(l, 2, kCtrl); }, {5}, 2},
      {"shift range from the mark", [&] { select_row(l, 4, kShift); }, {2, 3, 4}, 4},
      {"plain again", [&] { select_row(l, 6); }, {6}, 6},
      {"sub-item column is no hit without full-row", [&] { click_cell(l, 1, 1); }, {}, 6},
  };
  for (const Step& s : steps) {
    s.act();
    pump();
    EXPECT_EQ(selected(l), s.selected) << s.name;
    EXPECT_EQ(SendMessageA(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), s.focus) << s.name;
  }
  EXPECT_EQ(GetFocus(), l);
}

TEST_F(ListViewTest, ClicksCarryTheModifierKeysHeld) {
  HWND l = filled(LVS_REPORT | LVS_SHOWSELALWAYS, 4);
  struct Case {
    const char* name;
    UINT modifiers;
    UINT key_flags;
  };
  // The flags are bits: 4 for Shift and 2 for Control, so both keys held give 6.
  const Case cases[] = {{"plain", 0, 0u}, {"shift", kShift, 0x4u}, {"ctrl", kCtrl, 0x2u}, {"both", kShift | kCtrl, 0x6u}};
  int row = 0;  // a row of its own each time: no double click
  for (const Case& c : cases) {
    std::vector<UINT> flags;
    // Reads the keys from the notification while it is being delivered, since the structure
    // belongs to the sender.
    lists_test::answer() = [&](const NMHDR* hdr) -> LRESULT {
      if (hdr->code == NM_CLICK || hdr->code == LVN_ITEMCHANGED)
        flags.push_back(reinterpret_cast<const NMITEMACTIVATE*>(hdr)->uKeyFlags);
      return 0;
    };
    select_row(l, row++, c.modifiers);
    pump();
    // The handler refers to this turn's flags vector, so it must be removed before the vector is
    // gone.
    lists_test::answer() = nullptr;
    ASSERT_FALSE(flags.empty()) << c.name;
    for (UINT f : flags) EXPECT_EQ(f, c.key_flags) << c.name;
  }
  DestroyWindow(l);
}

TEST_F(ListViewTest, ClickSequencesSendTheirNotifications) {
  HWND l = filled(LVS_REPORT, 5, LVS_EX_FULLROWSELECT);
  SetFocus(l);
  pump();
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<UINT> expect;
  };
  // Notes depend on the selection each case inherits. Row 1 is selected by the first, so the
  // second click and the double click change no state. Selecting another row costs two changes,
  // one for the row that loses and one for the row that gains.
  const std::vector<Case> cases = {
      {"click", [&] { select_row(l, 1); }, {LVN_ITEMCHANGED, NM_CLICK}},
      {"click on the same row changes nothing", [&] { select_row(l, 1); }, {NM_CLICK}},
      {"double click", [&] { double_click_row(l, 1); }, {NM_CLICK, NM_DBLCLK}},
      {"right click on a selected row keeps it", [&] { rclick_row(l, 1); }, {NM_RCLICK}},
      {"right click elsewhere selects it alone",
       [&] { rclick_row(l, 3); },
       {LVN_ITEMCHANGED, LVN_ITEMCHANGED, NM_RCLICK}},
      {"click on the cell of column 1", [&] { click_cell(l, 2, 1); }, {LVN_ITEMCHANGED, LVN_ITEMCHANGED, NM_CLICK}},
  };
  for (const Case& c : cases) {
    clock_.advance(1000);  // separate clicks, not a double click
    notes().clear();
    c.act();
    pump();
    EXPECT_EQ(codes({LVN_ITEMCHANGED, NM_CLICK, NM_DBLCLK, NM_RCLICK, NM_RDBLCLK}), c.expect) << c.name;
  }
  // NM_CLICK carries the item, the sub-item and the point.
  clock_.advance(1000);
  notes().clear();
  click_cell(l, 4, 1);
  pump();
  const Note& click = notes().back();
  EXPECT_EQ(click.code, NM_CLICK);
  EXPECT_EQ(click.item, 4);
  EXPECT_EQ(click.sub, 1);
  // The point is in the list's client coordinates, at the middle of row 4: 19 + 4 x 16 + 8 = 91.
  EXPECT_EQ(click.pt.y, kHeader + 4 * kRow + kRow / 2);
  // A click below the last row deselects all and reports item -1.
  clock_.advance(1000);
  notes().clear();
  // click_at takes screen coordinates, hence the list's offset of 10. Client y 190 is far below
  // the five rows, which end at 19 + 5 x 16 = 99.
  click_at(POINT{10 + 50, 10 + 190});
  pump();
  EXPECT_TRUE(selected(l).empty());
  EXPECT_EQ(notes().back().code, NM_CLICK);
  EXPECT_EQ(notes().back().item, -1);
}

TEST_F(ListViewTest, CheckBoxesToggleWithoutSelecting) {
  // The small icon view has no header and so a different row origin, yet a click on the box and
  // the Space key must act the same in both views.
  for (DWORD view : {LVS_REPORT, LVS_SMALLICON}) {
    HWND l = filled(view, 4, LVS_EX_CHECKBOXES);
    EXPECT_EQ(state(l, 0) & LVIS_STATEIMAGEMASK, kUnchecked);
    check_item(l, 2);
    pump();
    // The one change reported is the state image going from 1 to 2. A selected or focused bit in
    // either state would mean that the click on the box had also acted on the row.
    ASSERT_EQ(changes(), (std::vector<std::tuple<int, UINT, UINT>>{{2, kUnchecked, kChecked}})) << view;
    EXPECT_TRUE(selected(l).empty());
    notes().clear();
    check_item(l, 2);
    pump();
    EXPECT_EQ(changes(), (std::vector<std::tuple<int, UINT, UINT>>{{2, kChecked, kUnchecked}})) << view;
    // Space toggles the focused item's box.
    select_row(l, 1);
    pump();
    notes().clear();
    // The key goes to the focused window and acts on its focused row, both of which the click on
    // row 1 has just provided. LVN_KEYDOWN is sent before the toggle.
    key(VK_SPACE);
    pump();
    EXPECT_EQ(codes(), (std::vector<UINT>{LVN_KEYDOWN, LVN_ITEMCHANGED})) << view;
    EXPECT_EQ(state(l, 1) & LVIS_STATEIMAGEMASK, kChecked);
    DestroyWindow(l);
  }
}

// ---- Rule 3: keys and focus ----

TEST_F(ListViewTest, KeysMoveFocusAndSelection) {
  HWND l = filled(LVS_REPORT, 30);
  const int page = (200 - kHeader) / kRow;
  // The click gives the list the keyboard focus and puts the focus row and the range mark at 0,
  // where the steps start.
  select_row(l, 0);
  pump();
  struct Step {
    int vk;
    uint32_t mods;
    std::vector<int> selected;
    int focus, top;
  };
  // Page down from row 1 lands on 1 + 11 = 12, which becomes the last visible row, so the top is
  // 2. End gives row 29 with the top at 19. With Control the arrow moves the focus alone and row
  // 29 stays selected. The two Shift steps extend from the mark that Home left at row 0.
  const std::vector<Step> steps = {
      {VK_DOWN, 0, {1}, 1, 0},
      {VK_NEXT, 0, {1 + page}, 1 + page, 1 + page - page + 1},
      {VK_END, 0, {29}, 29, 30 - page},
      {VK_UP, kCtrl, {29}, 28, 30 - page},
      {VK_HOME, 0, {0}, 0, 0},
      {VK_DOWN, kShift, {0, 1}, 1, 0},
      {VK_DOWN, kShift, {0, 1, 2}, 2, 0},
  };
  for (const Step& s : steps) {
    notes().clear();
    key(s.vk, s.mods);
    pump();
    // LVN_KEYDOWN for every key (the modifier's too), the moving key's before any change.
    auto first_change = std::find_if(notes().begin(), notes().end(), [](const Note& n) { return n.code == LVN_ITEMCHANGED; });
    // For LVN_KEYDOWN the recorder keeps the virtual key in the item field.
    auto key_note = std::find_if(notes().begin(), notes().end(), [&](const Note& n) { return n.code == LVN_KEYDOWN && n.item == s.vk; });
    // A missing key note would be at the end of the record and so fail this check, even if the
    // step had changed no state.
    EXPECT_LT(key_note - notes().begin(), first_change - notes().begin()) << s.vk;
    EXPECT_EQ(notes().front().code, LVN_KEYDOWN) << s.vk;
    EXPECT_EQ(selected(l), s.selected) << s.vk;
    EXPECT_EQ(SendMessageA(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), s.focus) << s.vk;
    EXPECT_EQ(SendMessageA(l, LVM_GETTOPINDEX, 0, 0), s.top) << s.vk;
  }
  notes().clear();
  // Focus changes are sent at once, so both notes are there without a pump.
  SetFocus(parent_);
  SetFocus(l);
  EXPECT_EQ(codes(), (std::vector<UINT>{NM_KILLFOCUS, NM_SETFOCUS}));
}

// ---- Rule 5: sorting ----

int CALLBACK_by_param(LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : a > b ? 1 : 0; }
// Equal keys answer -1 in both orders: no consistent order.
int minus_one_for_equal(LPARAM a, LPARAM b, LPARAM) { return (a / 10) < (b / 10) ? -1 : (a / 10) > (b / 10) ? 1 : -1; }
// With a stable sort this answer must leave the order as it was.
int always_equal(LPARAM, LPARAM, LPARAM) { return 0; }
// The sort callback is a plain function that receives just the two lParams and the sort parameter,
// so the generator reaches it through this pointer. It is set only around the sort that uses it.
std::mt19937* g_random = nullptr;
int random_answer(LPARAM, LPARAM, LPARAM) { return static_cast<int>((*g_random)() % 3) - 1; }
// The sort parameter packs two values: a high word other than zero reverses the order, and the low
// word, the column, is not used in the comparison.
int descending_by_sort_param(LPARAM a, LPARAM b, LPARAM column_and_toggle) {
  const int r = CALLBACK_by_param(a, b, 0);
  return (column_and_toggle >> 16) ? -r : r;
}

// Sorts one list again and again, so each result is the input of the next sort. The callbacks go
// from well-behaved to random, and whatever they answer the rows must remain a permutation of the
// same items.
TEST_F(ListViewTest, SortIsStableAndSafeWithAnyCallback) {
  HWND l = make_list(LVS_REPORT);
  add_column(l, "A", 100);
  add_column(l, "B", 100);
  const std::vector<LPARAM> params = {31, 12, 45, 10, 33, 11, 40};
  for (LPARAM p : params) add_row(l, "r" + std::to_string(p), p, ("s" + std::to_string(p)).c_str());
  // The row with lParam 45 sits at index 2 and is the largest, so after the ascending sort its
  // selection and sub-item must be found at index 6.
  set_state(l, 2, LVIS_SELECTED, LVIS_SELECTED);  // item with lParam 45
  notes().clear();
  auto params_now = [&] {
    std::vector<LPARAM> out;
    for (const auto& r : list_rows(l)) out.push_back(r.lparam);
    return out;
  };
  SendMessageA(l, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&CALLBACK_by_param));
  EXPECT_EQ(params_now(), (std::vector<LPARAM>{10, 11, 12, 31, 33, 40, 45}));
  // Sub-items and states moved with their items.
  EXPECT_EQ(list_rows(l)[6].texts[1], "s45");
  EXPECT_EQ(selected(l), std::vector<int>{6});
  SendMessageA(l, LVM_SORTITEMS, (1 << 16) | 0, reinterpret_cast<LPARAM>(&descending_by_sort_param));
  EXPECT_EQ(params_now(), (std::vector<LPARAM>{45, 40, 33, 31, 12, 11, 10}));
  // 0 keeps the list's order (stable).
  SendMessageA(l, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&always_equal));
  EXPECT_EQ(params_now(), (std::vector<LPARAM>{45, 40, 33, 31, 12, 11, 10}));
  // -1 both ways for equal keys: grouped by tens, some order within the group, nothing lost.
  SendMessageA(l, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&minus_one_for_equal));
  auto now = params_now();
  // This callback compares only the tens, so the test can demand that 10 to 12, 31 and 33, and 40
  // and 45 stay together, but not an order inside a group.
  for (size_t i = 1; i < now.size(); ++i) EXPECT_LE(now[i - 1] / 10, now[i] / 10);
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now, (std::vector<LPARAM>{10, 11, 12, 31, 33, 40, 45}));
  EXPECT_TRUE(notes().empty()) << "sorting notifies nothing";
  // Random answers on a larger list: a permutation, no fault.
  std::mt19937 random(7);
  // The generator has a constant seed, so each run gets the same answers and a failure can be
  // repeated.
  g_random = &random;
  // The new lParams run from 100 to 599 and do not meet the seven old ones, whose largest is 45.
  // All 507 values are therefore distinct, and a count of 507 without neighbours that are equal
  // after sorting shows that no row was lost or doubled.
  for (int i = 0; i < 500; ++i) add_row(l, "x", 100 + i);
  SendMessageA(l, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&random_answer));
  g_random = nullptr;
  now = params_now();
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now.size(), 507u);
  EXPECT_EQ(std::adjacent_find(now.begin(), now.end()), now.end());
}

// ---- Texts, finding, columns ----

TEST_F(ListViewTest, TextsStayWithinTheCallersBuffer) {
  // The size passed in includes the terminator: 4 bytes hold "row" and a zero, and the answer is
  // the 3 characters copied. A size of 5 is the first that takes the whole "row0".
  HWND l = filled(LVS_REPORT, 1);
  struct Case {
    int size;
    std::string expect;
    int copied;
  };
  // "row0" is four bytes.
  const std::vector<Case> cases = {{0, "", 0}, {1, "", 0}, {4, "row", 3}, {5, "row0", 4}, {64, "row0", 4}};
  for (const Case& c : cases) {
    char buf[8];
    // The filler makes a stray write visible: the byte just past the stated size must still be a
    // Z.
    std::memset(buf, 'Z', sizeof buf);
    LVITEMA it{};
    it.pszText = buf;
    it.cchTextMax = c.size;
    const auto n = SendMessageA(l, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&it));
    EXPECT_EQ(n, c.copied) << c.size;
    // With a size of 0 nothing is written, not even a terminator, so the buffer cannot be read as
    // a string.
    if (c.size > 0) EXPECT_EQ(std::string(buf), c.expect) << c.size;
    if (c.size < 8) EXPECT_EQ(buf[c.size], 'Z') << "nothing written past the buffer of " << c.size;
  }
  // The callback marker as a text stores an empty text.
  LVITEMA it{};
  it.mask = LVIF_TEXT;
  // This value is LPSTR_TEXTCALLBACK, a marker and not an address, so the list must recognise it
  // before it reads any text.
  it.pszText = reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1));
  // An index past the end is lowered to the end, so the new row becomes row 1.
  it.iItem = 5;
  EXPECT_EQ(SendMessageA(l, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)), 1);
  EXPECT_EQ(list_rows(l)[1].texts[0], "");
}

// The location library's helpers by message: point to item, select the nth item, select by item data.
TEST_F(ListViewTest, HelperPatternsByMessage) {
  // Runs a lookup the way a program does: find the row by its data, select it, scroll it into
  // view, then go back from a screen point to the same row.
  HWND l = filled(LVS_REPORT | LVS_SINGLESEL, 20);
  LVFINDINFOA f{};
  f.flags = LVFI_PARAM;
  // Rows carry 1000 + N, so this is row 13. The start index of -1 makes the search include row 0,
  // and an answer of -1 means that no row matches.
  f.lParam = 1013;
  const int found = static_cast<int>(SendMessageA(l, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&f)));
  EXPECT_EQ(found, 13);
  f.lParam = 5;
  EXPECT_EQ(SendMessageA(l, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&f)), -1);
  set_state(l, found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // Row 13 lies below the first page of 11 rows and has to be scrolled into view before a point on
  // it can be hit-tested.
  SendMessageA(l, LVM_ENSUREVISIBLE, static_cast<WPARAM>(found), FALSE);
  const int top = static_cast<int>(SendMessageA(l, LVM_GETTOPINDEX, 0, 0));
  const int page = static_cast<int>(SendMessageA(l, LVM_GETCOUNTPERPAGE, 0, 0));
  EXPECT_LE(top, found);
  EXPECT_LT(found, top + page);
  // Point to item: a screen point turned into client coordinates and hit-tested.
  POINT p = cell_point(l, found, 0);
  ScreenToClient(l, &p);
  LVHITTESTINFO info{};
  info.pt = p;
  EXPECT_EQ(SendMessageA(l, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), found);
  EXPECT_EQ(SendMessageA(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), found);
}

TEST_F(ListViewTest, ColumnsAreTheHeadersItems) {
  // The list and its header share one set of columns: a width set through either one is read back
  // through the other, and deleting a column of the list removes the header's item.
  HWND l = filled(LVS_REPORT, 2);
  HWND header = plat::FromParam<HWND>(SendMessageA(l, LVM_GETHEADER, 0, 0));
  ASSERT_TRUE(IsWindow(header));
  EXPECT_EQ(GetParent(header), l);
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 2);
  HDITEMA it{};
  it.mask = HDI_WIDTH;
  it.cxy = 140;
  SendMessageA(header, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(SendMessageA(l, LVM_GETCOLUMNWIDTH, 1, 0), 140);
  SendMessageA(l, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(60, 0));
  it.cxy = 0;
  SendMessageA(header, HDM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(it.cxy, 60);
  char buf[16] = {};
  LVCOLUMNA c{};
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  c.pszText = buf;
  c.cchTextMax = sizeof buf;
  ASSERT_TRUE(SendMessageA(l, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&c)));
  EXPECT_STREQ(buf, "Size");
  EXPECT_EQ(c.cx, 140);
  EXPECT_EQ(c.iSubItem, 1);
  // Auto-size: the widest text plus the margin.
  SendMessageA(l, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE), 0));
  const int char_w = plat::win::MetricsOf(plat::win::LogFontOf(HFONT{})).tmAveCharWidth;
  // The longest text in column 0 is "row0", four characters of the default font's average width.
  EXPECT_EQ(SendMessageA(l, LVM_GETCOLUMNWIDTH, 0, 0), 4 * char_w + kAutoSizeMargin);
  ASSERT_TRUE(SendMessageA(l, LVM_DELETECOLUMN, 0, 0));
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 1);
}

// ---- Rule 6: label editing ----

TEST_F(ListViewTest, LabelEditingByMessageAndByClick) {
  // Goes through the ways an edit can end (Enter, Escape, loss of focus), then a refused start,
  // then a start by mouse. The texts collected in ended show what the parent was offered each
  // time.
  HWND l = filled(LVS_REPORT | LVS_EDITLABELS, 3);
  std::vector<std::string> ended;
  // The handler holds this by reference, so changing it later changes the answer for the edits
  // that follow.
  LRESULT accept = TRUE;
  lists_test::answer() = [&](const NMHDR* h) -> LRESULT {
    if (h->code != LVN_ENDLABELEDITA) return 0;
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(h);
    // A null text is how the list reports a cancelled edit, so it is recorded under a name of its
    // own.
    ended.push_back(info->item.pszText ? info->item.pszText : "<null>");
    return accept;
  };
  HWND edit = plat::FromParam<HWND>(SendMessageA(l, LVM_EDITLABELA, 1, 0));
  ASSERT_TRUE(IsWindow(edit));
  EXPECT_EQ(plat::FromParam<HWND>(SendMessageA(l, LVM_GETEDITCONTROL, 0, 0)), edit);
  EXPECT_EQ(GetFocus(), edit);
  type_text("x\n");
  pump();
  EXPECT_EQ(ended, std::vector<std::string>{"x"}) << "the whole text was selected, so typing replaced it";
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(list_rows(l)[1].texts[0], "x");
  // Escape cancels; a FALSE answer keeps the old text.
  SendMessageA(l, LVM_EDITLABELA, 2, 0);
  key(VK_ESCAPE);
  pump();
  accept = FALSE;
  SendMessageA(l, LVM_EDITLABELA, 0, 0);
  SetFocus(l);  // the loss of focus ends it with the text
  // One entry for each edit so far: the typed text, the cancelled edit, and the unchanged text
  // offered when the focus left. The last was refused by the FALSE answer.
  EXPECT_EQ(ended, (std::vector<std::string>{"x", "<null>", "row0"}));
  EXPECT_EQ(list_rows(l)[0].texts[0], "row0");
  // A refused begin makes no edit.
  lists_test::answer() = [](const NMHDR* h) -> LRESULT { return h->code == LVN_BEGINLABELEDITA ? 1 : 0; };
  EXPECT_EQ(SendMessageA(l, LVM_EDITLABELA, 0, 0), 0);
  lists_test::answer() = nullptr;
  // A click on the label of the focused, selected item starts an edit after the double-click time.
  select_row(l, 2);
  pump();
  // Moves past the double-click time, so that the next click counts as a second single click on a
  // row that is already selected and focused.
  clock_.advance(1000);
  select_row(l, 2);
  pump();
  EXPECT_EQ(SendMessageA(l, LVM_GETEDITCONTROL, 0, 0), 0);
  // The edit waits to see whether a double click follows. Its delay ends here, and the pump then
  // delivers the timer that opens it.
  clock_.advance(500);
  pump();
  EXPECT_NE(SendMessageA(l, LVM_GETEDITCONTROL, 0, 0), 0);
  // Three edits by message, the refused one and the one by click: a refused start is still
  // announced.
  EXPECT_EQ(codes({LVN_BEGINLABELEDITA}).size(), 5u);
}

// ---- Image lists with the list ----

TEST_F(ListViewTest, OwnedListsAreDestroyedWithTheListSharedOnesAreNot) {
  // The two lists differ only in the style of the window they are given to: one list view owns its
  // images, the other has LVS_SHAREIMAGELISTS.
  HIMAGELIST owned = images(16, 16), shared = images(16, 16);
  HWND a = make_list(LVS_REPORT);
  HWND b = make_list(LVS_REPORT | LVS_SHAREIMAGELISTS);
  EXPECT_EQ(SendMessageA(a, LVM_SETIMAGELIST, LVSIL_SMALL, plat::ToParam(owned)), 0);
  SendMessageA(b, LVM_SETIMAGELIST, LVSIL_STATE, plat::ToParam(shared));
  EXPECT_EQ(plat::FromParam<HIMAGELIST>(SendMessageA(a, LVM_GETIMAGELIST, LVSIL_SMALL, 0)), owned);
  DestroyWindow(a);
  DestroyWindow(b);
  int cx = 0, cy = 0;
  // Asking for the size fails once the image list is destroyed, which makes the call a test for
  // whether it still exists.
  EXPECT_FALSE(ImageList_GetIconSize(owned, &cx, &cy));
  EXPECT_TRUE(ImageList_GetIconSize(shared, &cx, &cy));
  ImageList_Destroy(shared);
}

// ---- Growth of the model ----

TEST_F(ListViewTest, AppendingRowsStaysLinear) {
  // Builds a new list for each size and reads its move count before the window is destroyed, so
  // the two runs do not add up.
  auto moves_for = [&](int rows) {
    HWND l = make_list(LVS_REPORT);
    add_column(l, "A", 100);
    for (int i = 0; i < rows; ++i) add_row(l, "r", i);
    const uint64_t m = plat::win::ListViewModelMoves(l);
    DestroyWindow(l);
    return m;
  };
  const uint64_t small = moves_for(1000), large = moves_for(10000);
  EXPECT_GT(small, 0u);
  // Amortised: at most two moves per appended row; growth by doubling makes the ratio up to 2 x 10.
  EXPECT_LE(small, 2000u);
  EXPECT_LE(large, 20000u);
  // Ten times the rows may cost at most twenty times the moves. A list that shifted all its rows
  // on each append would grow about a hundredfold.
  EXPECT_LE(large, small * 20);
}

// The selected count is kept as states change, so that a parent asking it at every LVN_ITEMCHANGED of
// a large selection does not recount the list each time: after each kind of change it equals the rows
// LVM_GETNEXTITEM finds selected.
TEST_F(ListViewTest, HandlersThatChangeTheListDuringSelectAllStopOrSkip) {
  // A handler deleting the last rows: their changes are not notified; a handler destroying the list: no
  // change after it is notified.
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    HWND l = filled(LVS_REPORT, 6);
    // Acts in the middle of a select-all, when row 2 is reported and rows 3 to 5 are still to
    // come. The list must therefore look again at what is left after each notification.
    lists_test::answer() = [&](const NMHDR* hdr) -> LRESULT {
      if (hdr->code == LVN_ITEMCHANGED && reinterpret_cast<const NMLISTVIEW*>(hdr)->iItem == 2) {
        if (destroy) {
          DestroyWindow(l);
        } else {
          // The higher index goes first, so that 4 still names the same row when it is deleted.
          SendMessageA(l, LVM_DELETEITEM, 5, 0);
          SendMessageA(l, LVM_DELETEITEM, 4, 0);
        }
      }
      return 0;
    };
    set_state(l, -1, LVIS_SELECTED, LVIS_SELECTED);
    lists_test::answer() = nullptr;
    std::vector<int> items;
    for (const auto& [item, old_state, new_state] : changes()) items.push_back(item);
    // After the deletion rows 0 to 3 remain and row 3 is still reported. After the destruction
    // nothing follows row 2.
    EXPECT_EQ(items, destroy ? (std::vector<int>{0, 1, 2}) : (std::vector<int>{0, 1, 2, 3}));
    if (!destroy) {
      EXPECT_EQ(SendMessageA(l, LVM_GETSELECTEDCOUNT, 0, 0), 4);
      DestroyWindow(l);
    } else {
      EXPECT_FALSE(IsWindow(l));
    }
  }
}

TEST_F(ListViewTest, SelectedCountFollowsEveryChange) {
  // Single selection is included because there one change can also take the selection from another
  // row, which the kept count has to follow.
  for (DWORD style : {DWORD{LVS_REPORT}, DWORD{LVS_REPORT | LVS_SINGLESEL}}) {
    SCOPED_TRACE(style);
    HWND l = filled(style, 6);
    // Compares the count the list keeps with a walk over the rows it finds selected. Nothing is
    // assumed about which rows those are, so the same steps serve both styles.
    auto agrees = [&](const char* after) {
      EXPECT_EQ(SendMessageA(l, LVM_GETSELECTEDCOUNT, 0, 0), static_cast<LRESULT>(selected(l).size())) << after;
    };
    agrees("filled");
    set_state(l, -1, LVIS_SELECTED, LVIS_SELECTED);
    agrees("select all");
    set_state(l, 2, 0, LVIS_SELECTED);
    agrees("one deselected");
    set_state(l, 4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    agrees("one selected and focused");
    // Removing a selected row must lower the count, although no state change is notified for a
    // deletion.
    SendMessageA(l, LVM_DELETEITEM, 4, 0);
    agrees("a selected row deleted");
    SendMessageA(l, LVM_DELETEITEM, 0, 0);
    agrees("a row deleted");
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_STATE;
    it.iItem = 1;
    it.pszText = const_cast<char*>("new");
    // The row arrives already selected, so the count has to rise in the insertion itself and not
    // through a state message.
    it.state = it.stateMask = LVIS_SELECTED;
    SendMessageA(l, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
    agrees("a row inserted selected");
    // The plus sign turns the lambda into a plain function pointer, which is what can be cast to
    // the message parameter. It sorts in descending order.
    SendMessageA(l, LVM_SORTITEMS, 0,
                 reinterpret_cast<LPARAM>(+[](LPARAM a, LPARAM b, LPARAM) { return a < b ? 1 : a > b ? -1 : 0; }));
    agrees("sorted");
    SendMessageA(l, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(SendMessageA(l, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    add_row(l, "again");
    agrees("filled again");
    DestroyWindow(l);
  }
}

// ---- Painting ----

TEST_F(ListViewTest, PaintsVisibleRowsWithItsOwnColours) {
  HWND l = filled(LVS_REPORT, 30, LVS_EX_CHECKBOXES);
  SendMessageA(l, LVM_SETTEXTCOLOR, 0, RGB(1, 2, 3));
  set_state(l, 1, LVIS_SELECTED, LVIS_SELECTED);
  // Watches the parent for colour requests: the list paints with the colours set on it and must
  // not ask its parent for a brush as a standard control does.
  MessageSpy spy(parent_);
  UpdateWindow(l);
  const auto list = lists_test::faces(l, "lv.row");
  // Check boxes make rows of 17, so (200 - 19) / 17 gives 10 whole rows, and the one cut off at
  // the bottom is painted as well.
  EXPECT_EQ(static_cast<int>(list.size()), (200 - kHeader) / 17 + 1);
  EXPECT_EQ(list[0].face.text, "row0\ts0");
  EXPECT_EQ(list[0].face.text_color, RGB(1, 2, 3));
  EXPECT_FALSE(list[1].face.pushed) << "selection shows only with the focus or LVS_SHOWSELALWAYS";
  EXPECT_TRUE(spy.messages({WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX}).empty());
  // WM_SETREDRAW FALSE holds painting.
  SendMessageA(l, WM_SETREDRAW, FALSE, 0);
  // Taking the focus would make the selection visible, but with redrawing held the recorded rows
  // must still show the old picture.
  SetFocus(l);
  UpdateWindow(l);
  EXPECT_FALSE(lists_test::faces(l, "lv.row")[1].face.pushed);
  SendMessageA(l, WM_SETREDRAW, TRUE, 0);
  UpdateWindow(l);
  EXPECT_TRUE(lists_test::faces(l, "lv.row")[1].face.pushed);
}

// Rows are real drawing operations: the row in the list's background colour, each cell in the text
// background colour, the texts in the list's font and text colour, and the selection in COLOR_HIGHLIGHT
// over the label while the list has the focus (always with LVS_SHOWSELALWAYS).
TEST_F(ListViewTest, PaintsRowTextsColoursAndSelection) {
  // Runs once without and once with LVS_SHOWSELALWAYS, and each turn looks at the list before and
  // after it gets the focus. Only the first turn's unfocused picture hides the selection.
  for (const DWORD always : {DWORD{0}, LVS_SHOWSELALWAYS}) {
    SCOPED_TRACE(always);
    HWND l = filled(LVS_REPORT | always, 3);
    HFONT bold = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "x");
    SendMessageA(l, WM_SETFONT, plat::ToParam(bold), TRUE);
    SendMessageA(l, LVM_SETBKCOLOR, 0, RGB(10, 20, 30));
    SendMessageA(l, LVM_SETTEXTBKCOLOR, 0, RGB(40, 50, 60));
    SendMessageA(l, LVM_SETTEXTCOLOR, 0, RGB(1, 2, 3));
    set_state(l, 1, LVIS_SELECTED, LVIS_SELECTED);
    RECT row1{};
    row1.left = LVIR_BOUNDS;
    // The larger font changes the row height, so the sampling height is taken from the list and
    // not from kRow.
    ASSERT_TRUE(SendMessageA(l, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row1)));
    const int y = (row1.top + row1.bottom) / 2;
    UpdateWindow(l);

    struct Text {
      std::string text;
      int left;
      COLORREF color;
    };
    // Collects the drawn texts in painting order and checks on the way that each was drawn in the
    // list's bold font.
    auto texts = [&] {
      std::vector<Text> out;
      for (const auto& op : drawn_texts(l)) {
        EXPECT_EQ(op.font.lfWeight, FW_BOLD) << op.text;
        out.push_back({op.text, op.rect.left, op.color});
      }
      return out;
    };
    const COLORREF lit = GetSysColor(COLOR_HIGHLIGHT), lit_text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    for (const bool focused : {false, true}) {
      SCOPED_TRACE(focused);
      if (focused) {
        SetFocus(l);
        UpdateWindow(l);
      }
      const bool shows = focused || always;
      const std::vector<Text> got = texts();
      // Texts start 2 pixels inside their cell, so column 1, which begins at 100, draws at 102.
      // The selection recolours just the label of row 1, as there is no full-row selection.
      const std::vector<Text> expected = {{"row0", 2, RGB(1, 2, 3)},   {"s0", 102, RGB(1, 2, 3)},
                                          {"row1", 2, shows ? lit_text : RGB(1, 2, 3)}, {"s1", 102, RGB(1, 2, 3)},
                                          {"row2", 2, RGB(1, 2, 3)},   {"s2", 102, RGB(1, 2, 3)}};
      ASSERT_EQ(got.size(), expected.size());
      for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].text, expected[k].text);
        EXPECT_EQ(got[k].left, expected[k].left) << got[k].text;
        EXPECT_EQ(got[k].color, expected[k].color) << got[k].text;
      }
      // The three sample points lie in column 0, in column 1 and beyond the last column edge at
      // 180, one for each background that can show.
      EXPECT_EQ(color_at(l, POINT{50, y}), shows ? lit : RGB(40, 50, 60)) << "the label of the selected row";
      EXPECT_EQ(color_at(l, POINT{150, y}), RGB(40, 50, 60)) << "its sub-item (no full-row selection)";
      EXPECT_EQ(color_at(l, POINT{250, y}), RGB(10, 20, 30)) << "right of the columns";
    }
    // The next turn starts with a list that must not have the focus. The font is deleted after the
    // window that uses it, since the list does not own it.
    SetFocus(HWND{});
    DestroyWindow(l);
    DeleteObject(bold);
  }
}

// Row images are drawn from the lists (state image index - 1, small image by its index) at their boxes;
// grid lines run under every row of the page and at each column's right edge.
TEST_F(ListViewTest, PaintsRowImagesAndGridLines) {
  // Builds an image list from one strip of count pictures side by side. The list copies the
  // pixels, so the strip is deleted at once, and the answer 0 is the index of the first image
  // added.
  auto make_images = [&](int count) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, count, 0);
    HDC dc = GetDC(parent_);
    HBITMAP strip = CreateCompatibleBitmap(dc, 16 * count, 16);
    ReleaseDC(parent_, dc);
    EXPECT_EQ(ImageList_Add(list, strip, HBITMAP{}), 0);
    DeleteObject(strip);
    return list;
  };
  // 19 + 68 + 5 = 92 pixels. The height counts on rows of 17, which come about when the 16-pixel
  // image lists are set below.
  HWND l = filled(LVS_REPORT, 3, LVS_EX_GRIDLINES, 19 + 17 * 4 + 5);  // four whole rows and a part
  const HIMAGELIST small = make_images(3), states = make_images(2);
  SendMessageA(l, LVM_SETIMAGELIST, LVSIL_SMALL, plat::ToParam(small));
  SendMessageA(l, LVM_SETIMAGELIST, LVSIL_STATE, plat::ToParam(states));
  LVITEMA it{};
  it.mask = LVIF_IMAGE;
  it.iItem = 1;
  it.iImage = 2;
  SendMessageA(l, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  it.iItem = 2;
  it.iImage = -1;  // no image
  SendMessageA(l, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  // State images are numbered from 1 and 0 means none, so index 2 draws picture 1 of the state
  // list and index 1 draws picture 0.
  set_state(l, 0, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
  set_state(l, 1, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
  UpdateWindow(l);

  constexpr int kImageRow = 17;  // 16-pixel images make rows of 17
  struct Drawn {
    uint32_t list;
    int index, x, y;
  };
  std::vector<Drawn> drawn;
  // Keeps the source list with each drawing, so a picture taken from the wrong list is caught even
  // where its index would match.
  for (const auto& op : draw_ops(l, "ImageList_Draw")) drawn.push_back({op.source, op.index, op.rect.left, op.rect.top});
  const std::vector<Drawn> expected = {
      {states.to_u32(), 1, 0, kHeader},                  // row 0: checked state, small image 0
      {small.to_u32(), 0, 16, kHeader},
      {states.to_u32(), 0, 0, kHeader + kImageRow},      // row 1: state 1, small image 2
      {small.to_u32(), 2, 16, kHeader + kImageRow},
  };                                                     // row 2: no state image, image -1
  ASSERT_EQ(drawn.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(drawn[k].list, expected[k].list);
    EXPECT_EQ(drawn[k].index, expected[k].index);
    EXPECT_EQ(drawn[k].x, expected[k].x);
    EXPECT_EQ(drawn[k].y, expected[k].y);
  }

  // Four rows fit, three hold items: the lines go under all four, then at the two columns' right edges.
  const auto lines = draw_ops(l, "LineTo");
  ASSERT_EQ(lines.size(), 4u + 2u);
  for (int r = 0; r < 4; ++r) {
    // The line takes the last pixel of the row, for row 0 at 19 + 17 - 1 = 35, and runs to the
    // columns' total width of 180.
    const int y = kHeader + (r + 1) * kImageRow - 1;
    EXPECT_EQ(lines[static_cast<size_t>(r)].points[0].y, y);
    EXPECT_EQ(lines[static_cast<size_t>(r)].points[1].x, 180);
    EXPECT_EQ(lines[static_cast<size_t>(r)].pen_color, GetSysColor(COLOR_BTNFACE));
  }
  // Column lines likewise lie on the last pixel inside the column: 100 - 1 and 180 - 1. They start
  // below the header.
  EXPECT_EQ(lines[4].points[0].x, 99);
  EXPECT_EQ(lines[4].points[0].y, kHeader);
  EXPECT_EQ(lines[5].points[0].x, 179);

  // Without the extended style no lines are drawn.
  SendMessageA(l, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, 0);
  InvalidateRect(l, nullptr, TRUE);
  UpdateWindow(l);
  EXPECT_TRUE(draw_ops(l, "LineTo").empty());
  EXPECT_EQ(draw_ops(l, "ImageList_Draw").size(), expected.size());
  DestroyWindow(l);
}

}  // namespace
