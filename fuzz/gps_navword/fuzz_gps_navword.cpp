// Arbitrary navigation-word streams into the collector and the ephemeris decoder: byte 0 chooses the
// receiver's current week (none, 1316 or 2100), then each 4 bytes are one word container. Every decoded
// ephemeris must hold finite values and a resolved week.
#include <gps/engine/navmsg.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const double kWeeks[4] = {0, 1316, 2100, -5};
  const double week = kWeeks[data[0] & 3];
  gps::GpsNavChannel ch{};
  ch.collector.prn = 1 + (data[0] >> 3);
  for (size_t i = 1; i + 4 <= size; i += 4) {
    const uint8_t word[4] = {data[i], data[i + 1], data[i + 2], data[i + 3]};
    if (gps::CollectNavigationWord(word, ch, week)) {
      const gps::GpsEphemeris& e = ch.ephemeris;
      const double values[] = {e.af0, e.af1, e.af2, e.toc, e.toe, e.sqrtA, e.e, e.m0, e.omega0, e.i0, e.omega,
                               e.omegaDot, e.idot, e.deltaN, e.tgd, e.accuracy, e.transmitTime};
      for (double v : values)
        if (!std::isfinite(v)) __builtin_trap();
      if (e.week < 0 || e.week10 < 0 || e.week10 > 1023) __builtin_trap();
      if ((e.iodc & 0xFF) != e.iode) __builtin_trap();
    }
    if (ch.collector.wordIndex < 0 || ch.collector.wordIndex > 9) __builtin_trap();
    if (ch.collector.subframe < 0 || ch.collector.subframe > 5) __builtin_trap();
  }
  return 0;
}
