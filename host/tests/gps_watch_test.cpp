// `qvhost gps watch` plumbing: options, the --device map, a port that cannot be opened, an unknown
// protocol. (Decoding a receiver comes with the protocols.)
#include "gps_json_lines.h"

#include <host/cli.h>

#include <plat/testing/ports.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct Result {
  int rc;
  std::string out, err;
};

Result RunQvhost(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int rc = host::run_qvhost(args, out, err);
  return {rc, out.str(), err.str()};
}

bool EngineLinked() {
  return RunQvhost({"gps", "watch", "--device", "/nonexistent"}).err.find("without the GPS engine") == std::string::npos;
}

TEST(GpsWatch, HelpListsTheCommandAndTheDemoStep) {
  Result r = RunQvhost({"--help"});
  EXPECT_NE(r.out.find("gps watch (--port N | --device PATH)"), std::string::npos);
  EXPECT_NE(r.out.find("Play a track log"), std::string::npos);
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
  };
  for (const auto& args : cases) {
    Result r = RunQvhost(args);
    EXPECT_EQ(r.rc, 2) << args.back();
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_NE(RunQvhost({"gps", "watch", "--port", "1", "--protocol", "morse"}).err.find("unknown protocol"), std::string::npos);
}

TEST(GpsWatch, PortThatCannotBeOpened) {
  if (!EngineLinked()) GTEST_SKIP() << "this qvhost is built without the GPS engine";
  for (const char* mode : {"--auto", "--protocol"}) {
    std::vector<std::string> args = {"gps", "watch", "--device", "/nonexistent/tty", mode};
    if (std::string(mode) == "--protocol") args.push_back("nmea");
    Result r = RunQvhost(args);
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("cannot open the receiver port /nonexistent/tty"), std::string::npos) << r.err;
  }
  // --port goes through the COM map: an unmapped number does not open.
  plat::testing::ScopedComMap map;
  Result r = RunQvhost({"gps", "watch", "--port", "7", "--protocol", "nmea"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("COM7"), std::string::npos);
}

TEST(GpsWatch, DeviceMapOnAPtyWithoutAProtocolSeesNothing) {
  if (!EngineLinked()) GTEST_SKIP() << "this qvhost is built without the GPS engine";
  plat::testing::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  Result r = RunQvhost({"gps", "watch", "--device", pty.slave_path(), "--protocol", "nmea", "--seconds", "0.3"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.out.find("watching " + pty.slave_path()), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("no receiver data"), std::string::npos) << r.err;
}

}  // namespace

namespace {

using gps_lines::NmeaSentence;

// The qvhost program watching a pty fed with NMEA (GGA and RMC, or RMC only under a Magellan make) prints
// fix lines of the capture's positions and ends with 0 at Ctrl-C.
TEST(GpsWatch, NmeaOnAPtyUntilInterrupted) {
  if (!EngineLinked()) GTEST_SKIP() << "this qvhost is built without the GPS engine";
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
    std::vector<const char*> argv = {"qvhost", "gps",     "watch", "--device", slave.c_str(), "--protocol",
                                     "nmea",   "--seconds", "20",  "--json"};
    if (c.make) argv.insert(argv.end(), {"--make", c.make});
    argv.push_back(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      execv(QVHOST_PATH, const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(out[1]);
    // Fed a few sentences at a time, as a receiver sends them: the port's purge at open drops whatever
    // came before.
    size_t fed = 0;
    std::string text;
    int fixes = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (fixes < 3 && std::chrono::steady_clock::now() < deadline) {
      const size_t chunk = capture.find('$', std::min(capture.size(), capture.find('\n', fed) + 1) + 150);
      const size_t end = chunk == std::string::npos ? capture.size() : chunk;
      if (fed < capture.size() && pty.feed(capture.substr(fed, end - fed))) fed = end;
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
      fixes = 0;
      std::istringstream in(text);
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind("{\"class\":\"fix\"", 0) != 0 || line.find("\"time\"") == std::string::npos) continue;
        const size_t at = line.find("\"lat\":");
        const double lat = std::stod(line.substr(at + 6));
        // 52° 6.100' to 52° 6.159': a position of the capture.
        const double thousandths = std::round((lat - 52.0) * 60000.0) - 6000.0;
        EXPECT_TRUE(thousandths >= 100 && thousandths < 160) << line;
        EXPECT_NE(line.find("\"lon\":5.100000000"), std::string::npos) << line;
        ++fixes;
      }
    }
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    EXPECT_GE(fixes, 3) << text;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  }
}

}  // namespace
