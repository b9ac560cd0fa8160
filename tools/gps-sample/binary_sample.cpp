/*
 * Turns logged drive records into the bytes a receiver would send, in two protocols. Both makers
 * take each record the same way: its time becomes GPS week and seconds, its speed and heading
 * become east and north velocity, and the values go to fixed offsets of a zeroed payload that the
 * engine's framer wraps. Frames follow a "#" text line in record order. The SiRF maker also needs
 * the position in Earth-centred coordinates, for its solution and for the distances to its
 * satellites.
 */
#include "binary_sample.h"

#include <gps/engine/garmin.h>
#include <gps/engine/gps_time.h>
#include <gps/engine/sirf.h>

#include <cmath>
#include <cstring>

namespace {

constexpr double kDegPerRad = 57.29577951308232;
// 1980-01-06 00:00 UTC, where GPS week 0 begins.
constexpr int64_t kGpsEpochUnix = 315964800;
// GPS time has no leap seconds and ran 13 s ahead of UTC in 2002. The value is fixed, so drives
// dated in years with another offset would come out shifted.
constexpr int kLeapSeconds2002 = 13;

struct GpsSeconds {
  int32_t week;
  double tow;
};

GpsSeconds GpsOf(uint32_t unixTime) {
  // 64-bit signed arithmetic keeps the subtraction from wrapping. Unix time 1015218367 gives
  // 699253580 s, which is week 1156 and 104780 s into it.
  const int64_t s = static_cast<int64_t>(unixTime) - kGpsEpochUnix + kLeapSeconds2002;
  return {static_cast<int32_t>(s / 604800), static_cast<double>(s % 604800)};
}

void PutF32(uint8_t* p, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  gps::PutU32(p, u);
}

// The low 32 bits go first, at p, and the high ones at p + 4; p needs 8 bytes of room.
void PutF64(uint8_t* p, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  gps::PutU32(p, static_cast<uint32_t>(u));
  gps::PutU32(p + 4, static_cast<uint32_t>(u >> 32));
}

// High byte first: 0x1234 in 2 bytes puts 12 at `at` and 34 after it. Bits above the width are
// dropped, and `b` must already reach to at + bytes.
void PutBe(std::vector<uint8_t>& b, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}


// East and north velocity (m/s) of a record.
void Velocity(const gps::GpsLogRecord& r, double* east, double* north) {
  // The speed is in miles an hour. Heading runs clockwise from north, so sine gives east: 10 mph
  // at 90 degrees is 4.4704 east and about 0 north.
  const double mps = r.speed * 0.44704;
  *east = mps * std::sin(r.heading / kDegPerRad);
  *north = mps * std::cos(r.heading / kDegPerRad);
}

}  // namespace

std::string GarminSample(const std::vector<gps::GpsLogRecord>& drive) {
  std::string out = "# Sample drive as a Garmin receiver's position reports (packet 51)\n";
  for (const gps::GpsLogRecord& r : drive) {
    const GpsSeconds t = GpsOf(r.time);
    double east, north;
    Velocity(r, &east, &north);
    const double msl = r.elevation * 0.3048, geoid = -29.5;  // height of the ellipsoid above the geoid
    uint8_t p[64] = {};
    // The elevation is in feet. This field and the one at offset 54 add up to the height above sea
    // level: 100 ft is 30.48 m, sent as 59.98 and -29.5.
    PutF32(p, static_cast<float>(msl - geoid));
    PutF32(p + 4, 5.0f);
    PutF32(p + 8, 4.0f);
    PutF32(p + 12, 3.0f);
    gps::PutU16(p + 16, 3);
    PutF64(p + 18, t.tow);
    // This packet holds latitude and longitude in radians, the records in degrees.
    PutF64(p + 26, r.latitude / kDegPerRad);
    PutF64(p + 34, r.longitude / kDegPerRad);
    PutF32(p + 42, static_cast<float>(east));
    PutF32(p + 46, static_cast<float>(north));
    PutF32(p + 54, static_cast<float>(geoid));
    gps::PutU16(p + 58, kLeapSeconds2002);
    // 3647 days lie between the GPS epoch and 1989-12-31, so week 1156 gives 8092 - 3647 = 4445.
    gps::PutU32(p + 60, static_cast<uint32_t>(t.week * 7 - 3647));  // days from 1989-12-31 to the week
    const auto f = gps::GarminFrame(51, p, sizeof(p));
    out.append(f.begin(), f.end());
  }
  return out;
}

