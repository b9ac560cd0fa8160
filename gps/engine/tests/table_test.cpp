// The receiver table, the readings, the waypoint store and the commands.
#include "engine_fixture.h"

#include <gps/engine/device.h>

#include <cmath>
#include <cstring>

namespace gps::testing {
namespace {

using TableTest = EngineTest;

// The three ids share bucket 0, so each lookup depends on the links between nodes there. Inserting
// 199 first gives it a child on each side, while 0, 199, 398 makes a chain to the right and 398,
// 199, 0 one to the left. Removing each id from each shape must keep the other two findable.
TEST_F(TableTest, IdsSharingABucketStayFindableAfterEachRemoval) {
  ASSERT_EQ(CGpsManager::BucketOf(0), 0u);
  ASSERT_EQ(CGpsManager::BucketOf(199), 0u);
  ASSERT_EQ(CGpsManager::BucketOf(398), 0u);
  // Orders of insertion that make the removed node a leaf, a node with one child, and one with two.
  const std::vector<std::vector<uint32_t>> orders = {{199, 0, 398}, {0, 199, 398}, {398, 199, 0}, {199, 398, 0}};
  for (const auto& order : orders) {
    for (uint32_t gone : {0u, 199u, 398u}) {
      // A new manager for each pair, so the shape depends only on this insertion order and not on
      // an earlier removal.
      CGpsManager m;
      for (uint32_t id : order) ASSERT_EQ(m.CreateDevice(id, "r", 0, 2), 1);
      m.Stop(gone);
      for (uint32_t id : {0u, 199u, 398u}) EXPECT_EQ(m.IsValidId(id), id == gone ? 0 : 1) << id;
      auto ids = m.ListIds();
      EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
      EXPECT_EQ(ids.size(), 2u);
    }
  }
}

// Removing the root, 597, means relinking a subtree whose left node has two children of its own.
// The later removal of 199 works on the reshaped tree, so a link lost the first time shows up as a
// missing id.
TEST_F(TableTest, TwoChildrenNodeRemovalKeepsDeeperNodes) {
  CGpsManager m;
  // In bucket 0: 597 root, 199 left, 995 right, 398 under 199 (right), 0 under 199 (left).
  for (uint32_t id : {597u, 199u, 995u, 398u, 0u}) ASSERT_EQ(m.CreateDevice(id, "r", 0, 2), 1);
  m.Stop(597);
  for (uint32_t id : {199u, 995u, 398u, 0u}) EXPECT_EQ(m.IsValidId(id), 1) << id;
  m.Stop(199);
  for (uint32_t id : {995u, 398u, 0u}) EXPECT_EQ(m.IsValidId(id), 1) << id;
  EXPECT_EQ(m.ListIds(), (std::vector<uint32_t>{0, 398, 995}));
}

TEST_F(TableTest, CancelTransferSetsTheDoneFlagOfAPresentReceiverOnly) {
  CGpsManager m;
  EXPECT_EQ(m.CancelTransfer(1), 0);
  ASSERT_EQ(m.CreateDevice(1, "r", 0, 2), 1);
  // A cleared flag stands for a transfer still running, so the 1 read back below must come from
  // CancelTransfer.
  m.WithDevice(1, [](CGpsDevice& d) { d.m_bTransferDone.store(0); });
  EXPECT_EQ(m.CancelTransfer(1), 1);
  int32_t done = 0;
  m.WithDevice(1, [&](CGpsDevice& d) { done = d.m_bTransferDone.load(); });
  EXPECT_EQ(done, 1);
  // Once stopped, the id counts as absent again and cancelling answers 0.
  m.Stop(1);
  EXPECT_EQ(m.CancelTransfer(1), 0);
}

// The second create differs in name, type and port, so a partial overwrite would show in one of
// the three readings.
TEST_F(TableTest, DuplicateCreateLeavesTheFirstUntouched) {
  CGpsManager m;
  ASSERT_EQ(m.CreateDevice(7, "first", 1, 1), 1);
  EXPECT_EQ(m.CreateDevice(7, "second", 3, 2), 0);
  EXPECT_EQ(m.GetType(7), 1);
  EXPECT_EQ(m.GetComPort(7), 1);
  std::string name;
  m.WithDevice(7, [&](CGpsDevice& d) { name = d.m_szName; });
  EXPECT_EQ(name, "first");
}

// Ids go in out of order, so the ascending list can't simply be the order of insertion. The name
// is cut to 27 characters and the create still succeeds.
TEST_F(TableTest, ListStaysAscendingAndNamesAreCut) {
  CGpsManager m;
  for (uint32_t id : {50u, 3u, 400u, 1u, 77u}) m.CreateDevice(id, "a name much longer than twenty-seven characters", 0, 2);
  EXPECT_EQ(m.ListIds(), (std::vector<uint32_t>{1, 3, 50, 77, 400}));
  std::string name;
  m.WithDevice(3, [&](CGpsDevice& d) { name = d.m_szName; });
  EXPECT_EQ(name.size(), 27u);
  EXPECT_EQ(m.GetAutoDetect(), 1);
}

// Most readings answer -1 for an unknown id, while validity checks, counts and most commands
// answer 0 and the texts are empty. SetUpdateRate answers -1, because 0 is its success value.
// Receiver 1 exists throughout, so a lookup that fell back to another entry would be noticed.
TEST_F(TableTest, AbsentIdAnswersTheAbsentValueAndWritesNothing) {
  CGpsManager m;
  m.CreateDevice(1, "present", 0, 1);
  const uint32_t id = 99;
  EXPECT_EQ(m.IsValidId(id), 0);
  EXPECT_EQ(m.GetLastError(id), -1);
  EXPECT_EQ(m.GetType(id), -1);
  EXPECT_EQ(m.GetMake(id), -1);
  EXPECT_EQ(m.GetSubMake(id), -1);
  EXPECT_EQ(m.GetComPort(id), -1);
  EXPECT_EQ(m.GetLatitude(id), -1.0);
  EXPECT_EQ(m.GetLongitude(id), -1.0);
  EXPECT_EQ(m.GetElevation(id), -1.0);
  EXPECT_EQ(m.GetSpeed(id), -1.0);
  EXPECT_EQ(m.GetHeading(id), -1.0);
  EXPECT_EQ(m.GetHeadingEx(id, 'T'), -1.0);
  EXPECT_EQ(m.GetMagVar(id), -1.0);
  EXPECT_EQ(m.GetFixStatus(id), -1);
  EXPECT_EQ(m.GetPdop(id), -1.0);
  EXPECT_EQ(m.GetHdop(id), -1.0);
  EXPECT_EQ(m.GetVdop(id), -1.0);
  EXPECT_EQ(m.GetEhpe(id), -1.0);
  EXPECT_EQ(m.GetEvpe(id), -1.0);
  EXPECT_EQ(m.GetLastGsv(id), -1);
  EXPECT_EQ(m.GetSatCount(id), -1);
  EXPECT_EQ(m.GetChanCount(id), -1);
  EXPECT_EQ(m.GetUsedInSolution(id, 0), -1);
  EXPECT_EQ(m.IsConnected(id), 0);
  EXPECT_EQ(m.GetWaypointCount(id), 0);
  EXPECT_EQ(m.AddWaypoint(id, 1, 2, "x", "y"), 0);
  EXPECT_EQ(m.GetNextWaypoint(id, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(m.SendToDevice(id, 1, "", 0), 0);
  EXPECT_EQ(m.GetFromDevice(id, 1, "", 0), 0);
  EXPECT_EQ(m.SetUpdateRate(id, 1, 1), -1);
  EXPECT_EQ(m.Start(id, MakeInit(0, 1)), 0);
  EXPECT_EQ(m.GetDateText(id), "");
  EXPECT_EQ(m.GetTimeText(id), "");
  // The output structures start with recognisable values, which must survive because a failed
  // lookup may not write to them.
  GpsSatView sv{11, 22, 33, 44};
  EXPECT_EQ(m.GetSatView(id, 0, &sv), -1);
  EXPECT_EQ(sv.prn, 11);
  GpsChannelPair ch{5, 6};
  EXPECT_EQ(m.GetChannel(id, 0, &ch), -1);
  EXPECT_EQ(ch.prn, 5);
  GpsInitRecord rec{};
  rec.comPort = 9;
  EXPECT_EQ(m.GetInitRecord(id, &rec), 0);
  EXPECT_EQ(rec.comPort, 9);
  char raw[8] = "keep";
  EXPECT_EQ(m.GetRawPacket(id, raw, sizeof(raw)), 0);
  EXPECT_STREQ(raw, "keep");
  std::array<uint8_t, kFrameSize> pkt{};
  EXPECT_FALSE(m.GetPacket(id, &pkt));
  // Taken from the heap because the store holds thousands of waypoints and would take up a lot of
  // stack.
  GpsWaypointStore* store = new GpsWaypointStore{};
  store->count = 42;
  EXPECT_EQ(m.CopyWaypointStore(id, store), 0);
  EXPECT_EQ(store->count, 42);
  delete store;
  // These calls return nothing, so the check is that they come back and leave receiver 1 in place.
  m.ResetFix(id);
  m.SetTimeOut(id, 5);
  m.Stop(id);
  EXPECT_EQ(m.IsValidId(1), 1);
}

// Satellites and channels have 32 slots and the used-in-solution list has 12. The last valid
// index, 31 or 11, must work, while -1 and the first index past the end must answer -1 and leave
// the output alone.
TEST_F(TableTest, IndexesOutsideTheStoresBehaveAsAbsent) {
  CGpsManager m;
  m.CreateDevice(1, "r", 0, 1);
  m.WithDevice(1, [](CGpsDevice& d) {
    d.m_satView[31] = {31, 10, 20, 30};
    d.m_channels[31].prn = 17;
    d.m_anUsedInSolution[11] = 9;
  });
  GpsSatView sv{};
  EXPECT_EQ(m.GetSatView(1, 31, &sv), 1);
  EXPECT_EQ(sv.prn, 31);
  for (int bad : {-1, 32, 1000}) {
    GpsSatView keep{1, 2, 3, 4};
    EXPECT_EQ(m.GetSatView(1, bad, &keep), -1);
    EXPECT_EQ(keep.prn, 1);
    GpsChannelPair ch{7, 7};
    EXPECT_EQ(m.GetChannel(1, bad, &ch), -1);
    EXPECT_EQ(ch.prn, 7);
  }
  EXPECT_EQ(m.GetUsedInSolution(1, 11), 9);
  EXPECT_EQ(m.GetUsedInSolution(1, 12), -1);
  EXPECT_EQ(m.GetUsedInSolution(1, -1), -1);
}

// Stored values stay in metres, km/h and true degrees, and conversion happens on reading. This is
// why the same receiver can be read under each unit setting in turn.
TEST_F(TableTest, ReadingsConvertUnitsAndHeadings) {
  CGpsManager m;
  m.CreateDevice(1, "r", 0, 1);
  m.WithDevice(1, [](CGpsDevice& d) {
    d.m_dElevation = 100.0;
    d.m_dSpeed = 100.0;
    d.m_dEhpe = 10.0;
    d.m_dEvpe = 20.0;
    d.m_dHeading = 10.0;
    d.m_dMagVar = 20.0;
  });
  struct Row {
    int16_t units;
    double elevation, speed, ehpe;
  };
  // Unit 1 gives feet and miles per hour: 100 m is 328.08 ft and 100 km/h is 62.1 at a factor of
  // 0.621. Unit 2 gives knots, 100 / 1.852 = 53.996, but keeps heights and position errors in
  // metres.
  for (const Row& r : {Row{0, 100.0, 100.0, 10.0}, Row{1, 328.083989502, 62.1, 32.8083989502},
                       Row{2, 100.0, 53.99568034557235, 10.0}}) {
    m.SetUnits(r.units);
    EXPECT_NEAR(m.GetElevation(1), r.elevation, 1e-9) << r.units;
    EXPECT_NEAR(m.GetSpeed(1), r.speed, 1e-9) << r.units;
    EXPECT_NEAR(m.GetEhpe(1), r.ehpe, 1e-9) << r.units;
  }
  m.SetUnits(7);  // unknown: unchanged
  EXPECT_EQ(m.GetUnits(), 2);
  m.SetBearing(1);
  // Magnetic heading is true heading minus variation, brought back into 0 to 360: 10 - 20 = -10,
  // which becomes 350.
  EXPECT_DOUBLE_EQ(m.GetHeading(1), 350.0);
  m.WithDevice(1, [](CGpsDevice& d) {
    d.m_dHeading = 350.0;
    d.m_dMagVar = -10.0;
  });
  EXPECT_DOUBLE_EQ(m.GetHeading(1), 0.0);  // 360 wraps to 0
  char type = 0;
  // Reading the heading also records on the receiver which reference it was given in.
  m.WithDevice(1, [&](CGpsDevice& d) { type = d.m_cHeadingType; });
  EXPECT_EQ(type, 'M');
  m.SetBearing(0);
  EXPECT_DOUBLE_EQ(m.GetHeading(1), 350.0);
  // GetHeadingEx takes its reference from the argument, so 'M' gives 350 + 10 = 360, hence 0,
  // although the manager is now set to true bearings.
  EXPECT_DOUBLE_EQ(m.GetHeadingEx(1, 'M'), 0.0);
  EXPECT_DOUBLE_EQ(m.GetHeadingEx(1, 'T'), 350.0);
}

TEST_F(TableTest, DateAndTimeTextsAreReturnedByValue) {
  CGpsManager m;
  m.CreateDevice(1, "r", 0, 1);
  m.WithDevice(1, [](CGpsDevice& d) {
    d.m_nMonth = 3; d.m_nDay = 4; d.m_nYear = 2002;
    d.m_nHour = 5; d.m_nMinute = 6; d.m_nSecond = 7;
  });
  std::string date = m.GetDateText(1);
  std::string time = m.GetTimeText(1);
  // Changes the receiver after the texts were taken. The copies must keep the old month and hour,
  // which they wouldn't if both calls handed out a shared buffer.
  m.WithDevice(1, [](CGpsDevice& d) { d.m_nMonth = 12; d.m_nHour = 23; });
  EXPECT_EQ(date, "03/04/02");
  EXPECT_EQ(time, "05:06:07");
  EXPECT_EQ(m.GetDateText(1), "12/04/02");
}

// Waypoints come back in the order they were added, through a cursor kept on the receiver. An
// empty name is replaced by one made from the index, and an empty comment by the name the caller
// gave, so when both are empty the comment stays empty.
TEST_F(TableTest, WaypointStoreDefaultsTruncatesAndFills) {
  CGpsManager m;
  m.CreateDevice(1, "r", 0, 1);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(m.AddWaypoint(1, i, -i, "n", "c"), 1);
  ASSERT_EQ(m.AddWaypoint(1, 1.5, 2.5, "", ""), 1);
  // Names keep 15 characters and comments 20, which with the terminator fills the buffers of 16
  // and 21 below.
  ASSERT_EQ(m.AddWaypoint(1, 0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789012345678901234"), 1);
  ASSERT_EQ(m.AddWaypoint(1, 0, 0, "NAMEONLY", ""), 1);
  char name[16], comment[21];
  // Time starts at -1, so the 0 expected later proves that the field was written.
  double lat = 0, lon = 0, time = -1;
  // Null outputs are allowed and still move the cursor, so this skips the five numbered waypoints
  // and reaches index 5, whose default name is QV005.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(m.GetNextWaypoint(1, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(m.GetNextWaypoint(1, &lat, &lon, &time, name, comment), 1);
  EXPECT_STREQ(name, "QV005 ");
  EXPECT_STREQ(comment, "");
  EXPECT_EQ(lat, 1.5);
  EXPECT_EQ(time, 0.0);
  ASSERT_EQ(m.GetNextWaypoint(1, nullptr, nullptr, nullptr, name, comment), 1);
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNO");
  EXPECT_STREQ(comment, "01234567890123456789");
  ASSERT_EQ(m.GetNextWaypoint(1, nullptr, nullptr, nullptr, name, comment), 1);
  EXPECT_STREQ(comment, "NAMEONLY");
  // Running past the last waypoint answers 0 and also empties the store, so the count reads 0
  // afterwards.
  EXPECT_EQ(m.GetNextWaypoint(1, nullptr, nullptr, nullptr, name, comment), 0);
  EXPECT_EQ(m.GetWaypointCount(1), 0);

  m.ClearWaypoints(1);
  for (int i = 0; i < kMaxWaypoints; ++i) ASSERT_EQ(m.AddWaypoint(1, 0, 0, "w", ""), 1);
  // A full store refuses the next waypoint and its count stays at the limit.
  EXPECT_EQ(m.AddWaypoint(1, 0, 0, "w", ""), 0);
  EXPECT_EQ(m.GetWaypointCount(1), kMaxWaypoints);
  auto store = std::make_unique<GpsWaypointStore>();
  EXPECT_EQ(m.CopyWaypointStore(1, store.get()), 1);
  EXPECT_EQ(store->count, kMaxWaypoints);
  EXPECT_EQ(store->waypoints[8049].name[0], 'w');
  // Counts damaged from outside never let a reader past the store.
  m.WithDevice(1, [](CGpsDevice& d) {
    d.m_nWaypointCount = 100000;
    // The cursor is already one past the last slot while the count claims more, so comparing the
    // cursor with the count alone would read outside the array.
    d.m_nWaypointCursor = kMaxWaypoints;
  });
  EXPECT_EQ(m.GetNextWaypoint(1, nullptr, nullptr, nullptr, name, comment), 0);
}

// Receiver 1 gives its binary frame as text, two characters to a byte, and receiver 2 gives its
// line as it stands. For 600 bytes of room, one is kept for the terminator and (600 - 1) / 2 = 299
// whole pairs fit, giving 598. With ample room the binary result stops at 2400 characters,
// although m_nFrameLength is 10. The line result is the smaller of its length and size - 1.
TEST_F(TableTest, RawPacketSizes) {
  CGpsManager m;
  m.CreateDevice(1, "garmin", 1, 1);
  m.CreateDevice(2, "nmea", 0, 1);
  m.WithDevice(1, [](CGpsDevice& d) { d.m_abFrame.fill(0xAB); d.m_nFrameLength = 10; });
  m.WithDevice(2, [](CGpsDevice& d) {
    std::memcpy(d.m_abFrame.data(), "$GPGGA,1", 8);
    d.m_nFrameLength = 8;
  });
  struct Row { uint32_t id; int size; int length; };
  for (const Row& r : {Row{1, 0, 0}, Row{1, 1, 0}, Row{1, 2, 0}, Row{1, 600, 598}, Row{1, 5000, 2400},
                       Row{2, 0, 0}, Row{2, 1, 0}, Row{2, 2, 1}, Row{2, 600, 8}, Row{2, 5, 4}}) {
    // Sixteen marker bytes follow the size that is passed on, so a write past the end is seen.
    // With size 0 not even a terminator may be written.
    std::vector<char> out(static_cast<size_t>(r.size) + 16, 'Z');
    int n = m.GetRawPacket(r.id, out.data(), r.size);
    EXPECT_EQ(n, r.length) << r.id << " " << r.size;
    if (r.size > 0) EXPECT_EQ(out[static_cast<size_t>(n)], '\0');
    for (size_t i = static_cast<size_t>(std::max(r.size, 0)); i < out.size(); ++i) ASSERT_EQ(out[i], 'Z');
  }
}

// The fake protocol records the last rate it was given, which shows what each command passes on.
// Pausing sends rate 0 without forgetting the chosen one, so resuming sends 5 again.
TEST_F(TableTest, CommandsDispatchToTheProtocol) {
  SetProtocolHandlers(0, FakeLineProtocol());
  CGpsManager m;
  m.CreateDevice(1, "r", 0, 1);
  EXPECT_EQ(m.SetUpdateRate(1, 5, 1), 0);
  EXPECT_EQ(Counters().lastRate, 5);
  EXPECT_EQ(m.Pause(1), 0);
  EXPECT_EQ(Counters().lastRate, 0);
  EXPECT_EQ(m.Resume(1), 0);
  EXPECT_EQ(Counters().lastRate, 5);
  EXPECT_EQ(m.SetUpdateRate(1, 2, 2), -1);  // no second rate in this row
  // The fake protocol doesn't offer smoothing either, and a command without a handler answers -1.
  EXPECT_EQ(m.SetPosSmoothing(1, 1, 1, 1), -1);
  // The time-out is given in seconds and stored in milliseconds, so 30 becomes 30000.
  m.SetTimeOut(1, 30);
  uint32_t timeout = 0;
  m.WithDevice(1, [&](CGpsDevice& d) { timeout = d.m_nNoDataTimeOut; });
  EXPECT_EQ(timeout, 30000u);
  // Gives each field a value other than 0, so the zeros below must come from ResetFix, which also
  // clears the last error.
  m.WithDevice(1, [](CGpsDevice& d) { d.m_dSpeed = 5; d.m_nFixStatus = 3; d.m_bLastGsv = 1; d.m_nLastError = -2; });
  m.ResetFix(1);
  EXPECT_EQ(m.GetSpeed(1), 0.0);
  EXPECT_EQ(m.GetFixStatus(1), 0);
  EXPECT_EQ(m.GetLastGsv(1), 0);
  EXPECT_EQ(m.GetLastError(1), 0);
}

}  // namespace
}  // namespace gps::testing
