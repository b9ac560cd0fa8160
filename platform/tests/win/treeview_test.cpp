// The tree view: insertion, navigation, geometry, the mouse and programmatic rules, deletion and sorting.
#include "notify_recorder.h"

#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>
#include <plat/testing/win_trees.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace plat::testing;
using lists_test::codes;
using lists_test::Note;
using lists_test::notes;

namespace {

// Comes to 16, the row height of a tree with no image list and the default font. HitTestsByPart
// gets 17 instead, because its 16-pixel images push the rows up.
constexpr int kItem = 13 + 3;  // the default font's height + 3

// The helpers send raw TVM_ messages and hand back what the control answered, so a test can check
// refusals as well as successes. The parent window, the clock and the recorded notifications come
// from the base fixture.
class TreeViewTest : public lists_test::RecorderTest {
 protected:
  // No border style is added here, so the client area is the full 300 by cy, and checks on visible
  // rows and on points outside the tree rely on that. Two trees made in one test share the id 310
  // and must be told apart by handle.
  HWND make_tree(DWORD style, int cy = 200) {
    return CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 300, cy, parent_,
                           plat::ChildId(310), HINSTANCE{}, nullptr);
  }
  // The state value doubles as its own mask: the bits passed are set, and with 0 the state is left
  // out of the insertion. A null result means the control refused the item, which is what the
  // orphan check in InsertionPlacesItems looks for.
  static HTREEITEM add(HWND t, HTREEITEM parent, const char* text, HTREEITEM after = TVI_LAST, LPARAM param = 0,
                       UINT state = 0) {
    TVINSERTSTRUCTA in{};
    in.hParent = parent;
    in.hInsertAfter = after;
    in.item.mask = TVIF_TEXT | TVIF_PARAM | (state ? TVIF_STATE : 0);
    // The structure is shared with calls that write text back, hence the non-const pointer. An
    // insertion just reads it, so casting a literal is fine.
    in.item.pszText = const_cast<char*>(text);
    in.item.lParam = param;
    in.item.state = state;
    in.item.stateMask = state;
    return reinterpret_cast<HTREEITEM>(SendMessageA(t, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
  }
  // The code goes in wParam and the starting item in lParam. For TVGN_ROOT, TVGN_FIRSTVISIBLE and
  // TVGN_CARET the item plays no part, and the tests pass null.
  static HTREEITEM next(HWND t, UINT code, HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(SendMessageA(t, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  static BOOL expand(HWND t, HTREEITEM item, UINT code) {
    return static_cast<BOOL>(SendMessageA(t, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
  }
  // The structure starts zeroed and the answer of the message is not looked at, so a refused
  // handle reads as state 0. The mask 0xFFFF covers the flag bits and the state image index in
  // bits 12 to 15.
  static UINT state(HWND t, HTREEITEM item) {
    TVITEMA it{};
    it.mask = TVIF_STATE | TVIF_HANDLE;
    it.hItem = item;
    it.stateMask = 0xFFFF;
    SendMessageA(t, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    return it.state;
  }
  // A three-level tree: A(a1(a1x), a2), B(b1), C; all collapsed.
  void build(HWND t) {
    // Each param spells the path to its item: 111 is the first child of 11, which is the first
    // child of 1. The deletion test reads its order from these numbers.
    a_ = add(t, TVI_ROOT, "A", TVI_LAST, 1);
    a1_ = add(t, a_, "a1", TVI_LAST, 11);
    a1x_ = add(t, a1_, "a1x", TVI_LAST, 111);
    a2_ = add(t, a_, "a2", TVI_LAST, 12);
    b_ = add(t, TVI_ROOT, "B", TVI_LAST, 2);
    b1_ = add(t, b_, "b1", TVI_LAST, 21);
    c_ = add(t, TVI_ROOT, "C", TVI_LAST, 3);
    // Whatever the insertions recorded is dropped, so a test that calls build counts notifications
    // from a finished, collapsed tree.
    notes().clear();
  }
  // Filled by build and null before it. They are not reset when items are deleted, and one test
  // uses that to try a stale handle.
  HTREEITEM a_{}, a1_{}, a1x_{}, a2_{}, b_{}, b1_{}, c_{};
};

// Each insertion depends on the order left by the ones before. After "alpha" the roots read alpha,
// first, m, after m, Zed. The sorted insertion of "M" then walks past all texts not greater than
// it, ignoring case, and stops at "Zed".
TEST_F(TreeViewTest, InsertionPlacesItems) {
  HWND t = make_tree(TVS_HASBUTTONS);
  HTREEITEM m = add(t, TVI_ROOT, "m");
  add(t, TVI_ROOT, "Zed", TVI_SORT);
  add(t, TVI_ROOT, "first", TVI_FIRST);
  add(t, TVI_ROOT, "after m", m);
  add(t, TVI_ROOT, "alpha", TVI_SORT);
  add(t, TVI_ROOT, "M", TVI_SORT);  // past the equal "m", before the first greater text
  EXPECT_EQ(tree_dump(t), "alpha\nfirst\nm\nafter m\nM\nZed\n");
  EXPECT_EQ(SendMessageA(t, TVM_GETCOUNT, 0, 0), 6);
  // A parent handle that names no item gives null; the new item does not fall back to the root
  // level.
  EXPECT_EQ(add(t, reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(987654321)), "orphan"), nullptr);
}

TEST_F(TreeViewTest, NavigationOverCollapsedBranches) {
  HWND t = make_tree(TVS_HASBUTTONS | TVS_LINESATROOT);
  build(t);
  // Expanding A alone makes the visible order A, a1, a2, B, C. This is why B is followed by C and
  // not by b1, and why a1x, hidden under the collapsed a1, has no next visible item.
  expand(t, a_, TVE_EXPAND);
  struct Case {
    UINT code;
    HTREEITEM from, expect;
  };
  // TVGN_CHILD with a null item counts the root level as the parent and gives A. The sibling codes
  // ignore expansion, while the VISIBLE codes cross levels: from a2 the next sibling is null but
  // the next visible item is B.
  const std::vector<Case> cases = {
      {TVGN_ROOT, nullptr, a_},          {TVGN_CHILD, a_, a1_},          {TVGN_CHILD, nullptr, a_},
      {TVGN_NEXT, a1_, a2_},             {TVGN_NEXT, a2_, nullptr},      {TVGN_PREVIOUS, b_, a_},
      {TVGN_PARENT, a1x_, a1_},          {TVGN_PARENT, a_, nullptr},     {TVGN_NEXTVISIBLE, a1_, a2_},
      {TVGN_NEXTVISIBLE, a2_, b_},       {TVGN_NEXTVISIBLE, b_, c_},     {TVGN_PREVIOUSVISIBLE, b_, a2_},
      {TVGN_NEXTVISIBLE, a1x_, nullptr}, {TVGN_FIRSTVISIBLE, nullptr, a_}, {TVGN_CARET, nullptr, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(next(t, c.code, c.from), c.expect) << c.code;
}

TEST_F(TreeViewTest, HitTestsByPart) {
  HWND t = make_tree(TVS_HASBUTTONS | TVS_LINESATROOT);
  HIMAGELIST normal = ImageList_Create(16, 16, ILC_COLOR8, 1, 1), states = ImageList_Create(13, 13, ILC_COLOR8, 1, 1);
  SendMessageA(t, TVM_SETIMAGELIST, TVSIL_NORMAL, plat::ToParam(normal));
  SendMessageA(t, TVM_SETIMAGELIST, TVSIL_STATE, plat::ToParam(states));
  build(t);
  TVITEMA it{};
  it.mask = TVIF_STATE | TVIF_HANDLE;
  it.hItem = a1_;
  // The macro shifts the index into bits 12 to 15, so 1 becomes 0x1000, and the mask below limits
  // the change to those bits. Since a1 alone gets a state image, row A shows the layout of an item
  // without one.
  it.state = INDEXTOSTATEIMAGEMASK(1);
  it.stateMask = TVIS_STATEIMAGEMASK;
  SendMessageA(t, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  expand(t, a_, TVE_EXPAND);
  const int row = 17;  // the image height + 1
  EXPECT_EQ(SendMessageA(t, TVM_GETITEMHEIGHT, 0, 0), row);
  // a1 at depth 1: x0 = 2 * 19 = 38; button [19, 38); state [38, 51); image [51, 67); label from 67.
  const int y = row + 3;
  struct Case {
    int x, y;
    HTREEITEM item;
    UINT flags;
  };
  // Row A is at depth 0 and has no state box, so its button is [0, 19), its image [19, 35) and its
  // label starts at 35; x = 25 is therefore the icon there but the button in a1's row. Five
  // visible rows of 17 end at y = 85, so (50, 150) is inside the control but on no item. Outside
  // the 300 by 200 client area the direction flags can combine, as at (-3, 250).
  const std::vector<Case> cases = {
      {5, y, a1_, TVHT_ONITEMINDENT},  {25, y, a1_, TVHT_ONITEMBUTTON},  {40, y, a1_, TVHT_ONITEMSTATEICON},
      {55, y, a1_, TVHT_ONITEMICON},   {70, y, a1_, TVHT_ONITEMLABEL},   {200, y, a1_, TVHT_ONITEMRIGHT},
      {25, 3, a_, TVHT_ONITEMICON},    {40, 3, a_, TVHT_ONITEMLABEL},    {5, 3, a_, TVHT_ONITEMBUTTON},
      {50, 150, nullptr, TVHT_NOWHERE}, {50, -5, nullptr, TVHT_ABOVE},   {350, 5, nullptr, TVHT_TORIGHT},
      {-3, 250, nullptr, TVHT_TOLEFT | TVHT_BELOW},
  };
  for (const Case& c : cases) {
    // A fresh structure for each point keeps the flags of one answer from passing for the next.
    TVHITTESTINFO info{};
    info.pt = POINT{c.x, c.y};
    const auto got = reinterpret_cast<HTREEITEM>(SendMessageA(t, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(got, c.item) << c.x << "," << c.y;
    EXPECT_EQ(info.flags, c.flags) << c.x << "," << c.y;
  }
  // The tree goes first so that the lists are checked after its destruction. The size given to
  // ImageList_Create reserves room but adds no image, so a count of 0 is expected even for a live
  // list; the successful ImageList_Destroy is the real proof that it survived.
  DestroyWindow(t);
  EXPECT_EQ(ImageList_GetImageCount(normal), 0);
  EXPECT_TRUE(ImageList_Destroy(normal)) << "the tree never destroys its lists";
  EXPECT_TRUE(ImageList_Destroy(states));
}

TEST_F(TreeViewTest, ProgrammaticExpansionNotifiesOnlyTheFirstTime) {
  HWND t = make_tree(TVS_HASBUTTONS | TVS_LINESATROOT);
  build(t);
  // The steps share one tree and run in order, each starting from the state the previous one left.
  // Swapping or removing one changes what the later ones should see.
  struct Step {
    const char* name;
    std::function<BOOL()> act;
    BOOL result;
    std::vector<UINT> expect;
    std::string dump_a;  // the line of A after the step
  };
  bool refuse = false;
  // The lambda holds refuse by reference, so a step can change the answer just before it acts. A
  // nonzero answer to TVN_ITEMEXPANDINGA cancels the expansion.
  lists_test::answer() = [&](const NMHDR* h) -> LRESULT { return refuse && h->code == TVN_ITEMEXPANDINGA ? 1 : 0; };
  // A refused first expansion does not count as the first: the next attempt still sends both
  // notifications. Later, refuse is true during the second expansion and the branch opens anyway,
  // which shows that the parent was not asked. The reset removes a1x, a1 and a2, hence three
  // deletions.
  const std::vector<Step> steps = {
      {"first expansion refused", [&] { refuse = true; return expand(t, a_, TVE_EXPAND); }, FALSE,
       {TVN_ITEMEXPANDINGA}, "A"},
      {"first expansion", [&] { refuse = false; return expand(t, a_, TVE_EXPAND); }, TRUE,
       {TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA}, "A [e]"},
      {"plain collapse is silent", [&] { return expand(t, a_, TVE_COLLAPSE); }, TRUE, {}, "A"},
      {"second expansion is silent", [&] { refuse = true; return expand(t, a_, TVE_TOGGLE); }, TRUE, {}, "A [e]"},
      {"collapse-reset removes the children",
       [&] { refuse = false; return expand(t, a_, TVE_COLLAPSE | TVE_COLLAPSERESET); }, TRUE,
       {TVN_DELETEITEMA, TVN_DELETEITEMA, TVN_DELETEITEMA}, "A"},
      {"no children: fails silently", [&] { return expand(t, a_, TVE_EXPAND); }, FALSE, {}, "A"},
  };
  for (const Step& s : steps) {
    notes().clear();
    EXPECT_EQ(s.act(), s.result) << s.name;
    EXPECT_EQ(codes(), s.expect) << s.name;
    const std::string dump = tree_dump(t);
    // A is the first root, so the text up to the first line break is its line, whatever is listed
    // below it.
    EXPECT_EQ(dump.substr(0, dump.find('\n')), s.dump_a) << s.name;
  }
  // Children added again: the flag was cleared, so the next expansion notifies.
  add(t, a_, "again");
  // Cleared after the insertion, so the list compared below holds the expansion alone.
  notes().clear();
  EXPECT_TRUE(expand(t, a_, TVE_EXPAND));
  EXPECT_EQ(codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA}));
  EXPECT_TRUE(state(t, a_) & TVIS_EXPANDEDONCE);
}

TEST_F(TreeViewTest, SelectingAHiddenItemExpandsItsAncestors) {
  HWND t = make_tree(TVS_HASBUTTONS | TVS_LINESATROOT);
  build(t);
  ASSERT_TRUE(SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a1x_)));
  // The ancestors open from the outside in, A before a1, and the selection changes after both are
  // open. In the recorded list, entries 0 and 2 are the two expanding notes and entry 5 is the
  // finished selection change.
  EXPECT_EQ(codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA, TVN_ITEMEXPANDINGA,
                                        TVN_ITEMEXPANDEDA, TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
  EXPECT_EQ(notes()[0].new_item, a_);
  EXPECT_EQ(notes()[2].new_item, a1_);
  // A selection made by message carries TVC_UNKNOWN; the keyboard test expects TVC_BYKEYBOARD for
  // a key press.
  EXPECT_EQ(notes()[5].action, TVC_UNKNOWN);
  EXPECT_EQ(notes()[5].new_item, a1x_);
  EXPECT_EQ(next(t, TVGN_CARET, nullptr), a1x_);
  // A refused change keeps the old selection.
  notes().clear();
  lists_test::answer() = [](const NMHDR* h) -> LRESULT { return h->code == TVN_SELCHANGINGA ? 1 : 0; };
  EXPECT_FALSE(SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(c_)));
  EXPECT_EQ(codes(), (std::vector<UINT>{TVN_SELCHANGINGA}));
  EXPECT_EQ(next(t, TVGN_CARET, nullptr), a1x_);
  // The refusing answer has to go before the stale-handle check below. Otherwise a FALSE there
  // could come from the refusal and not from the dead handle.
  lists_test::answer() = nullptr;
  // Deleting the selected item's branch: children first, then no selection.
  notes().clear();
  ASSERT_TRUE(SendMessageA(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a_)));
  EXPECT_EQ(codes(), (std::vector<UINT>{TVN_DELETEITEMA, TVN_DELETEITEMA, TVN_DELETEITEMA, TVN_DELETEITEMA,
                                        TVN_SELCHANGEDA}));
  // The params give the order of deletion: 111, 11, 12, 1, so each item goes after its whole
  // subtree. The selection change comes last, with the deleted a1x as the old item and null as the
  // new one.
  std::vector<LPARAM> deleted;
  for (const Note& n : notes())
    if (n.code == TVN_DELETEITEMA) deleted.push_back(n.old_param);
  EXPECT_EQ(deleted, (std::vector<LPARAM>{111, 11, 12, 1}));
  EXPECT_EQ(notes().back().old_item, a1x_);
  EXPECT_EQ(notes().back().new_item, nullptr);
  EXPECT_EQ(next(t, TVGN_CARET, nullptr), nullptr);
  EXPECT_FALSE(SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a1_))) << "a stale handle";
  EXPECT_EQ(tree_dump(t), "B\n  b1\nC\n");
}

// The route tree's pattern: refuse selection and expansion when the click is on the check image.
TEST_F(TreeViewTest, MouseRulesWithRefusalsOnTheStateImage) {
  HWND t = make_tree(TVS_HASBUTTONS | TVS_LINESATROOT);
  HIMAGELIST states = ImageList_Create(13, 13, ILC_COLOR8, 1, 1);
  SendMessageA(t, TVM_SETIMAGELIST, TVSIL_STATE, plat::ToParam(states));
  build(t);
  // The three roots get a state image and the children do not, which is why the final dump has #1
  // on A, B and C alone.
  for (HTREEITEM i : {a_, b_, c_}) {
    TVITEMA it{};
    it.mask = TVIF_STATE | TVIF_HANDLE;
    it.hItem = i;
    it.state = INDEXTOSTATEIMAGEMASK(1);
    it.stateMask = TVIS_STATEIMAGEMASK;
    SendMessageA(t, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  }
  // The answer is worked out while the notification is being sent: the message position is turned
  // into client coordinates and hit-tested again. The codes that ask no permission leave early
  // with 0.
  lists_test::answer() = [t](const NMHDR* h) -> LRESULT {
    if (h->code != TVN_SELCHANGINGA && h->code != TVN_ITEMEXPANDINGA) return 0;
    const DWORD pos = GetMessagePos();
    TVHITTESTINFO info{};
    // GetMessagePos packs two signed 16-bit screen coordinates. Without the SHORT cast a negative
    // one would turn into a large positive number.
    info.pt = POINT{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
    ScreenToClient(t, &info.pt);
    SendMessageA(t, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    return (info.flags & TVHT_ONITEMSTATEICON) ? 1 : 0;
  };
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<UINT> expect;
    HTREEITEM selected;
  };
  // The selected column builds up over the cases: B is chosen by the second one and stays selected
  // through the button click, the click beside a label, the refused double click and the right
  // click. Refusing the selection does not suppress NM_CLICK or NM_DBLCLK.
  const std::vector<Case> cases = {
      {"click on the check image is refused", [&] { tree_click(t, b_, TreePart::state_image); },
       {TVN_SELCHANGINGA, NM_CLICK}, nullptr},
      {"click on the label selects", [&] { tree_click(t, b_, TreePart::label); },
       {TVN_SELCHANGINGA, TVN_SELCHANGEDA, NM_CLICK}, b_},
      {"click on the selected item's label", [&] { tree_click(t, b_, TreePart::label); }, {NM_CLICK}, b_},
      {"click on the button toggles", [&] { tree_click(t, a_, TreePart::button); },
       {TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA, NM_CLICK}, b_},
      {"click right of the label", [&] { tree_click(t, c_, TreePart::right); }, {NM_CLICK}, b_},
      {"double click on the label toggles",
       [&] { tree_double_click(t, b_, TreePart::label); },
       {NM_CLICK, NM_DBLCLK, TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA}, b_},
      {"double click on the check image is refused",
       [&] { tree_double_click(t, c_, TreePart::state_image); },
       {TVN_SELCHANGINGA, NM_CLICK, TVN_SELCHANGINGA, NM_DBLCLK}, b_},
      {"right click selects nothing", [&] { tree_rclick(t, c_, TreePart::label); }, {NM_RCLICK}, b_},
  };
  for (const Case& c : cases) {
    // Moving the clock on by a second keeps the click of one case from pairing with the next into
    // a double click. The second and third cases both press B's label and would otherwise be at
    // risk.
    clock_.advance(1000);
    notes().clear();
    c.act();
    pump();
    // Comparing a chosen set of codes keeps other notifications the tree may send out of the
    // expected lists.
    EXPECT_EQ(codes({TVN_SELCHANGINGA, TVN_SELCHANGEDA, TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA, NM_CLICK, NM_DBLCLK,
                     NM_RCLICK}),
              c.expect)
        << c.name;
    EXPECT_EQ(next(t, TVGN_CARET, nullptr), c.selected) << c.name;
  }
  // A was opened by its button and B by the double click on its label. The dump also lists the
  // children of collapsed items, so the [e] mark is what shows expansion.
  EXPECT_EQ(tree_dump(t), "A [e] #1\n  a1\n    a1x\n  a2\nB [e] [s] #1\n  b1\nC #1\n");
  ImageList_Destroy(states);
}

TEST_F(TreeViewTest, KeysMoveOverVisibleItems) {
  HWND t = make_tree(TVS_HASBUTTONS | TVS_LINESATROOT);
  build(t);
  SetFocus(t);
  SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a_));
  struct Step {
    int vk;
    HTREEITEM selected;
    std::string first_line;
  };
  // The right key first opens A without moving, then steps to its first child. The left key goes
  // from a2 to its parent and, pressed again, closes A. With A closed, the down key skips its
  // children and lands on B.
  const std::vector<Step> steps = {
      {VK_RIGHT, a_, "A [e] [s]"}, {VK_RIGHT, a1_, "A [e]"}, {VK_DOWN, a2_, "A [e]"},
      {VK_DOWN, b_, "A [e]"},      {VK_UP, a2_, "A [e]"},    {VK_LEFT, a_, "A [e] [s]"},
      {VK_LEFT, a_, "A [s]"},      {VK_DOWN, b_, "A"},
  };
  for (const Step& s : steps) {
    key(s.vk);
    pump();
    EXPECT_EQ(next(t, TVGN_CARET, nullptr), s.selected) << s.vk;
    const std::string dump = tree_dump(t);
    EXPECT_EQ(dump.substr(0, dump.find('\n')), s.first_line) << s.vk;
  }
  // The last step left B selected, so one more press down moves to C and gives one complete
  // selection change to inspect.
  notes().clear();
  key(VK_DOWN);
  pump();
  ASSERT_EQ(codes({TVN_SELCHANGINGA, TVN_SELCHANGEDA}), (std::vector<UINT>{TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
  EXPECT_EQ(notes().back().action, TVC_BYKEYBOARD);
}

// Sorting with a callback that subtracts (and overflows for far-apart values) or answers nonsense.
int subtracting(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(static_cast<int32_t>(b) - static_cast<int32_t>(a)); }
// Calls every pair equal, so any change of order would come from the sort itself.
int zero(LPARAM, LPARAM, LPARAM) { return 0; }

TEST_F(TreeViewTest, SortChildrenWithAnyCallback) {
  HWND t = make_tree(0);
  // The extreme params differ by 4000000000, which is more than a 32-bit int can hold, so the sign
  // of their difference says nothing about their order.
  const std::vector<std::pair<const char*, LPARAM>> items = {
      {"mid", 5}, {"newest", 2000000000}, {"oldest", -2000000000}, {"low", 1}};
  for (auto& [text, p] : items) add(t, TVI_ROOT, text, TVI_LAST, p);
  TVSORTCB cb{TVI_ROOT, &zero, 0};
  SendMessageA(t, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&cb));
  EXPECT_EQ(tree_dump(t), "mid\nnewest\noldest\nlow\n") << "0 keeps the order";
  cb.lpfnCompare = &subtracting;
  SendMessageA(t, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&cb));
  // The overflowing answers give some order with every item kept.
  std::string dump = tree_dump(t);
  // Finding each text together with a count of 4 shows that no item was lost or doubled, without
  // fixing the order.
  for (auto& [text, p] : items) EXPECT_NE(dump.find(std::string(text) + "\n"), std::string::npos);
  EXPECT_EQ(SendMessageA(t, TVM_GETCOUNT, 0, 0), 4);
  SendMessageA(t, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  EXPECT_EQ(tree_dump(t), "low\nmid\nnewest\noldest\n");
  // The notes were not cleared in this test, so this covers the insertions as well as the three
  // sorts.
  EXPECT_TRUE(notes().empty());
}

TEST_F(TreeViewTest, ColoursHeightsAndTooltips) {
  HWND t = make_tree(TVS_HASBUTTONS);
  HWND quiet = make_tree(TVS_NOTOOLTIPS);
  // The setters answer with the previous colour, and -1 means that none had been set. The second
  // call therefore gives back RGB(1, 2, 3).
  EXPECT_EQ(SendMessageA(t, TVM_SETBKCOLOR, 0, RGB(1, 2, 3)), -1);
  EXPECT_EQ(SendMessageA(t, TVM_SETBKCOLOR, 0, RGB(4, 5, 6)), static_cast<LRESULT>(RGB(1, 2, 3)));
  EXPECT_EQ(SendMessageA(t, TVM_SETTEXTCOLOR, 0, RGB(7, 7, 7)), -1);
  EXPECT_EQ(SendMessageA(t, TVM_GETITEMHEIGHT, 0, 0), kItem);
  // Setting the height answers with the old one, still 16. From here the rows are 20 high and ten
  // of them fit into 200.
  EXPECT_EQ(SendMessageA(t, TVM_SETITEMHEIGHT, 20, 0), kItem);
  EXPECT_EQ(SendMessageA(t, TVM_GETVISIBLECOUNT, 0, 0), 200 / 20);
  EXPECT_EQ(SendMessageA(t, TVM_GETINDENT, 0, 0), kTreeDefaultIndent);
  HWND tip = plat::FromParam<HWND>(SendMessageA(t, TVM_GETTOOLTIPS, 0, 0));
  EXPECT_TRUE(IsWindow(tip));
  EXPECT_EQ(SendMessageA(quiet, TVM_GETTOOLTIPS, 0, 0), 0);
  HTREEITEM x = add(t, TVI_ROOT, "x");
  UpdateWindow(t);
  const auto list = lists_test::faces(t, "tv.row");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].kind, "tv.row");
  EXPECT_EQ(list[0].face.text_color, RGB(7, 7, 7));
  EXPECT_EQ(list[0].face.bk_color, RGB(4, 5, 6));
  RECT r{};
  // TVM_GETITEMRECT takes the item handle in the first bytes of the rectangle that it then fills
  // with the answer. Copying the bytes avoids writing a handle through a RECT pointer. TRUE asks
  // for the label's box and not the whole row.
  std::memcpy(&r, &x, sizeof x);
  ASSERT_TRUE(SendMessageA(t, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.right - r.left, 5 + 6);
  DestroyWindow(t);
  // The tooltip window belongs to the tree and must go with it.
  EXPECT_FALSE(IsWindow(tip));
}

// Rows are real drawing operations: the row in the tree's background colour, the texts in the tree's
// font and text colour, and the selection in COLOR_HIGHLIGHT over the label while the tree has the focus
// (always with TVS_SHOWSELALWAYS).
TEST_F(TreeViewTest, PaintsRowTextsColoursAndSelection) {
  for (const DWORD always : {DWORD{0}, TVS_SHOWSELALWAYS}) {
    SCOPED_TRACE(always);
    HWND t = make_tree(always);
    // Bold differs from a normal-weight font, so the FW_BOLD check on the drawn texts shows that
    // WM_SETFONT reached the painting.
    HFONT bold = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "x");
    SendMessageA(t, WM_SETFONT, plat::ToParam(bold), TRUE);
    SendMessageA(t, TVM_SETBKCOLOR, 0, RGB(4, 5, 6));
    SendMessageA(t, TVM_SETTEXTCOLOR, 0, RGB(7, 7, 7));
    add(t, TVI_ROOT, "alpha");
    HTREEITEM beta = add(t, TVI_ROOT, "beta");
    add(t, TVI_ROOT, "gamma");
    SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(beta));
    RECT label{};
    std::memcpy(&label, &beta, sizeof beta);
    ASSERT_TRUE(SendMessageA(t, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    const POINT on_label{label.left + 2, (label.top + label.bottom) / 2};
    // A point 20 pixels past the label in the same row. It must keep the tree's background colour
    // even while the label is highlighted.
    const POINT right_of_it{label.right + 20, on_label.y};
    UpdateWindow(t);
    const COLORREF lit = GetSysColor(COLOR_HIGHLIGHT), lit_text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    // The unfocused state comes first because the tree is new and has not been given the focus
    // yet. The second pass focuses it and paints again before looking.
    for (const bool focused : {false, true}) {
      SCOPED_TRACE(focused);
      if (focused) {
        SetFocus(t);
        UpdateWindow(t);
      }
      // With TVS_SHOWSELALWAYS both passes expect the highlight; without it, just the focused one.
      // Only the row at index 1, beta, changes its text colour.
      const bool shows = focused || always;
      const auto texts = drawn_texts(t);
      ASSERT_EQ(texts.size(), 3u);
      const char* expected[] = {"alpha", "beta", "gamma"};
      for (size_t k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(texts[k].text, expected[k]);
        EXPECT_EQ(texts[k].font.lfWeight, FW_BOLD);
        EXPECT_EQ(texts[k].color, k == 1 && shows ? lit_text : RGB(7, 7, 7)) << expected[k];
        if (k) EXPECT_GT(texts[k].rect.top, texts[k - 1].rect.top) << "rows top to bottom";
      }
      EXPECT_EQ(color_at(t, on_label), shows ? lit : RGB(4, 5, 6));
      EXPECT_EQ(color_at(t, right_of_it), RGB(4, 5, 6)) << "no full-row selection";
    }
    SetFocus(HWND{});
    // The tree uses the font but does not own it, so the window goes before the font is deleted.
    DestroyWindow(t);
    DeleteObject(bold);
  }
}

// Each row's state image (index - 1) and image (the selected image when selected) are drawn from the
// tree's lists at the top left of their boxes.
TEST_F(TreeViewTest, PaintsStateImagesAndImages) {
  // One strip 16 * count pixels wide is added in a single call, and the list cuts it into count
  // images by its own width. The answer is the index of the first new image, 0 for an empty list.
  // The list keeps its own copy of the pixels, so the strip can be deleted.
  auto make_images = [&](int count) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, count, 0);
    HDC dc = GetDC(parent_);
    HBITMAP strip = CreateCompatibleBitmap(dc, 16 * count, 16);
    ReleaseDC(parent_, dc);
    EXPECT_EQ(ImageList_Add(list, strip, HBITMAP{}), 0);
    DeleteObject(strip);
    return list;
  };
  HWND t = make_tree(TVS_HASBUTTONS | TVS_LINESATROOT);
  const HIMAGELIST normal = make_images(3), states = make_images(2);
  SendMessageA(t, TVM_SETIMAGELIST, TVSIL_NORMAL, plat::ToParam(normal));
  SendMessageA(t, TVM_SETIMAGELIST, TVSIL_STATE, plat::ToParam(states));
  // State image indexes count from 1 and 0 means none, so index 2 draws image 1 of the list. Item
  // b is given no state and leaves no state image to draw.
  HTREEITEM a = add(t, TVI_ROOT, "a", TVI_LAST, 0, INDEXTOSTATEIMAGEMASK(2));
  HTREEITEM b = add(t, TVI_ROOT, "b");
  auto set_images = [&](HTREEITEM item, int image, int selected) {
    TVITEMA it{};
    it.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = item;
    it.iImage = image;
    it.iSelectedImage = selected;
    SendMessageA(t, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  };
  // The numbers make a mix-up visible: a must draw 1 because it is selected, not 0, and b must
  // draw 2 because it is not, not 0.
  set_images(a, 0, 1);
  set_images(b, 2, 0);
  SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
  UpdateWindow(t);

  // The expected positions come from the tree's own part boxes, so this test does not repeat the
  // indent arithmetic.
  plat::win::TreeItemParts pa{}, pb{};
  ASSERT_TRUE(plat::win::TreeItemPartsOf(t, a, &pa));
  ASSERT_TRUE(plat::win::TreeItemPartsOf(t, b, &pb));
  const auto drawn = draw_ops(t, "ImageList_Draw");
  // Three drawings in row order: a's state image, a's image, b's image. The first two both have
  // index 1, so it is the source list that tells them apart.
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].source, states.to_u32());
  EXPECT_EQ(drawn[0].index, 1);
  EXPECT_EQ(drawn[0].rect.left, pa.state.left);
  EXPECT_EQ(drawn[1].source, normal.to_u32());
  EXPECT_EQ(drawn[1].index, 1) << "the selected item shows its selected image";
  EXPECT_EQ(drawn[1].rect.left, pa.image.left);
  EXPECT_EQ(drawn[1].rect.top, pa.image.top);
  EXPECT_EQ(drawn[2].index, 2) << "b has no state image, and shows its image";
  EXPECT_EQ(drawn[2].rect.left, pb.image.left);
  EXPECT_EQ(drawn[2].rect.top, pb.image.top);
  DestroyWindow(t);
  ImageList_Destroy(normal);
  ImageList_Destroy(states);
}

}  // namespace
