// The "area_code.tab" reader, then phone IDs both ways over what loaded: every number formats back to the
// ID it came from.
#include <cstdint>
#include <cstdlib>

#include "area_codes.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = ambrel_fuzz::write_file("area_code.tab", data, size);
  ambrel::detail::AreaCodeTable table;
  CString error;
  table.Load(path.c_str(), error);
  for (uint32_t id : {0u, 11999999u, 12000000u, 35550123u, 4294967295u, 4290000000u}) {
    CString number;
    if (!table.PhoneNumberFromID(id, number)) continue;
    uint32_t back = 0;
    if (table.IDFromPhoneNumber(number, back) && back != id) std::abort();
  }
  for (int16_t code : {int16_t{1}, int16_t{207}, int16_t{999}, int16_t{32767}}) {
    const uint32_t index = table.IndexForAreaCode(code);
    if (index && table.LookupAreaCode(index) != code) std::abort();
  }
  return 0;
}
