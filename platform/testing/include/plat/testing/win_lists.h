// Driving list views and their headers as a user would; the row clicks are the window layer's input
// (plat/win/input.h). Each helper queues input (like the helpers of <plat/testing/win.h>); call
// plat::testing::pump() to have it handled. Rows are scrolled into view first (LVM_ENSUREVISIBLE, which
// notifies nothing); a missing row or column fails the test.
#pragma once

#include <plat/testing/win.h>
#include <plat/win/commctrl.h>

#include <vector>

namespace plat::testing {

// Left click on row i's label, with kShift / kCtrl held.
void select_row(HWND list, int i, uint32_t modifiers = 0);
// Left click on row i's cell of a column (column 0: its label).
void click_cell(HWND list, int i, int column);
void double_click_row(HWND list, int i);
void rclick_row(HWND list, int i);
// A click on row i's state image (its check box).
void check_item(HWND list, int i);
// The screen point at the middle of row i's cell of a column (column 0: its label).
POINT cell_point(HWND list, int i, int column);
// Header input: a click on a column's item, a drag of its right divider by dx, a double click on it.
void header_click(HWND list, int column);
void header_drag_divider(HWND list, int column, int dx);
void header_divider_double_click(HWND list, int column);
// The list's rows: texts by column, state, image, lParam.
std::vector<plat::win::ListRow> list_rows(HWND list);

}  // namespace plat::testing
