// The latitude/longitude parser on arbitrary texts. Input: one byte choosing the format (its value
// modulo 8), then the first field, a newline, the second field. Whatever it accepts must lie in range
// and must read back after formatting in the same format.
#include <wendle/wendle.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t llf = data[0] % 8;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = rest.find('\n');
  const std::string t1 = rest.substr(0, cut);
  const std::string t2 = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
  double lat = 0, lon = 0;
  if (!WDLCoordParse2(t1.c_str(), t2.c_str(), llf, 0, WDLDatum(0), &lat, &lon)) return 0;
  if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180) std::abort();
  CString f1, f2, f3, l1, l2;
  if (!WDLFormatLatLon_Auto(lat, lon, f1, f2, 0, 0, 0, llf, WDLDatum(0), FALSE, f3, 0, 0, nullptr, 0)) std::abort();
  WDLReFormatLatLonAsDualString(llf, f1, f2, f3, l1, l2);
  double lat2 = 0, lon2 = 0;
  if (!WDLCoordParse2(l1, l2, llf, 0, WDLDatum(0), &lat2, &lon2)) std::abort();
  return 0;
}
