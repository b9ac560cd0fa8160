// Garmin serial link protocol: framing, the fixed requests, packet handling, record layouts, the almanac
// packing and the upload sequence.
#include "binary_fixture.h"

#include <gps/engine/garmin.h>

#include <cmath>

namespace gps::testing {
namespace {

// The unstuffed packet as the reader hands it on: id, size, data, checksum.
Bytes Packet(uint8_t id, const Bytes& data) {
  Bytes p{id, static_cast<uint8_t>(data.size())};
  p.insert(p.end(), data.begin(), data.end());
  // Computed before it is appended, so it covers id, size and data. It is the negated sum in one
  // byte: id 13 with data 7, 0, 3 gives 13 + 3 + 10 = 26, hence 0xE6. A 0x10 is not doubled in
  // this form.
  p.push_back(GarminChecksum(p.data(), static_cast<uint32_t>(p.size())));
  return p;
}

// The same packet as it travels on the line, with DLE doubled inside and DLE ETX at the end.
Bytes Wire(uint8_t id, const Bytes& data) {
  return GarminFrame(id, data.data(), static_cast<uint8_t>(data.size()));
}

int Parse(TestReceiver& rx, const Bytes& packet) { return rx.ParseBytes(packet, GarminParsePacket); }

// Reads every packet of the port's input; the packets in order.
std::vector<Bytes> ReadAll(TestReceiver& rx) {
  std::vector<Bytes> out;
  for (;;) {
    // A negative result means that the input holds no further good packet; otherwise n is the
    // length of the unstuffed packet in the assembly buffer.
    const int n = GarminReadPacket(*rx);
    if (n < 0) return out;
    out.emplace_back(rx->m_abAssembly.begin(), rx->m_abAssembly.begin() + n);
    // Empties the assembly buffer, so that the next packet is built from its start.
    rx->m_nAssemblyLength = 0;
  }
}

TEST(GarminFraming, StuffingChecksumAndReader) {
  const Bytes data{0x10, 0x01, 0x10};
  // The size byte counts the data before stuffing: it stays 3 although five data bytes go out. The
  // sum is 0x46, so the checksum is 0xBA and needs no doubling itself.
  const Bytes wire = Wire(0x22, data);
  // DLE, id, size, 10 10, 01, 10 10, checksum, DLE, ETX.
  const uint8_t sum = static_cast<uint8_t>(-(0x22 + 3 + 0x10 + 0x01 + 0x10));
  EXPECT_EQ(wire, (Bytes{0x10, 0x22, 0x03, 0x10, 0x10, 0x01, 0x10, 0x10, sum, 0x10, 0x03}));
  // The noise holds a 0x03 with no DLE before it, which must not pass for the end of a packet.
  Bytes input = {0x55, 0x03, 0xFF};  // noise before the packet
  input.insert(input.end(), wire.begin(), wire.end());
  TestReceiver rx(eNAV_GRMN_BIN, input);
  auto got = ReadAll(rx);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], Packet(0x22, data));
}

TEST(GarminFraming, BadPacketsAreDropped) {
  const Bytes good = Wire(13, {7, 0, 3});
  Bytes badSum = good;
  // Index 5 is the last data byte, after DLE, id, size and two data bytes; it turns from 3 to 2
  // under an unchanged checksum.
  badSum[5] ^= 1;
  Bytes longSize = good;  // size byte says 4, three data bytes came
  longSize[2] = 4;
  // Takes back the one that the larger size added to the sum. The checksum still fits, so the
  // length alone gives this packet away.
  longSize[5] = static_cast<uint8_t>(longSize[5] - 1);
  // The 0x10 in the data is not doubled, so together with the 3 after it it reads as DLE ETX and
  // ends the frame after one data byte.
  Bytes loneDle = {0x10, 13, 3, 7, 0x10, 3, 0xE3, 0x10, 0x03};
  Bytes overlong = {0x10, 13};
  // Longer than the 255 bytes a size byte can announce, and without an end of its own.
  overlong.insert(overlong.end(), 1300, 0x20);
  Bytes input;
  // The good packet goes last: getting it back shows that the reader finds its place again after
  // the four bad ones, including the one that has no end.
  for (const Bytes* b : std::initializer_list<const Bytes*>{&badSum, &longSize, &loneDle, &overlong, &good}) input.insert(input.end(), b->begin(), b->end());
  TestReceiver rx(eNAV_GRMN_BIN, input);
  auto got = ReadAll(rx);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], Packet(13, {7, 0, 3}));
  // The parser checks the frame again: a size that disagrees with the frame, or a bad checksum.
  Bytes p = Packet(14, {1, 2, 0xD5, 7, 3, 0, 4, 5});
  // The size now says 9 while eight data bytes are present.
  p[1] = 9;
  EXPECT_EQ(Parse(rx, p), kNotHandled);
  p = Packet(14, {1, 2, 0xD5, 7, 3, 0, 4, 5});
  p.back() ^= 0xFF;
  EXPECT_EQ(Parse(rx, p), kNotHandled);
}

