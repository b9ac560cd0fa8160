// The Radar pane's categories: the check list 308 (several categories), the box 470 (one category),
// and the radar filter the component reads through pRadarHFILTER.
#include <lumera/control/lumera_control.h>
#include <lumera/panes/radar_pane.h>
#include <lumera/resources/find_resources.h>

#include <qvfc/qvfc.h>
#include <typelibs/lumera/radar_categories.h>

#include "radar_pane_ids.h"

namespace lumera {

using namespace radar_ids;

namespace {

// A list view keeps the check box as a state image in bits 12 to 15: 0x2000 is ticked, 0x1000 is
// empty, and a row without a box yet reads 0.
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2), kUnchecked = INDEXTOSTATEIMAGEMASK(1);

int ItemCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

uint32_t ItemBit(HWND list, int i) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = i;
  if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return 0;
  return static_cast<uint32_t>(item.lParam);
}

bool IsChecked(HWND list, int i) {
  return (SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
         kChecked;
}

void SetItemState(HWND list, int i, UINT state, UINT mask) {
  LVITEMA item{};
  item.state = state;
  item.stateMask = mask;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// Fills both controls in one pass, whichever is visible, so a later change of RadarSingleOption
// needs no refill. Once categories_filled_ is set, further calls do nothing until OnDestroy clears
// it.
void CRadarPane::FillCategories() {
  const ControlState* s = state();
  const HWND list = Item(kCategoryList), box = Item(kCategoryBox);
  if (categories_filled_ || !s || !list || !box) return;
  const auto styles = static_cast<DWORD>(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  // With a mask of 0 the message replaces the whole set of extended styles, so the present ones
  // are read first and kept.
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, styles | LVS_EX_CHECKBOXES);
  // The small-icon view lays its items out in column 0: one column as wide as the list.
  RECT client{};
  GetClientRect(list, &client);
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH;
  column.cx = client.right - client.left;
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  int gas_stations = 0;
  for (uint32_t bit : kRadarOfferOrder) {
    const RadarCategory* category = FindRadarCategory(bit);
    // A category needs a label and its bit in RadarOptions: with 0x5, bits 0x1 and 0x4 can appear
    // and 0x2 is left out.
    if (!category || !category->labelId || !(static_cast<uint32_t>(s->RadarOptions) & bit)) continue;
    const std::string label = LumeraControlString(category->labelId).substr(0, kLabelCapacity);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = ItemCount(list);
    item.pszText = const_cast<char*>(label.c_str());
    item.lParam = static_cast<LPARAM>(bit);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    const auto index = static_cast<int>(SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str())));
    if (index >= 0) SendMessageA(box, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(bit));
    if (bit == 0x1 && index >= 0) gas_stations = index;
  }
  SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(gas_stations), 0);
  SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  SetItemState(list, gas_stations, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // This must come before RebuildRadarFilter, which zeroes SelectedFilterBits and collects it
  // again from the controls. The flag is still false here, so OnCategoryChanged ignores the
  // notifications that setting the checks sends and no filter is built from a half-restored list.
  SyncCategoryChecks();
  categories_filled_ = true;
  RebuildRadarFilter();
  UpdateControls();
}

void CRadarPane::SyncCategoryChecks() {
  const ControlState* s = state();
  const HWND list = Item(kCategoryList), box = Item(kCategoryBox);
  if (!s || !list || !box) return;
  const auto chosen = static_cast<uint32_t>(s->SelectedFilterBits);
  // The box holds one choice, so the first entry whose bit is in the mask wins: with 0x5 that is
  // whichever of 0x1 and 0x4 stands first. With no match the box keeps its selection.
  if (s->RadarSingleOption) {
    const int n = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      if (static_cast<uint32_t>(SendMessageA(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) & chosen) {
        SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        break;
      }
    }
    return;
  }
  for (int i = 0, n = ItemCount(list); i < n; ++i)
    SetItemState(list, i, (ItemBit(list, i) & chosen) ? kChecked : kUnchecked, LVIS_STATEIMAGEMASK);
}

void CRadarPane::RebuildRadarFilter() {
  ControlState* s = state();
  const HWND list = Item(kCategoryList), box = Item(kCategoryBox);
  if (!s || !list || !box) return;
  // AddCategory collects the mask again from zero. Without a filter slot, or when FilterCreate
  // fails, it stays 0, the value for which UpdateControls disables Search.
  s->SelectedFilterBits = 0;
  if (!s->pRadarHFILTER) return;
  if (*s->pRadarHFILTER) {
    FilterDestroy(*s->pRadarHFILTER);
    *s->pRadarHFILTER = 0;
  }
  *s->pRadarHFILTER = FilterCreate(QVFC_KIND_INCLUDE);
  if (!*s->pRadarHFILTER) return;
  if (s->RadarSingleOption) {
    const auto selected = static_cast<int>(SendMessageA(box, CB_GETCURSEL, 0, 0));
    if (selected >= 0)
      AddCategory(static_cast<uint32_t>(SendMessageA(box, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0)));
  } else {
    for (int i = 0, n = ItemCount(list); i < n; ++i)
      if (IsChecked(list, i)) AddCategory(ItemBit(list, i));
  }
  UpdateControls();
}

// Records a category twice, in the mask (0x1 with bit 0x4 added gives 0x5) and as its codes in the
// filter, which RebuildRadarFilter must have created first.
void CRadarPane::AddCategory(uint32_t bit) {
  ControlState* s = state();
  const RadarCategory* category = FindRadarCategory(bit);
  if (!s || !category) return;
  s->SelectedFilterBits = static_cast<int32_t>(static_cast<uint32_t>(s->SelectedFilterBits) | bit);
  const HFILTER filter = s->pRadarHFILTER ? *s->pRadarHFILTER : 0;
  for (uint32_t code : category->Codes()) FilterAdd(filter, code);
}

void CRadarPane::OnCategoryChanged(const NMLISTVIEW& change) {
  const ControlState* s = state();
  const HWND list = Item(kCategoryList);
  if (!categories_filled_ || syncing_checks_ || !s || !list || !(change.uChanged & LVIF_STATE)) return;
  const UINT old_check = change.uOldState & LVIS_STATEIMAGEMASK, new_check = change.uNewState & LVIS_STATEIMAGEMASK;
  // Only a step into or out of the ticked state goes on, such as 0x1000 to 0x2000. A new row
  // getting its empty box, 0 to 0x1000, and changes of selection or focus alone stop here.
  if (old_check == new_check || (old_check != kChecked && new_check != kChecked)) return;
  if (new_check == kChecked && s->RadarSingleOption) {
    // Clearing a row sends a change notification back into this method before SetItemState
    // returns. The flag drops those, so the filter is rebuilt once at the end and not once for
    // each row.
    syncing_checks_ = true;
    for (int i = 0, n = ItemCount(list); i < n; ++i)
      if (i != change.iItem && IsChecked(list, i)) SetItemState(list, i, kUnchecked, LVIS_STATEIMAGEMASK);
    syncing_checks_ = false;
    ShowCategoryControl();
  }
  RebuildRadarFilter();
}

void CRadarPane::ShowCategoryControl() {
  const ControlState* s = state();
  if (!Alive() || !s) return;
  const bool single = s->RadarSingleOption != 0;
  ShowWindow(Item(kCategoryList), single ? SW_HIDE : SW_SHOW);
  ShowWindow(Item(kGroup), single ? SW_HIDE : SW_SHOW);
  ShowWindow(Item(kCategoryBox), single ? SW_SHOW : SW_HIDE);
}

}  // namespace lumera
