// Phone numbers typed by a user into IDs over a fixed area-code table: an ID that comes out formats back
// to the same digits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "area_codes.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ambrel::detail::AreaCodeTable table = [] {
    ambrel::detail::AreaCodeTable t;
    CString error;
    t.Load(ambrel_fuzz::write_file("area_code.tab", "3\t207\n8\t503\n429\t999\n430\t998\n1\t32767\n").c_str(), error);
    return t;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  uint32_t id = 0;
  if (table.IDFromPhoneNumber(CString(text.c_str()), id)) {
    CString number;
    uint32_t back = 0;
    if (table.PhoneNumberFromID(id, number) && (!table.IDFromPhoneNumber(number, back) || back != id)) std::abort();
  }
  return 0;
}
