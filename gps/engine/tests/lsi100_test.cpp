// LSI100: a scripted receiver emulator written from the message layout (frames and checksums built
// here), the requests and uploads the engine writes, and the mended bounds. No public document,
// capture or peer exists for LSI100: these tests pin the bytes as designed.
#include "nmea_fixture.h"

#include <gps/engine/gps_time.h>
#include <gps/engine/lsi100.h>

#include <plat/sys/clock.h>
#include <plat/testing/virtual_clock.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace gps::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Returns the byte that brings the sum of the n bytes from `from` to zero modulo 256. For the
// header of an empty message 900, 55 81 84 03 00 00 00, the sum is 0x15D, its low byte 0x5D, and
// the result 0xA3. The cast to uint8_t keeps bytes above 0x7F from being added as negative values
// where char is signed.
uint8_t Sum(const std::string& s, size_t from, size_t n) {
  unsigned v = 0;
  for (size_t i = 0; i < n; ++i) v += static_cast<uint8_t>(s[from + i]);
  return static_cast<uint8_t>(0x100 - (v & 0xFF));
}

// Builds one frame: 55 81, the id and the data length with the low byte first, a zero, and the
// header checksum in byte 7. The data start at byte 8 and carry a checksum of their own, so three
// data bytes make a 12-byte frame.
std::string Lsi(uint16_t id, const Bytes& data) {
  std::string m = {'\x55', '\x81', static_cast<char>(id & 0xFF), static_cast<char>(id >> 8),
                   static_cast<char>(data.size() & 0xFF), static_cast<char>(data.size() >> 8), 0};
  m.push_back(static_cast<char>(Sum(m, 0, 7)));
  // An empty message ends with its header: no data checksum follows, and the frame is exactly 8
  // bytes long.
  if (data.empty()) return m;
  m.append(data.begin(), data.end());
  // Starts at byte 8, so the data checksum covers neither the header nor the header's checksum.
  m.push_back(static_cast<char>(Sum(m, 8, data.size())));
  return m;
}

