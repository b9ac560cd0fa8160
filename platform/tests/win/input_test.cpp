// The window layer's input calls (plat/win/input.h) as a program drives its own windows: each queues what a
// user's input would, and the headless controls turn it into their notifications.
#include "notify_recorder.h"

#include <plat/testing/win.h>
#include <plat/win/input.h>
#include <plat/win/list_wrappers.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using lists_test::codes;
using lists_test::notes;
using plat::testing::MessageSpy;
using plat::testing::pump;
namespace input = plat::win::input;
using input::TreePart;

namespace {

// The input messages a window received, in order.
const std::vector<UINT> kInputMessages = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                                          WM_RBUTTONUP,   WM_RBUTTONDBLCLK, WM_KEYDOWN, WM_KEYUP, WM_CHAR};
// The notifications a click may cause.
const std::vector<UINT> kClickCodes = {LVN_ITEMCHANGED, NM_CLICK,        NM_DBLCLK,          NM_RCLICK,
                                       NM_RDBLCLK,      TVN_SELCHANGINGA, TVN_SELCHANGEDA, TVN_ITEMEXPANDINGA,
                                       TVN_ITEMEXPANDEDA};

// Gives each test one parent window holding a report list, a tree and an edit box, all filled the
// same way. A test calls plat::win::input, which only queues messages, so it must call pump()
// before it looks at results. A MessageSpy then shows what the control received, and the recorder
// behind notes() and codes() shows what the parent was told. The cases of a table share the same
// windows, so each one starts from the selection and expansion the case before it left.
class InputTest : public lists_test::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 10, 300, 200, parent_,
                            plat::ChildId(300), HINSTANCE{}, nullptr);
    CListCtrl list;
    list.Attach(list_);
    // The cases that click the second cell need this style: without it a click in column 1 misses
    // the row and selects nothing.
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Size", LVCFMT_LEFT, 100);
    // Enough rows that the last ones lie below the fold and must be scrolled to.
    for (int i = 0; i < 30; ++i) list.InsertItem(i, ("row" + std::to_string(i)).c_str());
    // The wrapper is borrowed just to fill the list. Detaching it leaves list_ as the handle the
    // tests use once the wrapper goes out of scope.
    list.Detach();
    tree_ = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 320, 10,
                            250, 200, parent_, plat::ChildId(310), HINSTANCE{}, nullptr);
    CTreeCtrl tree;
    tree.Attach(tree_);
    // A has a child and so an expand button, B has neither, and a1 stays hidden until A is
    // expanded. The tree cases depend on all three facts.
    a_ = tree.InsertItem("A");
    a1_ = tree.InsertItem("a1", a_);
    b_ = tree.InsertItem("B");
    tree.Detach();
    edit_ = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 220, 200, 20, parent_, plat::ChildId(320),
                            HINSTANCE{}, nullptr);
    // Delivers whatever creating and filling the controls queued before the record is emptied, so
    // that a test's first notes come from its own input.
    pump();
    notes().clear();
  }
  HTREEITEM caret() const {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0));
  }
  // Starts at -1 so that row 0 is searched too, and continues after each row found until the list
  // answers -1. The index is widened through intptr_t so that -1 keeps its sign in a 64-bit
  // WPARAM.
  std::vector<int> selected_rows() const {
    std::vector<int> out;
    for (int i = -1; (i = static_cast<int>(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(static_cast<intptr_t>(i)),
                                                         LVNI_SELECTED))) >= 0;)
      out.push_back(i);
    return out;
  }
  HWND list_{}, tree_{}, edit_{};
  HTREEITEM a_{}, a1_{}, b_{};
};

