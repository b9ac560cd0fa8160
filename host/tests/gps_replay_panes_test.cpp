// `qvhost gps replay --component --panes` run as a program (libgps.so registered into this process's
// registry file first) on an NMEA capture written by the test: Ctrl-C while the capture is fed ends the
// run as its end does (the Satellite Info view, then the host's shutdown) and qvhost answers 130, as
// every command does after Ctrl-C; a capture shorter than --seconds ends the run soon after its last byte.
#include "gps_json_lines.h"
#include "qvhost_child.h"
#include "qvhost_run.h"

#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

using gps_lines::NmeaSentence;
using qvhost_testing::QvhostChild;

// A capture of `epochs` seconds: GGA, RMC, GSA and one GSV a second, moving east at 0.5 knots.
std::string Capture(int epochs) {
  std::string capture;
  for (int i = 0; i < epochs; ++i) {
    const int hh = 10 + i / 3600, mm = (i / 60) % 60, ss = i % 60;
    char body[160];
    std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d,5206.100,N,00506.%03d,E,1,04,1.0,12.3,M,46.9,M,,", hh, mm,
                  ss, i % 1000);
    capture += NmeaSentence(body);
    std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d,A,5206.100,N,00506.%03d,E,0.5,90.0,130605,,", hh, mm, ss,
                  i % 1000);
    capture += NmeaSentence(body);
    capture += NmeaSentence("GPGSA,A,3,02,05,11,12,,,,,,,,,1.4,1.0,0.9");
    capture += NmeaSentence("GPGSV,1,1,04,02,60,319,36,05,77,132,38,11,29,052,29,12,46,186,46");
  }
  return capture;
}

class GpsReplayPanes : public ::testing::Test {
 protected:
  void SetUp() override {
    const qvhost_testing::Result r = qvhost_testing::RunQvhost({"register", QV_GPS_PATH});
    ASSERT_EQ(r.rc, 0) << r.err;
  }
  std::vector<std::string> Args(const std::string& capture, const char* seconds) {
    return {"--docs", (scratch_.path() / "docs").string(), "gps",      "replay",   capture, "--component",
            "--panes", "--protocol", "nmea",   "--seconds", seconds};
  }
  plat::testing::RealRegistry registry_;
  plat::testing::ScratchDir scratch_;
};

// The order of the lines a run ends with, each found after the one before.
::testing::AssertionResult EndsInOrder(const std::string& text, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& l : lines) {
    const size_t found = text.find(l, at);
    if (found == std::string::npos) return ::testing::AssertionFailure() << "\"" << l << "\" in order in:\n" << text;
    at = found + l.size();
  }
  return ::testing::AssertionSuccess();
}

TEST_F(GpsReplayPanes, HelpSaysHowTheRunEnds) {
  const qvhost_testing::Result r = qvhost_testing::RunQvhost({"--help"});
  EXPECT_NE(r.out.find("the capture's last byte, or Ctrl-C, which exits 130)"), std::string::npos) << r.out;
}

// Ctrl-C once the Status pane shows a fix: the run ends at once, shows the Satellite Info view, shuts the
// host down and answers 130 (as every command after Ctrl-C), long before --seconds.
TEST_F(GpsReplayPanes, CtrlCEndsTheRunAsItsEndDoes) {
  const std::string capture = scratch_.write_file("long.log", Capture(600)).string();  // about 10 minutes
  const auto started = std::chrono::steady_clock::now();
  QvhostChild child(Args(capture, "120"));
  ASSERT_TRUE(child.ok());
  ASSERT_TRUE(child.read_until("fix \"3-D\"", std::chrono::seconds(60))) << child.output;
  child.interrupt();
  const int status = child.finish(std::chrono::seconds(60));
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status)) << child.output;
  EXPECT_EQ(WEXITSTATUS(status), 130) << child.output;
  EXPECT_LT(took, std::chrono::seconds(90)) << "ended by Ctrl-C, not by --seconds";
  EXPECT_TRUE(EndsInOrder(child.output, {"started: Stop GPS\n", "status: speed 0.9 km/h, heading 90.0 T, fix \"3-D\"",
                                         "interrupted: ending the run\n", "satellite info:\n",
                                         "\n  No.\tElv\tAz\tdB\n  2\t60\t319\t36\n", "replayed " + capture,
                                         "stopped: the GPS component shut down\n"}));
}

// A capture shorter than --seconds: the run ends soon after its last byte, as at --seconds.
TEST_F(GpsReplayPanes, TheEndOfTheCaptureEndsTheRun) {
  const std::string capture = scratch_.write_file("short.log", Capture(4)).string();  // under 2 s at 4800 baud
  const auto started = std::chrono::steady_clock::now();
  QvhostChild child(Args(capture, "120"));
  ASSERT_TRUE(child.ok());
  const int status = child.finish(std::chrono::seconds(90));
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status)) << child.output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << child.output;
  EXPECT_LT(took, std::chrono::seconds(60)) << "ended by the capture's end, not by --seconds";
  EXPECT_EQ(child.output.find("interrupted"), std::string::npos) << child.output;
  EXPECT_TRUE(EndsInOrder(child.output, {"started: Stop GPS\n", "status: speed 0.9 km/h", "satellite info:\n",
                                         "replayed " + capture, "stopped: the GPS component shut down\n"}));
}

}  // namespace
