// Tree view input helpers.
#include <plat/testing/win_trees.h>

namespace plat::testing {

POINT tree_point(HWND tree, HTREEITEM item, TreePart part) {
  SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  plat::win::TreeItemParts p{};
  EXPECT_TRUE(plat::win::TreeItemPartsOf(tree, item, &p)) << "the item is not visible";
  RECT r{};
  switch (part) {
    case TreePart::button: r = p.button; break;
    case TreePart::state_image: r = p.state; break;
    case TreePart::image: r = p.image; break;
    case TreePart::label: r = p.label; break;
    case TreePart::right: r = RECT{p.label.right + 2, p.label.top, p.label.right + 4, p.label.bottom}; break;
  }
  EXPECT_LT(r.left, r.right) << "the item has no such part";
  POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(tree, &pt);
  return pt;
}

void tree_click(HWND tree, HTREEITEM item, TreePart part) { click_at(tree_point(tree, item, part)); }

void tree_double_click(HWND tree, HTREEITEM item, TreePart part) {
  const POINT p = tree_point(tree, item, part);
  click_at(p);
  click_at(p);
}

void tree_rclick(HWND tree, HTREEITEM item, TreePart part) { rclick_at(tree_point(tree, item, part)); }

std::string tree_dump(HWND tree) { return plat::win::TreeDump(tree); }

}  // namespace plat::testing
