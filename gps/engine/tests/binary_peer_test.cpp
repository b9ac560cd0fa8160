// The binary-protocol decoders on real captures against gpsdecode's decoding of the same bytes.
#include "capture_checks.h"

#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace gps::testing {
namespace {

// gpsdecode's JSON lines for a capture.
std::string Gpsdecode(const std::string& capture) { return CommandOutput("gpsdecode < '" + capture + "' 2>/dev/null"); }

// The exit status of "command -v" is 0 just when the shell finds the program, and both streams are
// discarded to keep the test log quiet. Without this check a missing program would look like an
// empty reference, and the tests would fail on report counts instead of being skipped.
bool HaveGpsdecode() { return std::system("command -v gpsdecode > /dev/null 2>&1") == 0; }

TEST(GpsdecodePeer, Garmin) {
  if (!HaveGpsdecode()) GTEST_SKIP() << "gpsdecode (gpsd-clients) is not installed";
  QUORVEL_REQUIRE_SHARED_DATA(log, "gps/gpsd/garmin18x-bin.log");
  CheckGarminCapture(log.string(), ParseReference(Gpsdecode(log.string())));
}

TEST(GpsdecodePeer, Zodiac) {
  if (!HaveGpsdecode()) GTEST_SKIP() << "gpsdecode (gpsd-clients) is not installed";
  QUORVEL_REQUIRE_SHARED_DATA(log, "gps/gpsd/zodiac.log");
  // If the decoder prints no $PRWIZCH sentences, channelPairs stays empty and the positions alone
  // are compared.
  CheckZodiacCapture(log.string(), ParseReference(Gpsdecode(log.string())));
}

TEST(GpsdecodePeer, Sirf) {
  if (!HaveGpsdecode()) GTEST_SKIP() << "gpsdecode (gpsd-clients) is not installed";
  QUORVEL_REQUIRE_SHARED_DATA(log, "gps/gpsd/sirfstarv.log");
  CheckSirfCapture(log.string(), ParseReference(Gpsdecode(log.string())));
}

}  // namespace
}  // namespace gps::testing
