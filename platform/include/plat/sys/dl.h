// Dynamic loading: LoadLibraryA and its companions on dlopen/dlsym.
//
// Module handles are 32-bit handles (never addresses); the executable has its own. Loading the same
// library again gives the same handle and counts up; FreeLibrary counts down and closes the library at 0.
//
// Names in Windows form are mapped: the path is mapped as every file path (<plat/sys/path.h>), and a
// file name "X.dll" (or "X" without an extension) is tried as "libX.so", then "X.so"; any other name
// is tried as it is. With a folder, only that folder is searched; without one, the default search is
// the folder of the executable, then the folder of libquorvel_platform.so (where every shared library
// of the build lies), then dlopen's own search (LD_LIBRARY_PATH, the system folders), then the current
// folder. A relative folder ("./libX.so", "plugins/X.dll") is taken from the current folder. File names
// are found without regard to case. Libraries are opened with RTLD_NOW | RTLD_LOCAL.
//
// A library file found in a folder is checked before it is loaded: it must be an ELF shared object of
// this machine whose every loaded segment lies inside the file (a cut library would fault while it is
// mapped); else ERROR_BAD_EXE_FORMAT, with the file and the reason as the text.
//
// Failures set the last error: ERROR_MOD_NOT_FOUND (no such library, or a library it needs is missing),
// ERROR_PROC_NOT_FOUND (no such entry point, or a symbol the library needs is missing),
// ERROR_BAD_EXE_FORMAT (a file that is not a loadable library), ERROR_INVALID_PARAMETER (a null name),
// ERROR_INVALID_HANDLE (an unknown module); the text dlerror() gave (or the check's) is kept for messages.
#pragma once

#include <cstdint>
#include <string>

#include <plat/base/export.h>
#include <plat/base/handles.h>
#include <plat/base/wintypes.h>

using FARPROC = intptr_t (*)();

PLAT_API HMODULE LoadLibraryA(LPCSTR file_name);
// Entry points by name only (a name below 0x10000, an ordinal, answers ERROR_PROC_NOT_FOUND).
PLAT_API FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name);
PLAT_API BOOL FreeLibrary(HMODULE module);
// A module already in the process (not counted up); null: the executable.
PLAT_API HMODULE GetModuleHandleA(LPCSTR module_name);
// The module's file path (null: the executable). A path that does not fit is cut to size - 1 bytes and
// a NUL, the answer is size and the last error ERROR_INSUFFICIENT_BUFFER.
PLAT_API DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size);

namespace plat {

// The dlerror() text of the calling thread's last failed LoadLibraryA or GetProcAddress ("" if none).
PLAT_API std::string last_dl_error();

// The module (executable or shared library) that holds the given address; null when none does.
// Use this_module() from <plat/sys/module.h> rather than calling it directly.
PLAT_API HMODULE module_handle_for_address(const void* address);

}  // namespace plat
