// `qvhost gps watch` through the GPS component (libgps.so registered into this process's registry file
// first): options, the --device map, a component that is not registered, a port that cannot be opened,
// a protocol the component starts no receiver for, and a receiver on a pseudo-terminal watched by the
// qvhost program until Ctrl-C.
#include "gps_json_lines.h"
#include "qvhost_run.h"

#include <plat/sys/registry.h>
#include <plat/testing/environment.h>
#include <plat/testing/ports.h>
#include <plat/testing/registry_sandbox.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using qvhost_testing::Result;
using qvhost_testing::RunQvhost;

// The process's registry file with libgps.so registered in it, for the test's lifetime.
class RegisteredGps {
 public:
  RegisteredGps() {
    const Result r = RunQvhost({"register", QV_GPS_PATH});
    EXPECT_EQ(r.rc, 0) << r.err;
  }

 private:
  plat::testing::RealRegistry registry_;
};

TEST(GpsWatch, HelpListsTheCommandAndTheDemoSteps) {
  Result r = RunQvhost({"--help"});
  EXPECT_NE(r.out.find("gps watch (--port N | --device PATH)"), std::string::npos);
  EXPECT_NE(r.out.find("[--json] [--map] [--gpl OUT.gpl] [--auto-log] [--save-log PATH]"), std::string::npos);
  EXPECT_NE(r.out.find("Play a track log"), std::string::npos);
  EXPECT_NE(r.out.find("GPS through the component"), std::string::npos);
}

TEST(GpsWatch, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"gps"},
      {"gps", "listen"},
      {"gps", "watch"},
      {"gps", "watch", "--port", "1", "--device", "/dev/null"},
      {"gps", "watch", "--port", "0"},
      {"gps", "watch", "--port", "1", "--baud", "x"},
      {"gps", "watch", "--port", "1", "--seconds", "-1"},
      {"gps", "watch", "--port", "1", "--protocol", "morse"},
      {"gps", "watch", "--port", "1", "--bogus"},
      {"gps", "watch", "--port", "1", "--make", "sextant"},
      {"gps", "watch", "--port", "1", "--make", "12"},
      {"gps", "watch", "--port", "1", "--protocol", "garmin", "--make", "magellan"},
      {"gps", "watch", "--port", "1", "--make"},
      {"gps", "watch", "--port", "1", "--gpl"},
      {"gps", "watch", "--port", "1", "--gpl", "a.gpl", "--auto-log"},
      // Protocols the component starts no receiver for, and a make it starts with another protocol.
      {"gps", "watch", "--port", "1", "--protocol", "lsi100"},
      {"gps", "watch", "--port", "1", "--protocol", "p8"},
      {"gps", "watch", "--port", "1", "--protocol", "lsi100", "--make", "eagle"},
  };
  for (const auto& args : cases) {
    Result r = RunQvhost(args);
    EXPECT_EQ(r.rc, 2) << args.back();
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_NE(RunQvhost({"gps", "watch", "--port", "1", "--protocol", "morse"}).err.find("--protocol takes nmea, garmin, zodiac, navcore, lsi100, taip, npp, sirf or p8, not \"morse\""), std::string::npos);
  EXPECT_NE(RunQvhost({"gps", "watch", "--port", "1", "--protocol", "lsi100"}).err.find("starts no receiver that speaks lsi100"),
            std::string::npos);
}

