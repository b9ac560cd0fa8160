// The component's string table (registered once under this module) and its texts as the component
// reads them (LoadStringA through a 256-byte buffer).
#pragma once

#include <plat/base/wintypes.h>

#include <string>

namespace gps::component {

inline constexpr UINT kStrCaption = 212;          // "GPS": the control's caption
inline constexpr UINT kStrKeyStartStop = 224;
inline constexpr UINT kStrKeyAutoPan = 225;
inline constexpr UINT kStrLogsFolder = 232;       // "GPSLogs"
inline constexpr UINT kStrCancel = 252;           // "Cancel": the progress window's cancel button
// The command menu's texts take ids of ours above the panes' numbered strings (260-299).
inline constexpr UINT kStrMenuText = 3600;         // "GPS"
inline constexpr UINT kStrMenuHelp = 3601;
inline constexpr UINT kStrCommandText = 3610;      // + position 0..7
inline constexpr UINT kStrCommandHelp = 3620;      // + position 0..7
inline constexpr UINT kStrCommandShortcut = 3630;  // + position 0..7

void RegisterModuleStrings();
std::string ModuleString(UINT id);

}  // namespace gps::component
