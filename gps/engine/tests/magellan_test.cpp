// The Magellan waypoint, route and track transfer (NMEA, make 8), driven by a scripted receiver: the
// receiver's sentences are the port's bytes, and what the engine wrote is compared with golden
// transcripts built from the sentence formats.
#include "nmea_fixture.h"

#include <gps/engine/nmea.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace gps::testing {
namespace {

// Appends a waypoint at the current count. The caller must leave room in the store, as nothing is
// checked here.
void AddSlot(CGpsDevice& d, double lat, double lon, const char* name, const char* comment) {
  GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(d.m_nWaypointCount)];
  // Clears what an earlier use of the slot left behind. The copies below add no terminating zero,
  // so shorter texts end at the zeros set here.
  w = GpsWaypoint{};
  w.latitude = lat;
  w.longitude = lon;
  std::memcpy(w.name, name, strnlen(name, sizeof(w.name)));
  std::memcpy(w.comment, comment, strnlen(comment, 20));
  // The count rises only after the slot is filled.
  d.SetWaypointCount(d.m_nWaypointCount + 1);
}

// Requests a transfer the way the tests need it. The name is copied without its terminator and
// relies on the memset before it, so it must be shorter than the field. Resetting the done flag
// ensures that a later 1 comes from this transfer.
void BeginTransfer(CGpsDevice& d, int kind, int route = 0, const char* routeName = "QUORVEL ROUTE  \n") {
  d.m_nTransferType = d.m_nTransferOp = d.m_nTransferCommand = kind;
  d.m_nRouteNumber = route;
  std::memset(d.m_szRouteName, 0, sizeof(d.m_szRouteName));
  std::memcpy(d.m_szRouteName, routeName, std::strlen(routeName));
  d.m_bTransferDone.store(0);
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The receiver's acknowledgement of whatever it received.
const std::string kCsm = Sentence("PMGNCSM,00");
// Serves both as the receiver's closing sentence in downloads and as the one expected from the
// engine after uploads.
const std::string kEnd = Sentence("PMGNCMD,END");

// Runs an upload against a receiver that does nothing but acknowledge, `acks` times, and returns
// the engine's transcript.
std::string Upload(CGpsDevice& d, int acks) {
  return Feed(d, Repeat(kCsm, acks), nullptr, [](CGpsDevice& dev) { ServiceTransfer(dev); });
}

// The slots cover the formatting cases: lower-case text, a comment with '*' and ',', an empty
// comment, and southern and western positions.
std::unique_ptr<CGpsDevice> ThreeSlots() {
  auto d = NewDevice(eNAV_NMEA183, eMAGELLAN_NMEA_WPT);
  AddSlot(*d, 48.1173, 11.5, "home", "a*b,c");
  AddSlot(*d, -33.9, 151.2, "Quay", "");
  AddSlot(*d, 0.5, -0.25, "WP3", "third");
  return d;
}

// 48.1173° becomes 4807.038 because 0.1173 × 60 = 7.038 minutes. Text goes out in upper case with
// names padded to 15 characters, and "a*b,c" becomes A-B-C because '*' and ',' would otherwise end
// a field or the sentence.
const std::string kWpl0 = Sentence("PMGNWPL,4807.038,N,01130.000,E,,,HOME           ,A-B-C");
const std::string kWpl1 = Sentence("PMGNWPL,3354.000,S,15112.000,E,,,QUAY           ,");
const std::string kWpl2 = Sentence("PMGNWPL,0030.000,N,00015.000,W,,,WP3            ,THIRD");

TEST(Magellan, WaypointUpload) {
  auto d = ThreeSlots();
  BeginTransfer(*d, 3);
  // HANDON opens the session and needs no acknowledgement of its own: three acknowledgements are
  // enough for three waypoints and the END.
  EXPECT_EQ(Upload(*d, 3), Sentence("PMGNCMD,HANDON") + kWpl0 + kWpl1 + kWpl2 + kEnd);
  EXPECT_EQ(d->m_bTransferDone.load(), 1);
  EXPECT_EQ(d->m_nTransferOp, 0);
}

// Each route sentence names up to two waypoints and follows the waypoint sentences it refers to.
// It carries the total of route sentences and its own number, so three slots give "2,1" and "2,2",
// the second with a single name.
TEST(Magellan, RouteUploads) {
  const std::string rte01 = Sentence("PMGNRTE,2,1,c,07,HOME           ,QUAY           ,");
  const std::string begin = Sentence("PMGNCMD,HANDON") + Sentence("PMGNDRT,07");
  struct Case {
    int count;
    // One for each waypoint and each route sentence: three slots need 3 + 2 = 5. HANDON and the
    // route deletion are not counted.
    int acks;
    std::string expected;
  } cases[] = {
      {3, 5, begin + kWpl0 + kWpl1 + rte01 + kWpl2 + Sentence("PMGNRTE,2,2,c,07,WP3            ,") + kEnd},
      {2, 3, begin + kWpl0 + kWpl1 + Sentence("PMGNRTE,1,1,c,07,HOME           ,QUAY           ,") + kEnd},
      {1, 2, begin + kWpl0 + Sentence("PMGNRTE,1,1,c,07,HOME           ,") + kEnd},
  };
  for (const auto& c : cases) {
    auto d = ThreeSlots();
    // Lowering the count leaves the later slots filled, so a waypoint sent from beyond the count
    // would appear in the transcript.
    d->SetWaypointCount(c.count);
    BeginTransfer(*d, 4, 7);
    // Extra acknowledgements after END must not send slots past the store.
    EXPECT_EQ(Upload(*d, c.acks + 2), c.expected) << c.count;
    EXPECT_EQ(d->m_bTransferDone.load(), 1);
  }
}

TEST(Magellan, TrackUploadCleansTheRouteName) {
  auto d = ThreeSlots();
  d->SetWaypointCount(2);
  BeginTransfer(*d, 5);
  const std::string t = Upload(*d, 2);
  // The line feed in the route name goes out as '-'. The time field rises by 0.01 from the first
  // point to the second although AddSlot gives neither a time.
  EXPECT_EQ(t, Sentence("PMGNCMD,HANDON") + Sentence("PMGNTRK,4807.038,N,01130.000,E,0,M,000000.00,A,QUORVEL ROUTE  -") +
                   Sentence("PMGNTRK,3354.000,S,15112.000,E,0,M,000000.01,A,QUORVEL ROUTE  -") + kEnd);
  // No control character except each sentence's CR LF.
  for (size_t i = 0; i < t.size(); ++i) {
    // A line break is accepted only as a CR LF pair, so a lone CR or LF from the route name would
    // fail as well.
    if (t[i] == '\r') EXPECT_EQ(t[i + 1], '\n');
    else if (t[i] == '\n') EXPECT_EQ(t[i - 1], '\r');
    else EXPECT_GE(static_cast<unsigned char>(t[i]), 0x20u) << i;
  }
  EXPECT_EQ(std::string(d->m_szRouteName), "QUORVEL ROUTE  \n");  // the stored name is unchanged
}

// The acknowledgement of a received sentence carries that sentence's own checksum.
std::string Ack(const std::string& sentence) {
  // Takes the two digits after the '*', so the argument must be a complete sentence. One ending in
  // *5C is acknowledged with PMGNCSM,5C, and Sentence then adds the checksum of the
  // acknowledgement itself.
  return Sentence("PMGNCSM," + sentence.substr(sentence.find('*') + 1, 2));
}

TEST(Magellan, WaypointDownload) {
  auto d = NewDevice(eNAV_NMEA183, eMAGELLAN_NMEA_WPT);
  BeginTransfer(*d, 1);
  const std::string a = Sentence("PMGNWPL,4807.038,N,01130.000,E,0000000,M,ALPHA,first point,a");
  const std::string b = Sentence("PMGNWPL,3354.000,S,15112.000,W,0000000,M,A NAME LONGER THAN 15,c,a");
  // The END sentence is acknowledged like the waypoints, and it completes the transfer.
  const std::string t = Feed(*d, a + b + kEnd, nullptr, [](CGpsDevice& dev) { ServiceTransfer(dev); });
  EXPECT_EQ(t, Sentence("PMGNCMD,HANDON") + Sentence("PMGNCMD,WAYPOINT") + Ack(a) + Ack(b) + Ack(kEnd));
  ASSERT_EQ(d->m_nWaypointCount, 2);
  EXPECT_EQ(d->m_nWaypointCursor, 2);
  EXPECT_NEAR(d->m_waypoints[0].latitude, 48.1173, 1e-12);
  // 15112.000 with W reads as -(151 + 12 / 60) = -151.2.
  EXPECT_NEAR(d->m_waypoints[1].longitude, -151.2, 1e-12);
  EXPECT_EQ(std::string(d->m_waypoints[0].name, 5), "ALPHA");
  EXPECT_EQ(std::string(d->m_waypoints[0].comment), "first point");
  // The name is cut to its first 15 characters. Reading with an explicit length avoids relying on
  // a terminator after a full name.
  EXPECT_EQ(std::string(d->m_waypoints[1].name, 15), "A NAME LONGER T");
  EXPECT_EQ(d->m_bTransferDone.load(), 1);

  // A full store acknowledges and refuses.
  d->SetWaypointCount(kMaxWaypoints);
  // Sets the operation by hand, as no BeginTransfer precedes this Feed; the sentence then meets a
  // waypoint download. It is still acknowledged, but parsing gives -1 and the count stays at its
  // limit.
  d->m_nTransferOp = 1;
  std::vector<int> parsed;
  EXPECT_EQ(Feed(*d, a, [&](int, int p) { parsed.push_back(p); }), Ack(a));
  EXPECT_EQ(parsed, std::vector<int>{-1});
  EXPECT_EQ(d->m_nWaypointCount, kMaxWaypoints);
}

// The route sentence fixes the order of the slots, and the waypoints fill them by name. BRAVO
// arrives first yet lands in slot 1, XRAY belongs to no slot, and the sentence for route 2 adds
// nothing; all of them are acknowledged all the same.
TEST(Magellan, RouteDownload) {
  auto d = NewDevice(eNAV_NMEA183, eMAGELLAN_NMEA_WPT);
  BeginTransfer(*d, 2, 1);
  const std::string rte = Sentence("PMGNRTE,1,1,c,1,ALPHA,a,BRAVO,b");
  const std::string other = Sentence("PMGNRTE,1,1,c,2,ZULU,a");
  const std::string wb = Sentence("PMGNWPL,0100.000,N,00200.000,E,0,M,BRAVO,b comment,a");
  const std::string wx = Sentence("PMGNWPL,0300.000,N,00400.000,E,0,M,XRAY,,a");
  const std::string wa = Sentence("PMGNWPL,0500.000,N,00600.000,E,0,M,ALPHA,a comment,a");
  const std::string t = Feed(*d, rte + other + kEnd + wb + wx + wa + kEnd, nullptr,
                             [](CGpsDevice& dev) { ServiceTransfer(dev); });
  // The first END is answered by the waypoint request for the route's first name, padded to 15
  // characters, and not by an acknowledgement. Only the second END is acknowledged and finishes
  // the transfer.
  EXPECT_EQ(t, Sentence("PMGNCMD,HANDON") + Sentence("PMGNCMD,ROUTE,01") + Ack(rte) + Ack(other) +
                   Sentence("PMGNCMD,WAYPOINT,ALPHA          ") + Ack(wb) + Ack(wx) + Ack(wa) + Ack(kEnd));
  ASSERT_EQ(d->m_nWaypointCount, 2);
  EXPECT_EQ(std::string(d->m_waypoints[0].name), "ALPHA");
  EXPECT_DOUBLE_EQ(d->m_waypoints[0].latitude, 5.0);
  EXPECT_EQ(std::string(d->m_waypoints[0].comment), "a comment");
  EXPECT_EQ(std::string(d->m_waypoints[1].name), "BRAVO");
  EXPECT_DOUBLE_EQ(d->m_waypoints[1].longitude, 2.0);
  EXPECT_EQ(d->m_bTransferDone.load(), 1);
}

TEST(Magellan, RouteDownloadWithoutNamesEndsEmpty) {
  auto d = NewDevice(eNAV_NMEA183, eMAGELLAN_NMEA_WPT);
  AddSlot(*d, 1, 2, "STALE", "");  // left from an earlier transfer
  BeginTransfer(*d, 2, 3);
  const std::string t = Feed(*d, kEnd, nullptr, [](CGpsDevice& dev) { ServiceTransfer(dev); });
  // With no names collected there is nothing to look up: END is acknowledged, no waypoint request
  // follows, and the transfer still counts as done, with the stale slot gone from the count.
  EXPECT_EQ(t, Sentence("PMGNCMD,HANDON") + Sentence("PMGNCMD,ROUTE,03") + Ack(kEnd));
  EXPECT_EQ(d->m_nWaypointCount, 0);
  EXPECT_EQ(d->m_bTransferDone.load(), 1);
}

TEST(Magellan, TrackDownload) {
  auto d = NewDevice(eNAV_NMEA183, eMAGELLAN_NMEA_WPT);
  BeginTransfer(*d, 6);
  const std::string p1 = Sentence("PMGNTRK,4807.038,N,01130.000,E,00100,M,102233.50,A,DRIVE,130605");
  // Status V marks a fix that is not valid. The point is acknowledged but not stored, so p3 takes
  // slot 1.
  const std::string p2 = Sentence("PMGNTRK,4807.100,N,01130.100,E,00100,M,102234.50,V,,130605");
  const std::string p3 = Sentence("PMGNTRK,4807.200,N,01130.200,E,00100,M,102235.50,A,,130605");
  const std::string t = Feed(*d, p1 + p2 + p3 + kEnd, nullptr, [](CGpsDevice& dev) { ServiceTransfer(dev); });
  EXPECT_EQ(t, Sentence("PMGNCMD,HANDON") + Sentence("PMGNCMD,TRACK") + Ack(p1) + Ack(p2) + Ack(p3) + Ack(kEnd));
  ASSERT_EQ(d->m_nWaypointCount, 2);
  // The time is kept as the number formed by the hhmmss.ss digits, not converted to seconds.
  EXPECT_DOUBLE_EQ(d->m_waypoints[0].time, 102233.5);
  EXPECT_EQ(std::string(d->m_waypoints[0].name), "DRIVE");
  EXPECT_NEAR(d->m_waypoints[1].latitude, 48 + 7.2 / 60, 1e-12);
  // An empty name field leaves the name empty; DRIVE is not carried over from the first point.
  EXPECT_EQ(d->m_waypoints[1].name[0], 0);
}

}  // namespace
}  // namespace gps::testing
