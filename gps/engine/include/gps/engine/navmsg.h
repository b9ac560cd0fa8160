// The GPS navigation message: a per-satellite collector of subframe words and the IS-GPS-200 ephemeris
// decoder. Shared by the binary protocols that deliver navigation bits (Zodiac message 1102, SiRF).
//
// Navigation-word container (four bytes, as CollectNavigationWord takes it):
//   byte 0  data bits 1-8 of the 30-bit word (bit 1 most significant)
//   byte 1  data bits 9-16
//   byte 2  data bits 17-24
//   byte 3  a mark: its top two bits are 01 for a good word (parity checked by the producer); any other
//           mark makes the collector ignore the word.
// So the handover word's subframe id (bits 20-22) is (byte 2 >> 2) & 7, and the SV id of a subframe 4
// page (word 3, bits 3-8) is byte 0 & 0x3F. Zodiac message 1102 delivers each word as two 16-bit words
// (first, second): byte 0 = low byte of the second, byte 1 = high byte of the first, byte 2 = low byte of
// the first, byte 3 = high byte of the second. The mapping from the Zodiac words is fixed by this rule
// alone (no document or capture with navigation bits is available).
//
// Collection: word index 0 (TLM) flags word 0 of all five subframes; index 1 (HOW) selects the subframe
// (an id outside 1..5 resets the collector); words 1..9 are stored under it and flagged; subframe 4 page
// 18 (SV id 56) keeps words 3..10 for the ionospheric and UTC terms. When subframe 5 completes with all
// 50 words flagged, the ephemeris is decoded from subframes 1-3 (only when IODC & 0xFF equals the IODE
// of subframes 2 and 3; otherwise collection goes on) and the flags are cleared.
#pragma once

#include <array>
#include <cstdint>

namespace gps {

// π as IS-GPS-200 fixes it for semicircle conversion.
inline constexpr double kGpsPi = 3.1415926535898;

struct GpsEphemeris {
  int32_t prn;
  int32_t week;        // full GPS week (the 10-bit week resolved to an era)
  int32_t week10;      // the 10-bit week as transmitted
  int32_t codesOnL2;   // subframe 1 word 3 bits 11-12
  int32_t uraIndex;    // bits 13-16
  double accuracy;     // metres for the URA index
  int32_t health;      // 6 bits
  int32_t iodc;        // 10 bits
  int32_t l2PFlag;     // subframe 1 word 4 bit 1
  double tgd;          // s
  double toc;          // s of week
  double af2, af1, af0;
  double transmitTime;  // the handover time of subframe 1 (TOW count × 6 − 6), s of week
  int32_t iode;
  double crs, deltaN, m0, cuc, e, cus, sqrtA, toe;
  int32_t fitInterval;  // subframe 2 word 10 bit 17
  double cic, omega0, cis, i0, crc, omega, omegaDot, idot;  // angles in rad, rates in rad/s
  // Subframe 4 page 18, when one was collected.
  int32_t hasIonoUtc;
  double ionAlpha[4];
  double ionBeta[4];
  double utcA0, utcA1;
  int32_t utcTot, utcWnt, leapSeconds;
};

struct GpsNavCollector {
  int32_t prn;
  int32_t wordIndex;  // 0..9
  int32_t subframe;   // 1..5, 0 before a handover word
  uint64_t flags;     // bit (subframe − 1) × 10 + word
  std::array<uint32_t, 50> words;  // 24 data bits each, most significant first
  int32_t dataId;                  // SV id of the current subframe 4 page
  std::array<uint32_t, 8> ionoUtc;  // words 3..10 of subframe 4 page 18
  int32_t hasIonoUtc;
  uint32_t extraWord;  // a protocol word kept with the collector (Zodiac: word 25 + 19k)
};

// One satellite channel's navigation state.
struct GpsNavChannel {
  GpsNavCollector collector;
  GpsEphemeris ephemeris;
  int32_t hasEphemeris;
  int32_t newEphemeris;  // set when the week or toc changed
};

struct GpsNavStore {
  std::array<GpsNavChannel, 32> channels;
};

// Feeds one word; `currentWeek` is the receiver's full GPS week (≤ 0 when unknown), used to resolve the
// ephemeris's 10-bit week. Returns 1 when an ephemeris was decoded by this word, else 0.
int CollectNavigationWord(const uint8_t word[4], GpsNavChannel& channel, double currentWeek);

// Decodes subframes 1-3 (10 words of 24 bits each; word 0 is the TLM). False when the IODE and IODC
// disagree. The ionospheric terms are left untouched.
bool DecodeEphemeris(const uint32_t* sf1, const uint32_t* sf2, const uint32_t* sf3, double currentWeek,
                     GpsEphemeris* out);
// Decodes words 3..10 of subframe 4 page 18 into the ephemeris's ionospheric and UTC terms.
void DecodeIonoUtc(const uint32_t* words3to10, GpsEphemeris* out);
// The full GPS week for a 10-bit week: the era of currentWeek when that is > 0, else + 1024 below 1000.
int32_t ResolveGpsWeek(int32_t week10, double currentWeek);
// The standard's accuracy in metres for a URA index (0..15).
double UraMetres(int32_t index);

}  // namespace gps
