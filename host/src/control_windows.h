// The host's top window and its components' control windows (the composite-control hosting contract).
#pragma once

#include <plat/win/winuser.h>

namespace host {

inline constexpr const char* kHostWindowClass = "QuorvelHost";

}  // namespace host
