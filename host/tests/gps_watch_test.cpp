// `qvhost gps watch` plumbing: options, the --device map, a port that cannot be opened, an unknown
// protocol. (Decoding a receiver comes with the protocols.)
#include <host/cli.h>

#include <plat/testing/ports.h>

#include <sstream>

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
