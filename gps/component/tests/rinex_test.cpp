// IQuorvel_GPS_RinexLog with the engine's controller, and without one.
#include "system_fixture.h"

#include <plat/testing/environment.h>
#include <plat/testing/ports.h>

#include <filesystem>

namespace gps::component::testing {
namespace {

// Drives the log through its COM interface, first with a controller and a scripted serial device,
// then with a factory that yields no controller. Calls answer S_OK even when no log can start; the
// outcome is in the out parameter, and a null out parameter gives E_POINTER in both set-ups. The
// factory is static state shared by all objects, so TearDown clears it to keep one test from
// affecting the next.
class RinexLog : public GpsSystemTest {
 protected:
  void TearDown() override {
    CGpsSystem::SetRinexFactoryForTest(nullptr);
    GpsSystemTest::TearDown();
  }
};

TEST_F(RinexLog, StartPauseStopWithTheController) {
  plat::testing::ScratchDir dir;
  plat::testing::ScopedComMap comMap;
  plat::testing::ScriptedSerialBackend serial;
  serial.add_port(1);
  Holder gps;
  ASSERT_EQ(gps->Manager().CreateDevice(kGpsId, "r", 0, kPortSerial), 1);
  IQuorvel_GPS_RinexLog* rinex = gps.p;
  const Bstr name((dir / "obs.04o").string().c_str());
  LONG result = -1;
  ASSERT_EQ(rinex->StartRinexLog(name, 1, &result), S_OK);
  EXPECT_EQ(result, 1);
  LONG logging = -1;
  LONG paused = -1;
  EXPECT_EQ(rinex->IsRinexLogging(0, &logging), S_OK);
  EXPECT_EQ(logging, 1);
  EXPECT_EQ(rinex->PauseRinexLog(1), S_OK);
  EXPECT_EQ(rinex->IsRinexPaused(0, &paused), S_OK);
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(rinex->PauseRinexLog(1), S_OK);  // the flag does not choose: twice is unpaused
  EXPECT_EQ(rinex->IsRinexPaused(0, &paused), S_OK);
  EXPECT_EQ(paused, 0);
  EXPECT_EQ(rinex->StopRinexLog(), S_OK);
  EXPECT_EQ(rinex->IsRinexLogging(0, &logging), S_OK);
  EXPECT_EQ(logging, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "obs.04o"));
  // The null result pointer is rejected even though the other arguments are usable.
  EXPECT_EQ(rinex->StartRinexLogBase(name, 1, 48.0, 11.0, 500.0, nullptr), E_POINTER);
  EXPECT_EQ(rinex->IsRinexLogging(0, nullptr), E_POINTER);
  EXPECT_EQ(rinex->IsRinexPaused(0, nullptr), E_POINTER);
}

TEST_F(RinexLog, WithoutAController) {
  // Installed before the object is created, so that its Rinex() is null from the first call.
  CGpsSystem::SetRinexFactoryForTest([](CGpsManager*, uint32_t) { return std::unique_ptr<CRinexLogControl>(); });
  Holder gps;
  EXPECT_EQ(gps->Rinex(), nullptr);
  IQuorvel_GPS_RinexLog* rinex = gps.p;
  // Starting from -1 shows that the 0 below was really written by the call.
  LONG result = -1;
  EXPECT_EQ(rinex->StartRinexLog(Bstr("x.04o"), 1, &result), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(rinex->StartRinexLog(Bstr("x.04o"), 1, nullptr), E_POINTER);
  // Pause and stop have no out parameter, so without a controller they simply succeed.
  EXPECT_EQ(rinex->PauseRinexLog(1), S_OK);
  EXPECT_EQ(rinex->StopRinexLog(), S_OK);
  LONG flag = -1;
  EXPECT_EQ(rinex->IsRinexLogging(0, &flag), S_OK);
  EXPECT_EQ(flag, 0) << "no controller reads as not logging";
  flag = -1;
  EXPECT_EQ(rinex->IsRinexPaused(0, &flag), S_OK);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(rinex->IsRinexLogging(0, nullptr), E_POINTER);
  EXPECT_EQ(rinex->IsRinexPaused(0, nullptr), E_POINTER);
}

}  // namespace
}  // namespace gps::component::testing
