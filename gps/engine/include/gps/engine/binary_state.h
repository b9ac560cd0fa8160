// Working state of the binary protocols (Garmin, Zodiac, NavCore), one member struct each in CGpsDevice.
#pragma once

#include <gps/engine/navmsg.h>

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

}  // namespace gps
