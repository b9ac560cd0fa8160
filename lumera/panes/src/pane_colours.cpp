/*
 * Sends palette colours to a pane's list view or rich-edit box by window message; the control
 * keeps the value, so a changed appearance needs another call.
 */
#include "pane_colours.h"

#include <plat/win/commctrl.h>
#include <plat/win/controls.h>

namespace lumera::panes_detail {

void ApplyListColours(HWND list, const toolkit::Appearance& appearance) {
  if (!list || !IsWindow(list)) return;
  const auto list_colour = static_cast<LPARAM>(appearance.colour(7));
  SendMessageA(list, LVM_SETBKCOLOR, 0, list_colour);
  // Item text has its own background colour, separate from the control's.
  SendMessageA(list, LVM_SETTEXTBKCOLOR, 0, list_colour);
  SendMessageA(list, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(appearance.colour(9)));
}

void ApplyRichEditColour(HWND rich, const toolkit::Appearance& appearance) {
  if (!rich || !IsWindow(rich)) return;
  SendMessageA(rich, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(appearance.colour(6)));
}

}  // namespace lumera::panes_detail
