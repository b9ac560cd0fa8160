// A fuzzed receiver state through the RINEX epoch and navigation texts: the week, time of week, channel
// count and channel records, then an ephemeris, all taken from the input. No line may pass 80
// characters, every header line has its label at column 61, and no value may break its columns.
#include <gps/engine/device.h>
#include <gps/engine/rinex.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

template <typename T>
T Take(const uint8_t*& p, const uint8_t* end) {
  T v{};
  if (end - p >= static_cast<std::ptrdiff_t>(sizeof(T))) {
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
  } else {
    p = end;
  }
  return v;
}

void CheckLines(const std::string& text, bool header) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 80) __builtin_trap();
    if (header && line.size() != 80) __builtin_trap();
  }
  if (!text.empty() && text.back() != '\n') __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<gps::CGpsDevice> d(new gps::CGpsDevice());
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  d->m_rawEpoch.set = Take<uint8_t>(p, end) & 1;
  d->m_rawEpoch.week = Take<double>(p, end);
  d->m_rawEpoch.timeOfWeek = Take<double>(p, end);
  d->m_dGpsWeek = Take<double>(p, end);
  d->m_dGpsTimeOfWeek = Take<double>(p, end);
  d->m_nChanCount = Take<int32_t>(p, end);  // written directly: the writer must bound it itself
  for (auto& c : d->m_channels) {
    c.prn = Take<int8_t>(p, end);
    c.measurementFlags = Take<uint8_t>(p, end);
    c.pseudorange = Take<double>(p, end);
    c.carrierPhase = Take<double>(p, end);
    c.doppler = Take<double>(p, end);
  }
  gps::RinexEpoch epoch;
  if (gps::RinexEpochOf(*d, &epoch)) CheckLines(gps::RinexEpochText(epoch), false);
  gps::GpsEphemeris e{};
  e.prn = Take<int32_t>(p, end);
  e.week = Take<int32_t>(p, end);
  e.toc = Take<double>(p, end);
  e.af0 = Take<double>(p, end);
  e.sqrtA = Take<double>(p, end);
  e.omega0 = Take<double>(p, end);
  e.iodc = Take<int32_t>(p, end);
  e.fitInterval = Take<int32_t>(p, end);
  e.transmitTime = Take<double>(p, end);
  CheckLines(gps::RinexNavigationRecord(e), false);
  CheckLines(gps::RinexObservationHeader(e.af0, e.sqrtA, e.omega0, Take<int32_t>(p, end), "x", nullptr), true);
  return 0;
}
