/*
 * Holds the component's English interface text in code and registers it as string resources of
 * this module, to be looked up by id. A lookup through ModuleString triggers the registration
 * itself, so its callers need no setup. A command's text, help and shortcut share one offset from
 * their three base ids, so the groups must be kept in step.
 */
#include <gps/component/module_strings.h>

#include <plat/res/resources.h>
#include <plat/sys/module.h>

#include <mutex>

namespace gps::component {

// Threads that arrive during the first call wait until the table is in place. If registration
// throws, the next call runs it again.
void RegisterModuleStrings() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Shortcuts are toggles: offsets 0 and 1 share one key, and 4, 5 and 7 another. Offsets 2, 3
    // and 6 have no shortcut entry.
    plat::res::RegisterStrings(
        plat::this_module(),
        {
            {kStrCaption, "GPS"},
            {kStrKeyStartStop, "Start/Stop GPS toggle."},
            {kStrKeyAutoPan, "GPS Autopan On/Off toggle."},
            {kStrLogsFolder, "GPSLogs"},
            {kStrCancel, "Cancel"},
            {kStrMenuText, "GPS"},
            {kStrMenuHelp, "Voice commands to operate GPS."},
            {kStrCommandText + 0, "Start GPS."},
            {kStrCommandText + 1, "Stop GPS."},
            {kStrCommandText + 2, "GPS Status."},
            {kStrCommandText + 3, "Monitor GPS."},
            {kStrCommandText + 4, "Center on GPS."},
            {kStrCommandText + 5, "Stop Centering on GPS."},
            {kStrCommandText + 6, "Clear GPS."},
            {kStrCommandText + 7, "Stop Center on GPS."},
            {kStrCommandHelp + 0, "Starts GPS tracking."},
            {kStrCommandHelp + 1, "Stops GPS tracking."},
            {kStrCommandHelp + 2, "Displays the GPS Status dialog box."},
            {kStrCommandHelp + 3, "Displays the GPS Monitor dialog box."},
            {kStrCommandHelp + 4, "Recenters the map on the current GPS location."},
            {kStrCommandHelp + 5, "Stops the map from recentering on your current GPS location."},
            {kStrCommandHelp + 6, "Clears the GPS \"bread-crumb\" trail from the map."},
            {kStrCommandHelp + 7, "Stops the map from recentering on your current GPS location."},
            {kStrCommandShortcut + 0, "Ctrl+G"},
            {kStrCommandShortcut + 1, "Ctrl+G"},
            {kStrCommandShortcut + 4, "Ctrl+W"},
            {kStrCommandShortcut + 5, "Ctrl+W"},
            {kStrCommandShortcut + 7, "Ctrl+W"},
        });
  });
}

// An id without a string gives an empty result. The buffer leaves room for 255 characters and the
// terminator, so longer text is cut.
std::string ModuleString(UINT id) {
  RegisterModuleStrings();
  char buffer[256] = "";
  const int n = LoadStringA(plat::this_module(), id, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

}  // namespace gps::component
