// Tavellex: the data-exchange wizard, a module found by file name at run time and never linked.
//
// The host looks for "Tavellex.dll" (alone, or in a folder) with LoadLibraryA, which maps that name to
// libTavellex.so, takes the entry point "RunTavellex" with GetProcAddress and calls it with the
// framework pointer as its only argument; the module is never freed. This stand-in records the pointer,
// counts the calls and answers 0. The two extra entry points let a test that opens the same file read
// what the module saw.
#pragma once

#include <cstdint>

extern "C" {
typedef int32_t (*RunTavellexProc)(void* framework);
typedef int32_t (*TavellexStandInCallCountProc)();
typedef void* (*TavellexStandInLastFrameworkProc)();
}

inline constexpr const char* TAVELLEX_MODULE_NAME = "Tavellex.dll";
inline constexpr const char* TAVELLEX_ENTRY_NAME = "RunTavellex";
