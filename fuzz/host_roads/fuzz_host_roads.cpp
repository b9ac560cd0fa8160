// "HostRoads.qrd" from arbitrary bytes: a file that parses is written back to the same bytes but for
// the header's bounding box, which the writer recomputes.
#include <netfiles/region.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  std::vector<netfiles::HostFeature> features;
  std::string error;
  if (!netfiles::ParseHostRoads(in, &features, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  std::string out = netfiles::HostRoadsBytes(features);
  if (out.size() != in.size() || out.compare(32, std::string::npos, in, 32, std::string::npos) != 0) __builtin_trap();
  return 0;
}
