// The ID-name locator over "IDName.idx" and "IDName.dat" cut from the input (two lengths in front; the
// rest is ignored): lookups of a few IDs, the first and last entry's IDs among them.
#include "fake_locator_host.h"
#include "fuzz_files.h"
#include "locator_idname.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ambrel_fuzz;
  write_split_files(data, size, "IDName.idx", "IDName.dat", "unused.bin");
  const std::string folder = scratch_folder();
  ambrel_testing::FakeLocatorHost host;
  CQVLIDName loc(&host);
  CString error, name;
  loc.AddSource(folder.c_str(), error);
  for (uint32_t id : {0u, 1u, 7u, 4101u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) loc.LookupName(id, name, error);
  return 0;
}
