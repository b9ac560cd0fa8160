// The area-code table of phone IDs ("area_code.tab": "index<TAB>area code" lines). A phone ID is
// area index x 10,000,000 + the seven-digit local number; IDs below 12,000,000 are not phone IDs.
#pragma once

#include <plat/mfc/cstring.h>

#include <cstdint>
#include <unordered_map>

namespace ambrel::detail {

class AreaCodeTable {
 public:
  // Reads the file; false (with the file's message in `error`) when it cannot be opened. Lines whose two
  // fields do not read as an index of 0 or more and an area code above 0 are skipped; a later line for
  // the same index or code replaces the earlier mapping (both directions).
  bool Load(const char* path, CString& error);
  void Clear();

  int16_t LookupAreaCode(uint32_t index) const;
  uint32_t IndexForAreaCode(int16_t code) const;
  // "%03d-%03d-%04d"; 0 (and out empty) unless the ID is a phone ID with an area code of 1-999.
  int32_t PhoneNumberFromID(uint32_t id, CString& out) const;
  // Blanks, "-", "(" and ")" removed; the leading digits; the ones before the last seven are the area code
  // (at most five digits, 1-32,767, with an index); the ID must fit 32 bits. 0 (id 0) otherwise.
  int32_t IDFromPhoneNumber(const CString& text, uint32_t& id) const;

 private:
  std::unordered_map<uint32_t, int16_t> m_codeOfIndex;
  std::unordered_map<int16_t, uint32_t> m_indexOfCode;
};

}  // namespace ambrel::detail
