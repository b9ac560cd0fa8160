// The exchange wizard's path helpers on arbitrary bytes in their fixed 260-byte buffers: nothing is
// written past the buffer, the result stays terminated within it, and CanonicalizePath is idempotent on
// its own output.
#include <gps/component/wizard_paths.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using gps::component::kWizardPathSize;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One guard byte after the buffer shows any write past it.
  struct {
    char path[kWizardPathSize];
    char guard;
  } area;
  std::memset(&area, 0x5A, sizeof area);
  const size_t n = size < kWizardPathSize ? size : kWizardPathSize;
  std::memcpy(area.path, data, n);
  if (n < kWizardPathSize) area.path[n] = '\0';

  char copy[kWizardPathSize];
  std::memcpy(copy, area.path, sizeof copy);
  if (gps::component::AppendBackslash(copy) && strnlen(copy, sizeof copy) == sizeof copy) std::abort();

  if (gps::component::CanonicalizePath(area.path)) {
    if (strnlen(area.path, kWizardPathSize) == kWizardPathSize) std::abort();
    char again[kWizardPathSize];
    std::memcpy(again, area.path, sizeof again);
    if (!gps::component::CanonicalizePath(again) || std::strcmp(again, area.path) != 0) std::abort();
  }
  if (area.guard != 0x5A) std::abort();
  return 0;
}
