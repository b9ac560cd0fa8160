// A ".dft" predefined filter file through LoadFilterFromFile, stored and loaded again.
#include <cstdint>

#include "../filter_df2/fuzz_filter_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ambrel_fuzz::fuzz_filter_file(data, size, true);
}
