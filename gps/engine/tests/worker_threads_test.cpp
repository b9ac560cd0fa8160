// The real worker and transfer threads in virtual time: the test advances the clock, and advance
// returns once the woken threads wait again.
#include "engine_fixture.h"

#include <gps/engine/device.h>

#include <plat/sys/clock.h>
#include <plat/sys/thread.h>

#include <atomic>
#include <thread>

namespace gps::testing {
namespace {

using WorkerTest = EngineTest;

TEST_F(WorkerTest, StartAndStopRepeatedWhileNobodyAdvancesTheClock) {
  CGpsManager m;
  for (int i = 0; i < 20; ++i) {
    m.StartWorker();
    m.StartWorker();  // started already: nothing
    EXPECT_TRUE(CGpsManager::WorkerStarted());
    m.StopWorker();
    EXPECT_FALSE(CGpsManager::WorkerStarted());
  }
  m.StopWorker();
}

TEST_F(WorkerTest, WorkerPollsAndStopAndStartRestartIt) {
  SetProtocolHandlers(0, FakeLineProtocol());
  serial.add_port(1);
  serial.add_port(2);
  CGpsManager m;
  m.CreateDevice(1, "r", 0, kPortSerial);
  ASSERT_EQ(m.Start(1, MakeInit(0, 1)), 1);
  m.StartWorker();
  clock.wait_for_waiting(1);
  serial.deliver(1, "F12.5\n");
  clock.advance(20);
  EXPECT_EQ(m.IsConnected(1), 1);
  EXPECT_DOUBLE_EQ(m.GetLatitude(1), 12.5);
  // Start around a running worker: stopped for the reopen, running again after.
  ASSERT_EQ(m.Start(1, MakeInit(0, 2)), 1);
  EXPECT_TRUE(CGpsManager::WorkerStarted());
  EXPECT_EQ(m.IsConnected(1), 0);
  clock.wait_for_waiting(1);
  serial.deliver(2, "F7\n");
  clock.advance(20);
  EXPECT_EQ(m.IsConnected(1), 1);
  // Another receiver's Stop restarts the worker too.
  m.CreateDevice(2, "other", 0, kPortNamed);
  m.Stop(2);
  EXPECT_TRUE(CGpsManager::WorkerStarted());
  m.Stop(1);
  EXPECT_TRUE(CGpsManager::WorkerStarted());
  m.StopWorker();
}

TEST_F(WorkerTest, DestroyingTheManagerStopsTheWorker) {
  SetProtocolHandlers(0, FakeLineProtocol());
  serial.add_port(1);
  {
    CGpsManager m;
    m.CreateDevice(1, "r", 0, kPortSerial);
    ASSERT_EQ(m.Start(1, MakeInit(0, 1)), 1);
    m.StartWorker();
    clock.wait_for_waiting(1);
  }
  EXPECT_FALSE(CGpsManager::WorkerStarted());
  EXPECT_FALSE(serial.is_open(1));
}

TEST_F(WorkerTest, PauseInTheWorkerBlocksNeitherReadingsNorStop) {
  CGpsManager m;
  StartPausingReceiver(m);
  m.StartWorker();
  clock.wait_for_waiting(1);
  serial.deliver(1, "x\n");
  EXPECT_EQ(m.GetType(1), 1);  // a reading before the clock moves
  clock.advance(20);
  EXPECT_EQ(m.IsConnected(1), 1);
  m.StopWorker();
  m.Stop(1);
}

TEST_F(WorkerTest, ReadingsAndChurnBesideTheWorker) {
  InstallFakeEverywhere();
  serial.add_port(1);
  serial.add_port(3);
  serial.deliver_forever(1, "F1\nF2\n");
  CGpsManager m;
  m.CreateDevice(1, "r", 0, kPortSerial);
  ASSERT_EQ(m.Start(1, MakeInit(0, 1)), 1);
  m.StartWorker();
  clock.wait_for_waiting(1);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done.load()) {
      m.GetLatitude(1);
      m.GetSpeed(1);
      m.GetHeading(1);
      m.GetDateText(1);
      m.GetTimeText(1);
      m.IsConnected(1);
      m.GetFixStatus(1);
      char raw[64];
      m.GetRawPacket(1, raw, sizeof(raw));
      std::array<uint8_t, kFrameSize> pkt;
      m.GetPacket(1, &pkt);
      GpsSatView sv;
      m.GetSatView(1, 3, &sv);
    }
  });
  // Started through the platform so that no advance below can pass the transfer's wait by before the
  // transfer has read the clock for it.
  std::thread transfer = plat::StartNamedThread("transfer", [&] { m.SendToDevice(1, 2, "route", 1); });
  for (int i = 0; i < 10; ++i) {
    m.CreateDevice(7, "churn", 0, kPortSerial);
    m.Start(7, MakeInit(0, 3));
    clock.advance(100);
    m.Stop(7);
  }
  clock.advance(11000);  // the transfer gives up
  transfer.join();
  done = true;
  reader.join();
  EXPECT_EQ(m.IsConnected(1), 1);
  m.StopWorker();
  m.Stop(1);
}

// ---- Transfers ----

// A transfer service that moves the cursor (upload) or the count (download) a number of times, then
// sets the done flag.
std::atomic<int> g_steps{0};
std::atomic<bool> g_finish{true};
int ScriptedTransfer(CGpsDevice& d) {
  if (d.m_nTransferCommand == 0 || d.m_bTransferDone.load()) return 0;
  if (g_steps.load() > 0) {
    --g_steps;
    d.SetWaypointCursor(d.m_nWaypointCursor + 1);
    d.SetWaypointCount(d.m_nWaypointCount + 1);
    return 0;
  }
  if (g_finish.load()) d.m_bTransferDone.store(1);
  return 0;
}

class TransferTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetProtocolHandlers(0, FakeLineProtocol());
    SetServiceTransfer(eGARMIN_GARMIN, ScriptedTransfer);
    serial.add_port(1);
    m.CreateDevice(1, "r", 0, kPortSerial);
    ASSERT_EQ(m.Start(1, MakeInit(0, 1, "4800,8,N,1", eGARMIN_GARMIN)), 1);
    m.StartWorker();
    clock.wait_for_waiting(1);
  }
  void TearDown() override {
    m.StopWorker();
    m.Stop(1);
    EngineTest::TearDown();
  }
  int32_t Done() {
    int32_t v = -1;
    m.WithDevice(1, [&](CGpsDevice& d) { v = d.m_bTransferDone.load(); });
    return v;
  }
  CGpsManager m;
};

TEST_F(TransferTest, UploadAndDownloadSucceed) {
  for (bool download : {false, true}) {
    g_steps = 5;
    g_finish = true;
    std::atomic<int> result{-1};
    std::thread t = plat::StartNamedThread("transfer", [&] {
      result = download ? m.GetFromDevice(1, 1, "", 0) : m.SendToDevice(1, 1, "", 0);
    });
    while (result.load() < 0) clock.advance(50);
    t.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(Done(), 1);
    char name[64] = {};
    m.WithDevice(1, [&](CGpsDevice& d) { std::memcpy(name, d.m_szRouteName, 51); });
    EXPECT_STREQ(name, "QUORVEL ROUTE  \n");
  }
}

TEST_F(TransferTest, StallsFailAfterTenAndTwentySeconds) {
  struct Row { bool download; uint64_t limit; };
  for (const Row& r : {Row{false, 10000}, Row{true, 20000}}) {
    g_steps = 3;
    g_finish = false;
    std::atomic<int> result{-1};
    uint64_t start = plat::TickNowMs();
    std::thread t = plat::StartNamedThread("transfer", [&] {
      result = r.download ? m.GetFromDevice(1, 1, "R", 0) : m.SendToDevice(1, 1, "R", 0);
    });
    clock.wait_for_waiting(2);
    uint64_t ended = 0;
    while (result.load() < 0 && plat::TickNowMs() - start < 60000) {
      clock.advance(50);
      if (result.load() >= 0) ended = plat::TickNowMs();
    }
    t.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(Done(), 1);
    EXPECT_GE(ended - start, r.limit);
    EXPECT_LE(ended - start, r.limit + 500);
  }
}

TEST_F(TransferTest, StopDuringTheWaitEndsIt) {
  g_steps = 0;
  g_finish = false;
  std::atomic<int> result{-1};
  std::thread t = plat::StartNamedThread("transfer", [&] { result = m.SendToDevice(1, 1, "", 0); });
  clock.wait_for_waiting(2);
  m.Stop(1);
  while (result.load() < 0) clock.advance(50);
  t.join();
  EXPECT_EQ(result.load(), 0);
  m.CreateDevice(1, "again", 0, kPortSerial);  // for TearDown
}

}  // namespace
}  // namespace gps::testing

namespace gps::testing {
namespace {

// End to end on a pseudo-terminal mapped to COM 5, through the real serial layer: found by auto-detect,
// polled, timed out and restarted, in virtual time, with the real worker.
TEST_F(WorkerTest, PtyReceiverFoundPolledTimedOutAndRestarted) {
  plat::testing::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  plat::testing::ScopedComMap map({{5, pty.slave_path()}});
  plat::SerialBackend* scripted = plat::SetSerialBackend(nullptr);
  SetProtocolHandlers(eNAV_GRMN_BIN, FakeLineProtocol());  // only the second candidate answers
  CGpsManager m;
  m.CreateDevice(1, "pty", 0, kPortSerial);
  ASSERT_EQ(m.Start(1, MakeInit(0, 5)), 1);
  m.StartWorker();
  clock.wait_for_waiting(1);
  clock.advance(10020);  // NMEA heard nothing: Garmin next, same port
  EXPECT_EQ(m.GetType(1), eNAV_GRMN_BIN);
  EXPECT_EQ(m.GetComPort(1), 5);
  ASSERT_TRUE(pty.feed("F33.25\n"));
  clock.advance(20);
  EXPECT_EQ(m.IsConnected(1), 1);
  EXPECT_DOUBLE_EQ(m.GetLatitude(1), 33.25);
  m.SetTimeOut(1, 1);
  clock.advance(1100);
  EXPECT_EQ(m.IsConnected(1), 0);
  EXPECT_EQ(m.GetFixStatus(1), eGPSSTATUS_NODEVICE);
  EXPECT_EQ(m.GetType(1), eNAV_GRMN_BIN);  // not re-detected
  // Restarted on the protocol found: the port closes and opens again while the harness keeps its slave.
  m.SetAutoDetect(0);
  ASSERT_EQ(m.Start(1, MakeInit(eNAV_GRMN_BIN, 5, "9600,8,N,1")), 1);
  EXPECT_TRUE(CGpsManager::WorkerStarted());
  clock.wait_for_waiting(1);
  ASSERT_TRUE(pty.feed("F34.5\n"));
  clock.advance(20);
  EXPECT_EQ(m.IsConnected(1), 1);
  EXPECT_DOUBLE_EQ(m.GetLatitude(1), 34.5);
  m.StopWorker();
  m.Stop(1);
  plat::SetSerialBackend(scripted);
}

}  // namespace
}  // namespace gps::testing
