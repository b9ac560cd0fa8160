// The window dump: one line per visible window, read through the window layer's messages.
#include <host/ui_dump.h>

#include <plat/testing/win.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>
#include <plat/win/treeview.h>

namespace {

using plat::testing::WindowTest;

// The test builds its windows through one helper, so each control is a visible child with an id
// that can be matched in the dump.
class UiDumpTest : public WindowTest {
 protected:
  // Visibility is always added to the given style, so a test that needs a hidden control hides it
  // after creation. The controls may all share one position and size because the dump prints
  // neither.
  HWND child(HWND parent, const char* cls, const char* text, DWORD style, int id) {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, parent,
                           plat::ChildId(static_cast<uint32_t>(id)), HINSTANCE{}, nullptr);
  }
};

// Each control stands for one branch of the dump, and ids run in creation order, which is also the
// order of the expected lines.
TEST_F(UiDumpTest, ControlsChecksSelectionsRowsAndHiddenWindows) {
  HWND top = CreateWindowExA(0, "#32770", "top", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, HWND{}, HMENU{},
                             HINSTANCE{}, nullptr);
  child(top, "Static", "Label:", 0, 1);
  HWND box = child(top, "Button", "Checked", BS_AUTOCHECKBOX, 2);
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  // The type must be one that is_check_style accepts: 6 gets a mark, while the push button with id
  // 5 below gets none.
  HWND three = child(top, "Button", "Maybe", 6 /* BS_AUTO3STATE */, 3);
  SendMessageA(three, BM_SETCHECK, BST_INDETERMINATE, 0);
  child(top, "Button", "Radio", BS_AUTORADIOBUTTON, 4);
  HWND off = child(top, "Button", "Go", BS_PUSHBUTTON, 5);
  EnableWindow(off, FALSE);
  HWND combo = child(top, "ComboBox", "", CBS_DROPDOWNLIST, 6);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first"));
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("second"));
  // The index counts from zero, so 1 selects "second", and that is the only item of the combo box
  // the dump prints.
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  HWND list = child(top, "ListBox", "", 0, 7);
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row a"));
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row b"));
  // Id 8 must not appear in the expected text, which goes from [7] straight to [9].
  HWND hidden = child(top, "Static", "never", 0, 8);
  ShowWindow(hidden, SW_HIDE);
  // The nested window has no text, so its line is a bare "[9]" with the trailing space stripped.
  // The edit inside it shows that ordinary windows are descended into, one level deeper.
  HWND group = child(top, "#32770", "", 0, 9);
  child(group, "Edit", "typed", 0, 10);
  EXPECT_EQ(host::DumpWindowTree(top),
            "[1] Label:\n[2] [x] Checked\n[3] [-] Maybe\n[4] [ ] Radio\n[5] Go (disabled)\n[6] second\n[7]\n"
            "  row a\n  row b\n[9]\n  [10] typed\n");
  // A null root is not a window, so the dump is empty.
  EXPECT_EQ(host::DumpWindowTree(HWND{}), "");
}

}  // namespace

namespace {

using UiDumpListsTest = plat::testing::WindowTest;

HWND make_list(HWND parent, DWORD style, int id) {
  return CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 120, parent,
                         plat::ChildId(static_cast<uint32_t>(id)), HINSTANCE{}, nullptr);
}

