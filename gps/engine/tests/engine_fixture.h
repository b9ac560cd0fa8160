// Test support for the engine: a fixture with the virtual clock, an empty complete COM map, the scripted
// serial backend and empty dispatch tables; fake protocols that tests install in the dispatch.
#pragma once

#include <gps/engine/dispatch.h>
#include <gps/engine/manager.h>
#include <gps/engine/port.h>

#include <plat/testing/ports.h>
#include <plat/testing/virtual_clock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

namespace gps::testing {

// Counters of the fake protocols' calls (reset by the fixture).
struct FakeCounters {
  std::atomic<int> init{0};
  std::atomic<int> parse{0};
  std::atomic<int> resend{0};
  std::atomic<int> updateRate{0};
  std::atomic<int> lastRate{-100};
};
FakeCounters& Counters();

// A line protocol: bytes up to '\n' make a frame (the '\n' not included); −2 when no byte came.
int FakeReadFrame(CGpsDevice& d);
// A protocol that keeps a request pending (as Garmin and NPP do): its initialisation writes "REQ\n",
// keeps it as the last request and sets the resend flag; the resend writes it again.
GpsProtocolHandlers FakeRequestProtocol();
// A protocol that never asks again (as NMEA): the resend clears the flag.
GpsProtocolHandlers FakeLineProtocol();
// Installs FakeLineProtocol in every protocol row 0..8.
void InstallFakeEverywhere();

GpsInitRecord MakeInit(int protocol, uint8_t com, const char* settings = "4800,8,N,1", int make = 0);

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Polls every `step` ms until `ms` have passed.
  void RunFor(CGpsManager& m, uint64_t ms, uint64_t step = 10) {
    for (uint64_t t = 0; t < ms; t += step) {
      clock.advance(step);
      m.PollDevices();
    }
  }

  // Receiver 1 on COM1 with a protocol whose initialisation pauses 150 ms twice (as Garmin's start-up
  // does); auto-detect off.
  void StartPausingReceiver(CGpsManager& m);

  plat::testing::VirtualClock clock;
  plat::testing::ScopedComMap com_map;
  plat::testing::ScriptedSerialBackend serial;
};

}  // namespace gps::testing
