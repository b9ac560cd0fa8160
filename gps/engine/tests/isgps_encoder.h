// Test helper: an IS-GPS-200 subframe encoder and a reader of RINEX 2 navigation files, written from the
// public standards (IS-GPS-200 section 20.3.3 for the subframe layouts and scale factors, 20.3.5.2 for the
// parity; RINEX 2.10 for the file), independently of the engine's decoder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gps {
struct GpsEphemeris;
}

namespace gps::testing {

// One broadcast ephemeris as a RINEX 2 navigation record holds it (angles in radians).
struct NavRecord {
  int prn = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0;
  double af0 = 0, af1 = 0, af2 = 0;
  double iode = 0, crs = 0, deltaN = 0, m0 = 0;
  double cuc = 0, e = 0, cus = 0, sqrtA = 0;
  double toe = 0, cic = 0, omega0 = 0, cis = 0;
  double i0 = 0, crc = 0, omega = 0, omegaDot = 0;
  double idot = 0, codesOnL2 = 0, week = 0, l2PFlag = 0;
  double accuracy = 0, health = 0, tgd = 0, iodc = 0;
  double transmitTime = 0, fitInterval = 0;
  double toc = 0;  // seconds of the GPS week, from the epoch
};

struct IonoUtc {
  double alpha[4] = {};
  double beta[4] = {};
  double a0 = 0, a1 = 0;
  int tot = 0, wnt = 0, leap = 0;
};

struct NavFile {
  IonoUtc ionoUtc;
  std::vector<NavRecord> records;
};

// Reads a RINEX 2 GPS navigation file ("D" or "E" exponents); false when it cannot be read.
bool ReadRinexNav(const std::string& path, NavFile* out);

// The ten 24-bit data words of each of the five subframes (index 0 = subframe 1).
using Frame = std::array<std::array<uint32_t, 10>, 5>;

// A whole frame: subframes 1-3 from the record (its accuracy field taken as the URA index), subframe 4
// page 18 with the ionospheric and UTC terms, and a subframe 5 page (almanac page 1, empty).
Frame EncodeFrame(const NavRecord& r, const IonoUtc& iono);

// 30-bit words with parity, in transmission order: data bits inverted when the previous word's D30 is 1,
// and D29/D30 of each subframe's words 2 and 10 solved to zero as the standard does. `prevD29D30` carries
// the last two bits between calls (bit 1 = D29, bit 0 = D30).
std::vector<uint32_t> WithParity(const std::array<uint32_t, 10>& subframe, uint32_t* prevD29D30);

// The navigation-word container of the engine's collector for a 24-bit word: data bits 1-24 in bytes
// 0-2, mark 0x40.
std::array<uint8_t, 4> Container(uint32_t word24);

// Every field of a decoded ephemeris within one unit of its IS-GPS-200 scale (angles compared in
// semicircles); toc, toe, the week and the transmission time (within its week) exactly.
void ExpectEphemerisMatches(const NavRecord& r, const GpsEphemeris& e);

}  // namespace gps::testing
