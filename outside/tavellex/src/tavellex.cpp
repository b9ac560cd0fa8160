// The exchange wizard stand-in: remembers the framework pointer it was started with and answers 0.
#include <tavellex/tavellex.h>

#include <atomic>

namespace {
std::atomic<int32_t> g_calls{0};
std::atomic<void*> g_framework{nullptr};
}  // namespace

#define TAVELLEX_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef TAVELLEX_WITHOUT_ENTRY
TAVELLEX_EXPORT int32_t RunTavellex(void* framework) {
  g_framework.store(framework);
  g_calls.fetch_add(1);
  return 0;
}
#endif

TAVELLEX_EXPORT int32_t TavellexStandIn_CallCount() { return g_calls.load(); }
TAVELLEX_EXPORT void* TavellexStandIn_LastFramework() { return g_framework.load(); }
