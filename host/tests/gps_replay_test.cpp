// `qvhost gps replay`: a capture fed through the engine, its JSON lines, the track log it records, and
// the refusals (a file that cannot be read, an unknown protocol).
#include "gps_json_lines.h"

#include "full_device.h"
#include "qvhost_child.h"
#include "qvhost_run.h"

#include "../qvhost/capture_stream.h"

#include <gps/engine/track_log.h>

#include <plat/testing/environment.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using qvhost_testing::Result;
using qvhost_testing::RunQvhost;

std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

// A capture as gpsd stores it: comment lines on top, bare LF line ends.
const char kCapture[] =
    "# a test capture\n"
    "# second comment line\n"
    "$GPGGA,102233,5206.000,N,00506.000,E,1,07,1.0,12.3,M,46.9,M,,*7C\n"
    "$GPGSA,A,3,05,09,,,,,,,,,,,2.0,1.0,1.7*3B\n"
    "$GPGSV,1,1,02,05,45,120,40,09,10,200,*72\n"
    "$GPRMC,102233,A,5206.000,N,00506.000,E,0.972,231.0,130605,,*13\n"
    "$GPGGA,102234,5206.0";  // ends mid-sentence

TEST(GpsReplay, JsonLinesOfAShortCapture) {
  plat::testing::ScratchDir dir;
  const auto path = dir.write_file("capture.log", kCapture);
  Result r = RunQvhost({"gps", "replay", path, "--protocol", "nmea", "--json", "--gpl", (dir / "out.gpl").string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  auto lines = JsonLines(r.out);
  ASSERT_FALSE(lines.empty());
  const nlohmann::json* fix = nullptr;
  const nlohmann::json* sky = nullptr;
  for (const auto& j : lines) {
    if (j["class"] == "fix") fix = &j;
    if (j["class"] == "sky") sky = &j;
  }
  ASSERT_TRUE(fix && sky);
  EXPECT_EQ((*fix)["time"], "2005-06-13T10:22:33");
  EXPECT_EQ((*fix)["timescale"], "utc");
  EXPECT_NEAR((*fix)["lat"].get<double>(), 52.1, 1e-9);
  EXPECT_NEAR((*fix)["lon"].get<double>(), 5.1, 1e-9);
  EXPECT_NEAR((*fix)["alt_m"].get<double>(), 12.3, 1e-9);
  EXPECT_EQ((*fix)["alt_ref"], "msl");
  EXPECT_NEAR((*fix)["speed_mps"].get<double>(), 0.972 * 1.852 / 3.6, 1e-4);
  EXPECT_NEAR((*fix)["course_deg"].get<double>(), 231.0, 1e-9);
  EXPECT_EQ((*fix)["status"], 3);
  EXPECT_EQ((*fix)["sats_used"], 2);
  ASSERT_EQ((*sky)["sats"].size(), 2u);
  EXPECT_EQ((*sky)["sats"][0]["prn"], 5);
  EXPECT_EQ((*sky)["sats"][0]["el"], 45);
  EXPECT_EQ((*sky)["sats"][0]["used"], true);
  EXPECT_FALSE((*sky).contains("time"));  // no date before the RMC
  // Only fixes with a date are recorded: the RMC's.
  EXPECT_EQ(gps::CountGpsLogRecords((dir / "out.gpl").c_str()), 1u);
}

TEST(GpsReplay, Refusals) {
  plat::testing::ScratchDir dir;
  const std::string missing = (dir / "missing.log").string();
  Result r = RunQvhost({"gps", "replay", missing, "--protocol", "nmea"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("cannot read " + missing), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(missing));
  const auto path = dir.write_file("capture.log", kCapture);
  EXPECT_EQ(RunQvhost({"gps", "replay", path, "--protocol", "morse"}).rc, 2);
  EXPECT_EQ(RunQvhost({"gps", "replay", path}).rc, 2);
  EXPECT_EQ(RunQvhost({"gps", "replay", "--protocol", "nmea"}).rc, 2);
  EXPECT_EQ(RunQvhost({"gps", "replay", path, "--protocol", "nmea", "--bogus"}).rc, 2);
  EXPECT_NE(RunQvhost({"--help"}).out.find("gps replay FILE --protocol NAME"), std::string::npos);
  // An output that cannot be written: refused before any output is made.
  const std::string gpl = (dir / "out.gpl").string();
  r = RunQvhost({"gps", "replay", path, "--protocol", "nmea", "--gpl", gpl, "--rinex", missing});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("cannot write " + missing + "/capture.obs: the folder " + missing + " does not exist"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(gpl));
}

// A receiver that sends only RMC and RMB, as several Magellan handhelds do.
std::string RmcOnlyCapture() {
  std::string s;
  for (int i = 0; i < 3; ++i) {
    const std::string t = "0506" + std::to_string(10 + i);
    s += gps_lines::NmeaSentence("GPRMC," + t + ",A,4221.606,N,07103.534,W,12.5,45.0,040302,15.2,W");
    s += gps_lines::NmeaSentence("GPRMB,A,0.66,L,START,DEST,4221.700,N,07103.400,W,0.120,45.0,12.4,V");
  }
  return s;
}

// The fix lines that carry a position taken into use.
std::vector<nlohmann::json> Positions(const std::string& out) {
  std::vector<nlohmann::json> fixes;
  for (const auto& j : JsonLines(out))
    if (j["class"] == "fix" && j["lat"].get<double>() != 0.0 && j["status"].get<int>() >= 2) fixes.push_back(j);
  return fixes;
}

TEST(GpsReplay, RmcOnlyReceiverGivesPositionsUnderAMagellanMake) {
  plat::testing::ScratchDir dir;
  const auto path = dir.write_file("rmc-only.log", RmcOnlyCapture());
  for (const char* make : {"magellan", "9", "magellan-wpt"}) {
    Result r = RunQvhost({"gps", "replay", path, "--protocol", "nmea", "--make", make, "--json"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const auto fixes = Positions(r.out);
    ASSERT_EQ(fixes.size(), 3u) << make << "\n" << r.out;
    EXPECT_NEAR(fixes[0]["lat"].get<double>(), 42.3601, 1e-9);
    EXPECT_NEAR(fixes[0]["lon"].get<double>(), -71.0589, 1e-9);
    EXPECT_EQ(fixes[0]["status"], 3);
    EXPECT_EQ(fixes[2]["time"], "2002-03-04T05:06:12");
  }
  // The generic NMEA make (the default) waits for a GGA, GSA or GLL to take a position into use.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--make", "nmea"}, {"--make", "2"}}) {
    std::vector<std::string> args = {"gps", "replay", path, "--protocol", "nmea", "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    Result r = RunQvhost(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_FALSE(JsonLines(r.out).empty());
    EXPECT_TRUE(Positions(r.out).empty()) << r.out;
  }
}

TEST(GpsReplay, UnknownMakesAndMakesTheProtocolNeverCarriesAreRefused) {
  plat::testing::ScratchDir dir;
  const auto path = dir.write_file("rmc-only.log", RmcOnlyCapture());
  const struct {
    const char* protocol;
    const char* make;
    const char* says;
  } kCases[] = {
      {"nmea", "sextant", "unknown make \"sextant\" (vandrell (0), zodiac (1), nmea (2)"},
      {"nmea", "12", "unknown make \"12\""},
      {"nmea", "-1", "unknown make"},
      {"nmea", "", "--make takes a make, not an empty value"},
      {"nmea", "MAGELLAN", "unknown make"},
      {"nmea", "garmin", "no garmin receiver speaks nmea (it takes vandrell (0), nmea (2)"},
      {"garmin", "magellan", "no magellan receiver speaks garmin (it takes garmin (5))"},
      {"lsi100", "nmea", "(it takes eagle (10))"},
      {"sirf", "nmea", "no nmea receiver speaks sirf (it takes no --make)"},
  };
  for (const auto& c : kCases) {
    Result r = RunQvhost({"gps", "replay", path, "--make", c.make, "--protocol", c.protocol});
    EXPECT_EQ(r.rc, 2) << c.make;
    EXPECT_TRUE(r.out.empty()) << c.make;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  for (const auto& [protocol, make] : {std::pair{"taip", "trimble"}, {"lsi100", "10"}, {"nmea", "eagle"},
                                      {"npp", "brunton"}, {"zodiac", "zodiac"}, {"navcore", "rockwell"}})
    EXPECT_NE(RunQvhost({"gps", "replay", path, "--protocol", protocol, "--make", make}).rc, 2) << make;
  const std::string help = RunQvhost({"--help"}).out;
  EXPECT_NE(help.find("gps replay FILE --protocol NAME [--make MAKE]"), std::string::npos);
  EXPECT_NE(help.find("magellan-wpt 8, magellan 9"), std::string::npos);
}

// The filter gives the same bytes whatever pieces the capture comes in: cut inside a "#" line, between
// a CR and its LF, or byte by byte.
TEST(GpsFeedFilter, PiecesCutAnywhereGiveTheBytesOfTheWhole) {
  const struct {
    const char* name;
    std::string in;
    bool text;
    std::string want;
  } kCases[] = {
      {"header lines", "# one\n# two\r\n$A\n", true, "$A\r\n"},
      {"CR LF kept", "$A\r\n$B\n", true, "$A\r\n$B\r\n"},
      {"a # below the top is data", "$A\n#B\n", true, "$A\r\n#B\r\n"},
      {"an LF first after the header", "# h\n\n$A", true, "\r\n$A"},
      {"a lone CR", "$A\r$B\n", true, "$A\r$B\r\n"},
      {"only a header", "# h\n# i", true, ""},
      {"binary: the header only", "# h\n\x10\n\x03\r\n", false, "\x10\n\x03\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::GpsFeedBytes(c.in, c.text), c.want);
    for (size_t cut = 0; cut <= c.in.size(); ++cut) {
      host::GpsFeedFilter filter(c.text);
      std::string out;
      filter.Push(c.in.data(), cut, &out);
      filter.Push(c.in.data() + cut, c.in.size() - cut, &out);
      EXPECT_EQ(out, c.want) << "cut at " << cut;
    }
    host::GpsFeedFilter filter(c.text);
    std::string out;
    for (char b : c.in) filter.Push(&b, 1, &out);
    EXPECT_EQ(out, c.want) << "byte by byte";
  }
}

// An output that is the capture itself, by any name, is refused before anything is written.
TEST(GpsReplay, AnOutputThatIsTheCaptureIsRefused) {
  plat::testing::ScratchDir dir;
  const std::string capture = dir.write_file("capture.log", kCapture).string();
  std::filesystem::create_hard_link(capture, dir / "other-name.gpl");
  std::filesystem::create_directory(dir / "rinex");
  std::filesystem::create_hard_link(capture, dir / "rinex" / "capture.obs");
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::string output;
  } kCases[] = {
      {"the same name", {"--gpl", capture}, capture},
      {"another name of the file", {"--gpl", (dir / "other-name.gpl").string()}, (dir / "other-name.gpl").string()},
      {"a relative name", {"--gpl", (dir / "." / "capture.log").string()}, (dir / "." / "capture.log").string()},
      {"the RINEX observation file", {"--rinex", (dir / "rinex").string()}, (dir / "rinex" / "capture.obs").string()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"gps", "replay", capture, "--protocol", "nmea"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = RunQvhost(args);
    EXPECT_EQ(r.rc, 1) << r.err;
    EXPECT_NE(r.err.find(c.output + " is the capture itself: nothing written"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(plat::testing::ScratchDir::read_file(capture), kCapture);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "rinex" / "capture.sat"));
}

// A track log that cannot be written (a full device made in the scratch folder) fails the replay with
// the file and the system's reason; the device stays what it is.
TEST(GpsReplay, ATrackLogOnAFullDeviceFails) {
  plat::testing::ScratchDir dir;
  const std::string capture = dir.write_file("capture.log", kCapture).string();
  const auto full = dir / "full.gpl";
  if (!qvhost_testing::MakeFullDevice(full)) GTEST_SKIP() << "no device node can be made here";
  const Result r = RunQvhost({"gps", "replay", capture, "--protocol", "nmea", "--gpl", full.string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("cannot write " + full.string() + ": No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("replayed "), std::string::npos) << r.out;
  EXPECT_TRUE(qvhost_testing::IsCharDevice(full));
}

// One second of NMEA per call, at a time of day that moves on.
std::string LiveSecond(int second) {
  char time[8], body[128];
  std::snprintf(time, sizeof time, "%02d%02d%02d", second / 3600 % 24, second / 60 % 60, second % 60);
  std::snprintf(body, sizeof body, "GPGGA,%s,5206.%03d,N,00506.000,E,1,07,1.0,12.3,M,46.9,M,,", time, second % 1000);
  std::string s = gps_lines::NmeaSentence(body);
  std::snprintf(body, sizeof body, "GPRMC,%s,A,5206.%03d,N,00506.000,E,0.5,90.0,130605,,", time, second % 1000);
  return s + gps_lines::NmeaSentence(body);
}

// A capture that never ends (a FIFO whose writer keeps writing, or goes quiet and stays open) is replayed
// as it comes, in bounded memory, until Ctrl-C; the track log it recorded is kept and said to be partial,
// and the exit status is 130.
TEST(GpsReplay, AnEndlessCaptureRunsUntilCtrlC) {
  const struct {
    const char* name;
    int seconds;  // of capture written before the writer goes quiet; 0: it never does
  } kCases[] = {{"a writer that keeps writing", 0}, {"a writer gone quiet", 40}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    plat::testing::ScratchDir dir;
    const auto fifo = dir / "live.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string gpl = (dir / "out.gpl").string();
    qvhost_testing::QvhostChild child({"gps", "replay", fifo.string(), "--protocol", "nmea", "--gpl", gpl});
    ASSERT_TRUE(child.ok());
    std::atomic<bool> stop{false};
    std::thread writer([&] {
      // A write after the reader has gone answers EPIPE here instead of ending the test program.
      sigset_t pipeSignal;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
      // The child's reading end opens once it starts; a FIFO without a reader refuses a writer (ENXIO).
      int fd = -1;
      while (fd < 0 && !stop.load()) {
        fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) std::this_thread::yield();
      }
      for (int second = 0; fd >= 0 && !stop.load() && (c.seconds == 0 || second < c.seconds); ++second) {
        const std::string s = LiveSecond(36000 + second);
        size_t done = 0;
        while (done < s.size() && !stop.load()) {
          const ssize_t w = ::write(fd, s.data() + done, s.size() - done);
          if (w > 0) done += static_cast<size_t>(w);
          else if (errno != EAGAIN) stop = true;  // the reader is gone
          else std::this_thread::yield();
        }
      }
      while (!stop.load()) std::this_thread::yield();  // quiet, the FIFO held open
      if (fd >= 0) ::close(fd);
    });
    // Fix lines come as the capture does.
    const bool fixes = child.read_until("fix 2005-06-13T10:00:30", std::chrono::seconds(30));
    child.interrupt();
    const int status = child.finish(std::chrono::seconds(30));
    stop = true;
    writer.join();
    ASSERT_TRUE(fixes) << child.output;
    ASSERT_TRUE(WIFEXITED(status)) << child.output;
    EXPECT_EQ(WEXITSTATUS(status), 130) << child.output;
    EXPECT_NE(child.output.find("interrupted: the replay of " + fifo.string() + " ended early; the track log " + gpl +
                                " is partial"),
              std::string::npos)
        << child.output;
    EXPECT_GE(gps::CountGpsLogRecords(gpl.c_str()), 1u);
  }
}

}  // namespace
