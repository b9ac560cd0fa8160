// The colour record: slots, flags and the brushes it owns.
#include <pellastor/controls/colour_set.h>

#include <plat/win/gdi.h>

namespace pellastor {

// Keeps one colour and one set flag per slot, and for the first kBrushSlots slots a brush as well.
// A brush is either made here and deleted here, or borrowed and just forgotten; the borrowed flag
// decides which.
DlgColorSet::~DlgColorSet() {
  for (int i = 0; i < kBrushSlots; ++i) ReleaseBrush(i);
}

void DlgColorSet::ReleaseBrush(int slot) {
  if (brushes[slot] && !borrowed[slot]) DeleteObject(brushes[slot]);
  brushes[slot] = HBRUSH{};
  borrowed[slot] = 0;
}

void DlgColorSet::SetDialogDefaults() {
  SetBorrowedBrush(kDlgNormal, GetSysColor(COLOR_BTNFACE), HBRUSH(GetStockObject(GRAY_BRUSH)));
  SetBorrowedBrush(kDlgSelected, GetSysColor(COLOR_BTNFACE), HBRUSH(GetStockObject(GRAY_BRUSH)));
  SetBorrowedBrush(kListBox, GetSysColor(COLOR_WINDOW), HBRUSH(GetStockObject(WHITE_BRUSH)));
  for (int i = kNormal; i <= kDisabled; ++i) {
    colours[i] = GetSysColor(COLOR_BTNFACE);
    // The flag stays 0 for a default, so Apply does not pass it on as a chosen colour.
    set[i] = 0;
  }
  colours[kText] = GetSysColor(COLOR_WINDOWTEXT);
  set[kText] = 0;
}

void DlgColorSet::SetColour(int slot, COLORREF colour) {
  if (slot < 0 || slot >= kColourSlots) return;
  colours[slot] = colour;
  set[slot] = 1;
  if (slot < kBrushSlots) {
    ReleaseBrush(slot);
    brushes[slot] = CreateSolidBrush(colour);
  }
}

void DlgColorSet::SetBorrowedBrush(int slot, COLORREF colour, HBRUSH brush) {
  if (slot < 0 || slot >= kBrushSlots) return;
  ReleaseBrush(slot);
  colours[slot] = colour;
  set[slot] = 1;
  brushes[slot] = brush;
  borrowed[slot] = 1;
}

void DlgColorSet::Apply(const DlgColorSet& from, bool borrow) {
  // Borrowing from itself would release a brush and then go on using it.
  if (&from == this) return;
  for (int i = 0; i < kBrushSlots; ++i) {
    if (!from.set[i]) continue;
    if (borrow && from.brushes[i])
      SetBorrowedBrush(i, from.colours[i], from.brushes[i]);
    else
      SetColour(i, from.colours[i]);
  }
  if (from.set[kText]) SetColour(kText, from.colours[kText]);
  // The normal colour fills in for button states the record leaves unset. With normal and hot set,
  // selected and disabled take the normal colour and hot gets its own in the last loop.
  if (from.set[kNormal]) {
    SetColour(kNormal, from.colours[kNormal]);
    for (int i = kSelected; i <= kDisabled; ++i)
      if (!from.set[i]) SetColour(i, from.colours[kNormal]);
  }
  for (int i = kSelected; i <= kDisabled; ++i)
    if (from.set[i]) SetColour(i, from.colours[i]);
}

}  // namespace pellastor