std::string SirfSample(const std::vector<gps::GpsLogRecord>& drive) {
  std::string out = "# Sample drive as a SiRF receiver's MIDs 7, 2, 4 and 28 (no navigation data)\n";
  auto add = [&](const std::vector<uint8_t>& payload) {
    const auto f = gps::SirfFrame(payload);
    out.append(f.begin(), f.end());
  };
  // Six satellites fixed in the Earth-centred frame, spread over the sky of the drive.
  const int prns[6] = {2, 5, 9, 14, 21, 30};
  const double offsets[6][2] = {{35, 0}, {-20, 40}, {10, -45}, {-30, -20}, {5, 60}, {40, 70}};
  double sats[6][3];
  // The drive must hold at least one record here; GarminSample accepts an empty one and returns
  // just its text line.
  const gps::GpsLogRecord& first = drive.front();
  // Placed once, from the first record, at about the height of GPS orbits. The satellites then
  // stand still, so ranges change through the drive's own movement alone.
  for (int k = 0; k < 6; ++k)
    gps::GeodeticToEcef(first.latitude + offsets[k][0], first.longitude + offsets[k][1], 20200e3, &sats[k][0], &sats[k][1],
                        &sats[k][2]);
  for (const gps::GpsLogRecord& r : drive) {
    const GpsSeconds t = GpsOf(r.time);
    double x, y, z;
    gps::GeodeticToEcef(r.latitude, r.longitude, r.elevation * 0.3048, &x, &y, &z);
    std::vector<uint8_t> mid7(20, 0);
    mid7[0] = 7;
    // The full week goes here, while MIDs 2 and 4 below carry it modulo 1024: week 1156 is sent
    // there as 132.
    PutBe(mid7, 1, static_cast<uint32_t>(t.week), 2);
    mid7[7] = 6;
    add(mid7);
    double east, north;
    Velocity(r, &east, &north);
    const double phi = r.latitude / kDegPerRad, lambda = r.longitude / kDegPerRad;
    // Rotates the local velocity into the Earth-centred frame, taking the vertical part as zero.
    // At latitude 0 and longitude 0, east becomes y and north becomes z.
    const double vx = -std::sin(lambda) * east - std::sin(phi) * std::cos(lambda) * north;
    const double vy = std::cos(lambda) * east - std::sin(phi) * std::sin(lambda) * north;
    const double vz = std::cos(phi) * north;
    std::vector<uint8_t> mid2(41, 0);
    mid2[0] = 2;
    // The cast through int32_t keeps a negative coordinate in two's complement: -2 becomes
    // FFFFFFFE.
    PutBe(mid2, 1, static_cast<uint32_t>(static_cast<int32_t>(std::lround(x))), 4);
    PutBe(mid2, 5, static_cast<uint32_t>(static_cast<int32_t>(std::lround(y))), 4);
    PutBe(mid2, 9, static_cast<uint32_t>(static_cast<int32_t>(std::lround(z))), 4);
    // Velocities are sent in eighths of a metre a second, so 10 m/s is 80.
    PutBe(mid2, 13, static_cast<uint16_t>(static_cast<int16_t>(std::lround(vx * 8))), 2);
    PutBe(mid2, 15, static_cast<uint16_t>(static_cast<int16_t>(std::lround(vy * 8))), 2);
    PutBe(mid2, 17, static_cast<uint16_t>(static_cast<int16_t>(std::lround(vz * 8))), 2);
    mid2[19] = 0x04;
    PutBe(mid2, 22, static_cast<uint32_t>(t.week % 1024), 2);
    // Hundredths of a second: 104780 s is sent as 10478000.
    PutBe(mid2, 24, static_cast<uint32_t>(t.tow * 100), 4);
    mid2[28] = 6;
    add(mid2);
    std::vector<uint8_t> mid4(8 + 15 * 6, 0);
    mid4[0] = 4;
    PutBe(mid4, 1, static_cast<uint32_t>(t.week % 1024), 2);
    PutBe(mid4, 3, static_cast<uint32_t>(t.tow * 100), 4);
    mid4[7] = 6;
    for (int k = 0; k < 6; ++k) {
      // Eight leading bytes, then 15 for each satellite, so the second entry starts at byte 23.
      const size_t b = 8 + 15 * static_cast<size_t>(k);
      mid4[b] = static_cast<uint8_t>(prns[k]);
      PutBe(mid4, b + 3, 0xBF, 2);
      for (size_t c = 5; c < 15; ++c) mid4[b + c] = 40;
    }
    add(mid4);
    for (int k = 0; k < 6; ++k) {
      // The plain straight-line distance, with no clock error or signal delay added, so the ranges
      // agree with the position in MID 2.
      const double range = std::sqrt((sats[k][0] - x) * (sats[k][0] - x) + (sats[k][1] - y) * (sats[k][1] - y) +
                                     (sats[k][2] - z) * (sats[k][2] - z));
      std::vector<uint8_t> mid28(56, 0);
      mid28[0] = 28;
      mid28[1] = static_cast<uint8_t>(k);
      mid28[6] = static_cast<uint8_t>(prns[k]);
      gps::SirfPutReal8(mid28.data() + 7, t.tow);
      gps::SirfPutReal8(mid28.data() + 15, range);
      gps::SirfPutReal8(mid28.data() + 27, range);
      mid28[37] = 0x02;
      add(mid28);
    }
  }
  return out;
}
