// Loading arbitrary text as a registry file: whatever loads must save and load again to the same
// store, and saving that store again gives the same text. Imported into a store, a text that does not
// load changes nothing; one that loads leaves a store that saves and loads again.
#include <plat/sys/registry.h>

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto first = plat::registry_testing::check_registry_text(text);
  {
    const uint32_t token = plat::registry_testing::push_memory_store("[HKEY_LOCAL_MACHINE\\Software\\Kept]\n\"A\"=\"b\"\n");
    const std::string before = plat::registry_testing::dump_store();
    const bool imported = plat::import_registry_text(text) == 0;
    const std::string after = plat::registry_testing::dump_store();
    plat::registry_testing::pop_store(token);
    if (!imported && after != before) __builtin_trap();
    if (imported && !plat::registry_testing::check_registry_text(after).reload_equal) __builtin_trap();
  }
  if (!first.loaded) return 0;
  if (!first.reload_equal) __builtin_trap();
  const auto second = plat::registry_testing::check_registry_text(first.saved);
  if (!second.loaded || second.saved != first.saved) __builtin_trap();
  return 0;
}
