// Example: a results pane with a report list (header, small image list, check boxes) and a route tree
// with state images, driven only through the testing helpers; it checks the notifications the pane
// receives and what the controls painted.
#include "notify_recorder.h"

#include <plat/testing/win_drawing.h>
#include <plat/testing/win_lists.h>
#include <plat/testing/win_trees.h>

#include <gtest/gtest.h>

using namespace plat::testing;
using lists_test::codes;
using lists_test::notes;

namespace {

// Sets up the pane as a program would, by plain messages to a list and a tree under one recording
// parent. The test then works through the helpers, pumping after each, and reads the controls back
// in three ways: the recorded notifications, the rows and tree dump, and the recorded drawing.
class ListsExampleTest : public lists_test::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 300,
                            150, parent_, plat::ChildId(308), HINSTANCE{}, nullptr);
    // The header is a child window of the list, so it can be given a control ID of its own like
    // any other window.
    SetWindowLongPtrA(plat::FromParam<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0)), GWL_ID, 464);
    // From here on state images 1 and 2 stand for an unchecked and a checked box, which the test
    // reads back from the state bits.
    SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    // The list is made without LVS_SHAREIMAGELISTS and so destroys this image list with itself.
    // That is why no member keeps it for TearDown.
    HIMAGELIST small = ImageList_Create(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                        ILC_COLOR8 | ILC_MASK, 4, 4);
    HICON icon = plat::win::CreateIconFromPicture(plat::win::IconPicture{11, 12, {}, {}});
    EXPECT_EQ(ImageList_ReplaceIcon(small, -1, icon), 0);
    // The image list holds its own copy of the picture, so the icon can go at once.
    DestroyIcon(icon);
    SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_SMALL, plat::ToParam(small));
    const char* columns[] = {"Name", "City"};
    for (int c = 0; c < 2; ++c) {
      LVCOLUMNA col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH;
      col.pszText = const_cast<char*>(columns[c]);
      col.cx = 120;
      SendMessageA(list_, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    const char* names[] = {"Depot", "Harbour", "Mill"};
    for (int i = 0; i < 3; ++i) {
      // iImage stays 0 from the initialiser while the mask includes LVIF_IMAGE, so each row shows
      // the one picture in the list.
      LVITEMA it{};
      it.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
      it.iItem = i;
      it.pszText = const_cast<char*>(names[i]);
      it.lParam = 500 + i;
      SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
    }
    tree_ = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 160,
                            300, 200, parent_, plat::ChildId(18007), HINSTANCE{}, nullptr);
    states_ = ImageList_Create(16, 16, ILC_COLOR4 | ILC_MASK, 13, 1);
    SendMessageA(tree_, TVM_SETIMAGELIST, TVSIL_STATE, plat::ToParam(states_));
    TVINSERTSTRUCTA in{};
    in.hParent = TVI_ROOT;
    // Tuesday is inserted first, but TVI_SORT orders by text, so Monday ends up above it in the
    // dumps and the painting.
    in.hInsertAfter = TVI_SORT;
    in.item.mask = TVIF_TEXT | TVIF_STATE;
    in.item.state = INDEXTOSTATEIMAGEMASK(1);
    in.item.stateMask = TVIS_STATEIMAGEMASK;
    in.item.pszText = const_cast<char*>("Tuesday");
    tuesday_ = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
    in.item.pszText = const_cast<char*>("Monday");
    monday_ = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
    notes().clear();
  }
  void TearDown() override {
    // A tree does not destroy the image lists it was given, so the fixture has to.
    ImageList_Destroy(states_);
    RecorderTest::TearDown();
  }
  HWND list_{}, tree_{};
  HIMAGELIST states_{};
  HTREEITEM monday_{}, tuesday_{};
};

TEST_F(ListsExampleTest, AUserWorksThroughTheListAndTheTree) {
  select_row(list_, 1);
  pump();
  check_item(list_, 2);
  pump();
  header_click(list_, 1);
  pump();
  // Checking row 2 changes its state image and reports a click, but leaves row 1 selected. The
  // header's own notification arrives ahead of the list's LVN_COLUMNCLICK.
  EXPECT_EQ(codes({LVN_ITEMCHANGED, NM_CLICK, HDN_ITEMCLICKA, LVN_COLUMNCLICK}),
            (std::vector<UINT>{LVN_ITEMCHANGED, NM_CLICK, LVN_ITEMCHANGED, NM_CLICK, HDN_ITEMCLICKA, LVN_COLUMNCLICK}));
  const auto rows = list_rows(list_);
  EXPECT_EQ(rows[1].state & (LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(rows[2].state & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
  EXPECT_EQ(rows[2].lparam, 502);
  // Painting is otherwise pending until a WM_PAINT is handled. This forces it now, so that the
  // recorded drawing shows the new states.
  UpdateWindow(list_);
  const auto painted = lists_test::faces(list_, "lv.row");
  ASSERT_EQ(painted.size(), 3u);
  const auto icons = draw_ops(list_, "ImageList_Draw");
  ASSERT_EQ(icons.size(), 3u) << "each row's small image (0)";
  EXPECT_EQ(icons[2].index, 0);
  EXPECT_TRUE(painted[1].face.pushed) << "the selected row is highlighted";
  EXPECT_EQ(painted[1].face.bk_color, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_TRUE(painted[2].face.checked);

  notes().clear();
  EXPECT_EQ(tree_dump(tree_), "Monday #1\nTuesday #1\n");
  tree_click(tree_, tuesday_, TreePart::label);
  pump();
  tree_rclick(tree_, monday_, TreePart::state_image);
  pump();
  // The full record, without a filter: the list loses the focus to the tree, then the click
  // selects. The right click on Monday's state image adds just NM_RCLICK and leaves Tuesday
  // selected.
  EXPECT_EQ(codes(), (std::vector<UINT>{NM_KILLFOCUS, NM_SETFOCUS, TVN_SELCHANGINGA, TVN_SELCHANGEDA, NM_CLICK,
                                        NM_RCLICK}));
  EXPECT_EQ(tree_dump(tree_), "Monday #1\nTuesday [s] #1\n");
  UpdateWindow(tree_);
  const auto tree_painted = lists_test::faces(tree_, "tv.row");
  ASSERT_EQ(tree_painted.size(), 2u);
  // Painted rows come from top to bottom, so index 1 is Tuesday.
  EXPECT_EQ(tree_painted[1].face.text, "Tuesday");
  EXPECT_TRUE(tree_painted[1].face.pushed);
}

}  // namespace
