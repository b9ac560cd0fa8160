// Conversions of the texts and values of the find component's settings.
#include <lumera/component/settings_values.h>
#include <lumera/component/value_checks.h>

#include <plat/base/winerror.h>
#include <plat/sys/registry.h>
#include <plat/text/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lumera {

// The output is written only on success, so a caller's earlier value survives a closed key, a
// missing value or a wrong type.
bool ReadDwordValue(toolkit::CRegistryKey& key, const char* name, int32_t* out) {
  if (!key.key()) return false;
  DWORD type = 0;
  BYTE data[4];
  DWORD size = sizeof data;
  // The buffer holds just four bytes; a longer value makes the call fail and is refused instead of
  // being cut.
  if (RegQueryValueExA(key.key(), name, nullptr, &type, data, &size) != ERROR_SUCCESS) return false;
  if (type != REG_DWORD || size != 4) return false;
  // The bytes are joined lowest first, independent of the machine's own byte order: 10 27 00 00 in
  // hex gives 10000.
  uint32_t v = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
               static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
  *out = static_cast<int32_t>(v);
  return true;
}

bool ScanLong(std::string_view text, int32_t* out) {
  plat::ScanLong32 r = plat::scan_long32(text);
  if (!r.any_digits || r.overflow) return false;
  *out = r.value;
  return true;
}

bool ScanDouble(const char* text, double* out) {
  if (!text) return false;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  // An unmoved end pointer means no number was found. A number too large for a double comes back
  // as infinity and is refused too, as is "nan".
  if (end == text || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Empty pieces are kept, so empty text gives one empty piece and ";" gives two. The callers drop
// those that do not convert.
std::vector<std::string> SplitText(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

void ParseRegionalMagnifications(std::string_view text, LumeraRegionMagMap* minimum, LumeraRegionMagMap* maximum) {
  for (const std::string& entry : SplitText(text, ';')) {
    std::vector<std::string> parts = SplitText(entry, ',');
    // A malformed entry is skipped alone and the rest still count. The two numbers may come in
    // either order: "USWA,12,5" stores 5 as minimum and 12 as maximum. A repeated region takes its
    // last valid entry.
    if (parts.size() != 3 || parts[0].empty() || parts[1].empty() || parts[2].empty()) continue;
    int32_t a = 0, b = 0;
    if (!ScanLong(parts[1], &a) || !ScanLong(parts[2], &b)) continue;
    if (!IsValidMagnification(a) || !IsValidMagnification(b)) continue;
    (*minimum)[parts[0]] = std::min(a, b);
    (*maximum)[parts[0]] = std::max(a, b);
  }
}

std::vector<double> ParsePositiveNumberList(const std::string& text) {
  std::vector<double> numbers;
  for (const std::string& piece : SplitText(text, ',')) {
    double v = 0;
    // Zero, negative and unreadable pieces are dropped, with order and repeats kept: "5,0,-2,1"
    // gives 5 and 1.
    if (ScanDouble(piece.c_str(), &v) && v > 0) numbers.push_back(v);
  }
  return numbers;
}

std::vector<int32_t> ParseNumberList(std::string_view text) {
  std::vector<int32_t> numbers;
  if (text.empty()) return numbers;
  for (const std::string& piece : SplitText(text, ',')) {
    int32_t v = 0;
    if (ScanLong(piece, &v)) numbers.push_back(v);
  }
  return numbers;
}

std::vector<uint32_t> ParseSortedNumberList(std::string_view text) {
  std::vector<uint32_t> numbers;
  // The conversion to unsigned comes before the sort, so negative numbers end up last: "5,3,5,-1"
  // gives 3, 5, 4294967295.
  for (int32_t v : ParseNumberList(text)) numbers.push_back(static_cast<uint32_t>(v));
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// Writing the number back as text normalises it, so "007" is stored as "7". Unreadable text leaves
// the old distance.
bool ParseRadarDistance(std::string_view text, CString* out) {
  int32_t v = 0;
  if (!ScanLong(text, &v)) return false;
  *out = plat::format("%d", v).c_str();
  return true;
}

bool IsValidDistanceUnit(int32_t unit) { return unit == 0 || unit == 2 || unit == 4; }

}  // namespace lumera
