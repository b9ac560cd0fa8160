// The framework-style GDI and list classes: ownership, temporary wrappers and the methods by message.
#include "notify_recorder.h"

#include <plat/testing/win_lists.h>
#include <plat/win/list_wrappers.h>

#include <gtest/gtest.h>

using namespace plat::testing;

namespace {

// Checks the framework-style classes for GDI objects, device contexts, lists and trees from the
// outside, through raw handles, recorded drawing operations and values read back from the
// controls. The ownership test copies handles out of an inner block and asks GDI about them once
// the wrappers are gone. The other two attach a CWnd to the fixture's parent_, use it as the
// drawing target or as the parent of new controls, and detach it at the end so that the wrapper
// lets go of a window it did not create.
class GdiWrappersTest : public lists_test::RecorderTest {};

TEST_F(GdiWrappersTest, WrappersDeleteWhatTheyOwnOnly) {
  HBRUSH kept;
  HFONT font_handle;
  {
    CBrush brush(RGB(1, 2, 3));
    // The raw handle is kept because the wrapper no longer exists when the checks after the block
    // run.
    kept = brush;
    CFont font;
    ASSERT_TRUE(font.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Any"));
    font_handle = font;
    LOGFONTA lf{};
    EXPECT_TRUE(font.GetLogFont(&lf));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    CGdiObject stock;
    stock.CreateStockObject(GRAY_BRUSH);
    CBrush* borrowed = CBrush::FromHandle(HBRUSH(GetStockObject(WHITE_BRUSH)));
    ASSERT_NE(borrowed, nullptr);
    EXPECT_EQ(CBrush::FromHandle(HBRUSH(GetStockObject(WHITE_BRUSH))), borrowed) << "one temporary per handle";
  }
  // GetObjectType gives 0 for a handle that no longer names an object, so both owned objects must
  // be gone, while the stock brush outlives the wrapper that held it.
  EXPECT_EQ(GetObjectType(kept), 0u);
  EXPECT_EQ(GetObjectType(font_handle), 0u);
  EXPECT_EQ(GetObjectType(GetStockObject(GRAY_BRUSH)), OBJ_BRUSH);
  // A detached handle survives its wrapper.
  HPEN pen;
  {
    CPen p(PS_SOLID, 1, RGB(0, 0, 0));
    pen = HPEN(p.Detach());
  }
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  DeleteObject(pen);
}

TEST_F(GdiWrappersTest, DcsDrawAndEndTheirLifetimes) {
  CWnd wnd;
  ASSERT_TRUE(wnd.Attach(parent_));
  {
    CClientDC client(&wnd);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&client));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&client, 8, 8));
    // The previous bitmap is selected back before the block ends, since GDI objects must not be
    // deleted while a DC still has them selected.
    CBitmap* old = memory.SelectObject(&bitmap);
    ASSERT_NE(old, nullptr);
    memory.FillSolidRect(0, 0, 8, 8, RGB(9, 8, 7));
    EXPECT_EQ(memory.GetPixel(3, 3), RGB(9, 8, 7));
    client.BitBlt(0, 0, 8, 8, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    const SIZE s = client.GetTextExtent("abc", 3);
    EXPECT_EQ(s.cx, 15);
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR8 | ILC_MASK, 1, 1));
    // The bitmap is 8 pixels wide and an image 16, so it holds no whole image.
    EXPECT_EQ(images.Add(&bitmap, RGB(255, 0, 255)), -1) << "narrower than one image";
  }
  // The memory DC and its bitmap are already destroyed here, so the recorded BitBlt must carry its
  // own pixels.
  const auto ops = plat::win::WindowDrawOps(parent_);
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.back().op, "BitBlt");
  EXPECT_EQ(ops.back().pixels.front(), RGB(9, 8, 7));
  InvalidateRect(parent_, nullptr, FALSE);
  {
    CPaintDC paint(&wnd);
    paint.Rectangle(0, 0, 5, 5);
  }
  RECT update;
  // Nothing validates the window explicitly: CPaintDC's lifetime alone has to clear the update
  // region set by InvalidateRect.
  EXPECT_FALSE(GetUpdateRect(parent_, &update, FALSE)) << "painted";
  wnd.Detach();
}

TEST_F(GdiWrappersTest, ListAndTreeClassesByMessage) {
  CWnd parent;
  parent.Attach(parent_);
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 300, 200}, &parent, 446));
  list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
  list.InsertColumn(1, "Distance", LVCFMT_RIGHT, 80);
  for (int i = 0; i < 3; ++i) {
    const int row = list.InsertItem(i, ("item " + std::to_string(i)).c_str());
    list.SetItemText(row, 1, std::to_string(i * 10).c_str());
    list.SetItemData(row, 100 + static_cast<DWORD_PTR>(i));
  }
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
  EXPECT_EQ(std::string(list.GetItemText(2, 1)), "20");
  EXPECT_EQ(list.GetItemData(1), 101u);
  list.SetCheck(1);
  EXPECT_TRUE(list.GetCheck(1));
  EXPECT_FALSE(list.GetCheck(0));
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  // Starting from -1 includes row 0 in the search; row 2 is the only one selected.
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
  RECT r;
  ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_LABEL, &r));
  EXPECT_EQ(r.left, 120);
  // The point (125, top + 2) lies in column 1, not on the item's own label, and still hits row 1.
  EXPECT_EQ(list.HitTest(POINT{r.left + 5, r.top + 2}), 1);
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, RECT{0, 210, 300, 390}, &parent, 18007));
  HTREEITEM root = tree.InsertItem("Routes");
  HTREEITEM child = tree.InsertItem("Monday", root);
  tree.SetItemData(child, 42);
  EXPECT_EQ(tree.GetItemData(child), 42u);
  EXPECT_EQ(tree.GetChildItem(root), child);
  EXPECT_TRUE(tree.ItemHasChildren(root));
  EXPECT_EQ(std::string(tree.GetItemText(child)), "Monday");
  EXPECT_TRUE(tree.SelectItem(child));
  EXPECT_EQ(tree.GetSelectedItem(), child);
  // No call expands the root; selecting its child must have done so.
  EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED));
  EXPECT_TRUE(IsWindow(tree.GetToolTips()));
  parent.Detach();
}

}  // namespace
