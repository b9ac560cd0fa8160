// Driving tree views as a user would, over the window layer's input (plat/win/input.h). Each helper
// queues input (call plat::testing::pump() to have it handled); the item is scrolled into view first
// (TVM_ENSUREVISIBLE, which may expand its ancestors). A missing item or part fails the test.
#pragma once

#include <plat/testing/win.h>
#include <plat/win/input.h>
#include <plat/win/treeview.h>

#include <string>

namespace plat::testing {

using TreePart = plat::win::input::TreePart;  // the window layer's input (plat/win/input.h)

// The screen point at the middle of a part of the item (right: just right of the label).
POINT tree_point(HWND tree, HTREEITEM item, TreePart part);
void tree_click(HWND tree, HTREEITEM item, TreePart part = TreePart::label);
void tree_double_click(HWND tree, HTREEITEM item, TreePart part = TreePart::label);
void tree_rclick(HWND tree, HTREEITEM item, TreePart part = TreePart::label);
// The tree as text (plat::win::TreeDump).
std::string tree_dump(HWND tree);

}  // namespace plat::testing