// Appends the low `bytes` bytes of v, least significant first, and drops higher ones. Negative
// values arrive converted to unsigned and so go out in two's complement.
void Le(Bytes& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

// 910: the receiver's waypoint (+1), route and track counts.
std::string Counts(uint16_t waypoints, uint16_t routes, uint8_t tracks) {
  // Zero padding puts the fields at fixed data offsets: waypoints at 11, routes at 15, tracks at
  // 19, for 20 bytes in all. The waypoint argument is one more than the receiver holds, so 11
  // stands for ten waypoints.
  Bytes b(11, 0);
  Le(b, waypoints, 2);
  b.resize(15, 0);
  Le(b, routes, 2);
  b.resize(19, 0);
  b.push_back(tracks);
  return Lsi(910, b);
}

// A device with a transfer already requested. The kinds used here are 1 for waypoint download, 3
// waypoint upload, 4 route upload, 5 track upload and 6 track download. `number` counts from 1,
// while the route and track numbers on the wire count from 0.
std::unique_ptr<CGpsDevice> Receiver(int kind, int number = 1) {
  auto d = NewDevice(eNAV_LSI100, eEAGLE);
  d->m_nTransferType = d->m_nTransferOp = d->m_nTransferCommand = kind;
  d->m_nRouteNumber = number;
  return d;
}

// Plays the receiver's bytes to the engine with ServiceTransfer as the callback, and returns what
// the engine wrote.
std::string Serve(CGpsDevice& d, const std::string& receiver) {
  return Feed(d, receiver, nullptr, [](CGpsDevice& dev) { ServiceTransfer(dev); });
}

// The messages of a transcript, split by their own lengths.
std::vector<std::string> Messages(const std::string& t) {
  std::vector<std::string> out;
  size_t i = 0;
  // Stops when fewer than 8 bytes remain, so each returned message has the whole header that IdOf
  // and the tests index. Checksums are not verified here.
  while (i + 8 <= t.size()) {
    const size_t n = static_cast<uint8_t>(t[i + 4]) | (static_cast<uint8_t>(t[i + 5]) << 8);
    // The data checksum counts only when there are data, which mirrors the early return in Lsi.
    const size_t len = 8 + n + (n ? 1 : 0);
    out.push_back(t.substr(i, len));
    i += len;
  }
  return out;
}
uint16_t IdOf(const std::string& m) { return static_cast<uint16_t>(static_cast<uint8_t>(m[2]) | (static_cast<uint8_t>(m[3]) << 8)); }

TEST(Lsi100, ReaderFramesAndChecksums) {
  auto d = NewDevice(eNAV_LSI100, eEAGLE);
  std::vector<int> lengths;
  std::string bad = Lsi(900, {1, 2, 3});
  // Flips one bit of the data checksum; the header stays valid, so this frame can fail only at its
  // end.
  bad.back() ^= 1;
  std::string badHeader = Lsi(900, {});
  badHeader[7] ^= 1;
  // Stray 55 bytes, two damaged frames and "xx" surround the good ones. The reader has to find the
  // next start each time and report just the empty 900 (8 bytes) and the 917 with one data byte (8
  // + 1 + 1 = 10).
  Feed(*d, "\x55\x55" + Lsi(900, {}) + bad + badHeader + "xx" + Lsi(917, {9}), [&](int len, int) { lengths.push_back(len); });
  EXPECT_EQ(lengths, (std::vector<int>{8, 10}));
  // A header announcing more than a frame holds is dropped.
  std::string huge = {'\x55', '\x81', '\x93', '\x03', '\xff', '\x04', 0};
  // The header checksum is correct, so the announced length of 0x04FF, 1279 bytes, is the only
  // reason to drop this frame. The 1300 filler bytes exceed that length, and the 900 behind them
  // must still be read.
  huge.push_back(static_cast<char>(Sum(huge, 0, 7)));
  lengths.clear();
  Feed(*d, huge + std::string(1300, 'z') + Lsi(900, {}), [&](int len, int) { lengths.push_back(len); });
  EXPECT_EQ(lengths, std::vector<int>{8});
}

TEST(Lsi100, MercatorOnTheWire) {
  auto d = Receiver(3);
  d->m_waypoints[0].latitude = 0;
  d->m_waypoints[1].latitude = 45;
  d->SetWaypointCount(2);
  const auto m = Messages(Serve(*d, Counts(11, 0, 0) + Lsi(900, {}) + Lsi(900, {})));
  ASSERT_EQ(m.size(), 3u);  // 782, then one 772 per waypoint
  EXPECT_EQ(IdOf(m[0]), 782);
  // Reads the signed 32-bit y from data offset 4. Each byte goes through uint8_t to avoid sign
  // extension, and the top one is widened to uint32_t before its shift so that it does not
  // overflow an int.
  auto y = [](const std::string& msg) {
    return static_cast<int32_t>(static_cast<uint8_t>(msg[12]) | (static_cast<uint8_t>(msg[13]) << 8) |
                                (static_cast<uint8_t>(msg[14]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(msg[15])) << 24));
  };
  EXPECT_EQ(y(m[1]), 0);
  // Mercator y is ln(tan(45° + latitude / 2)) times the radius, so latitude 45 gives the 67.5°
  // here. The result, about 5.6 million, is truncated towards zero and not rounded.
  EXPECT_EQ(y(m[2]), static_cast<int32_t>(std::trunc(std::log(std::tan(67.5 * M_PI / 180)) * 6356752.3142)));
  // The waypoint number = start number (the receiver's 10 waypoints + 1) + cursor.
  EXPECT_EQ(static_cast<uint8_t>(m[2][8]), 12);
  EXPECT_EQ(d->m_bTransferDone.load(), 1);  // the second acknowledgement ends it
}

TEST(Lsi100, RouteUploadTranscript) {
  auto d = Receiver(4, 2);
  for (int i = 0; i < 3; ++i) {
    // Lower case and a dot are there on purpose: the upload must turn "wp-0.x" into "WP-0-X".
    std::snprintf(d->m_waypoints[static_cast<size_t>(i)].name, 15, "wp-%d.x", i);
    d->m_waypoints[static_cast<size_t>(i)].latitude = i;
  }
  d->SetWaypointCount(3);
  std::strcpy(d->m_szRouteName, "MY ROUTE");
  const auto m = Messages(Serve(*d, Counts(5, 4, 0) + Lsi(900, {}) + Lsi(916, {}) + Lsi(917, {}) + Lsi(900, {})));
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(IdOf(m[0]), 782);
  EXPECT_EQ(IdOf(m[1]), 774);
  EXPECT_EQ(m[1].size(), 8u + 22 + 1);  // (3 + 8) × 2 data bytes
  EXPECT_EQ(static_cast<uint8_t>(m[1][8]), 1);   // route 2 → 1
  EXPECT_EQ(static_cast<uint8_t>(m[1][10]), 3);  // the waypoint count
  EXPECT_EQ(m[1].substr(11, 8), "MY ROUTE");
  // The waypoint numbers follow the 13 bytes of the route name, two bytes each, beginning at
  // message byte 24.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<uint8_t>(m[1][24 + 2 * i]), 5 + i);  // start number 5
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(IdOf(m[2 + i]), 772);
    EXPECT_EQ(m[2 + i].size(), 8u + 29 + 1);
    EXPECT_EQ(m[2 + i].substr(20, 6), "WP-" + std::to_string(i) + "-X");
    EXPECT_EQ(m[2 + i].substr(34, 3), "\xDA\xF1R");
  }
  EXPECT_EQ(d->m_bTransferDone.load(), 1);
}

