// NPP: messages built byte by byte in the test (header and data checks computed here), decoded
// through the reader and the parser; the upload record, the requests, the resend and the bounds.
// No public document, capture or peer exists for NPP: these tests pin the bytes as designed.
#include "nmea_fixture.h"

#include <gps/engine/npp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace gps::testing {
namespace {

// Layout: 0x81, id, length, id XOR length, the data, then the XOR of the data. Msg(22, {0xF6,
// 0xFF}) gives 81 16 02 14 F6 FF 09. The length is one byte, so at most 255 data bytes fit;
// without data the closing check is 0.
std::string Msg(uint8_t id, const std::vector<uint8_t>& data) {
  std::string m = {'\x81', static_cast<char>(id), static_cast<char>(data.size()),
                   static_cast<char>(id ^ static_cast<uint8_t>(data.size()))};
  uint8_t x = 0;
  for (uint8_t b : data) {
    m.push_back(static_cast<char>(b));
    x ^= b;
  }
  m.push_back(static_cast<char>(x));
  return m;
}

// An angle: degrees, thousandths of minutes (16 bits).
std::vector<uint8_t> Angle(uint8_t deg, uint16_t thousandths) {
  // Low byte first: 30000 is 0x7530, stored as 0x30, 0x75, and means 30.000 minutes, half a
  // degree.
  return {deg, static_cast<uint8_t>(thousandths & 0xFF), static_cast<uint8_t>(thousandths >> 8)};
}

// The minutes are fixed at 30.000 and 6.000, so the defaults stand for 52.5 and 5.1. The flags
// come last, as the seventh byte.
std::vector<uint8_t> Position(uint8_t flags, uint8_t latDeg = 52, uint8_t lonDeg = 5) {
  std::vector<uint8_t> d = Angle(latDeg, 30000);
  auto lon = Angle(lonDeg, 6000);
  d.insert(d.end(), lon.begin(), lon.end());
  d.push_back(flags);
  return d;
}

TEST(Npp, PositionSpeedTimeDop) {
  auto d = NewDevice(eNAV_NPP, 0);
  // In the flags 0x20 marks north and 0x40 east; with both clear, as in 0x04, the values come out
  // negative. 0x04 gives a 2-D fix, 0x01 no fix, and neither of them 3-D.
  Feed(*d, Msg(32, Position(0x60)));
  EXPECT_NEAR(d->m_dLatitude, 52.5, 1e-12);
  EXPECT_NEAR(d->m_dLongitude, 5.1, 1e-12);
  EXPECT_EQ(d->m_nFixStatus, eFIX_3D);
  Feed(*d, Msg(32, Position(0x04)));
  EXPECT_NEAR(d->m_dReportedLatitude, -52.5, 1e-12);
  EXPECT_NEAR(d->m_dLongitude, -5.1, 1e-12);
  EXPECT_EQ(d->m_nFixStatus, eFIX_2D);
  Feed(*d, Msg(32, Position(0x61)));
  EXPECT_EQ(d->m_nFixStatus, eNO_FIX);
  // A degree byte of 255 is "no value": position and status stay.
  Feed(*d, Msg(32, Position(0x60, 255)) + Msg(32, Position(0x64, 10, 255)));
  EXPECT_NEAR(d->m_dLatitude, 52.5, 1e-12);
  EXPECT_EQ(d->m_nFixStatus, eNO_FIX);

  // Speed is in hundredths of a knot: 100 is one knot, 1.852 km/h. Course divides the circle into
  // 65,536 parts, so 0x4000 = 16384 is 90 degrees.
  Feed(*d, Msg(33, {100, 0, 0x00, 0x40}));
  EXPECT_DOUBLE_EQ(d->m_dSpeed, 1.852);
  EXPECT_DOUBLE_EQ(d->m_dHeading, 90.0);
  // The year byte counts from 1992: 10 gives 2002.
  Feed(*d, Msg(36, {10, 22, 33, 13, 6, 10}));
  EXPECT_EQ(d->m_nHour, 10);
  EXPECT_EQ(d->m_nSecond, 33);
  EXPECT_EQ(d->m_nDay, 13);
  EXPECT_EQ(d->m_nMonth, 6);
  EXPECT_EQ(d->m_nYear, 2002);
  // DOPs are in hundredths, in the order horizontal, vertical, position: 0x012C = 300 is 3.0.
  // Message 22 is signed, so 0xFFF6 is −10.
  Feed(*d, Msg(65, {100, 0, 200, 0, 0x2C, 0x01}) + Msg(22, {0xF6, 0xFF}));
  EXPECT_DOUBLE_EQ(d->m_dHdop, 1.0);
  EXPECT_DOUBLE_EQ(d->m_dVdop, 2.0);
  EXPECT_DOUBLE_EQ(d->m_dPdop, 3.0);
  EXPECT_DOUBLE_EQ(d->m_dElevation, -10.0);
  // Message 96 counts in halves, 11 / 2 = 5.5, and replaces the elevation that message 22 set.
  Feed(*d, Msg(96, {0x0B, 0x00}));
  EXPECT_DOUBLE_EQ(d->m_dElevation, 5.5);
}

TEST(Npp, BadAndShortMessagesAreDropped) {
  auto d = NewDevice(eNAV_NPP, 0);
  std::string bad_header = Msg(32, Position(0x60));
  bad_header[3] ^= 1;
  std::string bad_data = Msg(32, Position(0x60));
  bad_data.back() ^= 1;
  int frames = 0;
  Feed(*d, bad_header + bad_data, [&](int, int) { ++frames; });
  EXPECT_EQ(frames, 0);
  std::vector<int> parsed;
  Feed(*d, Msg(32, {52, 0, 0, 5, 0, 0}) + Msg(33, {1, 2, 3}) + Msg(36, {1, 2, 3, 4, 5}) + Msg(65, {1}) +
               Msg(22, {1}) + Msg(96, {}),
       [&](int, int p) { parsed.push_back(p); });
  // The six messages pass the checks and are framed, but their data is too short for the id, so
  // the parser answers −1 to each and the values checked below stay zero.
  EXPECT_EQ(parsed, std::vector<int>(6, -1));
  EXPECT_EQ(d->m_dLatitude, 0.0);
  EXPECT_EQ(d->m_dSpeed, 0.0);
  EXPECT_EQ(d->m_nYear, 0);
}

TEST(Npp, StartUpSentence) {
  auto d = NewDevice(eNAV_NPP, eBRUNTON);
  // InitProtocol runs as the start hook because it writes to the port; with empty input the
  // transcript is that one sentence.
  EXPECT_EQ(Feed(*d, "", nullptr, [](CGpsDevice& dev) { InitProtocol(dev); }), "$PSILNPP,4800*68\r\n");
}

TEST(Npp, UploadRecords) {
  auto d = NewDevice(eNAV_NPP, eBRUNTON);
  GpsWaypoint& a = d->m_waypoints[0];
  a.latitude = 52.5;
  a.longitude = -5.1;
  std::memcpy(a.name, "ALPHA1XYZ", 9);
  GpsWaypoint& b = d->m_waypoints[5];
  b.latitude = -0.25;
  b.longitude = 0;
  std::memcpy(b.name, "B", 1);
  // A comment of this form supplies the record number: 300 is 0x012C, sent as 0x2C, 0x01. Slot 0
  // has no comment and gets 28.
  std::memcpy(b.comment, "#$#300", 6);
  uint8_t rec[18];
  NppUploadRecord(*d, 0, rec);
  // Number (2 bytes), latitude (3), longitude (3), flags (1), name (6, so ALPHA1XYZ is cut) and
  // three zeros make 18.
  EXPECT_EQ(std::vector<uint8_t>(rec, rec + 18),
            (std::vector<uint8_t>{28, 0, 52, 0x30, 0x75, 5, 0x70, 0x17, 0x80 | 0x20, 'A', 'L', 'P', 'H', 'A', '1', 0, 0, 0}));
  NppUploadRecord(*d, 5, rec);
  EXPECT_EQ(std::vector<uint8_t>(rec, rec + 18),
            (std::vector<uint8_t>{0x2C, 0x01, 0, 0x98, 0x3A, 0, 0, 0, 0x80 | 0x40, 'B', 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Npp, WaypointUploadSendsOneRecordPerTransferData) {
  auto d = NewDevice(eNAV_NPP, eBRUNTON);
  d->m_waypoints[0].latitude = 1;
  d->m_waypoints[1].latitude = 2;
  d->SetWaypointCount(2);
  d->m_nTransferType = d->m_nTransferOp = d->m_nTransferCommand = 3;
  // Three go-aheads for two waypoints: the transcript must hold two records, so one go-ahead
  // brings no more bytes.
  const std::string go = Msg(61, {0, 0});
  const std::string t = Feed(*d, go + go + go, nullptr, [](CGpsDevice& dev) { ServiceTransfer(dev); });
  uint8_t r0[18], r1[18];
  NppUploadRecord(*d, 0, r0);
  NppUploadRecord(*d, 1, r1);
  EXPECT_EQ(t, Msg(0x4C, {12, 17, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + Msg(0x3E, {r0, r0 + 18}) +
                   Msg(0x3E, {r1, r1 + 18}));
  EXPECT_EQ(d->m_bTransferDone.load(), 1);
}

TEST(Npp, ResendAfterTwentyOneMessages) {
  // The record is kept between the two feeds, since the count of messages without an answer has to
  // carry over from one port to the next.
  auto d = NewDevice(eNAV_NPP, eBRUNTON);
  d->m_nTransferOp = d->m_nTransferCommand = 3;
  d->m_nTransferType = 3;
  const std::string request = Msg(0x4C, {12, 17, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  std::string twenty, one = Msg(33, {0, 0, 0, 0});
  for (int i = 0; i < 20; ++i) twenty += one;
  EXPECT_EQ(Feed(*d, twenty, nullptr, [](CGpsDevice& dev) { ServiceTransfer(dev); }), request);
  EXPECT_EQ(Feed(*d, one), request);  // the 21st message without an answer
  EXPECT_EQ(d->m_npp.silence, 0);
}

TEST(Npp, RequestsByKind) {
  // Kind 2 builds its number from the route, except for 99, which goes out as message 0x4C like
  // kinds 3 and 4.
  struct Case {
    int kind, number;
    std::string bytes;
  } cases[] = {
      {1, 0, Msg(0x2B, {12, 34})},
      {2, 3, Msg(0x3C, {0x3C, 0x27})},  // 3 × 4 + 10032 = 10044
      {2, 99, Msg(0x4C, {12, 50, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {3, 0, Msg(0x4C, {12, 17, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {4, 0, Msg(0x4C, {12, 49, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {6, 0, Msg(0x2B, {12, 43})},
  };
  for (const auto& c : cases) {
    auto d = NewDevice(eNAV_NPP, eBRUNTON);
    EXPECT_EQ(Feed(*d, "", nullptr, [&](CGpsDevice& dev) { NppSendRequest(dev, c.kind, c.number); }), c.bytes)
        << c.kind << " " << c.number;
  }
}

// Two bytes of number, low first, seven of position and six of name. Six characters are read from
// name whatever its length, so callers pad short names with blanks.
std::vector<uint8_t> WaypointRecord(uint16_t number, const char* name) {
  std::vector<uint8_t> r = {static_cast<uint8_t>(number & 0xFF), static_cast<uint8_t>(number >> 8)};
  auto p = Position(0x60);
  r.insert(r.end(), p.begin(), p.end());
  for (int i = 0; i < 6; ++i) r.push_back(static_cast<uint8_t>(name[i]));
  return r;
}

TEST(Npp, WaypointDownloadFillsTheStoreAndStops) {
  auto d = NewDevice(eNAV_NPP, eBRUNTON);
  d->m_nTransferType = d->m_nTransferOp = d->m_nTransferCommand = 1;
  // Announces 0xFFFF = 65,535 records; the expected count has to be cut to kMaxWaypoints. Three
  // records more than the store holds then follow and must not be stored.
  std::string bytes = Msg(93, {0xFF, 0xFF});
  const std::string rec = Msg(61, WaypointRecord(77, "WPNAME"));
  for (int i = 0; i < kMaxWaypoints + 3; ++i) bytes += rec;
  Feed(*d, bytes, nullptr, [](CGpsDevice& dev) { ServiceTransfer(dev); });
  EXPECT_EQ(d->m_nExpectedRecords, kMaxWaypoints);
  EXPECT_EQ(d->m_nWaypointCount, kMaxWaypoints);
  EXPECT_EQ(d->m_bTransferDone.load(), 1);
  const GpsWaypoint& last = d->m_waypoints[kMaxWaypoints - 1];
  EXPECT_EQ(last.recordNumber, 77u);
  EXPECT_EQ(std::string(last.name, 6), "WPNAME");
  // The upload reads its record number from this same form, so a downloaded waypoint can keep its
  // number when sent back.
  EXPECT_EQ(std::string(last.comment), "#$#77");
  EXPECT_NEAR(last.latitude, 52.5, 1e-12);
}

TEST(Npp, WaypointDownloadEndsAtTheListEnd) {
  auto d = NewDevice(eNAV_NPP, eBRUNTON);
  d->m_nTransferType = d->m_nTransferOp = d->m_nTransferCommand = 1;
  // No count is announced here; message 43 with '~' ends the list after two records.
  Feed(*d, Msg(61, WaypointRecord(1, "ONE   ")) + Msg(61, WaypointRecord(2, "TWO   ")) + Msg(43, {0, '~'}),
       nullptr, [](CGpsDevice& dev) { ServiceTransfer(dev); });
  EXPECT_EQ(d->m_nWaypointCount, 2);
  EXPECT_EQ(d->m_waypoints[1].recordNumber, 2u);
  EXPECT_EQ(d->m_bTransferDone.load(), 1);
}

TEST(Npp, TrackDownloadIsBounded) {
  auto d = NewDevice(eNAV_NPP, eBRUNTON);
  d->m_nTransferType = d->m_nTransferOp = d->m_nTransferCommand = 6;
  std::vector<uint8_t> point = {0, 0, 0, 0, 0x60};
  auto p = Position(0x60);
  // The last byte of p, its flags, is left out: in a track point 0x60 stands before the angles.
  point.insert(point.end(), p.begin(), p.begin() + 6);
  std::string bytes;
  for (int i = 0; i < kMaxWaypoints + 2; ++i) bytes += Msg(94, point);
  Feed(*d, bytes, nullptr, [](CGpsDevice& dev) { ServiceTransfer(dev); });
  EXPECT_EQ(d->m_nWaypointCount, kMaxWaypoints);
  EXPECT_NEAR(d->m_waypoints[0].longitude, 5.1, 1e-12);
  EXPECT_EQ(d->m_bTransferDone.load(), 1);
}

TEST(Npp, RouteDownloadRequestsEachWaypoint) {
  auto d = NewDevice(eNAV_NPP, eBRUNTON);
  d->m_nTransferType = d->m_nTransferOp = d->m_nTransferCommand = 2;
  d->m_nRouteNumber = 1;
  const std::string t = Feed(*d,
                             Msg(61, {40, 0, 41, 0, 0, 0}) + Msg(61, WaypointRecord(40, "FIRST ")) + Msg(91, {}) +
                                 Msg(61, WaypointRecord(41, "SECOND")) + Msg(91, {}),
                             nullptr, [](CGpsDevice& dev) { ServiceTransfer(dev); });
  // Route 1 is requested as 1 × 4 + 10032 = 10036, bytes 0x34, 0x27. Its answer lists 40, 41 and
  // 0; the two waypoints are then asked for by their own numbers and the zero is not.
  EXPECT_EQ(t, Msg(0x3C, {0x34, 0x27}) + Msg(0x3C, {40, 0}) + Msg(0x3C, {41, 0}));
  ASSERT_EQ(d->m_nWaypointCount, 2);
  EXPECT_EQ(std::string(d->m_waypoints[1].name, 6), "SECOND");
  EXPECT_EQ(d->m_bTransferDone.load(), 1);
}

}  // namespace
}  // namespace gps::testing
