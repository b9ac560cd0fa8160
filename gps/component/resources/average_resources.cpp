// The Average pane's template 251 (376 x 55 dialog units), its tooltip strings 260-268 and the three
// pictures of the "Select Points" toggle 296 (16 x 16: an arrow over a dot; normal in black, pressed in
// navy, disabled in grey, on white, which the painter takes as transparent).
#include <gps/component/panes/average_pane.h>

#include "child_template.h"

#include <plat/res/resources.h>
#include <plat/sys/module.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>
#include <plat/win/gdi.h>

#include <mutex>
#include <vector>

namespace gps::component {

namespace {
// Builds the Average pane's dialog template, draws the three pictures of its Select toggle in
// memory, and registers both with the tooltip strings under this module.
// CAveragePane::RegisterResources is the way in; the helpers above it only return values and keep
// no state. Registration has to come before a pane is created from kAveragePaneDialog, since that
// id has no template until then.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;

// The items form three columns: 2 to 152 for the list and Open, 156 to 288 for the Edit Points
// frame, and 292 to 374 for Save and the read-out. Keyboard tabbing follows the order of the
// WS_TABSTOP rows, so moving a row changes it.
plat::DialogTemplate AverageTemplate() {
  using namespace average_ids;
  return ChildDialogTemplate(376, 55, {
      {"SysListView32", "", kList, kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 2, 1, 150, 38},
      {"Button", "Open", kOpen, kButton, 0, 2, 41, 40, 12},
      {"Button", "Edit Points", kEditGroup, kChild | BS_GROUPBOX, 0, 156, 0, 132, 54},
      {"Button", "", kSelect, kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 160, 9, 14, 12},
      {"Static", "Select Points", kSelectLabel, kChild | SS_LEFT, 0, 176, 11, 46, 8},
      {"Button", "Undo", kUndo, kButton, 0, 224, 9, 30, 12},
      {"Button", "Redo", kRedo, kButton, 0, 256, 9, 30, 12},
      {"Button", "Average", kAverage, kButton, 0, 160, 23, 40, 12},
      {"Button", "Delete", kDelete, kButton, 0, 202, 23, 40, 12},
      {"Button", "Clear All", kClearAll, kButton, 0, 244, 23, 42, 12},
      {"Static", "Point label:", kLabelCaption, kChild | SS_LEFT, 0, 160, 40, 40, 8},
      {"Edit", "", kLabel, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 202, 38, 84, 12},
      {"Button", "Save", kSave, kButton, 0, 292, 2, 30, 12},
      {"Static", "Save to Active Draw Layer", kSaveLabel, kChild | SS_LEFT, 0, 324, 2, 50, 16},
      {"Static", "", kReadout, kChild | SS_SUNKEN, 0, 292, 20, 82, 34},
  });
}

std::vector<COLORREF> SelectPicture(COLORREF ink) {
  constexpr int kSide = 16;
  std::vector<COLORREF> pixels(kSide * kSide, 0xFFFFFF);
  // There is no bounds check, so the loops below must stay within 0 to 15; an x of 16 would land
  // in the next row.
  auto set = [&](int x, int y) { pixels[static_cast<size_t>(y * kSide + x)] = ink; };
  // Row y fills columns 1 to y, capped at 8: row 5 sets 1 to 5, and rows 8 to 10 each set 1 to 8.
  for (int y = 1; y < 11; ++y)  // the arrow: a right triangle pointing up-left
    for (int x = 1; x <= y && x < 9; ++x) set(x, y);
  for (int y = 11; y < 15; ++y)  // the dot
    for (int x = 11; x < 15; ++x) set(x, y);
  return pixels;
}
}  // namespace

void CAveragePane::RegisterResources() {
  static std::once_flag once;
  // Later calls do nothing. If the lambda throws, the flag stays unset and the next call runs
  // every step again.
  std::call_once(once, [] {
    const HMODULE module = plat::this_module();
    plat::res::RegisterDialog(module, kAveragePaneDialog, AverageTemplate());
    plat::win::RegisterBitmap(module, kSelectBitmapNormal, 16, 16, SelectPicture(0x000000));
    // COLORREF holds blue in its high byte, so 0x800000 is navy, not dark red.
    plat::win::RegisterBitmap(module, kSelectBitmapPressed, 16, 16, SelectPicture(0x800000));
    plat::win::RegisterBitmap(module, kSelectBitmapDisabled, 16, 16, SelectPicture(0x808080));
    plat::res::RegisterStrings(module, {
                                           {kStrAverageList, "Select a log file to display in the map display"},
                                           {kStrAverageOpen, "Open the selected log file(s)"},
                                           {kStrAverageSelect, "Select existing points"},
                                           {kStrAverageAverage, "Average selected points"},
                                           {kStrAverageDelete, "Delete selected point(s)"},
                                           {kStrAverageClear, "Clear all existing points"},
                                           {kStrAverageLabel, "Type a text label for the Averaged Point"},
                                           {kStrAverageSave, "Save averaged points onto the current draw layer"},
                                       });
  });
}

}  // namespace gps::component