TEST(GarminFraming, ShortPacketsAreDroppedBeforeTheirHandler) {
  // need is the shortest data a handler accepts; the loop sends one byte less.
  struct Case {
    uint8_t id;
    int need;
  } cases[] = {{6, 1}, {13, 3}, {14, 8}, {27, 2}, {31, 42}, {51, 64}, {56, 37}, {255, 2}, {34, 13}, {35, 34}, {30, 34}};
  for (const Case& c : cases) {
    TestReceiver rx(eNAV_GRMN_BIN);
    // A marker value: if the short date packet (14) were read in part, the year would change.
    rx->m_nYear = 1999;
    EXPECT_EQ(Parse(rx, Packet(c.id, Bytes(static_cast<size_t>(c.need - 1), 0x33))), kNotHandled) << int(c.id);
    EXPECT_EQ(rx->m_nYear, 1999);
    EXPECT_TRUE(rx.TakeWritten().empty()) << int(c.id);  // not even acknowledged
  }
  TestReceiver rx(eNAV_GRMN_BIN);
  // With track headers a point takes 21 bytes instead of 13, so 20 bytes, enough in the other
  // layout, are now too few.
  rx->m_garmin.trackWithHeader = 1;
  EXPECT_EQ(Parse(rx, Packet(34, Bytes(20, 0))), kNotHandled);
  // The name starts at byte 48 in this layout and at byte 52 in D109. A record that stops right
  // there has no text at all and is refused, although it is longer than the 34 bytes asked for
  // above.
  rx->m_nSubMake = kGarminLayoutD108;
  EXPECT_EQ(Parse(rx, Packet(35, Bytes(48, 0))), kNotHandled);
  rx->m_nSubMake = kGarminLayoutD109;
  EXPECT_EQ(Parse(rx, Packet(35, Bytes(52, 0))), kNotHandled);
}

// A request goes out framed and is also kept, in the same framed form, for sending again. The
// checksums can be followed by hand: request 1 is 0x0A + 2 + 0x31 = 61, and 256 − 61 = 0xC3.
TEST(GarminRequests, ExactBytes) {
  struct Case {
    int n;
    Bytes bytes;
  } cases[] = {
      {1, {0x10, 0x0A, 0x02, 0x31, 0x00, 0xC3, 0x10, 0x03}},
      {2, {0x10, 0x1C, 0x02, 0x80, 0x01, 0x61, 0x10, 0x03}},
      {3, {0x10, 0xFE, 0x00, 0x02, 0x10, 0x03}},
      {4, {0x10, 0x0A, 0x02, 0x01, 0x00, 0xF3, 0x10, 0x03}},
      {5, {0x10, 0x1C, 0x02, 0xFF, 0x01, 0xE2, 0x10, 0x03}},
  };
  for (const Case& c : cases) {
    TestReceiver rx(eNAV_GRMN_BIN);
    EXPECT_EQ(GarminSendRequest(*rx, c.n), 0);
    EXPECT_EQ(rx.TakeWritten(), c.bytes) << c.n;
    EXPECT_EQ(rx->m_bResendPending, 1);
    EXPECT_EQ(Bytes(rx->m_abLastRequest.begin(), rx->m_abLastRequest.begin() + rx->m_nRequestLength), c.bytes);
  }
  TestReceiver rx(eNAV_GRMN_BIN);
  // The first number past the table of five requests is refused.
  EXPECT_EQ(GarminSendRequest(*rx, 6), kNotHandled);
  for (uint8_t id : {13, 26, 27, 31}) {  // {DLE, 6, 2, id, 0, 248 − id, DLE, ETX}
    // 248 is 256 − 6 − 2, so id 13 gives 235. Neither these ids nor their checksums equal 0x10, so
    // no byte is doubled.
    EXPECT_EQ(GarminAck(*rx, id), 0);
    EXPECT_EQ(rx.TakeWritten(), (Bytes{0x10, 6, 2, id, 0, static_cast<uint8_t>(248 - id), 0x10, 0x03}));
  }
}

TEST(GarminRequests, TransferPackets) {
  TestReceiver rx(eNAV_GRMN_BIN);
  // Kinds are the engine's own numbers and differ from the Garmin commands they send: kind 1 sends
  // command 7 (waypoints), kind 2 command 4 (routes), kind 6 command 6 (tracks).
  for (auto [kind, command] : {std::pair{1, 7}, {2, 4}, {6, 6}}) {
    ASSERT_EQ(GarminSendTransfer(*rx, kind, 0, nullptr, 0), 0);
    EXPECT_EQ(rx.TakeWritten(), Wire(0x0A, {static_cast<uint8_t>(command), 0}));
  }
  // Kind 3 announces the record count, low byte first: 300 is 0x012C, so 2C 01.
  ASSERT_EQ(GarminSendTransfer(*rx, 3, 0, nullptr, 300), 0);
  EXPECT_EQ(rx.TakeWritten(), Wire(27, {0x2C, 0x01}));
  ASSERT_EQ(GarminSendTransfer(*rx, 4, 3, "home", 0), 0);
  // Route number, then the name in upper case, padded with blanks to 16 characters, a NUL and
  // three blanks: 21 bytes.
  Bytes d202 = {3, 'H', 'O', 'M', 'E'};
  d202.resize(17, ' ');
  d202.insert(d202.end(), {0, ' ', ' ', ' '});
  EXPECT_EQ(rx.TakeWritten(), Wire(29, d202));
  ASSERT_EQ(GarminSendTransfer(*rx, 5, 0, "trk", 0), 0);
  // Two leading bytes, 16 characters of blank-padded name and a NUL: 19 bytes.
  Bytes d310 = {1, 0, 'T', 'R', 'K'};
  d310.resize(18, ' ');
  d310.push_back(0);
  EXPECT_EQ(rx.TakeWritten(), Wire(99, d310));
  ASSERT_EQ(GarminSendTransfer(*rx, 7, 0, "a route", 0), 0);
  // Kind 7 sends the route header without a number: 50 characters and a NUL. It shares packet id
  // 29 with the numbered form above.
  Bytes d200 = {'A', ' ', 'R', 'O', 'U', 'T', 'E'};
  d200.resize(50, ' ');
  d200.push_back(0);
  EXPECT_EQ(rx.TakeWritten(), Wire(29, d200));
}