// The route message holds its waypoint count in one byte, where 256 would read as 0. The transfer
// must therefore fail with -1 before anything is written.
TEST(Lsi100, RouteOfMoreThan255WaypointsIsRefused) {
  auto d = Receiver(4, 1);
  d->SetWaypointCount(256);
  EXPECT_EQ(Serve(*d, ""), "");
  EXPECT_EQ(d->m_bTransferDone.load(), -1);
}

// 914: a track start at (y, x) with `more` points to follow; 915: differences.
std::string TrackStart(uint8_t track, int32_t y, int32_t x, uint16_t more) {
  // Y precedes x, both as 32-bit values. `more` leaves out the start point itself, so 99 describes
  // a track of 100 points.
  Bytes b = {0, track};
  Le(b, static_cast<uint32_t>(y), 4);
  Le(b, static_cast<uint32_t>(x), 4);
  Le(b, more, 2);
  return Lsi(914, b);
}
// Repeats the same signed 16-bit step n times. A step of -5 becomes 0xFFFB and is sent as FB FF.
std::string TrackPoints(uint8_t track, int n, int16_t dy, int16_t dx) {
  Bytes b = {0, track};
  Le(b, static_cast<uint32_t>(n), 2);
  for (int i = 0; i < n; ++i) {
    Le(b, static_cast<uint16_t>(dy), 2);
    Le(b, static_cast<uint16_t>(dx), 2);
  }
  return Lsi(915, b);
}

TEST(Lsi100, TrackDownloadInRequestsOfAtMost40) {
  auto d = Receiver(6, 1);  // track 1 → 0 on the wire
  const std::string t = Serve(*d, Counts(1, 0, 3) + TrackStart(0, 1000, 2000, 99) + TrackPoints(0, 40, 10, -5) +
                                    TrackPoints(0, 40, 10, -5) + TrackPoints(0, 19, 10, -5));
  std::vector<int> asked;
  for (const auto& m : Messages(t))
    if (IdOf(m) == 787) asked.push_back(static_cast<uint8_t>(m[9]) | (static_cast<uint8_t>(m[10]) << 8));
  // The 99 points after the start are requested as 40 + 40 + 19; the last request asks for only
  // what remains.
  EXPECT_EQ(asked, (std::vector<int>{40, 40, 19}));
  ASSERT_EQ(d->m_nWaypointCount, 100);
  EXPECT_EQ(d->m_bTransferDone.load(), 1);
  double lat, lon;
  // The steps add up as integers before conversion: y = 1000 + 990 = 1990 and x = 2000 - 495 =
  // 1505. An error in any single step would shift this last point.
  MercatorToDegrees(1000 + 99 * 10, 2000 - 99 * 5, &lat, &lon);
  EXPECT_DOUBLE_EQ(d->m_waypoints[99].latitude, lat);
  EXPECT_DOUBLE_EQ(d->m_waypoints[99].longitude, lon);
  EXPECT_EQ(d->m_waypoints[0].time, 1.0);
}

TEST(Lsi100, TrackCutOffLeavesDegrees) {
  auto d = Receiver(6, 1);
  // The start announces 99 further points but only two arrive. The three stored points must
  // already be in degrees although the transfer never finishes; a raw y of 5000000 would fail the
  // bounds below.
  Serve(*d, Counts(1, 0, 3) + TrackStart(0, 5000000, 1000000, 99) + TrackPoints(0, 2, 100, 100));
  ASSERT_EQ(d->m_nWaypointCount, 3);
  EXPECT_EQ(d->m_bTransferDone.load(), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(std::fabs(d->m_waypoints[static_cast<size_t>(i)].latitude), 90.0);
    EXPECT_LT(std::fabs(d->m_waypoints[static_cast<size_t>(i)].longitude), 180.0);
  }
  // Points without a start, and short point messages, are dropped.
  auto e = Receiver(6, 1);
  std::vector<int> parsed;
  Feed(*e, TrackPoints(0, 3, 1, 1) + Lsi(915, {0, 0, 9, 0, 1}) + Lsi(914, {0, 0, 1}),
       [&](int, int p) { parsed.push_back(p); });
  // Points without a start yield 0, while messages too short for their layout yield -1: a 915
  // announcing nine points with one byte of them, and a 914 of three bytes instead of twelve.
  EXPECT_EQ(parsed, (std::vector<int>{0, -1, -1}));
  EXPECT_EQ(e->m_nWaypointCount, 0);
}

