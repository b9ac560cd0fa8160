// The colour rules the find panes share: a list view in the list colour (7) with the text colour (9),
// a rich-edit box in the panel colour (6).
#pragma once

#include <toolkit/appearance.h>
#include <toolkit/owner_draw_rows.h>

namespace lumera::panes_detail {

void ApplyListColours(HWND list, const toolkit::Appearance& appearance);
void ApplyRichEditColour(HWND rich, const toolkit::Appearance& appearance);
// The latched state of a pane's MapTag edit button (owner-draw row 436) and its repaint.
template <typename Pane>
void SetLatched(Pane& pane, int32_t id, bool on) {
  if (toolkit::PaneOwnerDrawEntry* row = pane.OwnerDrawRow(id)) row->state = on ? 1u : 0u;
  if (HWND button = GetDlgItem(pane.m_hWnd, id)) InvalidateRect(button, nullptr, FALSE);
}

}  // namespace lumera::panes_detail
