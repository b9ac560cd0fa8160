// The host's top window and its components' control windows (the composite-control hosting contract).
#pragma once

#include <plat/win/winuser.h>

namespace host {

inline constexpr const char* kHostWindowClass = "QuorvelHost";

// Registers "QuorvelHost" (once per process) and makes the host's top-level window on this thread.
HWND make_host_top_window();

}  // namespace host
