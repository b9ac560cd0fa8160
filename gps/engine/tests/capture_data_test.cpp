// Kind 2 on a real receiver capture.
#include "engine_fixture.h"

#include <plat/testing/environment.h>

#include <filesystem>

namespace gps::testing {
namespace {

TEST(CaptureReplay, RealCaptureComesBackByteForByte) {
  QUORVEL_REQUIRE_SHARED_DATA(src, "gps/gpsd/garmin18x-bin.log");
  plat::testing::ScratchDir dir;
  auto copy = dir / "capture.log";
  // The port is opened on a private copy, so the shared capture cannot be altered.
  std::filesystem::copy_file(src, copy);
  const std::string bytes = plat::testing::ScratchDir::read_file(copy);
  GpsPort port;
  port.kind = kPortNamed;
  std::snprintf(port.name, sizeof(port.name), "%s", copy.c_str());
  ASSERT_EQ(OpenPort(port), 0);
  std::string got;
  for (;;) {
    int b = PortReadByte(port);
    if (b < 0) break;
    // The end may be reported only after a read has come back empty, so the flag must still be
    // clear after the last byte too.
    ASSERT_FALSE(PortAtEnd(port));
    got.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(got, bytes);
  EXPECT_TRUE(PortAtEnd(port));
  const uint8_t req[] = {0x10, 0x0a, 0x02, 0x05, 0x00, 0xf1, 0x10, 0x03};
  EXPECT_EQ(PortWrite(port, req, sizeof(req)), 0);
  EXPECT_EQ(PortTranscript(port).size(), sizeof(req));
  ClosePort(port);
  // The written request shows up in the transcript alone; the replayed file must keep its
  // contents.
  EXPECT_EQ(plat::testing::ScratchDir::read_file(copy), bytes);
}

}  // namespace
}  // namespace gps::testing