TEST(GpsWatch, AComponentThatIsNotRegisteredIsNamed) {
  plat::testing::ScopedComMap map;
  Result r = RunQvhost({"gps", "watch", "--port", "3", "--protocol", "nmea"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("Quorvel.TB2003.GPS is not registered in " + plat::registry_file_in_use()), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("libgps.so of this build serves it: qvhost --registry "), std::string::npos) << r.err;
}

TEST(GpsWatch, PortThatCannotBeOpened) {
  RegisteredGps gps;
  for (const char* mode : {"--auto", "--protocol"}) {
    std::vector<std::string> args = {"gps", "watch", "--device", "/nonexistent/tty", mode};
    if (std::string(mode) == "--protocol") args.push_back("nmea");
    Result r = RunQvhost(args);
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("--device /nonexistent/tty does not exist"), std::string::npos) << r.err;
  }
  // --port goes through the COM map: an unmapped number does not open.
  plat::testing::ScopedComMap map;
  Result r = RunQvhost({"gps", "watch", "--port", "7", "--protocol", "nmea"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("COM7"), std::string::npos) << r.err;
}

TEST(GpsWatch, DeviceMapOnAPtyWithoutAProtocolSeesNothing) {
  RegisteredGps gps;
  plat::testing::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  Result r = RunQvhost({"gps", "watch", "--device", pty.slave_path(), "--protocol", "nmea", "--seconds", "0.3"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.out.find("watching " + pty.slave_path() + " as nmea"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("no receiver data"), std::string::npos) << r.err;
}

// An output that is the port the watch reads, by any name, is refused before anything is written, and the
// port stays what it is.
TEST(GpsWatch, AnOutputThatIsThePortIsRefused) {
  RegisteredGps gps;
  plat::testing::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  const std::string slave = pty.slave_path();
  for (const char* option : {"--gpl", "--save-log"}) {
    SCOPED_TRACE(option);
    std::vector<std::string> args = {"gps", "watch", "--device", slave, "--protocol", "nmea", "--seconds", "0.3",
                                     option, slave};
    if (std::string(option) == "--save-log") args.push_back("--auto-log");
    const Result r = RunQvhost(args);
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find(slave + " is " + slave + ", which the run reads: nothing written"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("watching"), std::string::npos) << r.out;
    struct stat st {};
    EXPECT_TRUE(::stat(slave.c_str(), &st) == 0 && S_ISCHR(st.st_mode));
  }
}

using gps_lines::NmeaSentence;

// The qvhost program watching a pty fed with NMEA (GGA and RMC, or RMC only under a Magellan make) prints
// fix lines of the capture's positions (and map lines with --map) and, at Ctrl-C, stops the receiver,
// shuts the component down and ends with 130, its track log (when it records one) kept as it is.
TEST(GpsWatch, NmeaOnAPtyUntilInterrupted) {
  RegisteredGps gps;
  const struct {
    bool gga;
    const char* make;  // nullptr: the default
  } kCases[] = {{true, nullptr}, {false, "magellan"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.make ? c.make : "default make");
    plat::testing::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    std::string capture;
    for (int i = 0; i < 60; ++i) {
      char body[128];
      std::snprintf(body, sizeof body, "GPGGA,1022%02d,5206.%03d,N,00506.000,E,1,07,1.0,12.3,M,46.9,M,,", i, 100 + i);
      if (c.gga) capture += NmeaSentence(body);
      std::snprintf(body, sizeof body, "GPRMC,1022%02d,A,5206.%03d,N,00506.000,E,0.5,90.0,130605,,", i, 100 + i);
      capture += NmeaSentence(body);
    }
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const std::string slave = pty.slave_path();
    plat::testing::ScratchDir dir;
    const std::string gpl = (dir / "watch.gpl").string();
    // --seconds only bounds a run that hangs.
    std::vector<const char*> argv = {"qvhost", "gps",     "watch", "--device", slave.c_str(), "--protocol",
                                     "nmea",   "--seconds", "60",  "--json"};
    if (c.make) argv.insert(argv.end(), {"--make", c.make});
    else argv.insert(argv.end(), {"--map", "--gpl", gpl.c_str()});
    argv.push_back(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(out[0]);
      execv(QVHOST_PATH, const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(out[1]);
    // Fed a few sentences at a time, as a receiver sends them: the port's purge at open drops whatever
    // came before. The child's output is polled with a generous bound.
    size_t fed = 0;
    std::string text;
    int fixes = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    while (fixes < 3 && std::chrono::steady_clock::now() < deadline) {
      const size_t chunk = capture.find('$', std::min(capture.size(), capture.find('\n', fed) + 1) + 150);
      const size_t end = chunk == std::string::npos ? capture.size() : chunk;
      if (text.find("watching") != std::string::npos && fed < capture.size() && pty.feed(capture.substr(fed, end - fed)))
        fed = end;
      if (fed >= capture.size()) fed = 0;  // the capture again, until enough lines have come
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
      fixes = 0;
      for (const auto& j : gps_lines::JsonLines(text, "fix")) {
        if (!j.contains("time") || j["status"].get<int>() < 2) continue;
        // 52° 6.100' to 52° 6.159': a position of the capture.
        const double thousandths = std::round((j["lat"].get<double>() - 52.0) * 60000.0) - 6000.0;
        EXPECT_TRUE(thousandths >= 100 && thousandths < 160) << j.dump();
        EXPECT_NEAR(j["lon"].get<double>(), 5.1, 1e-9) << j.dump();
        ++fixes;
      }
    }
    kill(pid, SIGINT);
    // The rest of the output, to the end the child's exit makes.
    for (;;) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 30000) <= 0) break;
      char buf[4096];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    EXPECT_GE(fixes, 3) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 130) << text;  // ended by Ctrl-C
    if (!c.make) {
      // The host map followed: the position mark is drawn where the fixes are.
      bool arrowNear = false;
      for (const auto& j : gps_lines::JsonLines(text, "map"))
        arrowNear |= j["mark"] != "none" && std::abs(j["lat"].get<double>() - 52.1) < 0.5 &&
                     std::abs(j["lon"].get<double>() - 5.1) < 0.5;
      EXPECT_TRUE(arrowNear) << text;
      // Ctrl-C is how a watch's recording ends: its track log stays, and nothing calls it partial.
      EXPECT_TRUE(std::filesystem::is_regular_file(gpl)) << text;
      EXPECT_EQ(text.find("partial"), std::string::npos) << text;
      EXPECT_EQ(text.find("interrupted"), std::string::npos) << text;
    }
    // The last line comes after StopEx(1) and the host's shutdown.
    EXPECT_NE(text.find("stopped: receiver 1 stopped, the GPS component shut down\n"), std::string::npos) << text;
  }
}

}  // namespace
