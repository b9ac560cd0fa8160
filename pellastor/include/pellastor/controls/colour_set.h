// The colour record the report's windows pass down their window tree (WMX_SETCOLORS): eight colour slots,
// each with a "set" flag, and solid brushes for the three background slots.
//
// A record owns the brushes it created and deletes them when a slot is set again or the record goes; a
// borrowed brush (a stock object or another record's brush) is never deleted by this record.
#pragma once

#include <plat/win/winuser.h>

#include <cstdint>

namespace pellastor {

// The private messages of the report's colour dialogs and the controls that take their colours.
inline constexpr UINT WMX_SETDLGCOLOR = 0x80C8;    // wParam COLORREF: slots 0 and 1
inline constexpr UINT WMX_SETTEXTCOLOR = 0x80C9;   // wParam COLORREF: slot 7
inline constexpr UINT WMX_SETCOLORS = 0x80CA;      // wParam const DlgColorSet*; lParam 0 own brushes, else borrow
inline constexpr UINT WMX_RELAYTOOLTIP = 0x8190;   // lParam MSG*
inline constexpr UINT WMX_ADDTOOLTIP = 0x8191;     // wParam string id, lParam CWnd* of the child
inline constexpr UINT WMX_REMOVETOOLTIP = 0x8192;  // lParam CWnd* of the child

// The slots by the names of the control's SetColors parameters.
enum ColourSlot : int {
  kDlgNormal = 0,   // nDlgColor: dialog background, normal face (brush 0)
  kDlgSelected = 1, // sDlgColor: dialog background, selected face (brush 1)
  kListBox = 2,     // listBoxColor: edit and list backgrounds (brush 2)
  kNormal = 3,      // nColor: button face
  kSelected = 4,    // sColor: pushed / checked face
  kHot = 5,         // hColor: hot face
  kDisabled = 6,    // dColor: disabled face
  kText = 7,        // textColor
};
inline constexpr int kColourSlots = 8;
inline constexpr int kBrushSlots = 3;

struct DlgColorSet {
  uint32_t set[kColourSlots] = {};
  HBRUSH brushes[kBrushSlots] = {};
  COLORREF colours[kColourSlots] = {};
  uint32_t borrowed[kBrushSlots] = {};

  DlgColorSet() = default;
  ~DlgColorSet();
  DlgColorSet(const DlgColorSet&) = delete;
  DlgColorSet& operator=(const DlgColorSet&) = delete;

  // The dialogs' starting record: slots 0 and 1 the button face with the stock gray brush, slot 2 the
  // window colour with the stock white brush (all three borrowed and set); slots 3-6 the button face and
  // slot 7 the window text, not set.
  void SetDialogDefaults();
  // Sets a slot; slots 0-2 get a new solid brush of the colour.
  void SetColour(int slot, COLORREF colour);
  // Sets a background slot with a brush it does not own (borrowed: never deleted here).
  void SetBorrowedBrush(int slot, COLORREF colour, HBRUSH brush);
  // Applies another record: set background slots (borrowing its brushes when `borrow` and it has one,
  // else making own ones), the text slot, slot 3 (which also fills unset slots 4-6), then slots 4-6.
  void Apply(const DlgColorSet& from, bool borrow);

 private:
  void ReleaseBrush(int slot);
};

}  // namespace pellastor