// A position report (D800 layout) of 64 bytes.
Bytes Position(uint16_t fix, double latDeg, double lonDeg, float east, float north, double tow, uint32_t days,
               int16_t leap = 18) {
  // Latitude and longitude go in as radians. The leap seconds default to a nonzero value, so a
  // reader that applied them would miss the expected time by 18 seconds.
  Bytes p(64, 0);
  PutF32(p, 0, 10.5f);    // altitude above the ellipsoid
  PutF32(p, 8, 3.0f);     // eph
  PutF32(p, 12, 4.0f);    // epv
  Put16(p, 16, fix);
  PutF64(p, 18, tow);
  PutF64(p, 26, latDeg / 57.29577951308232);
  PutF64(p, 34, lonDeg / 57.29577951308232);
  PutF32(p, 42, east);
  PutF32(p, 46, north);
  PutF32(p, 54, -20.25f);  // height of the ellipsoid above the geoid
  Put16(p, 58, static_cast<uint16_t>(leap));
  Put32(p, 60, days);
  return p;
}

TEST(GarminPackets, PositionReports) {
  TestReceiver rx(eNAV_GRMN_BIN);
  // Days since 1989-12-31: 9,133 is 2014-12-31 (a Wednesday); week (9133 + 3647) / 7 = 1825.
  ASSERT_EQ(Parse(rx, Packet(51, Position(3, 52.5, 5.25, 0.05f, 0.05f, 302400.0 + 3661.0, 9133))), 0);
  EXPECT_EQ(rx->m_nFixStatus, 3);
  EXPECT_NEAR(rx->m_dLatitude, 52.5, 1e-12);
  EXPECT_NEAR(rx->m_dReportedLongitude, 5.25, 1e-12);
  // The two heights add up: 10.5 above the ellipsoid, which itself lies 20.25 below the geoid,
  // gives −9.75.
  EXPECT_NEAR(rx->m_dElevation, 10.5 - 20.25, 1e-6);
  // The factor 3.6 turns metres per second into km/h: 0.0707 m/s is 0.2546 km/h.
  EXPECT_NEAR(rx->m_dSpeed, 3.6 * std::sqrt(2.0 * 0.05f * 0.05f), 1e-9);
  EXPECT_NEAR(rx->m_dSpeed, 0.2546, 1e-4);
  // Equal east and north parts would point to 45 degrees, but at this crawl the heading stays 0.
  EXPECT_EQ(rx->m_dHeading, 0.0);
  EXPECT_EQ(rx->m_dGpsWeek, 1825.0);
  EXPECT_EQ(rx->m_dGpsTimeOfWeek, 302400.0 + 3661.0);
  // GPS time, no leap seconds: 3.5 days + 3,661 s into week 1825 is Wednesday 2014-12-31, 13:01:01.
  EXPECT_EQ(rx->m_nYear, 2014);
  EXPECT_EQ(rx->m_nMonth, 12);
  EXPECT_EQ(rx->m_nDay, 31);
  EXPECT_EQ(rx->m_nHour, 13);
  EXPECT_EQ(rx->m_nMinute, 1);
  EXPECT_EQ(rx->m_nSecond, 1);
  // Fix 5 (3-D differential) moves the reported position only.
  ASSERT_EQ(Parse(rx, Packet(51, Position(5, 53.0, 6.0, 3.0f, -3.0f, 302400.0, 9133))), 0);
  EXPECT_EQ(rx->m_nFixStatus, 5);
  // Still the latitude of the first report, while the reported latitude below follows the new one.
  EXPECT_NEAR(rx->m_dLatitude, 52.5, 1e-12);
  EXPECT_NEAR(rx->m_dReportedLatitude, 53.0, 1e-12);
  EXPECT_NEAR(rx->m_dHeading, 135.0, 1e-9);  // east and south
  // Fix 0 and unknown values are "no fix".
  ASSERT_EQ(Parse(rx, Packet(51, Position(9, 53.0, 6.0, 0, 0, 1.0, 9133))), 0);
  EXPECT_EQ(rx->m_nFixStatus, 1);
  // A NaN time of week leaves the time alone.
  ASSERT_EQ(Parse(rx, Packet(51, Position(3, 53.0, 6.0, 0, 0, std::nan(""), 9133))), 0);
  // 1.0 came with the report before, which had no fix: the time is taken whatever the fix says.
  EXPECT_EQ(rx->m_dGpsTimeOfWeek, 1.0);
}

