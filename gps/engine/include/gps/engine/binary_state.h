// Working state of the binary protocols (Garmin, Zodiac, NavCore, SiRF), one member struct each in
// CGpsDevice, and the time of the last published raw measurement set.
#pragma once

#include <gps/engine/navmsg.h>
#include <gps/engine/types.h>

#include <array>
#include <cstdint>

namespace gps {

struct GarminState {
  uint8_t readerState;       // 0 hunting, 3 in packet, 4 after a DLE
  int32_t trackWithHeader;   // capability A301 seen
  int32_t switchedFrom;      // 1 + the protocol in use when a transfer began (0: none)
  int32_t pointCount;        // track points sent in this upload (new-track byte)
};

struct ZodiacState {
  uint8_t readerState;  // 0 sync 1, 1 sync 2, 2 header, 3 data
  uint16_t expected;    // bytes the message needs in all
  std::array<uint8_t, 8> window;  // the last 8 bytes seen while hunting
  std::array<uint16_t, 4> rawTimeWords;  // message 1102 words 9-12
  std::array<std::array<uint16_t, 5>, 32> statusWords;  // per channel, status words 1 to 5
};

struct SirfState {
  uint8_t readerState;   // 0 sync 1, 1 sync 2, 2 length, 3 payload
  uint16_t expected;     // bytes the frame needs in all
  int32_t hasFullWeek;   // a clock status (MID 7) has given the full week
  int32_t solutionSats;  // satellites in the clock solution (MID 7)
  int32_t counter;       // measurements collected for the current time (mod 256)
  std::array<GpsChannel, kMaxChannels> bank;  // the measurement set being collected (MID 28)
};

// The week and time of week of the raw measurement set last published into the channel records (Zodiac
// 1102, Garmin 56, the SiRF bank swap). RINEX epochs are stamped with it, not with the time of week that
// later position messages overwrite.
struct GpsRawEpoch {
  double week;
  double timeOfWeek;
  int32_t set;  // 1 once a set has been published
  int32_t rinexIntervalSeconds;  // the interval of a RINEX log that asked for the sets (0: none)
  void Publish(double w, double t) {
    week = w;
    timeOfWeek = t;
    set = 1;
  }
};

}  // namespace gps
