// The window dump: what a window tree shows to a user, as text. It reads the windows only through the
// window layer's ordinary calls and messages (GetWindow, GetDlgCtrlID, WM_GETTEXT, BM_GETCHECK, the combo,
// list box, list view and tree view queries), never through a control's own object.
//
// One line per visible window below `root`, depth first in child order, indented by two spaces a level:
//   [id] text                 buttons, statics, edits, group boxes and any other window
//   [id] [x] text / [ ] text   check boxes and radio buttons (an indeterminate box: [-])
//   [id] text                 combo boxes: the selected item's text ("" when none)
//   [id]                      list boxes, list views and tree views, their rows one level deeper:
//                             a list box's items; a list view's column titles (when it shows its
//                             header: report view without LVS_NOCOLUMNHEADER) and then each row's
//                             cells, tab-separated, with [x] or [ ] first in a list with check boxes;
//                             a tree view's items depth first, each indented two more spaces a level
// A disabled window's line ends with " (disabled)". Hidden windows are left out with their children.
// Rows and tree items are read up to kMaxDumpRows a control, texts up to 255 bytes.
#pragma once

#include <plat/win/winuser.h>

#include <initializer_list>
#include <string>

namespace host {

inline constexpr int kMaxDumpRows = 200;

// The dump of root's children (root's own line is left out), each line ending with "\n".
std::string DumpWindowTree(HWND root);

// The column titles a list view shows, tab-separated; "" when it shows no header (not the report view,
// LVS_NOCOLUMNHEADER, or no columns).
std::string ListColumnTitles(HWND list);

// The first descendant of `parent` (depth first) that has a child with each of the ids; null when none.
HWND FindHolder(HWND parent, std::initializer_list<int> ids);

// Delivers what is due now on this thread (messages, timers), bounded.
void PumpDue();

}  // namespace host
