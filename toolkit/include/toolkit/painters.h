// The owner-draw painters and the two table dispatchers.
//
// A painter draws one owner-drawn item with plain GDI calls on the DRAWITEMSTRUCT's DC and answers true
// when it painted. Window texts are read into buffers of 128 bytes (buttons) and 512 bytes (labels), so a
// longer text is cut at 127 or 511 characters. Bitmaps are loaded from the module given (the
// deliverable's own, plat::this_module()) for one painting and freed after it; icons are loaded shared
// (the window layer owns them) and kept in the descriptor until its image id changes.
//
// Colour arrays: colours[0..5] = appearance values 5..10 (0 field background, 1 panel background, 4 text
// colour); brushes[0..1] = values 3, 4 (field brush, panel brush). A brush of 0 fills nothing.
//
// The hot window (the button under the mouse) gets a black frame; other buttons a frame in colour 1.
#pragma once

#include <toolkit/appearance.h>
#include <toolkit/owner_draw_rows.h>

#include <plat/win/gdi.h>

#include <array>
#include <span>

namespace toolkit {

inline constexpr int kButtonTextBuffer = 128;  // at most 127 characters
inline constexpr int kLabelTextBuffer = 512;   // at most 511 characters

// One per control or pane, refilled from the row before each painting.
struct OwnerDrawButtonDesc {
  HICON icon{};          // the loaded icon (shared: never destroyed here)
  int32_t image_id = 0;  // the resource id of `icon`; 0 none
  int cx = 0, cy = 0;    // image size in pixels (0: no size)
  std::array<COLORREF, 6> colours{};
  std::array<HBRUSH, 2> brushes{};
  HWND hot{};
  HFONT font{};
  uint32_t flags = 0;
  uint32_t state = 0;  // bit 0: latched down
  COLORREF swatch = 0;

  // Loads the icon of `id` at cx x cy from `module` unless it is the one loaded. -1 clears the image (no
  // icon is drawn); 0 keeps nothing either.
  void LoadIcon(HMODULE module, int32_t id);
};

// The pressed state: bit 0 of `state` with ODB_LATCH, else ODS_SELECTED.
bool IsPressed(uint32_t flags, uint32_t state, UINT item_state);

// Only with ODB_TEXT (else the normal font): bold when pressed and ODB_BOLD_DOWN or released and
// ODB_BOLD_UP; then bold when the window is disabled and ODB_BOLD_DISABLED or enabled and
// ODB_BOLD_ENABLED.
HFONT PickItemFont(uint32_t flags, uint32_t state, UINT item_state, bool window_enabled, HFONT normal, HFONT bold);

// Kind 1 and any owner-drawn button without a row. Fills the inset client rectangle with brush 0 for
// every control type, then answers false for anything but ODT_BUTTON. `font` 0: the DC's font.
bool PaintFlatButton(const DRAWITEMSTRUCT& dis, std::span<const COLORREF, 6> colours,
                     std::span<const HBRUSH, 2> brushes, HWND hot, HFONT font = HFONT{});
// Kind 2: the bitmap `bitmap_id` of `module`, centred.
bool PaintBitmapButton(HMODULE module, int32_t bitmap_id, const DRAWITEMSTRUCT& dis,
                       std::span<const COLORREF, 6> colours, std::span<const HBRUSH, 2> brushes, HWND hot);
// Kind 3 and control kind 10.
bool PaintStyledButton(const OwnerDrawButtonDesc& desc, const DRAWITEMSTRUCT& dis);
// Kind 4 and pane kind 7. `extra` is the row's extra value (not used for drawing).
bool PaintBitmapTextButton(const OwnerDrawButtonDesc& desc, HMODULE module, int32_t bitmap_id,
                           const DRAWITEMSTRUCT& dis, int32_t extra);
// Kinds 5 and 6, control kind 9.
bool PaintIconTextButton(const OwnerDrawButtonDesc& desc, const DRAWITEMSTRUCT& dis);
// Pane kind 8, control kind 7: ODT_BUTTON only; word-wrapped text centred vertically as a measured block.
bool PaintLabelButton(const OwnerDrawButtonDesc& desc, const DRAWITEMSTRUCT& dis);
// Pane kind 9, control kind 8: visible ODT_STATIC only; one line with DT_WORD_ELLIPSIS.
bool PaintEllipsisLabel(const OwnerDrawButtonDesc& desc, const DRAWITEMSTRUCT& dis);
// Pane kind 10: a colour swatch (the row's extra value) inside a flat button; a row size of cx x cy
// centres a swatch of that size, else the swatch fills the inner rectangle.
bool PaintColorButton(const OwnerDrawButtonDesc& desc, const PaneOwnerDrawEntry& row, const DRAWITEMSTRUCT& dis);

// The pane dispatcher: the first row whose id is the item's and whose kind is 1 to 10 (kind 0 ends the
// table) fills `desc` and calls its painter. No row: false, nothing drawn.
bool DispatchPaneOwnerDraw(std::span<const PaneOwnerDrawEntry> rows, const DRAWITEMSTRUCT& dis,
                           OwnerDrawButtonDesc& desc, const Appearance& appearance, HWND hot, HMODULE module);
// The control dispatcher; `control_bk` is the control's GetControlBkColor (kind 10 with ODB_COLORSWATCH).
bool DispatchControlOwnerDraw(std::span<const ControlOwnerDrawEntry> rows, const DRAWITEMSTRUCT& dis,
                              OwnerDrawButtonDesc& desc, const Appearance& appearance, HWND hot, HMODULE module,
                              COLORREF control_bk);

}  // namespace toolkit