TEST(Lsi100, TrackUploadNeverWrapsADifference) {
  auto d = Receiver(5, 1);
  d->m_waypoints[0].latitude = 10;
  d->m_waypoints[0].longitude = 10;
  // This step is roughly 101,500 Mercator units, beyond the 32767 a 16-bit difference can hold.
  // The upload has to insert points and needs at least four steps.
  d->m_waypoints[1].latitude = 10.9;  // about 100 km north
  d->m_waypoints[1].longitude = 10.0001;
  d->SetWaypointCount(2);
  const auto m = Messages(Serve(*d, Counts(1, 0, 2) + Lsi(900, {}) + Lsi(900, {})));
  ASSERT_GE(m.size(), 3u);
  EXPECT_EQ(IdOf(m[1]), 788);
  ASSERT_EQ(IdOf(m[2]), 789);
  int32_t y0, x0, y1, x1;
  DegreesToMercator(10, 10, &y0, &x0);
  DegreesToMercator(10.9, 10.0001, &y1, &x1);
  const int announced = static_cast<uint8_t>(m[1][17]) | (static_cast<uint8_t>(m[1][18]) << 8);
  const int n = static_cast<uint8_t>(m[2][9]) | (static_cast<uint8_t>(m[2][10]) << 8);
  EXPECT_EQ(announced, n);  // the points after the first, inserted ones included
  EXPECT_GT(n, 1);
  int64_t y = y0, x = x0;
  for (int i = 0; i < n; ++i) {
    const auto dy = static_cast<int16_t>(static_cast<uint8_t>(m[2][11 + 4 * i]) | (static_cast<uint8_t>(m[2][12 + 4 * i]) << 8));
    const auto dx = static_cast<int16_t>(static_cast<uint8_t>(m[2][13 + 4 * i]) | (static_cast<uint8_t>(m[2][14 + 4 * i]) << 8));
    EXPECT_GT(dy, 0);  // north all the way: no wrapped step
    y += dy;
    x += dx;
  }
  // The steps must sum to the exact converted end point, so splitting may not lose a unit to
  // rounding.
  EXPECT_EQ(y, y1);
  EXPECT_EQ(x, x1);
  EXPECT_EQ(d->m_bTransferDone.load(), 1);
}

TEST(Lsi100, WaypointDownloadAndTheSwitchFromAnotherProtocol) {
  plat::testing::VirtualClock clock;
  auto d = Receiver(1);
  d->m_nProtocol = eNAV_NMEA183;  // the service switches to LSI100 and back
  auto record = [](uint16_t number, const char* name) {
    Bytes b = {0};
    Le(b, number, 2);
    b.push_back(1);
    b.push_back(0);
    Le(b, 0, 4);
    Le(b, 0, 4);
    // Copies 13 bytes, so `name` must be a literal of at least 12 characters; its terminating zero
    // is then the thirteenth byte.
    for (int i = 0; i < 13; ++i) b.push_back(static_cast<uint8_t>(name[i]));
    return Lsi(899, b);
  };
  const uint64_t before = plat::TickNowMs();
  // A count of 3 means two stored waypoints, hence two 771 requests, numbered from 1.
  const auto m = Messages(Serve(*d, Counts(3, 0, 0) + record(1, "FIRST WAYPT ") + record(2, "SECOND WAYPT")));
  EXPECT_EQ(plat::TickNowMs() - before, 400u);  // two 200 ms pauses, taken by the clock itself
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(IdOf(m[0]), 13);
  EXPECT_EQ(IdOf(m[1]), 782);
  EXPECT_EQ(IdOf(m[2]), 771);
  EXPECT_EQ(IdOf(m[3]), 771);
  EXPECT_EQ(static_cast<uint8_t>(m[3][8]), 2);
  ASSERT_EQ(d->m_nWaypointCount, 2);
  EXPECT_EQ(std::string(d->m_waypoints[1].name, 12), "SECOND WAYPT");
  EXPECT_EQ(d->m_bTransferDone.load(), 1);
  // One more service call after completion comes before the check that the former protocol is
  // back.
  ServiceTransfer(*d);
  EXPECT_EQ(d->m_nProtocol, eNAV_NMEA183);
}

}  // namespace
}  // namespace gps::testing
