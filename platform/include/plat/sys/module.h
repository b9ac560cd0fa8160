// The module handle of the library (or executable) this file is compiled into.
//
// Every shared library that includes this header gets its own copy of the anchor below (internal
// linkage), so this_module() answers that library's own handle and GetModuleFileNameA(this_module(), ...)
// its own path, as a DLL's instance handle does on Windows. Registration and resources use it.
#pragma once

#include <plat/sys/dl.h>

namespace plat {
namespace {

inline constexpr char this_module_anchor = 0;

inline HMODULE this_module() { return module_handle_for_address(&this_module_anchor); }

}  // namespace
}  // namespace plat
