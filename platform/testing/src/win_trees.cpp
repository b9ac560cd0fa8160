// Tree view input helpers.
#include <plat/testing/win_trees.h>

#include <plat/win/input.h>

namespace plat::testing {

namespace input = plat::win::input;

// An item without a visible point for this part fails the test but does not end it; the caller
// then receives (0, 0).
POINT tree_point(HWND tree, HTREEITEM item, TreePart part) {
  const auto p = input::tree_item_point(tree, item, part);
  EXPECT_TRUE(p.has_value()) << "the item is not visible or has no such part";
  return p.value_or(POINT{});
}

// The part chooses where on the item the click lands. As in the other click helpers here, a failed
// click is only recorded, so later steps of the test still run.
void tree_click(HWND tree, HTREEITEM item, TreePart part) {
  EXPECT_TRUE(input::click_tree_item(tree, item, part)) << "the item is not visible or has no such part";
}

void tree_double_click(HWND tree, HTREEITEM item, TreePart part) {
  EXPECT_TRUE(input::double_click_tree_item(tree, item, part)) << "the item is not visible or has no such part";
}

void tree_rclick(HWND tree, HTREEITEM item, TreePart part) {
  EXPECT_TRUE(input::rclick_tree_item(tree, item, part)) << "the item is not visible or has no such part";
}

std::string tree_dump(HWND tree) { return plat::win::TreeDump(tree); }

}  // namespace plat::testing
