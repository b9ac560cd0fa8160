// The truck-stop composer over rows built from the input: each column takes its text or its double
// from the next bytes (doubles as raw 8 bytes, so NaN and infinities occur), COUNTRY is "US" when the
// first byte is even so the composer's main path runs.
#include <cstdint>
#include <cstring>
#include <string>

#include "truck_stop.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  std::string text() {
    size_t len = byte() % 24;
    if (len > n) len = n;
    std::string s(reinterpret_cast<const char*>(p), len);
    p += len;
    n -= len;
    return s;
  }
  double number() {
    uint8_t b[8] = {};
    for (uint8_t& x : b) x = byte();
    double d;
    std::memcpy(&d, b, sizeof d);
    return d;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  halvic::TruckStopRow row;
  bool us = (in.byte() % 2) == 0;
  row.id = static_cast<int32_t>(in.byte());
  for (int i = 0; i < halvic::kTruckStopColumnCount; ++i) {
    switch (halvic::kTruckStopColumns[i].kind) {
      case halvic::ColumnKind::text: row.text[i] = CString(in.text()); break;
      case halvic::ColumnKind::real: row.number[i] = in.number(); break;
      case halvic::ColumnKind::int32: break;
    }
  }
  if (us) row.text[halvic::ts::COUNTRY] = "US";
  halvic::compose_truck_stop_text(row);
  return 0;
}
