// `qvhost gps replay` with the binary protocols: RINEX files from a SiRF capture with raw measurements,
// none from one without, and the refusal of a folder that cannot take them.
#include "full_device.h"
#include "qvhost_run.h"

#include <gps/engine/sirf.h>

#include <plat/testing/environment.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

namespace {

using qvhost_testing::Result;
using qvhost_testing::RunQvhost;

void PutBe(std::vector<uint8_t>& b, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}


// A SiRF capture: a clock status, then per second a navigation solution, tracker data for three
// satellites and, when `raw`, their raw measurements.
std::string SirfCapture(int seconds, bool raw) {
  std::string out = "# a synthetic SiRF capture\n";
  auto add = [&](const std::vector<uint8_t>& payload) {
    const auto f = gps::SirfFrame(payload);
    out.append(f.begin(), f.end());
  };
  std::vector<uint8_t> mid7(20, 0);
  mid7[0] = 7;
  PutBe(mid7, 1, 1316, 2);
  add(mid7);
  for (int s = 0; s < seconds; ++s) {
    const double tow = 518400 + s;
    std::vector<uint8_t> mid2(41, 0);
    mid2[0] = 2;
    PutBe(mid2, 1, static_cast<uint32_t>(-3976220), 4);
    PutBe(mid2, 5, 3382373, 4);
    PutBe(mid2, 9, 3652513, 4);
    mid2[19] = 0x04;
    PutBe(mid2, 22, 292, 2);
    PutBe(mid2, 24, static_cast<uint32_t>(tow * 100), 4);
    add(mid2);
    std::vector<uint8_t> mid4(8 + 15 * 3, 0);
    mid4[0] = 4;
    mid4[7] = 3;
    const int prns[3] = {3, 7, 8};
    for (int k = 0; k < 3; ++k) mid4[8 + 15 * static_cast<size_t>(k)] = static_cast<uint8_t>(prns[k]);
    add(mid4);
    for (int k = 0; raw && k < 3; ++k) {
      std::vector<uint8_t> mid28(56, 0);
      mid28[0] = 28;
      mid28[1] = static_cast<uint8_t>(k);
      mid28[6] = static_cast<uint8_t>(prns[k]);
      gps::SirfPutReal8(mid28.data() + 7, tow);
      gps::SirfPutReal8(mid28.data() + 15, 2.2e7 + k * 1e5 + s);
      gps::SirfPutReal8(mid28.data() + 27, 1e6);
      mid28[37] = 0x02;
      add(mid28);
    }
  }
  return out;
}

TEST(GpsReplayRinex, SirfRawMeasurementsBecomeRinexFiles) {
  plat::testing::ScratchDir dir;
  const auto capture = dir.write_file("drive.log", SirfCapture(10, true));
  std::filesystem::create_directory(dir / "rinex");
  Result r = RunQvhost({"gps", "replay", capture, "--protocol", "sirf", "--rinex", (dir / "rinex").string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  // The first set is taken before the raw-data request and the last one is never closed by a later time.
  EXPECT_NE(r.out.find("rinex: 8 epochs in "), std::string::npos) << r.out;
  const std::string obs = plat::testing::ScratchDir::read_file(dir / "rinex" / "drive.obs");
  EXPECT_NE(obs.find("TIME OF FIRST OBS"), std::string::npos);
  EXPECT_NE(obs.find(" 05  4  2  0  0  1.0000000     3G 3G 7G 8\n  22000001.000"), std::string::npos) << obs;
  EXPECT_TRUE(std::filesystem::exists(dir / "rinex" / "drive.sat"));
}

TEST(GpsReplayRinex, NothingWrittenWithoutRawMeasurements) {
  plat::testing::ScratchDir dir;
  const auto capture = dir.write_file("drive.log", SirfCapture(5, false));
  std::filesystem::create_directory(dir / "rinex");
  Result r = RunQvhost({"gps", "replay", capture, "--protocol", "sirf", "--rinex", (dir / "rinex").string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("rinex: the capture carries no raw measurements; nothing written"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::is_empty(dir / "rinex"));
}

TEST(GpsReplayRinex, AFolderThatCannotTakeTheFiles) {
  plat::testing::ScratchDir dir;
  const auto capture = dir.write_file("drive.log", SirfCapture(3, true));
  Result r = RunQvhost({"gps", "replay", capture, "--protocol", "sirf", "--rinex", (dir / "missing").string()});
  EXPECT_EQ(r.rc, 1);
  // Every output is checked before any is made: the folder is named, and nothing is left behind.
  EXPECT_NE(r.err.find("the folder " + (dir / "missing").string() + " does not exist"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// RINEX files that cannot be written (a full device made where one of them goes): the replay fails
// naming the file and the system's reason, removes the file it made, and leaves the device as it is.
TEST(GpsReplayRinex, AFileOnAFullDeviceFails) {
  const struct {
    const char* name;
    const char* device;  // the file made a full device
    const char* made;    // the file the run makes, removed again
  } kCases[] = {
      {"the observation file", "drive.obs", "drive.sat"},
      {"the navigation file", "drive.sat", "drive.obs"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    plat::testing::ScratchDir dir;
    const auto capture = dir.write_file("drive.log", SirfCapture(5, true));
    std::filesystem::create_directory(dir / "rinex");
    if (!qvhost_testing::MakeFullDevice(dir / "rinex" / c.device)) GTEST_SKIP() << "no device node can be made here";
    Result r = RunQvhost({"gps", "replay", capture, "--protocol", "sirf", "--rinex", (dir / "rinex").string()});
    EXPECT_EQ(r.rc, 1) << r.out;
    EXPECT_NE(r.err.find("cannot write " + (dir / "rinex" / c.device).string() + ": No space left on device"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("rinex: "), std::string::npos) << r.out;
    EXPECT_TRUE(qvhost_testing::IsCharDevice(dir / "rinex" / c.device));
    EXPECT_FALSE(std::filesystem::exists(dir / "rinex" / c.made));
  }
}

}  // namespace
