// Debug output: the one place diagnostics of the modules go. Each call writes its text to stderr as one
// line (a newline is added unless the text ends with one).
#pragma once

#include <plat/base/export.h>

PLAT_API void OutputDebugStringA(const char* text);
