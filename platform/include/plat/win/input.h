// Input as a user makes it: clicks, right clicks and double clicks, keys, typed text, a combo box
// choice, clicks on list view rows and tree view items and a list view check box, queued on the calling thread's input queue (plat::win::QueueInput), so that hooks, TranslateMessage and
// the window layer's mouse rules see them as they see real input. For programs that drive their own
// windows (qvhost acting as a user); the test library's helpers of the same names sit on top of these.
//
// Nothing is handled until the caller's message loop or pump delivers it; choose_combo_item alone
// delivers what is due (plat::DeliverOneDue) between its steps, as a drop-down list must be open before
// an item can be picked. Keyboard input goes to the focus window (the active top-level window when none
// has the focus); mouse input to the window under the point (or the capture).
#pragma once

#include <plat/base/export.h>
#include <plat/win/treeview.h>
#include <plat/win/winuser.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace plat::win::input {

enum Modifier : uint32_t { kShift = 1, kCtrl = 2, kAlt = 4 };

PLAT_API void key_down(int vk);
PLAT_API void key_up(int vk);
// Down and up, with kShift / kCtrl / kAlt held around it.
PLAT_API void key(int vk, uint32_t modifiers = 0);
// US key mapping with Shift; "\n" is Enter, "\t" Tab, "\b" Backspace; characters without a key are
// queued as WM_CHAR.
PLAT_API void type_text(std::string_view text);
// One character as WM_CHAR alone, without a key (as an input method delivers it).
PLAT_API void type_char(char ch);

PLAT_API POINT center_of(HWND h);  // screen point
PLAT_API void mouse_move(POINT screen);
PLAT_API void mouse_down(POINT screen, int button = VK_LBUTTON);
PLAT_API void mouse_up(POINT screen, int button = VK_LBUTTON);
PLAT_API void click_at(POINT screen);
PLAT_API void click(HWND h);
// Right button down and up: WM_RBUTTONDOWN, WM_RBUTTONUP.
PLAT_API void rclick_at(POINT screen);
PLAT_API void rclick(HWND h);
// Two left clicks at one point: WM_LBUTTONDOWN, WM_LBUTTONUP, then WM_LBUTTONDBLCLK (for a window class
// with CS_DBLCLKS; else a second WM_LBUTTONDOWN), WM_LBUTTONUP.
PLAT_API void double_click_at(POINT screen);
PLAT_API void double_click(HWND h);

// List view rows, the row scrolled into view first (LVM_ENSUREVISIBLE, which notifies nothing). The
// point is the middle of row i's cell of a column (column 0: its label); the list view turns the clicks
// into its notifications (NM_CLICK, NM_RCLICK, NM_DBLCLK with the item and sub-item). Each answers false
// and queues nothing when the list has no such row or column.
PLAT_API std::optional<POINT> row_point(HWND list, int i, int column = 0);
// A left click, with kShift / kCtrl held around it.
PLAT_API bool click_row(HWND list, int i, int column = 0, uint32_t modifiers = 0);
PLAT_API bool rclick_row(HWND list, int i, int column = 0);
PLAT_API bool double_click_row(HWND list, int i, int column = 0);

// Tree view items, scrolled into view first (TVM_ENSUREVISIBLE, which may expand its ancestors). The
// point is the middle of a part of the item (right: just right of the label); the tree view turns the
// clicks into its notifications (NM_CLICK, NM_RCLICK, NM_DBLCLK, selection and expansion). Each answers
// false and queues nothing when the item or the part is not there.
enum class TreePart { button, state_image, image, label, right };
PLAT_API std::optional<POINT> tree_item_point(HWND tree, HTREEITEM item, TreePart part = TreePart::label);
PLAT_API bool click_tree_item(HWND tree, HTREEITEM item, TreePart part = TreePart::label);
PLAT_API bool rclick_tree_item(HWND tree, HTREEITEM item, TreePart part = TreePart::label);
PLAT_API bool double_click_tree_item(HWND tree, HTREEITEM item, TreePart part = TreePart::label);

// The screen point of a combo box's drop button (its right end).
PLAT_API POINT combo_button(HWND combo);
// Presses the combo box's drop button (it drops down), delivers what is due, picks the item as a user
// does in the list, releases the button and delivers again. False when the list has no such item.
PLAT_API bool choose_combo_item(HWND combo, int index);
// A click on row i's state image (its check box) of a list view, the row scrolled into view first.
PLAT_API void check_item(HWND list, int i);

}  // namespace plat::win::input