TEST_F(InputTest, ListRowInputReachesTheListAsAUsersAndComesBackAsItsNotifications) {
  struct Case {
    const char* name;
    std::function<bool()> act;
    std::vector<UINT> messages;  // what the list received
    std::vector<UINT> codes;     // what its parent was told
    int item, sub;               // of the last notification
    std::vector<int> selected;
  };
  // The order matters, as each row of the table builds on the last. Clicking row 2 while row 1 is
  // selected gives two LVN_ITEMCHANGED, one for the loser and one for the winner. The right click
  // on row 5 gives three, because rows 2 and 4 were both selected and lose it before row 5 gains
  // it.
  const std::vector<Case> cases = {
      {"click on a row", [&] { return input::click_row(list_, 1); }, {WM_LBUTTONDOWN, WM_LBUTTONUP},
       {LVN_ITEMCHANGED, NM_CLICK}, 1, 0, {1}},
      {"click on a row's second cell", [&] { return input::click_row(list_, 2, 1); }, {WM_LBUTTONDOWN, WM_LBUTTONUP},
       {LVN_ITEMCHANGED, LVN_ITEMCHANGED, NM_CLICK}, 2, 1, {2}},
      {"control click adds a row",
       [&] { return input::click_row(list_, 4, 0, input::kCtrl); },
       {WM_KEYDOWN, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYUP},
       {LVN_ITEMCHANGED, LVN_ITEMCHANGED, NM_CLICK}, 4, 0, {2, 4}},
      {"right click on a selected row keeps the selection", [&] { return input::rclick_row(list_, 4, 1); },
       {WM_RBUTTONDOWN, WM_RBUTTONUP}, {NM_RCLICK}, 4, 1, {2, 4}},
      {"right click on another row selects it alone", [&] { return input::rclick_row(list_, 5); },
       {WM_RBUTTONDOWN, WM_RBUTTONUP}, {LVN_ITEMCHANGED, LVN_ITEMCHANGED, LVN_ITEMCHANGED, NM_RCLICK},
       5, 0, {5}},
      {"double click on a row", [&] { return input::double_click_row(list_, 3); },
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
       {LVN_ITEMCHANGED, LVN_ITEMCHANGED, NM_CLICK, NM_DBLCLK}, 3, 0, {3}},
      {"double click on a row below the fold scrolls to it", [&] { return input::double_click_row(list_, 28, 1); },
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
       {LVN_ITEMCHANGED, LVN_ITEMCHANGED, NM_CLICK, NM_DBLCLK}, 28, 1, {28}},
  };
  for (const Case& c : cases) {
    clock_.advance(1000);  // apart, not one double click
    notes().clear();
    // A new spy for each case starts with an empty record. It must exist before the pump, which is
    // when the queued messages arrive.
    MessageSpy spy(list_);
    ASSERT_TRUE(c.act()) << c.name;
    pump();
    EXPECT_EQ(spy.messages(kInputMessages), c.messages) << c.name;
    EXPECT_EQ(codes(kClickCodes), c.codes) << c.name;
    ASSERT_FALSE(notes().empty()) << c.name;
    // The click's own notification has to be the last one, after the state changes it caused, so
    // its item and sub-item are read from the back.
    EXPECT_EQ(notes().back().item, c.item) << c.name;
    EXPECT_EQ(notes().back().sub, c.sub) << c.name;
    EXPECT_EQ(selected_rows(), c.selected) << c.name;
  }
}

TEST_F(InputTest, TreeItemInputReachesTheTreeAsAUsersAndComesBackAsItsNotifications) {
  struct Case {
    const char* name;
    std::function<bool()> act;
    std::vector<UINT> messages;
    std::vector<UINT> codes;
    HTREEITEM selected;
    bool a_expanded;
  };
  // State carries over here too. B is selected first and stays so through the right click and the
  // click on A's button. The double click then selects A with its first press and toggles it with
  // its second, which collapses it because the button case had expanded it.
  const std::vector<Case> cases = {
      {"click on a label selects", [&] { return input::click_tree_item(tree_, b_); }, {WM_LBUTTONDOWN, WM_LBUTTONUP},
       {TVN_SELCHANGINGA, TVN_SELCHANGEDA, NM_CLICK}, b_, false},
      {"right click on another item selects nothing", [&] { return input::rclick_tree_item(tree_, a_); },
       {WM_RBUTTONDOWN, WM_RBUTTONUP}, {NM_RCLICK}, b_, false},
      {"click on the button expands", [&] { return input::click_tree_item(tree_, a_, TreePart::button); },
       {WM_LBUTTONDOWN, WM_LBUTTONUP}, {TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA, NM_CLICK}, b_, true},
      {"double click on a label selects and collapses",
       [&] { return input::double_click_tree_item(tree_, a_); },
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
       {TVN_SELCHANGINGA, TVN_SELCHANGEDA, NM_CLICK, NM_DBLCLK, TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA}, a_, false},
      // Expanded once before, so the expansion that brings the child into view tells nothing.
      {"right click on a hidden child expands its parent first", [&] { return input::rclick_tree_item(tree_, a1_); },
       {WM_RBUTTONDOWN, WM_RBUTTONUP}, {NM_RCLICK}, a_, true},
  };
  for (const Case& c : cases) {
    clock_.advance(1000);
    notes().clear();
    MessageSpy spy(tree_);
    ASSERT_TRUE(c.act()) << c.name;
    pump();
    EXPECT_EQ(spy.messages(kInputMessages), c.messages) << c.name;
    EXPECT_EQ(codes(kClickCodes), c.codes) << c.name;
    EXPECT_EQ(caret(), c.selected) << c.name;
    // Asks the tree itself whether A is expanded. The state mask limits the answer to that one
    // bit, so selection or state image bits cannot disturb the check.
    TVITEMA it{};
    it.mask = TVIF_STATE | TVIF_HANDLE;
    it.hItem = a_;
    it.stateMask = TVIS_EXPANDED;
    SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    EXPECT_EQ((it.state & TVIS_EXPANDED) != 0, c.a_expanded) << c.name;
  }
}