TEST(GarminPackets, StatusDateRecordsCapabilitiesAndProduct) {
  TestReceiver rx(eNAV_GRMN_BIN);
  EXPECT_EQ(Parse(rx, Packet(13, {7, 0, 3})), 0);
  EXPECT_EQ(rx->m_nFixStatus, 3);
  EXPECT_EQ(rx->m_bNewFix, 1);
  EXPECT_EQ(rx.TakeWritten(), (Bytes{0x10, 6, 2, 13, 0, 235, 0x10, 3}));
  EXPECT_EQ(Parse(rx, Packet(13, {7, 0, 1})), 0);
  EXPECT_EQ(rx->m_nFixStatus, 1);
  // Month, day, year (0x07DE, low byte first), the hour in two bytes, minute, second.
  EXPECT_EQ(Parse(rx, Packet(14, {12, 31, 0xDE, 0x07, 23, 0, 59, 58})), 0);
  EXPECT_EQ(rx->m_nYear, 2014);
  EXPECT_EQ(rx->m_nMonth, 12);
  EXPECT_EQ(rx->m_nDay, 31);
  EXPECT_EQ(rx->m_nHour, 23);
  EXPECT_EQ(rx->m_nMinute, 59);
  EXPECT_EQ(rx->m_nSecond, 58);
  // Drops the acknowledgements of the packets above, so that the next comparison sees the one for
  // packet 27 alone.
  rx.TakeWritten();
  EXPECT_EQ(Parse(rx, Packet(27, {5, 0})), 0);
  // The count is held as one more than announced: 5 becomes 6.
  EXPECT_EQ(rx->m_nExpectedRecords, 6);
  EXPECT_EQ(rx.TakeWritten(), (Bytes{0x10, 6, 2, 27, 0, 221, 0x10, 3}));
  // A capability entry is three bytes, a letter and a 16-bit number with the low byte first, so
  // 0x2C, 1 is 300. The waypoint data type picks the layout, with D105 and D106 sharing one; A301
  // turns track headers on.
  struct Cap {
    Bytes data;
    int layout;
    int header;
  } caps[] = {
      {{'P', 0, 0, 'L', 1, 0, 'A', 100, 0, 'D', 100, 0}, 0, 0},
      {{'A', 100, 0, 'D', 105, 0, 'A', 0x2C, 1}, 67, 0},  // A300
      {{'D', 106, 0}, 67, 0},
      {{'D', 108, 0, 'A', 0x2D, 1}, 111, 1},  // A301
      {{'D', 109, 0}, 1000, 0},
  };
  for (const Cap& c : caps) {
    TestReceiver r2(eNAV_GRMN_BIN);
    EXPECT_EQ(Parse(r2, Packet(253, c.data)), 0);
    EXPECT_EQ(r2->m_nSubMake, c.layout);
    EXPECT_EQ(r2->m_garmin.trackWithHeader, c.header);
  }
  // Product data: the product id becomes the sub-make; with a waypoint download waiting it starts it.
  TestReceiver r3(eNAV_GRMN_BIN);
  // Stands for a waypoint download that waits for the product reply.
  r3->m_nTransferOp = 1;
  EXPECT_EQ(Parse(r3, Packet(255, {0x30, 0x01, 0x64, 0x00, 'X', 0})), 0);
  // The same field later holds the layout number from the capabilities, which is why those have to
  // be parsed after the product data.
  EXPECT_EQ(r3->m_nSubMake, 0x130);
  EXPECT_EQ(r3->m_nRouteStep, 2u);
  // The order matters: the product packet is acknowledged first, and the transfer command follows
  // in the same output.
  Bytes expect = {0x10, 6, 2, 255, 0, 249, 0x10, 3};
  const Bytes cmd = Wire(0x0A, {7, 0});
  expect.insert(expect.end(), cmd.begin(), cmd.end());
  EXPECT_EQ(r3.TakeWritten(), expect);
}

