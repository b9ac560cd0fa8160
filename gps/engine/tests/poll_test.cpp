// Start, the poll, auto-detect and the silence rules, driven on the test thread in virtual time.
#include "engine_fixture.h"

#include <gps/engine/device.h>
#include <gps/engine/taip.h>

#include <plat/sys/clock.h>

namespace gps::testing {
namespace {

using PollTest = EngineTest;

TEST_F(PollTest, AutoDetectWalksTheCycleInVirtualTime) {
  InstallFakeEverywhere();
  serial.add_port(1);
  serial.add_port(2);
  CGpsManager m;
  m.CreateDevice(1, "r", 0, kPortSerial);
  ASSERT_EQ(m.Start(1, MakeInit(0, 1)), 1);
  struct Step { int protocol; uint32_t com; uint64_t after; };
  const Step expected[] = {{1, 1, 10000}, {2, 1, 6000}, {3, 1, 10000}, {5, 1, 10000},
                           {6, 1, 4000},  {7, 1, 4000}, {0, 2, 4000},  {1, 2, 5000}};
  uint64_t since = plat::TickNowMs();
  for (const Step& s : expected) {
    int protocol = m.GetType(1);
    uint64_t waited = 0;
    while (m.GetType(1) == protocol && waited < 20000) {
      clock.advance(10);
      waited += 10;
      m.PollDevices();
    }
    uint64_t now = plat::TickNowMs();
    EXPECT_EQ(m.GetType(1), s.protocol);
    EXPECT_EQ(m.GetComPort(1), static_cast<int>(s.com));
    EXPECT_GT(now - since, s.after) << "to protocol " << s.protocol;
    EXPECT_LE(now - since, s.after + 10) << "to protocol " << s.protocol;
    since = now;
  }
  EXPECT_EQ(m.IsConnected(1), 0);
  m.Stop(1);
}

TEST_F(PollTest, SerialDefaultsFollowTheDetectedProtocol) {
  InstallFakeEverywhere();
  serial.add_port(1);
  CGpsManager m;
  m.CreateDevice(1, "r", 2, kPortSerial);
  ASSERT_EQ(m.Start(1, MakeInit(2, 1, "9600,8,N,1")), 1);
  RunFor(m, 10020);
  ASSERT_EQ(m.GetType(1), 3);
  EXPECT_EQ(serial.last_settings(1).parity, 'O');
  EXPECT_EQ(serial.last_settings(1).baud, 9600u);
  m.Stop(1);
}

TEST_F(PollTest, ComSixteenWrapsToOneAndFailedOpensStopAfterSeventeen) {
  InstallFakeEverywhere();
  // The real serial layer on a complete map where only some numbers have a (missing) path.
  plat::testing::ScopedComMap map({{3, "/nonexistent/a"}, {9, "/nonexistent/b"}});
  plat::SerialBackend* scripted = plat::SetSerialBackend(nullptr);
  struct Restore {
    plat::SerialBackend* b;
    ~Restore() { plat::SetSerialBackend(b); }
  } restore{scripted};
  int opens = 0;
  struct Counting final : plat::SerialBackend {
    int* opens;
    std::vector<uint32_t> coms;
    int Open(uint32_t com, const plat::SerialSettings& s, std::unique_ptr<plat::SerialPort>* out) override {
      ++*opens;
      coms.push_back(com);
      return plat::open_serial_path(plat::com_port_path(com).value_or("/nonexistent/unmapped"), s, out);
    }
  } counting;
  counting.opens = &opens;
  plat::SetSerialBackend(&counting);
  CGpsManager m;
  m.CreateDevice(1, "r", 7, kPortSerial);  // SiRF: the next step wraps to NMEA and the next COM
  GpsInitRecord init = MakeInit(7, 16, "19200,8,N,1");
  EXPECT_EQ(m.Start(1, init), 0);  // COM16 does not open; the step tries 1, 2, ... 16 and gives up
  EXPECT_EQ(m.GetLastError(1), -4);
  auto attempts = counting.coms;
  ASSERT_EQ(attempts.size(), 18u);  // Start's own open, then the first and 16 more
  EXPECT_EQ(attempts[0], 16u);
  EXPECT_EQ(attempts[1], 1u);
  EXPECT_EQ(attempts[16], 16u);
  EXPECT_EQ(attempts[17], 1u);
  EXPECT_EQ(m.GetType(1), 0);

  // With one COM present, the next step finds it.
  plat::SetSerialBackend(&serial);
  serial.add_port(5);
  RunFor(m, 5100);
  EXPECT_EQ(m.GetComPort(1), 5);
  EXPECT_EQ(serial.is_open(5), true);
  m.Stop(1);
  EXPECT_FALSE(serial.is_open(5));
}

TEST_F(PollTest, AutoDetectOffAndNonSerialPorts) {
  InstallFakeEverywhere();
  CGpsManager m;
  m.CreateDevice(1, "r", 0, kPortSerial);
  m.SetAutoDetect(0);
  EXPECT_EQ(m.Start(1, MakeInit(0, 4)), 0);
  EXPECT_EQ(m.GetLastError(1), -4);
  EXPECT_EQ(serial.open_attempts().size(), 1u);
  RunFor(m, 20000, 100);
  EXPECT_EQ(serial.open_attempts().size(), 1u);

  m.CreateDevice(2, "named", 0, kPortNamed);
  m.WithDevice(2, [](CGpsDevice& d) { EXPECT_EQ(CGpsManager::AutoDetectStep(d), -5); });
  m.CreateDevice(3, "odd kind", 0, 9);
  EXPECT_EQ(m.Start(3, MakeInit(0, 1)), 0);
  EXPECT_EQ(m.GetLastError(3), -4);  // the open's code, not the auto-detect step's −5
  m.SetPortName(2, "/nonexistent-dir/capture.nmea");
  EXPECT_EQ(m.Start(2, MakeInit(0, 1)), 0);
  EXPECT_EQ(m.GetLastError(2), -4);
  RunFor(m, 20000, 100);  // the poll's detect steps never walk them: the open's code stays
  EXPECT_EQ(m.GetLastError(2), -4);
  EXPECT_EQ(m.GetLastError(3), -4);
  m.Stop(1);
  m.Stop(2);
  m.Stop(3);
}

TEST_F(PollTest, FirstFrameInitialisesAndParses) {
  SetProtocolHandlers(0, FakeLineProtocol());
  serial.add_port(2);
  CGpsManager m;
  m.CreateDevice(1, "r", 0, kPortSerial);
  ASSERT_EQ(m.Start(1, MakeInit(0, 2)), 1);
  EXPECT_EQ(Counters().init, 1);  // Start sends the initialisation on an open port
  EXPECT_EQ(m.PollDevices(), 0);
  EXPECT_EQ(m.GetLastError(1), -2);
  serial.deliver(2, "F45.5\n");
  EXPECT_EQ(m.PollDevices(), 1);
  EXPECT_EQ(m.IsConnected(1), 1);
  EXPECT_EQ(Counters().init, 2);
  EXPECT_EQ(Counters().parse, 1);
  EXPECT_DOUBLE_EQ(m.GetLatitude(1), 45.5);
  char raw[32];
  EXPECT_EQ(m.GetRawPacket(1, raw, sizeof(raw)), 5);
  EXPECT_STREQ(raw, "F45.5");
  m.Stop(1);
}

TEST_F(PollTest, PendingRequestIsResentAndNeverTimesOut) {
  SetProtocolHandlers(1, FakeRequestProtocol());
  serial.add_port(1);
  CGpsManager m;
  m.CreateDevice(1, "r", 1, kPortSerial);
  ASSERT_EQ(m.Start(1, MakeInit(1, 1, "9600,8,N,1")), 1);
  serial.deliver(1, "x\n");
  m.PollDevices();
  ASSERT_EQ(m.IsConnected(1), 1);
  const std::string before = serial.transcript(1);
  RunFor(m, 3000, 1);
  EXPECT_EQ(Counters().resend, 0);
  clock.advance(1);
  m.PollDevices();  // 3,001 ms of silence
  EXPECT_EQ(Counters().resend, 1);
  EXPECT_EQ(serial.transcript(1), before + "REQ\n");
  RunFor(m, 120000, 1);
  EXPECT_EQ(Counters().resend, 1 + 120000 / 3001);
  EXPECT_EQ(m.IsConnected(1), 1);
  EXPECT_NE(m.GetFixStatus(1), eGPSSTATUS_NODEVICE);
  m.Stop(1);
}

TEST_F(PollTest, SilentLineReceiverTimesOutAfterSixtySeconds) {
  SetProtocolHandlers(0, FakeLineProtocol());
  serial.add_port(1);
  CGpsManager m;
  m.CreateDevice(1, "r", 0, kPortSerial);
  m.SetAutoDetect(0);
  ASSERT_EQ(m.Start(1, MakeInit(0, 1)), 1);
  serial.deliver(1, "F1\n");
  m.PollDevices();
  ASSERT_EQ(m.GetFixStatus(1), eFIX_3D);
  RunFor(m, 60000);
  EXPECT_EQ(m.IsConnected(1), 1);
  RunFor(m, 10);
  EXPECT_EQ(m.IsConnected(1), 0);
  EXPECT_EQ(m.GetFixStatus(1), eGPSSTATUS_NODEVICE);
  // Data again: connected again, without a re-detect.
  serial.deliver(1, "F2\n");
  m.PollDevices();
  EXPECT_EQ(m.IsConnected(1), 1);
  EXPECT_EQ(m.GetType(1), 0);
  m.Stop(1);
}

// A receiver started as Garmin (a request pending) and started again as TAIP without a Stop: TAIP asks
// for nothing again, so a TAIP receiver that falls silent is gone after the no-data time-out.
TEST_F(PollTest, ATaipReceiverStartedAfterGarminTimesOut) {
  SetProtocolHandlers(eNAV_GRMN_BIN, FakeRequestProtocol());
  SetProtocolHandlers(eNAV_TAIP, TaipHandlers());
  serial.add_port(1);
  CGpsManager m;
  m.CreateDevice(1, "r", eNAV_GRMN_BIN, kPortSerial);
  m.SetAutoDetect(0);
  ASSERT_EQ(m.Start(1, MakeInit(eNAV_GRMN_BIN, 1, "9600,8,N,1")), 1);
  ASSERT_EQ(m.Start(1, MakeInit(eNAV_TAIP, 1, "9600,8,N,1")), 1);
  serial.deliver(1, ">RPV15714+3739438-1220384600512602<");
  m.PollDevices();
  ASSERT_EQ(m.IsConnected(1), 1);
  ASSERT_EQ(m.GetFixStatus(1), eFIX_2D);
  // The flag Garmin left is cleared by the one resend after 3,001 ms of silence (which restarts the
  // idle time); the no-data time-out then runs out.
  RunFor(m, 3010 + 60000);
  EXPECT_EQ(m.IsConnected(1), 1);
  RunFor(m, 10);
  EXPECT_EQ(m.IsConnected(1), 0) << "still taken for connected after the no-data time-out";
  EXPECT_EQ(m.GetFixStatus(1), eGPSSTATUS_NODEVICE);
  m.Stop(1);
}

TEST_F(PollTest, StartOnAUsedReceiverResetsTheConnection) {
  SetProtocolHandlers(0, FakeLineProtocol());
  serial.add_port(1);
  CGpsManager m;
  m.CreateDevice(1, "r", 0, kPortSerial);
  ASSERT_EQ(m.Start(1, MakeInit(0, 1)), 1);
  serial.deliver(1, "F3\n");
  m.PollDevices();
  ASSERT_EQ(m.IsConnected(1), 1);
  ASSERT_EQ(m.GetFixStatus(1), eFIX_3D);
  GpsInitRecord init = MakeInit(0, 1);
  init.work.m_bWakeHandshake = 1;
  init.year = 2024;
  ASSERT_EQ(m.Start(1, init), 1);
  EXPECT_EQ(m.IsConnected(1), 0);
  EXPECT_EQ(m.GetFixStatus(1), eGPSSTATUS_NODEVICE);
  GpsInitRecord back{};
  ASSERT_EQ(m.GetInitRecord(1, &back), 1);
  EXPECT_EQ(back.work.m_bWakeHandshake, 0u);
  EXPECT_EQ(back.year, 2024);
  EXPECT_EQ(m.GetDateText(1), "03/04/24");
  EXPECT_EQ(serial.open_count(1), 2);
  m.Stop(1);
}

TEST_F(PollTest, PausesInsideACallMoveTheClockThemselves) {
  CGpsManager m;
  StartPausingReceiver(m);
  serial.deliver(1, "x\n");
  uint64_t before = plat::TickNowMs();
  m.PollDevices();
  EXPECT_EQ(plat::TickNowMs() - before, 300u);
  m.Stop(1);
}

TEST_F(PollTest, EmptyListPollsNothing) {
  CGpsManager m;
  EXPECT_EQ(m.PollDevices(), 0);
}

}  // namespace
}  // namespace gps::testing
