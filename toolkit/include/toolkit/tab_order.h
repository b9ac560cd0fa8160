// The Tab order from a class's Tab-order table, and the moves the key routines make.
//
// The window of a row is the dialog item of its id; for part 1 (edit) or 2 (combo) the part of a
// "ComboBoxEx32" item, asked with CBEM_GETEDITCONTROL / CBEM_GETCOMBOCONTROL, and only from an item of
// that class (no CBEM_ message goes to any other class). A row qualifies when its flag is set and its
// window exists, is visible and is enabled.
//
// Next and previous visit every other row once in cyclic order (wrapping after the last row); a window
// without a row, or with no other qualifying row, answers itself.
#pragma once

#include <toolkit/owner_draw_rows.h>

#include <plat/win/winuser.h>

#include <span>

namespace toolkit {

HWND WindowOfRow(HWND dialog, int32_t id, int32_t part);
bool QualifiesAsTabStop(HWND h);

HWND FirstTabStop(HWND dialog, std::span<const TabStopEntry> rows);
HWND LastTabStop(HWND dialog, std::span<const TabStopEntry> rows);
HWND NextTabStop(HWND dialog, std::span<const TabStopEntry> rows, HWND from);
HWND PrevTabStop(HWND dialog, std::span<const TabStopEntry> rows, HWND from);
// A row with this id and its flag set.
bool IsTabStopRow(std::span<const TabStopEntry> rows, int32_t id);

// The focus moved by a key: SetFocus and select all of the window's text (EM_SETSEL 0, -1).
void FocusAndSelectAll(HWND h);
// Down on a WS_GROUP child: the next item of its group, `active` made the active window, the item
// clicked (BM_CLICK). Answers the item, or null when the child is not a group start or has no other
// item.
HWND ClickNextGroupItem(HWND dialog, HWND child, HWND active);

}  // namespace toolkit