TEST(GarminPackets, SatellitesInBothLayouts) {
  TestReceiver rx(eNAV_GRMN_BIN);
  // Two entries of 8 bytes; with the sub-make still 0 the narrow layout applies.
  Bytes narrow(16, 0);  // prn − 1, elevation, ..., snr at 4
  narrow[0] = 4;
  narrow[1] = 45;
  Put16(narrow, 4, 38);
  narrow[8] = 11;
  narrow[9] = 10;
  Put16(narrow, 12, 20);
  ASSERT_EQ(Parse(rx, Packet(26, narrow)), 0);
  EXPECT_EQ(rx->m_nSatCount, 2);
  EXPECT_EQ(rx->m_satView[0].prn, 5);
  EXPECT_EQ(rx->m_satView[0].elevation, 45);
  EXPECT_EQ(rx->m_satView[0].snr, 38);
  EXPECT_EQ(rx->m_satView[1].prn, 12);
  // The sub-make alone switches the entry layout; nothing in the packet tells the two apart.
  rx->m_nSubMake = kGarminLayoutD108;
  Bytes wide(8, 0);  // snr at 2, elevation at 4, prn − 1 at 5
  Put16(wide, 2, 41);
  wide[4] = 60;
  wide[5] = 21;
  ASSERT_EQ(Parse(rx, Packet(26, wide)), 0);
  // The new list replaces the old one, so the count falls from 2 to 1.
  EXPECT_EQ(rx->m_nSatCount, 1);
  EXPECT_EQ(rx->m_satView[0].prn, 22);
  EXPECT_EQ(rx->m_satView[0].elevation, 60);
  EXPECT_EQ(rx->m_satView[0].snr, 41);
}

// Satellites and capabilities padded past their last whole entry: the whole entries are read, the tail
// ignored, and the satellite list acknowledged.
TEST(GarminPackets, TrailingBytesAfterTheLastEntryAreIgnored) {
  // The smallest, a middle and the largest remainder of an 8-byte entry.
  for (size_t tail : {1u, 5u, 7u}) {
    SCOPED_TRACE(tail);
    TestReceiver rx(eNAV_GRMN_BIN);
    // The tail is filled with 0x55 rather than zero, so that a half entry taken by mistake would
    // show up as a third satellite.
    Bytes sats(16 + tail, 0x55);
    for (size_t k = 0; k < 2; ++k) {
      sats[8 * k] = static_cast<uint8_t>(4 + k);
      sats[8 * k + 1] = 45;
      Put16(sats, 8 * k + 4, 38);
    }
    ASSERT_EQ(Parse(rx, Packet(26, sats)), 0);
    EXPECT_EQ(rx->m_nSatCount, 2);
    EXPECT_EQ(rx->m_satView[1].prn, 6);
    EXPECT_EQ(rx->m_bLastGsv, 1);
    EXPECT_EQ(rx.TakeWritten(), (Bytes{0x10, 6, 2, 26, 0, 222, 0x10, 3}));
  }
  for (size_t tail : {1u, 2u}) {
    SCOPED_TRACE(tail);
    TestReceiver rx(eNAV_GRMN_BIN);
    Bytes caps = {'D', 108, 0, 'A', 0x2D, 1};
    // The tail repeats the letter of a data type, so a reader going past the last whole entry
    // would take it for the start of another one.
    caps.resize(caps.size() + tail, 'D');
    ASSERT_EQ(Parse(rx, Packet(253, caps)), 0);
    EXPECT_EQ(rx->m_nSubMake, kGarminLayoutD108);
    EXPECT_EQ(rx->m_garmin.trackWithHeader, 1);
  }
}

// Raw measurement (narrow layout): cycles at 0, doppler at 8, whole cycles at 10, range at 14, time at 28,
// satellite − 1 at 36.
Bytes Raw(int satMinus1, double t, double range, uint32_t whole, uint32_t cycles, uint16_t doppler) {
  // The doppler is unsigned with 32768 as its zero, so 32868 means 100.
  Bytes p(37, 0);
  Put32(p, 0, cycles);
  Put16(p, 8, doppler);
  Put32(p, 10, whole);
  PutF64(p, 14, range);
  PutF64(p, 28, t);
  p[36] = static_cast<uint8_t>(satMinus1);
  return p;
}

TEST(GarminPackets, RawMeasurements) {
  TestReceiver rx(eNAV_GRMN_BIN);
  // The satellites in view decide when a set of measurements is complete: here it takes 3 and 9.
  rx->m_satView[0].prn = 3;
  rx->m_satView[1].prn = 9;
  ASSERT_EQ(Parse(rx, Packet(56, Raw(2, 1000.25, 2.2e7, 123456, 0x400, 32768 + 100))), 0);
  EXPECT_EQ(rx->m_nChanCount, 12);
  EXPECT_EQ(rx->m_channels[0].prn, 3);
  EXPECT_EQ(rx->m_channels[0].pseudorange, 2.2e7);
  // The fraction counts in 1/2048 of a cycle: 0x400 is 1024, half a cycle on top of 123456 whole
  // ones.
  EXPECT_EQ(rx->m_channels[0].carrierPhase, 123456.5);
  EXPECT_EQ(rx->m_channels[0].doppler, 100.0);
  EXPECT_EQ(rx->m_dGpsTimeOfWeek, 1000.25);
  EXPECT_EQ(rx->m_bMeasurementsValid, 0);  // satellite 9 still missing
  // 1000.5 lies in the same whole second as 1000.25, so this measurement joins the set and
  // completes it.
  ASSERT_EQ(Parse(rx, Packet(56, Raw(8, 1000.5, 2.3e7, 1, 0, 32768))), 0);
  EXPECT_EQ(rx->m_bMeasurementsValid, 1);
  // A new second clears the channels first.
  ASSERT_EQ(Parse(rx, Packet(56, Raw(8, 1001.0, 2.4e7, 1, 0, 32768))), 0);
  EXPECT_EQ(rx->m_channels[0].prn, 0);
  // Satellite 9 is in channel 1 even though channel 0 is empty: a channel follows the satellite's
  // place in m_satView.
  EXPECT_EQ(rx->m_channels[1].pseudorange, 2.4e7);
  // A NaN time: ignored.
  ASSERT_EQ(Parse(rx, Packet(56, Raw(2, std::nan(""), 1.0, 1, 0, 0))), 0);
  EXPECT_EQ(rx->m_channels[0].prn, 0);
  // The wide layout: range at 0, time at 8, cycles at 16, whole cycles at 24, doppler at 32.
  rx->m_nSubMake = kGarminLayoutD109;
  Bytes wide(37, 0);
  PutF64(wide, 0, 2.5e7);
  PutF64(wide, 8, 1001.5);
  Put32(wide, 16, 0x200);
  Put32(wide, 24, 77);
  Put16(wide, 32, 32768 - 5);
  wide[36] = 2;
  ASSERT_EQ(Parse(rx, Packet(56, wide)), 0);
  EXPECT_EQ(rx->m_channels[0].pseudorange, 2.5e7);
  // 0x200 is 512 of 2048 parts, a quarter cycle.
  EXPECT_EQ(rx->m_channels[0].carrierPhase, 77.25);
  EXPECT_EQ(rx->m_channels[0].doppler, -5.0);
}

