// The GPS control's dialog templates: dialog 105 (the four owner-drawn tab buttons, room for the widest
// pane, 251 at 376 x 55 dialog units, right of x = 78 pixels), and the four panes' templates.
#include <gps/component/control/gps_control.h>
#include <gps/component/panes/average_pane.h>
#include <gps/component/panes/gps_log_pane.h>
#include <gps/component/panes/settings_pane.h>
#include <gps/component/panes/status_pane.h>
#include <gps/component/widgets/widget_resources.h>

#include <plat/res/resources.h>
#include <plat/sys/module.h>
#include <plat/win/controls.h>

#include <mutex>

namespace gps::component {

namespace {
constexpr DWORD kTabButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;

plat::DialogTemplate ControlTemplate() {
  plat::DialogTemplate t;
  t.style = WS_CHILD | WS_VISIBLE;
  t.ex_style = WS_EX_CONTROLPARENT;
  // 78 px = 52 DLU of tab column; 376 DLU of pane and 2 DLU of margin; 55 DLU of pane and 4 DLU margin.
  t.cx = 52 + 376 + 2;
  t.cy = 59;
  t.items = {
      {"Button", "Settings", kTabSettings, kTabButton, 0, 2, 1, 46, 12},
      {"Button", "Status", kTabStatus, kTabButton, 0, 1, 26, 46, 12},
      {"Button", "GPS Log", kTabGpsLog, kTabButton, 0, 1, 14, 46, 12},
      {"Button", "Average", kTabAverage, kTabButton, 0, 1, 39, 46, 12},
  };
  return t;
}

}  // namespace

void RegisterGpsControlResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterWidgetResources();
    const HMODULE module = plat::this_module();
    plat::res::RegisterDialog(module, kGpsControlDialog, ControlTemplate());
    CGpsSettingsPane::RegisterResources();
    CGpsStatusPane::RegisterResources();
    CGpsLogPane::RegisterResources();
    CAveragePane::RegisterResources();
  });
}

}  // namespace gps::component
