// The area-code table and phone IDs.
#include "area_codes.h"

#include "mgr_internal.h"
#include "tab_read.h"

#include <ambrel/qvl_util.h>
#include <plat/text/format.h>

#include <string>

namespace ambrel::detail {

namespace {
// An ID is split by this factor: 52,345,678 is index 5 and local number 2,345,678.
constexpr uint32_t kLocalRange = 10000000u;
constexpr uint32_t kFirstPhoneID = 12000000u;
}  // namespace

void AreaCodeTable::Clear() {
  m_codeOfIndex.clear();
  m_indexOfCode.clear();
}

// The table is cleared before the file is opened, so a failed load leaves it empty instead of
// keeping the earlier mappings.
bool AreaCodeTable::Load(const char* path, CString& error) {
  error.Empty();
  Clear();
  CStdioFile file;
  if (!path || !open_text_file(path, file)) {
    error = plat::format("The area code table %s could not be opened.", path ? path : "").c_str();
    return false;
  }
  CString line;
  CStringArray f;
  while (file.ReadString(line)) {
    // Empty fields are kept, so a line with an empty first field still counts two and is turned
    // down by the number check below. The splitter never trims the last field, hence the separate
    // Trim.
    if (QVLSplitLine(f, line, '\t', 0, TRUE, FALSE, TRUE) != 2) continue;
    f[1].Trim();
    const auto index = parse_hd(f[0].view());
    const auto code = parse_hd(f[1].view());
    if (!index || !code || *index < 0 || *code <= 0) continue;
    const auto idx = static_cast<uint32_t>(*index);
    // A replaced mapping leaves no stale reverse entry.
    if (auto old = m_codeOfIndex.find(idx); old != m_codeOfIndex.end()) m_indexOfCode.erase(old->second);
    // The code may have belonged to another index. After "5, 212" and then "7, 212", index 5 is
    // dropped and only 7 <-> 212 remains, so the two maps stay exact inverses.
    if (auto old = m_indexOfCode.find(*code); old != m_indexOfCode.end()) m_codeOfIndex.erase(old->second);
    m_codeOfIndex[idx] = *code;
    m_indexOfCode[*code] = idx;
  }
  return true;
}

int16_t AreaCodeTable::LookupAreaCode(uint32_t index) const {
  auto it = m_codeOfIndex.find(index);
  return it == m_codeOfIndex.end() ? int16_t{0} : it->second;
}

// 0 means that the code has no entry. Load also accepts 0 as an index, and IDFromPhoneNumber
// therefore searches the map itself to tell the two apart.
uint32_t AreaCodeTable::IndexForAreaCode(int16_t code) const {
  auto it = m_indexOfCode.find(code);
  return it == m_indexOfCode.end() ? 0u : it->second;
}

int32_t AreaCodeTable::PhoneNumberFromID(uint32_t id, CString& out) const {
  out.Empty();
  if (id < kFirstPhoneID) return 0;
  // With area code 212 at index 5, ID 52,345,678 gives "212-234-5678". An index without an entry
  // yields area 0 and fails the range test.
  const int16_t area = LookupAreaCode(id / kLocalRange);
  if (area < 1 || area > 999) return 0;
  const uint32_t local = id % kLocalRange;
  out = plat::format("%03d-%03d-%04d", int32_t{area}, static_cast<int32_t>(local / 10000),
                     static_cast<int32_t>(local % 10000))
            .c_str();
  return 1;
}

int32_t AreaCodeTable::IDFromPhoneNumber(const CString& text, uint32_t& id) const {
  id = 0;
  std::string digits;
  for (char c : text.view()) {
    if (c == ' ' || c == '-' || c == '(' || c == ')') continue;
    // The first other character ends the number, so "212-234-5678 x9" reads as 2122345678.
    if (c < '0' || c > '9') break;
    digits += c;
  }
  // Seven local digits leave one to five for the area code, so both stoul calls get short,
  // non-empty digit strings and cannot throw.
  if (digits.size() < 8 || digits.size() > 12) return 0;
  const std::string areaText = digits.substr(0, digits.size() - 7);
  const uint32_t area = static_cast<uint32_t>(std::stoul(areaText));
  if (area == 0 || area > 32767u) return 0;
  const auto found = m_indexOfCode.find(static_cast<int16_t>(area));
  if (found == m_indexOfCode.end()) return 0;
  const uint32_t index = found->second;
  // The sum is taken in 64 bits so that overflow can be seen: index 429 fits only with local
  // numbers up to 4,967,295.
  const uint64_t value = uint64_t{index} * kLocalRange + std::stoul(digits.substr(digits.size() - 7));
  if (value > UINT32_MAX) return 0;
  id = static_cast<uint32_t>(value);
  return 1;
}

}  // namespace ambrel::detail
