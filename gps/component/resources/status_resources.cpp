// The Status pane's template 214 (376 x 55 dialog units like the other panes) and the Satellite Info
// template 225 (258 x 55, the room left of the constellation), the fix clips and the tooltip strings.
// Positions, left to right: the speed and heading block, the compass, the read-out, the constellation,
// the fix block with the view switch below it. Satellite Info covers the first three.
#include <gps/component/panes/status_pane.h>

#include "child_template.h"

#include <plat/res/resources.h>
#include <plat/sys/module.h>
#include <plat/win/controls.h>

#include <mutex>

namespace gps::component {

namespace {
// Builds the Status pane and the Satellite Info dialog that can cover its left part, then
// registers both with the fix clips and the tips. The two templates are tied by position: the
// dialog is 258 wide and the constellation starts at 262, so the constellation, the fix block and
// the switch button remain in view while it is shown. CGpsStatusPane::RegisterResources does the
// registering and must run before either window is created.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = kChild | SS_LEFT;

// Speed and heading are each split into a large field for the whole part and a smaller one for the
// tenths, set 7 units lower so that both end on the same line: 6 + 18 = 13 + 11 = 24. The compass,
// read-out and constellation carry SS_NOTIFY because a static control without it lets mouse input
// fall through to its parent.
plat::DialogTemplate StatusTemplate() {
  using namespace status_ids;
  return ChildDialogTemplate(376, 55, {
      {"Button", "", kSpeedFrame, kChild | BS_GROUPBOX, 0, 2, 0, 124, 54},
      {"Static", "Speed:", kSpeedLabel, kLabel, 0, 6, 12, 30, 8},
      {"Static", "Digital Speed", kSpeedWhole, kLabel, 0, 38, 6, 52, 18},
      {"Static", "Static", kSpeedTenths, kLabel, 0, 92, 13, 10, 11},
      {"Static", "km/h", kSpeedUnit, kLabel, 0, 104, 15, 20, 8},
      {"Static", "Heading:", kHeadingLabel, kLabel, 0, 6, 36, 30, 8},
      {"Static", "Digital Heading", kHeadingWhole, kLabel, 0, 38, 30, 52, 18},
      {"Static", "Static", kHeadingTenths, kLabel, 0, 92, 37, 10, 11},
      {"Static", "o", kDegree, kLabel, 0, 104, 31, 6, 8},
      {"Static", "T", kBearing, kLabel, 0, 112, 39, 10, 8},
      {"Static", "", kCompass, kChild | SS_LEFT | SS_NOTIFY, 0, 128, 2, 46, 52},
      {"Static", "", kReadout, kChild | SS_LEFT | SS_NOTIFY, 0, 176, 2, 84, 52},
      {"Static", "", kConstellation, kChild | SS_LEFT | SS_NOTIFY, 0, 262, 2, 50, 52},
      {"Button", "", kFixFrame, kChild | BS_GROUPBOX, 0, 314, 0, 60, 40},
      {"Static", "No GPS Detected", kFixText, kChild | SS_CENTER, 0, 316, 7, 56, 8},
      {"SysAnimate32", "", kFixClip, kChild | ACS_CENTER | ACS_TRANSPARENT, 0, 330, 17, 28, 20},
      {"Button", "Satellite Info", kSwitch, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 314, 42, 60, 12},
  });
}

// Three frames side by side, 2 to 66, 68 to 168 and 170 to 256, fill the 258 units. WS_DISABLED on
// the Almanac frame does not reach the list inside it, since the two are siblings.
plat::DialogTemplate SatelliteInfoTemplate() {
  using namespace satellite_ids;
  // LBS_USETABSTOPS makes tab characters in a row expand to column positions; without it the rows
  // would not line up as columns.
  constexpr DWORD kList = kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_USETABSTOPS;
  return ChildDialogTemplate(258, 55, {
      {"Button", "Dilution of Precision", kDopGroup, kChild | BS_GROUPBOX, 0, 2, 0, 64, 54},
      {"Static", "PDOP:", kPdopLabel, kLabel, 0, 6, 12, 26, 8},
      {"Static", "HDOP:", kHdopLabel, kLabel, 0, 6, 25, 26, 8},
      {"Static", "VDOP:", kVdopLabel, kLabel, 0, 6, 38, 26, 8},
      {"Static", "00.00", kPdop, kLabel, 0, 34, 12, 30, 8},
      {"Static", "00.00", kHdop, kLabel, 0, 34, 25, 30, 8},
      {"Static", "00.00", kVdop, kLabel, 0, 34, 38, 30, 8},
      {"Button", "Satellite Listing", kSatGroup, kChild | BS_GROUPBOX, 0, 68, 0, 100, 54},
      {"ListBox", "", kSatellites, kList, 0, 72, 9, 92, 42},
      {"Button", "Almanac", kAlmanac, kChild | BS_GROUPBOX | WS_DISABLED, 0, 170, 0, 86, 54},
      {"ListBox", "", kChannels, kList, 0, 174, 9, 78, 42},
  });
}
}  // namespace

void CGpsStatusPane::RegisterResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    const HMODULE module = plat::this_module();
    plat::res::RegisterDialog(module, kStatusPaneDialog, StatusTemplate());
    plat::res::RegisterDialog(module, kSatelliteInfoDialog, SatelliteInfoTemplate());
    plat::res::RegisterClip(module, kClipAcquiring, 8);
    // These three clips share the value 4, while the acquiring clip has 8. A further clip needs
    // its own registration here before it can be opened by id.
    for (UINT clip : {kClip2D, kClip3D, kClipNoGps}) plat::res::RegisterClip(module, clip, 4);
    plat::res::RegisterStrings(module, {
                                           {kStrStatusTipBase + 62, "Switch between satellite and status dialogs"},
                                           {kStrStatusTipBase + 56, "Compass"},
                                           {kStrStatusTipBase + 57, "Coordinates of last GPS point"},
                                           {kStrStatusTipBase + 58, "GPS Satellite Constellation"},
                                       });
  });
}

}  // namespace gps::component
