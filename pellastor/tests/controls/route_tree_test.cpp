// The route tree: its item index follows every item the tree view removes; mouse forwarding, tooltip
// popping and colours.
#include <pellastor/controls/colour_set.h>
#include <pellastor/controls/route_tree.h>

#include "fake_owner.h"

#include <plat/testing/win.h>

#include <gtest/gtest.h>

using namespace pellastor;
using namespace pellastor::testing;
using namespace plat::testing;

namespace {

// Builds a tree control inside a host dialog and checks that its index from data values to items
// stays in step with the tree view as items are replaced or deleted. Tests act through direct
// calls, sent messages or simulated mouse input, then read the index, the owner's log or a message
// spy. The tree is declared after the host and the owner it points to, so it is destroyed before
// both.
class RouteTreeTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, RECT{20, 10, 220, 210}, &host, 18006));
  }
  HTREEITEM Add(uint32_t data, HTREEITEM parent = TVI_ROOT, const char* text = "item") { return AddIndexed(tree, data, parent, text); }
  HostDialog host;
  FakeListOwner owner;
  CRouteTreeCtrl tree{&owner};
};

// Item 2 hangs under the old item 1, so inserting data 1 again takes both away and leaves one tree
// item and one index entry.
TEST_F(RouteTreeTest, ReinsertingIndexedDataReplacesTheNodeAndItsChildren) {
  HTREEITEM route = Add(1, TVI_ROOT, "old");
  HTREEITEM leg = Add(2, route);
  ASSERT_EQ(tree.FindItemByData(2), leg);
  HTREEITEM again = Add(1, TVI_ROOT, "new");
  EXPECT_NE(again, route);
  EXPECT_EQ(tree.FindItemByData(1), again);
  EXPECT_EQ(tree.FindItemByData(2), nullptr);  // the child left the tree, and the index
  EXPECT_EQ(tree.IndexSize(), 1u);
  EXPECT_EQ(tree.GetCount(), 1u);
}

TEST_F(RouteTreeTest, DeletingANodeDropsItsChildrensEntries) {
  HTREEITEM route = Add(1);
  Add(2, route);
  Add(3, route);
  // A second root item shows that the delete removes one branch and does not simply empty the
  // index.
  HTREEITEM other = Add(4);
  EXPECT_TRUE(tree.DeleteItemIndexed(route));
  EXPECT_EQ(tree.FindItemByData(1), nullptr);
  EXPECT_EQ(tree.FindItemByData(2), nullptr);
  EXPECT_EQ(tree.FindItemByData(3), nullptr);
  EXPECT_EQ(tree.FindItemByData(4), other);
  // Deleting children through the plain tree view keeps the index in step as well.
  HTREEITEM leg = Add(5, other);
  tree.DeleteItem(leg);
  EXPECT_EQ(tree.FindItemByData(5), nullptr);
  tree.DeleteAllItemsIndexed();
  EXPECT_EQ(tree.IndexSize(), 0u);
  EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(RouteTreeTest, ParentStillSeesEachDeletion) {
  HTREEITEM route = Add(1);
  Add(2, route);
  MessageSpy spy(host);
  tree.DeleteItemIndexed(route);
  // One notification comes for the route and one for its child, so the upkeep of the index must
  // not swallow TVN_DELETEITEMA before the parent gets it.
  EXPECT_EQ(spy.notifies(), (std::vector<UINT>{TVN_DELETEITEMA, TVN_DELETEITEMA}));
}

TEST_F(RouteTreeTest, MouseForwardedInTheOwnersCoordinates) {
  // The tree's corner is at (20, 10) in the host, so this point is (10, 10) inside the tree; the
  // log must still show 30,20.
  mouse_move(POINT{30, 20});
  mouse_down(POINT{30, 20});
  pump();
  EXPECT_TRUE(tree.ButtonHeld());
  mouse_up(POINT{31, 21});
  pump();
  EXPECT_FALSE(tree.ButtonHeld());
  EXPECT_EQ(owner.log, (std::vector<std::string>{"move 30,20", "down 30,20", "up 31,21"}));
}

TEST_F(RouteTreeTest, WithoutAnOwnerMouseDoesNothing) {
  CRouteTreeCtrl lone(nullptr);
  ASSERT_TRUE(lone.Create(WS_CHILD | WS_VISIBLE, RECT{250, 10, 350, 110}, &host, 18007));
  // Sent straight to the window, so the result can be checked too: the press is not recorded as
  // held.
  EXPECT_EQ(lone.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)), 0);
  EXPECT_FALSE(lone.ButtonHeld());
}

TEST_F(RouteTreeTest, TooltipPoppedOnScrollAndWheel) {
  HWND tips = tree.GetToolTips();
  ASSERT_TRUE(tips);
  MessageSpy spy(tips);
  tree.SendMessage(WM_VSCROLL, SB_LINEDOWN);
  tree.SendMessage(WM_HSCROLL, SB_LINEDOWN);
  // The wheel distance sits in the high word, and 120 is one notch.
  tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
  EXPECT_EQ(spy.messages({TTM_POP}), (std::vector<UINT>{TTM_POP, TTM_POP, TTM_POP}));
}

TEST_F(RouteTreeTest, ColoursFromTheSetSlotsOnly) {
  auto bk_colour = [&] { return static_cast<COLORREF>(tree.SendMessage(TVM_GETBKCOLOR)); };
  auto text_colour = [&] { return static_cast<COLORREF>(tree.SendMessage(TVM_GETTEXTCOLOR)); };
  // The tree's own background is saved first, because a record with only kText set must leave it
  // as it was.
  const COLORREF bk = bk_colour();
  DlgColorSet record;
  record.SetColour(kText, 0x0000FF);
  EXPECT_EQ(tree.SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(&record)), 1);
  EXPECT_EQ(bk_colour(), bk);
  EXPECT_EQ(text_colour(), 0x0000FFu);
  record.SetColour(kListBox, 0x00FF00);
  tree.SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(&record));
  EXPECT_EQ(bk_colour(), 0x00FF00u);
}

}  // namespace