// LVCF_SUBITEM ties the column to the sub-item of the same index, the usual pairing that the
// swapped list later overrides.
void add_column(HWND list, int index, const char* title) {
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.pszText = const_cast<char*>(title);
  column.cx = 80;
  column.iSubItem = index;
  SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

// Appends a row: the first cell inserts the item and the later ones set texts on it. With an empty
// list, {"Portland", "ME", "US"} inserts item 0 and then fills sub-items 1 and 2 of row 0.
void add_row(HWND list, std::initializer_list<const char*> cells) {
  // The count before the insertion is the index of the new row, so it has to be read before the
  // loop.
  const int row = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  int c = 0;
  for (const char* text : cells) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = c;
    item.pszText = const_cast<char*>(text);
    // The increment comes after iSubItem has taken c, so the item sent still carries the cell's
    // own number.
    if (c++ == 0)
      SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    else
      SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
}

// TVI_LAST keeps siblings in the order they are added. The returned handle serves as the parent of
// deeper items.
HTREEITEM add_item(HWND tree, HTREEITEM parent, const char* text) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<char*>(text);
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

TEST_F(UiDumpListsTest, ListViewRowsShowEveryCellAfterTheColumnTitles) {
  HWND top = CreateWindowExA(0, "#32770", "top", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, HWND{}, HMENU{},
                             HINSTANCE{}, nullptr);
  HWND report = make_list(top, LVS_REPORT, 1);
  add_column(report, 0, "Name");
  add_column(report, 1, "Region");
  add_column(report, 2, "Country");
  add_row(report, {"Portland", "ME", "US"});
  add_row(report, {"Bangor", "", "US"});  // an empty cell keeps its place
  // Options with check boxes and no header: the box first, the titles line left out.
  HWND options = make_list(top, LVS_REPORT | LVS_NOCOLUMNHEADER, 2);
  // The first value is the mask of the bits to change, so other extended styles are left as they
  // are.
  SendMessageA(options, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  add_column(options, 0, "Option");
  add_row(options, {"First"});
  add_row(options, {"Second"});
  LVITEMA checked{};
  checked.stateMask = LVIS_STATEIMAGEMASK;
  // The state image index sits in bits 12 and up: index 2 becomes 0x2000, which the dump shifts
  // back to 2 and prints as [x]. The message's first parameter, 1, picks the row "Second".
  checked.state = INDEXTOSTATEIMAGEMASK(2);
  SendMessageA(options, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&checked));
  // A column inserted for another sub-item shows that sub-item's texts.
  HWND swapped = make_list(top, LVS_REPORT, 4);
  add_column(swapped, 0, "First");
  add_column(swapped, 1, "Second");
  LVCOLUMNA second{};
  // Only the sub-item is in the mask, so the titles stay in place while the cells trade places:
  // under "First" and "Second" the row {"label", "sub"} reads "sub", "label".
  second.mask = LVCF_SUBITEM;
  second.iSubItem = 0;
  SendMessageA(swapped, LVM_SETCOLUMNA, 1, reinterpret_cast<LPARAM>(&second));
  second.iSubItem = 1;
  SendMessageA(swapped, LVM_SETCOLUMNA, 0, reinterpret_cast<LPARAM>(&second));
  add_row(swapped, {"label", "sub"});
  // A list in another view shows no header: its rows only, each with its one cell.
  HWND icons = make_list(top, LVS_SMALLICON, 3);
  add_row(icons, {"Icon row"});
  // The lists come out in creation order, so id 4 stands before id 3.
  EXPECT_EQ(host::DumpWindowTree(top),
            "[1]\n  Name\tRegion\tCountry\n  Portland\tME\tUS\n  Bangor\t\tUS\n"
            "[2]\n  [ ] First\n  [x] Second\n"
            "[4]\n  First\tSecond\n  sub\tlabel\n"
            "[3]\n  Icon row\n");
  EXPECT_EQ(host::ListColumnTitles(report), "Name\tRegion\tCountry");
  EXPECT_EQ(host::ListColumnTitles(options), "");
  EXPECT_EQ(host::ListColumnTitles(icons), "");
}

TEST_F(UiDumpListsTest, TreeViewItemsOneLineEachIndentedByDepth) {
  HWND top = CreateWindowExA(0, "#32770", "top", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, HWND{}, HMENU{},
                             HINSTANCE{}, nullptr);
  HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 0, 0, 200, 200, top,
                              plat::ChildId(5), HINSTANCE{}, nullptr);
  const HTREEITEM route = add_item(tree, TVI_ROOT, "Route 1");
  const HTREEITEM leg = add_item(tree, route, "Leg 1");
  add_item(tree, leg, "Turn left");  // under a collapsed item: listed all the same
  add_item(tree, route, "Leg 2");
  add_item(tree, TVI_ROOT, "Route 2");
  // Only "Route 1" is expanded. "Leg 1" stays collapsed, which makes "Turn left" the proof that
  // the dump ignores expansion.
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(route));
  // A tree without items gives its own line and no rows, here with the disabled ending right after
  // the id.
  HWND empty = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, top, plat::ChildId(6),
                               HINSTANCE{}, nullptr);
  EnableWindow(empty, FALSE);
  EXPECT_EQ(host::DumpWindowTree(top),
            "[5]\n  Route 1\n    Leg 1\n      Turn left\n    Leg 2\n  Route 2\n[6] (disabled)\n");
}

}  // namespace
