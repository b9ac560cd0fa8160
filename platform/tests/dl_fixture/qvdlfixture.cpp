// Test library for the dynamic-loading tests: an answer, and the library's own module handle as
// this_module() sees it from inside, now and while the library was being loaded.
#include <plat/base/export.h>
#include <plat/sys/module.h>

extern "C" PLAT_API int32_t qv_fixture_answer() { return 42; }

extern "C" PLAT_API uint32_t qv_fixture_module() { return plat::handle_to_u32(plat::this_module()); }

// Asked while the library is being loaded (its static constructors run inside dlopen).
static const uint32_t module_at_load = plat::handle_to_u32(plat::this_module());

extern "C" PLAT_API uint32_t qv_fixture_module_at_load() { return module_at_load; }
