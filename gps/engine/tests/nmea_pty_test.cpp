// End to end on a real port: the worker reads a receiver capture (CR LF restored) from a pseudo-terminal
// that is the only number of a complete test COM map, finds the receiver, reaches a 3-D fix equal to
// the reference decoding's first one, and stops cleanly. Virtual time: each advance returns once the
// worker has finished its pass.
#include "engine_fixture.h"
#include "nmea_fixture.h"

#include <gps/engine/device.h>

#include <plat/testing/environment.h>

#include <nlohmann/json.hpp>

#include <sstream>

namespace gps::testing {
namespace {

using NmeaPtyTest = EngineTest;

TEST_F(NmeaPtyTest, WorkerFindsTheReceiverAndItsFirstFix) {
  QUORVEL_REQUIRE_SHARED_DATA(log, "gps/gpsd/bu353s4.log");
  nlohmann::json first;
  std::istringstream chk(plat::testing::ScratchDir::read_file(log.string() + ".chk"));
  for (std::string line; std::getline(chk, line) && first.is_null();) {
    if (line.empty() || line[0] != '{') continue;
    auto j = nlohmann::json::parse(line);
    if (j.value("class", "") == "TPV" && j.value("mode", 0) == 3 && j.contains("lat")) first = j;
  }
  ASSERT_FALSE(first.is_null());

  plat::testing::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  plat::testing::ScopedComMap map({{5, pty.slave_path()}});
  plat::SerialBackend* scripted = plat::SetSerialBackend(nullptr);
  RegisterBuiltinProtocols();
  CGpsManager m;
  m.SetAutoDetect(1);
  m.CreateDevice(1, "bu353s4", eNAV_NMEA183, kPortSerial);
  ASSERT_EQ(m.Start(1, MakeInit(eNAV_NMEA183, 5, "4800,8,N,1", 2)), 1);
  EXPECT_EQ(m.GetComPort(1), 5);
  m.StartWorker();
  clock.wait_for_waiting(1);
  ASSERT_TRUE(pty.feed(LoadCapture(log.string(), true)));  // after the open, whose purge drops earlier bytes
  int passes = 0;
  while (m.GetFixStatus(1) != eFIX_3D && passes++ < 2000) clock.advance(20);
  EXPECT_EQ(m.IsConnected(1), 1);
  EXPECT_EQ(m.GetType(1), eNAV_NMEA183);
  EXPECT_EQ(m.GetFixStatus(1), eFIX_3D);
  EXPECT_NEAR(m.GetLatitude(1), first["lat"].get<double>(), 1e-8);
  EXPECT_NEAR(m.GetLongitude(1), first["lon"].get<double>(), 1e-8);
  m.StopWorker();
  EXPECT_FALSE(CGpsManager::WorkerStarted());
  m.Stop(1);
  plat::SetSerialBackend(scripted);
}

}  // namespace
}  // namespace gps::testing
