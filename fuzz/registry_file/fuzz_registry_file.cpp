// Loading arbitrary text as a registry file: whatever loads must save and load again to the same
// store, and saving that store again gives the same text.
#include <plat/sys/registry.h>

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto first = plat::registry_testing::check_registry_text(text);
  if (!first.loaded) return 0;
  if (!first.reload_equal) __builtin_trap();
  const auto second = plat::registry_testing::check_registry_text(first.saved);
  if (!second.loaded || second.saved != first.saved) __builtin_trap();
  return 0;
}