// Almanac data (D500-like, 42 bytes): week at 0, toa at 2, af0 at 6, af1 at 10, e at 14, √A at 18, M0 at 22,
// ω at 26, Ω0 at 30, Ω̇ at 34, i at 38 (floats, radians).
Bytes Almanac(uint16_t week, float toa, float e, float sqrtA, float m0, float omega, float omega0,
              float omegaDot, float incl) {
  // The clock terms at 6 and 10 stay zero.
  Bytes p(42, 0);
  Put16(p, 0, week);
  PutF32(p, 2, toa);
  PutF32(p, 14, e);
  PutF32(p, 18, sqrtA);
  PutF32(p, 22, m0);
  PutF32(p, 26, omega);
  PutF32(p, 30, omega0);
  PutF32(p, 34, omegaDot);
  PutF32(p, 38, incl);
  return p;
}

TEST(GarminAlmanac, PackingAndBadValues) {
  const double pi = 3.141592653589793;
  const Bytes a = Almanac(292, 61440.f, 0.0125f, 5153.6f, 0.5f, -1.0f, 2.0f, -8.0e-9f, 0.96f);
  uint8_t e[26] = {};
  ASSERT_TRUE(GarminPackAlmanac(a.data(), 4, e));
  // Packed values are stored high byte first, unlike the packet they come from.
  auto field = [&](int at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | e[at + i];
    return v;
  };
  auto sfield = [&](int at, int bytes) {
    const uint32_t v = field(at, bytes);
    const uint32_t sign = 1u << (8 * bytes - 1);
    // Extends the sign of a short field: for two bytes, 0xFFFF ^ 0x8000 = 0x7FFF, less 0x8000 is
    // −1.
    return static_cast<int64_t>(v ^ sign) - static_cast<int64_t>(sign);
  };
  EXPECT_EQ(field(0, 2), 292u + 1023u);  // the week, stored + 1023
  // The third byte is the letter A plus the index given to the packer; the packet at the end of
  // this test, stored in entry 0, gives a plain A.
  EXPECT_EQ(e[2], 'A' + 4);
  // The value is cut, not rounded: 0.0125 × 2^21 = 26214.4 becomes 26214. The tolerances below
  // allow one unit of the last place for that reason.
  EXPECT_EQ(field(3, 2), static_cast<uint32_t>(std::trunc(0.0125f * std::ldexp(1.0, 21))));
  EXPECT_EQ(field(5, 1), 15u);  // 61440 / 4096
  EXPECT_NEAR(std::ldexp(static_cast<double>(field(3, 2)), -21), 0.0125, std::ldexp(1.0, -21));
  // The inclination is kept as the difference from 0.3 semicircles: 0.96 / π − 0.3 is about
  // 0.0056.
  EXPECT_NEAR(std::ldexp(static_cast<double>(sfield(6, 2)), -19), (0.96f - 0.3 * pi) / pi, std::ldexp(1.0, -19));
  EXPECT_NEAR(std::ldexp(static_cast<double>(sfield(8, 2)), -38), -8.0e-9f / pi, std::ldexp(1.0, -38));
  EXPECT_NEAR(std::ldexp(static_cast<double>(field(11, 3)), -11), 5153.6f, std::ldexp(1.0, -11));
  EXPECT_NEAR(std::ldexp(static_cast<double>(sfield(14, 3)), -23), 2.0f / pi, std::ldexp(1.0, -23));
  EXPECT_NEAR(std::ldexp(static_cast<double>(sfield(17, 3)), -23), -1.0f / pi, std::ldexp(1.0, -23));
  EXPECT_NEAR(std::ldexp(static_cast<double>(sfield(20, 3)), -23), 0.5f / pi, std::ldexp(1.0, -23));
  // Values that cannot be packed: nothing stored, the packet still acknowledged.
  for (const Bytes& bad : {Almanac(1, 0, std::nanf(""), 1, 0, 0, 0, 0, 1), Almanac(1, 0, 0, 1e9f, 0, 0, 0, 0, 1),
                           Almanac(1, 1e7f, 0, 1, 0, 0, 0, 0, 1), Almanac(1, 0, 0, 1, 0, 0, 0, INFINITY, 1)}) {
    EXPECT_FALSE(GarminPackAlmanac(bad.data(), 0, e));
    TestReceiver rx(eNAV_GRMN_BIN);
    // The result is 0 because the frame itself is good; the unusable values just leave the entry
    // empty.
    EXPECT_EQ(Parse(rx, Packet(31, bad)), 0);
    EXPECT_EQ(rx->m_almanac.entries[0][0], 0);
    EXPECT_EQ(rx.TakeWritten(), (Bytes{0x10, 6, 2, 31, 0, 217, 0x10, 3}));
  }
  TestReceiver rx(eNAV_GRMN_BIN);
  EXPECT_EQ(Parse(rx, Packet(31, a)), 0);
  EXPECT_EQ(rx->m_almanac.entries[0][2], 'A');
}

