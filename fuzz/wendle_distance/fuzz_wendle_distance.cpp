// The distance-expression parser on arbitrary texts: an accepted text gives a finite distance of at
// least 0; a refused one leaves the output alone.
#include <wendle/wendle.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (int32_t unit = 0; unit <= 4; ++unit) {
    double km = -1.0;
    if (WendleParseDistanceExpression(text.c_str(), &km, static_cast<GEO_UNIT_DISTANCE>(unit))) {
      if (!std::isfinite(km) || km < 0.0) std::abort();
    } else if (km != -1.0) {
      std::abort();
    }
  }
  return 0;
}
