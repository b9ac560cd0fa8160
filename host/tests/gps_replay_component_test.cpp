// `qvhost gps replay FILE --component`: a capture through the GPS component (libgps.so registered into
// the process's registry file) written into a pseudo-terminal, its lines, its track log, the refusals;
// and the capture writer on its own.
#include "full_device.h"
#include "gps_json_lines.h"
#include "qvhost_child.h"
#include "qvhost_run.h"

#include "../qvhost/gps_replay.h"

#include <gps/engine/track_log.h>

#include <plat/sys/pty.h>
#include <plat/sys/registry.h>
#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using qvhost_testing::Result;
using qvhost_testing::RunQvhost;

// Ten seconds northwards, a thousandth of a minute a second, as gpsd stores a capture (bare LF).
std::string MovingCapture() {
  std::string s = "# a moving receiver\n";
  for (int i = 0; i < 10; ++i) {
    char body[128];
    std::snprintf(body, sizeof body, "GPGGA,1022%02d,5206.%03d,N,00506.000,E,1,07,1.0,12.3,M,46.9,M,,", 30 + i, 100 + i);
    std::string line = gps_lines::NmeaSentence(body);
    s += line.substr(0, line.size() - 2) + "\n";
    std::snprintf(body, sizeof body, "GPRMC,1022%02d,A,5206.%03d,N,00506.000,E,3.0,0.0,130605,,", 30 + i, 100 + i);
    line = gps_lines::NmeaSentence(body);
    s += line.substr(0, line.size() - 2) + "\n";
  }
  return s;
}

// The thousandths of a minute above 52° 6' of a latitude.
int Thousandths(double lat) { return static_cast<int>(std::lround((lat - 52.0) * 60000.0)) - 6000; }

class ComponentReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    const Result r = RunQvhost({"register", QV_GPS_PATH});
    ASSERT_EQ(r.rc, 0) << r.err;
  }
  plat::testing::RealRegistry registry_;
  plat::testing::ScratchDir dir_;
};

TEST_F(ComponentReplay, FixesInTheCapturesOrderMapLinesAndATrackLogOfTheComponentsClock) {
  const std::string path = dir_.write_file("moving.log", MovingCapture()).string();
  const std::string gpl = (dir_ / "out.gpl").string();
  Result r = RunQvhost({"gps", "replay", path, "--component", "--protocol", "nmea", "--speed", "20", "--json", "--map",
                        "--gpl", gpl});
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("replaying " + path + " through COM5 as nmea\n"), std::string::npos) << r.out;
  int previous = -1, fixes = 0;
  for (const auto& j : gps_lines::JsonLines(r.out, "fix")) {
    if (j["status"].get<int>() < 2) continue;
    const int t = Thousandths(j["lat"].get<double>());
    EXPECT_TRUE(t >= 100 && t < 110) << j.dump();
    EXPECT_GE(t, previous) << j.dump();
    EXPECT_NEAR(j["lon"].get<double>(), 5.1, 1e-9);
    EXPECT_NEAR(j["alt_m"].get<double>(), 12.3, 1e-9);  // metric through the component
    previous = t;
    ++fixes;
  }
  EXPECT_GE(fixes, 1) << r.out;
  const auto maps = gps_lines::JsonLines(r.out, "map");
  ASSERT_FALSE(maps.empty()) << r.out;
  const auto& drawn = maps.back();
  EXPECT_NEAR(drawn["lat"].get<double>(), 52.1, 0.5) << drawn.dump();  // centred near the positions
  // One record a second of the computer's time: a replay 20 times faster records fewer than it decodes.
  const uint32_t records = gps::CountGpsLogRecords(gpl.c_str());
  EXPECT_GE(records, 1u);
  EXPECT_LE(records, 10u);
  EXPECT_NE(r.out.find("stopped: receiver 1 stopped, the GPS component shut down"), std::string::npos);
}

// The component's automatic log, started with the receiver, is saved as --save-log names it when the
// receiver stops.
TEST_F(ComponentReplay, TheAutomaticLogIsSavedWhereSaveLogSays) {
  const std::string path = dir_.write_file("moving.log", MovingCapture()).string();
  const std::string saved = (dir_ / "saved.gpl").string();
  Result r = RunQvhost({"gps", "replay", path, "--component", "--protocol", "nmea", "--speed", "20", "--auto-log",
                        "--save-log", saved});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.err.find("save dialog \"Save GPS Log File As\": saved as " + saved), std::string::npos) << r.err;
  EXPECT_GE(gps::CountGpsLogRecords(saved.c_str()), 1u);
  // Without --auto-log there is no log to save: refused before the replay starts.
  r = RunQvhost({"gps", "replay", path, "--component", "--protocol", "nmea", "--speed", "20", "--save-log",
                 (dir_ / "none.gpl").string()});
  ASSERT_EQ(r.rc, 2) << r.err;
  EXPECT_EQ(r.err, "qvhost gps replay: --save-log needs --auto-log\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none.gpl"));
}