TEST_F(InputTest, WindowKeyboardAndCharacterInputArriveAsAUsers) {
  struct Case {
    const char* name;
    HWND target;
    std::function<void()> act;
    std::vector<UINT> messages;
  };
  // A window class registered without CS_DBLCLKS gets a second WM_LBUTTONDOWN in place of
  // WM_LBUTTONDBLCLK. The point 590,390 lies clear of the three controls, so the parent itself is
  // hit. For "aB" the eight messages are three for the a and five for the B, whose key is wrapped
  // in the press and release of Shift.
  const std::vector<Case> cases = {
      {"click", edit_, [&] { input::click(edit_); }, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"right click", edit_, [&] { input::rclick(edit_); }, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
      {"double click on a class with double clicks", edit_, [&] { input::double_click(edit_); },
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {"double click on a class without them", parent_,
       [&] { input::double_click_at(POINT{590, 390}); },
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"key", edit_, [&] { input::key(VK_RETURN); }, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}},
      {"typed text", edit_, [&] { input::type_text("aB"); },
       {WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP}},
      {"a character without a key", edit_, [&] { input::type_char('\xE9'); }, {WM_CHAR}},
  };
  for (const Case& c : cases) {
    clock_.advance(1000);
    // The key and text calls name no window and reach the one with the focus, so it is set again
    // for each case, whatever the previous click did to it.
    SetFocus(edit_);
    pump();
    MessageSpy spy(c.target);
    c.act();
    pump();
    EXPECT_EQ(spy.messages(kInputMessages), c.messages) << c.name;
  }
  char text[16] = {};
  // Enter adds nothing to a single-line edit, so what remains is the typed text and the lone
  // character, each stored once.
  GetWindowTextA(edit_, text, sizeof text);
  EXPECT_STREQ(text, "aB\xE9");
}

// The rows are 0 to 29, so 30 is the first missing one. The spies cover the whole run and the pump
// comes after the last call, so a message queued by any of the refused calls would show up here.
TEST_F(InputTest, MissingRowsAndItemsQueueNothing) {
  MessageSpy list_spy(list_), tree_spy(tree_);
  EXPECT_FALSE(input::click_row(list_, 30));
  EXPECT_FALSE(input::rclick_row(list_, -1));
  EXPECT_FALSE(input::double_click_row(list_, 0, 2));  // no third column
  EXPECT_FALSE(input::row_point(list_, 30).has_value());
  // b has no children, so no button; the tree has no state images.
  EXPECT_FALSE(input::click_tree_item(tree_, b_, TreePart::button));
  EXPECT_FALSE(input::rclick_tree_item(tree_, a_, TreePart::state_image));
  EXPECT_FALSE(input::double_click_tree_item(tree_, HTREEITEM{}));
  pump();
  EXPECT_TRUE(list_spy.messages(kInputMessages).empty());
  EXPECT_TRUE(tree_spy.messages(kInputMessages).empty());
  EXPECT_TRUE(notes().empty());
}

}  // namespace
