// The rows of the static window tables a control or pane class declares: owner-drawn buttons, tooltips
// and the Tab order. The shared code (painters, CCompositeControlImpl, CPaneDialogImpl) reads them; a
// class only declares them as fixed-size arrays, whose loops run over exactly their rows.
#pragma once

#include <plat/win/winuser.h>

#include <cstdint>
#include <span>

namespace toolkit {

// ODB flags: the flags word of an owner-draw row.
inline constexpr uint32_t ODB_TEXT = 0x1;            // draw the window text
inline constexpr uint32_t ODB_LATCH = 0x2;           // pressed look from bit 0 of the state word
inline constexpr uint32_t ODB_BOLD_DOWN = 0x4;       // with ODB_TEXT: bold while pressed
inline constexpr uint32_t ODB_BOLD_UP = 0x8;         // with ODB_TEXT: bold while released
inline constexpr uint32_t ODB_NOFOCUSRECT = 0x10;    // never a focus rectangle
inline constexpr uint32_t ODB_NOINSET = 0x100;       // paint the full client rectangle
inline constexpr uint32_t ODB_HOTFRAME = 0x200;      // hot frame drawn in the parent's DC, 1 pixel outside
inline constexpr uint32_t ODB_HILITE_DOWN = 0x400;   // pressed: brush 1 and colour 1
inline constexpr uint32_t ODB_HILITE_UP = 0x800;     // released: brush 1 and colour 1
inline constexpr uint32_t ODB_ALTTEXT = 0x1000;      // text word-wrapped and centred both ways
inline constexpr uint32_t ODB_BOLD = 0x2000;         // labels: bold
inline constexpr uint32_t ODB_BOLD_ENABLED = 0x4000;   // with ODB_TEXT: bold while enabled
inline constexpr uint32_t ODB_BOLD_DISABLED = 0x8000;  // with ODB_TEXT: bold while disabled
inline constexpr uint32_t ODB_ARROWRIGHT = 0x10000;  // small right arrow 10 pixels from the right edge
inline constexpr uint32_t ODB_ARROWLEFT = 0x20000;   // small left arrow 5 pixels from the left edge
inline constexpr uint32_t ODB_COLORSWATCH = 0x40000;  // fill with the swatch colour
inline constexpr uint32_t ODB_ICONOFFSET = 0x80000;   // icon 5 pixels left and 1 up

// Row kinds. 1 to 6 mean the same to both dispatchers; 7 to 10 differ (see painters.h).
inline constexpr int32_t ODK_END = 0;
inline constexpr int32_t ODK_FLATBUTTON = 1;
inline constexpr int32_t ODK_BITMAPBUTTON = 2;
inline constexpr int32_t ODK_STYLEDBUTTON = 3;
inline constexpr int32_t ODK_BITMAPTEXTBUTTON = 4;
inline constexpr int32_t ODK_ICONTEXTBUTTON = 5;
inline constexpr int32_t ODK_ICONTEXTBUTTON2 = 6;
inline constexpr int32_t ODK_TABBUTTON = 10;  // control tables

// A pane class's owner-draw row. Kind 0 ends the table.
struct PaneOwnerDrawEntry {
  int32_t kind;
  int32_t id;
  int32_t image_normal;
  int32_t image_pressed;
  int32_t image_disabled;
  int32_t extra;  // the swatch colour of a colour button; passed on to the bitmap-and-text painter
  int32_t cx, cy;
  uint32_t flags;
  uint32_t state;  // bit 0: latched down
};

// A composite control's owner-draw row. Kind 0 ends the table.
struct ControlOwnerDrawEntry {
  int32_t kind;
  int32_t id;
  int32_t image_enabled;
  int32_t image_disabled;
  int32_t reserved;
  int32_t cx, cy;
  uint32_t flags;
  uint32_t state;
  int32_t tab_position;  // 1..8 for tab buttons
};

// Tooltip kinds and the parts of a row's window.
inline constexpr int32_t kToolTipPlainText = 0, kToolTipCallback = 1, kToolTipStringResource = 2;
inline constexpr int32_t kPartControl = 0, kPartComboExEdit = 1, kPartComboExCombo = 2;

struct PaneToolTipEntry {
  int32_t id;
  uint32_t text_id;  // kind 2
  const char* text;  // kind 0
  int32_t kind;
  int32_t part;  // kind 2: the window of this part gets the tool
};

struct ControlToolTipEntry {
  int32_t id;
  uint32_t text_id;
  const char* text;
  int32_t kind;
};

// A Tab-order row: flag 0 keeps the row out of the Tab order (it is still subclassed).
struct TabStopEntry {
  int32_t id;
  uint8_t flag;
  int32_t part;
};
using PaneTabStopEntry = TabStopEntry;
using ControlTabStopEntry = TabStopEntry;

// The row of an id in an owner-draw table (kind 0 ends it); null when none.
template <typename Row>
Row* FindOwnerDrawRow(std::span<Row> rows, int32_t id) {
  for (Row& row : rows) {
    if (row.kind == ODK_END) break;
    if (row.id == id) return &row;
  }
  return nullptr;
}

}  // namespace toolkit
