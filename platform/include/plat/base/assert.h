// Assertions that stay on in every build (NDEBUG does not remove them): an index outside a string or
// an array, or a map misused, is a programming error that must stop the program, never read memory
// it does not own.
#pragma once

#include <plat/base/export.h>

namespace plat {
[[noreturn]] PLAT_API void assertion_failed(const char* expr, const char* file, int line, const char* what);
}

#define PLAT_ASSERT(expr) \
  ((expr) ? static_cast<void>(0) : ::plat::assertion_failed(#expr, __FILE__, __LINE__, nullptr))
#define PLAT_ASSERT_MSG(expr, what) \
  ((expr) ? static_cast<void>(0) : ::plat::assertion_failed(#expr, __FILE__, __LINE__, (what)))