TEST_F(ComponentReplay, TextLinesEndWithTheCounts) {
  const std::string path = dir_.write_file("moving.log", MovingCapture()).string();
  Result r = RunQvhost({"gps", "replay", path, "--component", "--protocol", "nmea", "--speed", "20", "--map"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("fix 2005-06-13T10:22:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("map centre 52."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("replayed " + path + " through the GPS component: "), std::string::npos) << r.out;
}

TEST_F(ComponentReplay, Refusals) {
  const std::string path = dir_.write_file("moving.log", MovingCapture()).string();
  const std::string missing = (dir_ / "missing.log").string();
  std::filesystem::create_directory(dir_ / "rinex");
  std::filesystem::create_hard_link(path, dir_ / "rinex" / "moving.obs");
  const struct {
    std::vector<std::string> args;
    int rc;
    std::string says;
  } kCases[] = {
      {{"gps", "replay", missing, "--component", "--protocol", "nmea"}, 1, "cannot read"},
      {{"gps", "replay", path, "--component", "--protocol", "morse"}, 2, "--protocol takes nmea, taip, npp, lsi100, garmin, zodiac, navcore, sirf, voskarn, not \"morse\""},
      {{"gps", "replay", path, "--component", "--protocol", "lsi100"}, 2, "starts no receiver that speaks lsi100"},
      {{"gps", "replay", path, "--component", "--protocol", "voskarn"}, 2, "starts no receiver that speaks"},
      {{"gps", "replay", path, "--component", "--protocol", "nmea", "--make", "garmin"}, 2, "no garmin receiver"},
      {{"gps", "replay", path, "--component", "--protocol", "nmea", "--speed", "0"}, 2, "--speed takes"},
      {{"gps", "replay", path, "--component", "--protocol", "nmea", "--gpl", "a.gpl", "--auto-log"}, 2, "--auto-log"},
      {{"gps", "replay", path, "--component"}, 2, "usage: qvhost gps replay FILE --component"},
      // An output that cannot be written is refused before any is made.
      {{"gps", "replay", path, "--component", "--protocol", "nmea", "--gpl", (dir_ / "out.gpl").string(), "--rinex",
        missing},
       1, "missing.log/moving.obs: the folder "},
      {{"gps", "replay", path, "--component", "--protocol", "nmea", "--auto-log", "--save-log",
        (dir_ / "missing.log/saved.gpl").string()},
       1, "saved.gpl: the folder "},
      {{"gps", "replay", path, "--component", "--protocol", "nmea", "--auto-log", "--save-log", dir_.path().string()},
       1, "it is a folder"},
      // An output that is the capture, by any name, is refused before anything is written.
      {{"gps", "replay", path, "--component", "--protocol", "nmea", "--gpl", path}, 1, " is " + path + ", which the run reads"},
      {{"gps", "replay", path, "--component", "--protocol", "nmea", "--gpl", (dir_ / "." / "moving.log").string()},
       1, "which the run reads: nothing written"},
      {{"gps", "replay", path, "--component", "--protocol", "nmea", "--rinex", (dir_ / "rinex").string()},
       1, "rinex/moving.obs is " + path},
      {{"gps", "replay", path, "--component", "--protocol", "nmea", "--auto-log", "--save-log", path},
       1, "which the run reads"},
      // Documents that cannot hold the automatic log: said, not passed over.
      {{"--docs", (dir_ / "moving.log" / "docs").string(), "gps", "replay", path, "--component", "--protocol", "nmea",
        "--auto-log"},
       1, "the automatic log cannot be written"},
  };
  for (const auto& c : kCases) {
    Result r = RunQvhost(c.args);
    EXPECT_EQ(r.rc, c.rc) << c.args.back() << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.gpl"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "rinex" / "moving.sat"));
  EXPECT_EQ(plat::testing::ScratchDir::read_file(path), MovingCapture());
}

// A track log or RINEX file the component cannot write (a full device made in the scratch folder): the
// replay fails naming the file and the system's reason, removes the file beside it that it made, and
// leaves the device as it is.
TEST_F(ComponentReplay, AnOutputOnAFullDeviceFails) {
  const std::string path = dir_.write_file("moving.log", MovingCapture()).string();
  std::filesystem::create_directory(dir_ / "rinex");
  const struct {
    const char* option;
    std::filesystem::path value, device, made;
  } kCases[] = {
      {"--gpl", dir_ / "full.gpl", dir_ / "full.gpl", {}},
      {"--rinex", dir_ / "rinex", dir_ / "rinex" / "moving.sat", dir_ / "rinex" / "moving.obs"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.option);
    if (!qvhost_testing::MakeFullDevice(c.device)) GTEST_SKIP() << "no device node can be made here";
    Result r = RunQvhost({"gps", "replay", path, "--component", "--protocol", "nmea", "--speed", "20", c.option,
                          c.value.string()});
    EXPECT_EQ(r.rc, 1) << r.out;
    EXPECT_NE(r.err.find("cannot write " + c.device.string() + ": No space left on device"), std::string::npos)
        << r.err;
    EXPECT_TRUE(qvhost_testing::IsCharDevice(c.device));
    if (!c.made.empty()) EXPECT_FALSE(std::filesystem::exists(c.made));
  }
}

// Ctrl-C while the capture plays: the receiver stops, the component shuts down, the track log is said to
// be partial, and the exit status is 130, as for every command. The program runs as a user starts it.
TEST_F(ComponentReplay, CtrlCExits130) {
  const std::string path = dir_.write_file("moving.log", MovingCapture()).string();
  const std::string gpl = (dir_ / "out.gpl").string();
  qvhost_testing::QvhostChild child(
      {"gps", "replay", path, "--component", "--protocol", "nmea", "--seconds", "60", "--gpl", gpl});
  ASSERT_TRUE(child.ok());
  // A fix line: the receiver runs, its Ctrl-C handler is in place.
  ASSERT_TRUE(child.read_until("\nfix ", std::chrono::seconds(60))) << child.output;
  child.interrupt();
  const int status = child.finish(std::chrono::seconds(60));
  const std::string& out = child.output;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 130) << out;
  EXPECT_NE(out.find("stopped: receiver 1 stopped, the GPS component shut down"), std::string::npos) << out;
  // The track log is kept, and said to be cut short.
  EXPECT_NE(out.find("interrupted: the run ended before the end of " + path + " through COM5; " + gpl + " is partial"),
            std::string::npos)
      << out;
  EXPECT_TRUE(std::filesystem::exists(gpl));
}

TEST(ComponentReplayUnregistered, NamesTheComponent) {
  plat::testing::ScratchDir dir;
  const std::string path = dir.write_file("moving.log", MovingCapture()).string();
  Result r = RunQvhost({"gps", "replay", path, "--component", "--protocol", "nmea"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("Quorvel.TB2003.GPS is not registered in " + plat::registry_file_in_use()), std::string::npos)
      << r.err;
}

TEST(ComponentReplayHelp, TellsWhatAFasterReplayRecords) {
  const std::string help = RunQvhost({"--help"}).out;
  EXPECT_NE(help.find("gps replay FILE --component --protocol NAME [--make MAKE] [--speed K]"), std::string::npos);
  EXPECT_NE(help.find("faster than the capture (K above 1) records fewer fixes and epochs than it"), std::string::npos);
}

// The writer: what is due at each time, nothing twice, and the end.
TEST(CaptureWriter, WritesWhatIsDueAtTheRate) {
  plat::PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const std::string capture = "0123456789abcdefghij";
  size_t written = 0;
  const struct {
    uint64_t at;
    int answer;
    size_t written;
  } kSteps[] = {{0, 1, 0}, {100, 1, 4}, {100, 1, 4}, {450, 1, 18}, {1000, 0, 20}, {2000, 0, 20}};
  std::string slave;
  for (const auto& s : kSteps) {
    EXPECT_EQ(host::WriteCaptureDue(pty, capture, 40.0, s.at, &written), s.answer) << s.at;
    EXPECT_EQ(written, s.written) << s.at;
    // What was written reaches the slave (the terminal layer passes it on by itself).
    while (slave.size() < written) {
      pollfd p{pty.slave(), POLLIN, 0};
      ASSERT_EQ(poll(&p, 1, 5000), 1);
      char buf[64];
      const ssize_t n = read(pty.slave(), buf, sizeof buf);
      ASSERT_GT(n, 0);
      slave.append(buf, static_cast<size_t>(n));
    }
  }
  EXPECT_EQ(slave, capture);
}

// The settled writer returns only once the slave can read every byte it wrote, so a reader that looks
// right after it sees them all; nothing is read in between here, as while a reader waits on the clock.
TEST(CaptureWriter, SettledWritesAreReadableOnReturn) {
  plat::PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const std::string capture(3000, 'n');
  size_t written = 0;
  const struct {
    uint64_t at;
    int answer;
    size_t written;
  } kSteps[] = {{0, 1, 0}, {250, 1, 1200}, {250, 1, 1200}, {600, 1, 2880}, {900, 0, 3000}};
  for (const auto& s : kSteps) {
    EXPECT_EQ(host::WriteCaptureSettled(pty, capture, 4800.0, s.at, &written), s.answer) << s.at;
    EXPECT_EQ(written, s.written) << s.at;
    EXPECT_EQ(pty.slave_readable(), static_cast<long>(s.written)) << s.at;
  }
}

}  // namespace