TEST(GarminRecords, LayoutSizes) {
  TestReceiver rx(eNAV_GRMN_BIN);
  std::snprintf(rx->m_waypoints[0].name, sizeof(rx->m_waypoints[0].name), "home");
  rx->m_waypoints[0].latitude = 52.0;
  rx->m_waypoints[0].longitude = -5.0;
  uint8_t buf[128];
  struct Case {
    int layout;
    bool route;
    int size;
  } cases[] = {{0, false, 58}, {0, true, 58}, {kGarminLayoutD105, false, 26}, {kGarminLayoutD105, true, 41},
               {kGarminLayoutD108, false, 89}, {kGarminLayoutD109, false, 93}};
  for (const Case& c : cases) {
    rx->m_nSubMake = static_cast<int16_t>(c.layout);
    EXPECT_EQ(GarminBuildWaypoint(*rx, 0, c.route, buf), c.size) << c.layout;
  }
  // A D108 waypoint goes out as 95 bytes before stuffing: DLE, id, size, 89 data, checksum, DLE, ETX.
  rx->m_nSubMake = kGarminLayoutD108;
  const int n = GarminBuildWaypoint(*rx, 0, false, buf);
  EXPECT_EQ(Bytes(buf, buf + n).size() + 6, 95u);
}

// A fixed-width text field without its trailing blanks.
std::string Trimmed(const char* text, size_t width) {
  // strnlen keeps to the field, which can be filled to its last character without a NUL.
  std::string s(text, strnlen(text, width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(GarminRecords, ReceivedRecordsRoundTripAndStayInThePacket) {
  for (int layout : {0, kGarminLayoutD105, kGarminLayoutD108, kGarminLayoutD109}) {
    TestReceiver rx(eNAV_GRMN_BIN);
    rx->m_nSubMake = static_cast<int16_t>(layout);
    std::snprintf(rx->m_waypoints[0].name, sizeof(rx->m_waypoints[0].name), "CAMP2");
    std::snprintf(rx->m_waypoints[0].comment, sizeof(rx->m_waypoints[0].comment), "BY THE LAKE");
    rx->m_waypoints[0].latitude = 45.123456;
    rx->m_waypoints[0].longitude = -122.5;
    uint8_t buf[128];
    const int n = GarminBuildWaypoint(*rx, 0, false, buf);
    rx->m_nRouteStep = 2;  // a waypoint download
    rx->m_nExpectedRecords = 5;
    // The record received next goes to slot 1, so slot 0, from which it was built, stays as it
    // was.
    rx->SetWaypointCount(1);
    ASSERT_EQ(Parse(rx, Packet(35, Bytes(buf, buf + n))), 0) << layout;
    const GpsWaypoint& w = rx->m_waypoints[1];
    EXPECT_EQ(Trimmed(w.name, sizeof(w.name)), "CAMP2");
    EXPECT_NEAR(w.latitude, 45.123456, 1e-6);
    EXPECT_NEAR(w.longitude, -122.5, 1e-6);
    if (layout == kGarminLayoutD108 || layout == kGarminLayoutD109) {
      EXPECT_EQ(Trimmed(w.comment, sizeof(w.comment)), "BY THE LAKE");
      // A name without its NUL runs to the packet's end; the comment is then empty.
      Bytes cut(buf, buf + (layout == kGarminLayoutD109 ? 56 : 52));
      ASSERT_EQ(Parse(rx, Packet(35, cut)), 0);
      EXPECT_STREQ(rx->m_waypoints[2].name, "CAMP");
      EXPECT_STREQ(rx->m_waypoints[2].comment, "");
    }
  }
}

TEST(GarminRecords, TrackPointNewTrackByte) {
  for (int header : {0, 1}) {
    TestReceiver rx(eNAV_GRMN_BIN);
    rx->m_garmin.trackWithHeader = header;
    rx->m_nExpectedRecords = 9;
    // The last byte of either length marks the start of a new track.
    Bytes p(header ? 21 : 13, 0);
    // Semicircles: 2^29 × 180 / 2^31 = 45.
    Put32(p, 0, 0x20000000);  // 45°
    p.back() = 1;
    ASSERT_EQ(Parse(rx, Packet(34, p)), 0);
    // For track points the time field of the waypoint carries the new-track mark.
    EXPECT_EQ(rx->m_waypoints[0].time, 1.0);
    EXPECT_NEAR(rx->m_waypoints[0].latitude, 45.0, 1e-9);
    p.back() = 0;
    ASSERT_EQ(Parse(rx, Packet(34, p)), 0);
    EXPECT_EQ(rx->m_waypoints[1].time, 0.0);
  }
}

TEST(GarminRecords, RouteHeaderNameIsBounded) {
  TestReceiver rx(eNAV_GRMN_BIN);
  // After the route number come 79 letters with no NUL, more than the 50 characters that are kept.
  Bytes p(80, 'R');
  p[0] = 4;
  ASSERT_EQ(Parse(rx, Packet(29, p)), 0);
  EXPECT_EQ(rx->m_nRouteNumber, 4);
  EXPECT_EQ(std::strlen(rx->m_szRouteName), 50u);
  ASSERT_EQ(Parse(rx, Packet(29, {9, 'A', 'B'})), 0);
  // The name ends with the packet, and nothing of the longer name before it is left behind.
  EXPECT_STREQ(rx->m_szRouteName, "AB");
}

TEST(GarminTransfer, RouteUploadTranscript) {
  // Two route points in a linked layout: records(2), then header, point, link, point, link, complete.
  TestReceiver rx(eNAV_GRMN_BIN);
  rx->m_nSubMake = kGarminLayoutD108;
  rx->SetWaypointCount(2);
  std::snprintf(rx->m_szRouteName, sizeof(rx->m_szRouteName), "TRIP");
  rx->m_nTransferOp = 4;
  rx->m_nTransferType = 4;
  ASSERT_EQ(Parse(rx, Packet(255, {0x30, 0x01, 0x64, 0x00})), 0);
  ASSERT_EQ(Parse(rx, Packet(253, {'D', 108, 0})), 0);  // capabilities follow the product data
  std::vector<uint8_t> ids;
  // Byte 0 of a framed request is DLE, so byte 1 is its id.
  auto lastId = [&] { return rx->m_abLastRequest[1]; };
  rx.TakeWritten();
  ids.push_back(lastId());
  // The upload moves on when the packet just sent is acknowledged. The transfer op drops to 0 as
  // soon as transfer complete goes out, without waiting for its acknowledgement; the bound of 8
  // ends the loop if that does not happen.
  for (int i = 0; i < 8 && rx->m_nTransferOp != 0; ++i) {
    ASSERT_EQ(Parse(rx, Packet(6, {lastId(), 0})), 0);
    ids.push_back(lastId());
  }
  EXPECT_EQ(ids, (std::vector<uint8_t>{27, 29, 30, 98, 30, 98, 12}));
  // Byte 3 is the first data byte, after DLE, id and size.
  EXPECT_EQ(rx->m_abLastRequest[3], 4);  // transfer complete, command 4 (route)
  EXPECT_EQ(rx->m_bTransferDone.load(), 1);
}

TEST(GarminTransfer, WaypointDownloadEndsWithCompletion) {
  TestReceiver rx(eNAV_GRMN_BIN);
  rx->m_nTransferOp = 1;
  ASSERT_EQ(Parse(rx, Packet(255, {0x30, 0x01, 0x64, 0x00})), 0);
  ASSERT_EQ(Parse(rx, Packet(27, {1, 0})), 0);
  uint8_t buf[128];
  std::snprintf(rx->m_waypoints[0].name, sizeof(rx->m_waypoints[0].name), "A");
  // Built after the product reply, because that reply sets the sub-make, and the sub-make picks
  // the layout for both building and parsing.
  const int n = GarminBuildWaypoint(*rx, 0, false, buf);
  rx.TakeWritten();
  ASSERT_EQ(Parse(rx, Packet(35, Bytes(buf, buf + n))), 0);
  EXPECT_EQ(rx.TakeWritten(), (Bytes{0x10, 6, 2, 35, 0, 213, 0x10, 3}));
  ASSERT_EQ(Parse(rx, Packet(35, Bytes(buf, buf + n))), 0);
  // One record was announced, which is held as 2, so the second record is stored as well.
  EXPECT_EQ(rx->m_nWaypointCount, 2);
  // Transfer complete, not the record count, ends the download: it names command 7, sets the done
  // flag and clears the transfer op.
  ASSERT_EQ(Parse(rx, Packet(12, {7, 0})), 0);
  EXPECT_EQ(rx->m_bTransferDone.load(), 1);
  EXPECT_EQ(rx->m_nTransferOp, 0);
}

}  // namespace
}  // namespace gps::testing
