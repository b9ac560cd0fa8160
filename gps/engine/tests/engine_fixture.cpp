/*
 * Supplies fake line protocols and puts the engine into a known state around each test. Both
 * protocols share one frame reader and one parser; they differ in what initialisation sends and in
 * whether a resend repeats the request or drops it. Each handler except the reader bumps a counter
 * in one shared object, which SetUp resets, so tests can see what the engine called.
 */
#include "engine_fixture.h"

#include <gps/engine/device.h>

#include <plat/sys/clock.h>

#include <algorithm>
#include <cstdlib>

namespace gps::testing {

FakeCounters& Counters() {
  static FakeCounters c;
  return c;
}

// With kNotHandled from the port, the bytes gathered so far stay in the assembly buffer and the
// next call goes on with the same line. Other negative results are passed up as kNotHandled.
int FakeReadFrame(CGpsDevice& d) {
  for (;;) {
    int b = PortReadByte(d.m_port);
    if (b == kNotHandled) return kNoData;
    if (b < 0) return kNotHandled;
    if (b == '\n') {
      int n = d.m_nAssemblyLength;
      d.m_nAssemblyLength = 0;
      // The poll copies the assembled frame; keep its length available until then.
      d.m_nAssemblyLength = static_cast<uint16_t>(n);
      return n;
    }
    // A line that fills the buffer loses what was gathered and starts over, which keeps the index
    // below kFrameSize.
    if (d.m_nAssemblyLength >= kFrameSize) d.m_nAssemblyLength = 0;
    d.m_abAssembly[d.m_nAssemblyLength++] = static_cast<uint8_t>(b);
  }
}

namespace {

int Parse(CGpsDevice& d) {
  ++Counters().parse;
  // FakeReadFrame leaves the length set on return, so it is cleared here; otherwise the next line
  // would be appended to this one.
  d.m_nAssemblyLength = 0;
  // "F<lat>" frames set the position, so tests can see a parse.
  if (d.m_nFrameLength > 1 && d.m_abFrame[0] == 'F') {
    char buf[64] = {};
    // At most 63 bytes go into the zeroed 64, so atof finds a terminator: "F51.5" sets the
    // latitude to 51.5.
    std::memcpy(buf, d.m_abFrame.data() + 1, std::min<size_t>(d.m_nFrameLength - 1, 63));
    d.m_dLatitude = std::atof(buf);
    d.m_nFixStatus = eFIX_3D;
  }
  return 0;
}

int InitWithRequest(CGpsDevice& d) {
  ++Counters().init;
  static const uint8_t req[] = {'R', 'E', 'Q', '\n'};
  d.SetLastRequest(req, sizeof(req));
  d.m_bResendPending = 1;
  return PortWrite(d.m_port, req, sizeof(req));
}

int ResendAgain(CGpsDevice& d) {
  ++Counters().resend;
  return PortWrite(d.m_port, d.m_abLastRequest.data(), d.m_nRequestLength);
}

int InitPlain(CGpsDevice&) {
  ++Counters().init;
  return 0;
}

int ResendClear(CGpsDevice& d) {
  ++Counters().resend;
  d.m_bResendPending = 0;
  return 0;
}

int UpdateRate(CGpsDevice&, int rate) {
  ++Counters().updateRate;
  Counters().lastRate = rate;
  return 0;
}

}  // namespace

GpsProtocolHandlers FakeRequestProtocol() {
  GpsProtocolHandlers h;
  h.ReadFrame = FakeReadFrame;
  h.ParseFrame = Parse;
  h.InitProtocol = InitWithRequest;
  h.ResendRequest = ResendAgain;
  return h;
}

GpsProtocolHandlers FakeLineProtocol() {
  GpsProtocolHandlers h;
  h.ReadFrame = FakeReadFrame;
  h.ParseFrame = Parse;
  h.InitProtocol = InitPlain;
  h.ResendRequest = ResendClear;
  h.SendUpdateRate = UpdateRate;
  return h;
}

void InstallFakeEverywhere() {
  for (int p = 0; p < kProtocolCount; ++p) SetProtocolHandlers(p, FakeLineProtocol());
}

GpsInitRecord MakeInit(int protocol, uint8_t com, const char* settings, int make) {
  GpsInitRecord r{};
  r.protocol = protocol;
  r.make = make;
  r.comPort = com;
  std::strncpy(r.settings, settings, sizeof(r.settings));
  r.reserved10 = 10;
  r.day = 4;
  r.month = 3;
  r.year = 2;
  return r;
}

void EngineTest::SetUp() {
  ClearProtocolHandlers();
  auto& c = Counters();
  // The counters live for the whole process and would otherwise carry over from the test before.
  c.init = c.parse = c.resend = c.updateRate = 0;
  c.lastRate = -100;
}

void EngineTest::StartPausingReceiver(CGpsManager& m) {
  GpsProtocolHandlers h = FakeLineProtocol();
  h.InitProtocol = [](CGpsDevice&) {
    plat::SleepFor(150);
    plat::SleepFor(150);
    return 0;
  };
  SetProtocolHandlers(eNAV_GRMN_BIN, h);
  serial.add_port(1);
  m.CreateDevice(1, "r", eNAV_GRMN_BIN, kPortSerial);
  m.SetAutoDetect(0);
  ASSERT_EQ(m.Start(1, MakeInit(eNAV_GRMN_BIN, 1)), 1);
}

// A worker left running fails the test and is then stopped through a temporary manager before the
// handlers are cleared.
void EngineTest::TearDown() {
  EXPECT_FALSE(CGpsManager::WorkerStarted()) << "a test left the worker running";
  { CGpsManager cleanup; cleanup.StopWorker(); }
  ClearProtocolHandlers();
}

}  // namespace gps::testing
