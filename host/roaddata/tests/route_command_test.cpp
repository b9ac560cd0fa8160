// qvhost route over the 10k synthetic region: steps and totals for a route, a plain sentence and exit 3
// for none, exit 1 for data that cannot be opened, exit 2 for usage errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <host/cli.h>
#include <lumera/packed_points.h>

#include "register_kelvarn.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int rc;
  std::string out, err;
};

Result Qvhost(const std::string& data, std::vector<std::string> args) {
  std::ostringstream out, err;
  args.insert(args.begin(), {"--data", data, "route"});
  int rc = host::run_qvhost(args, out, err);
  return {rc, out.str(), err.str()};
}

// A data folder whose network/ is the synth_10k fixture.
class RouteCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path fixture = fs::path(QVNET_FIXTURES) / "synth_10k";
    if (!fs::exists(fixture / "manifest.txt")) GTEST_SKIP() << "no synth_10k fixture at " << fixture;
    RegisterKelvarnForTest();
    data = fs::temp_directory_path() / ("qv-route-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    fs::create_directory_symlink(fixture, data / "network");
  }
  void TearDown() override {
    if (!data.empty()) fs::remove_all(data);
  }
  static std::string Stop(uint32_t x, uint32_t y) {
    lumera::DoublePair d = lumera::UnpackDegrees({x, y});
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7f,%.7f", d.lat, d.lon);
    return buf;
  }
  fs::path data;
};

TEST_F(RouteCommand, RouteNoRouteAndErrors) {
  // Town 0's centre to a stop on a street about 1.6 km away (points of the region's manifest).
  std::string from = Stop(2213084231u, 1751720580u), to = Stop(2212959576u, 1751629753u);
  Result r = Qvhost(data.string(), {"--stop", from, "--stop", to, "--mode", "0"});
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("total: "), std::string::npos) << r.out;
  // Through a pass-through stop the route keeps its two route stops.
  r = Qvhost(data.string(), {"--stop", from, "--pass", Stop(2213030000u, 1751680000u), "--stop", to, "--mode", "0"});
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  r = Qvhost(data.string(), {"--stop", from, "--stop", to, "--json"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out.rfind("{\"status\": 0, \"steps\": [{\"name\": ", 0), 0u) << r.out;
  // Town 0 to town 2, about 60 km apart: a long leg through the stored network, through a pass-through
  // stop on the way.
  r = Qvhost(data.string(), {"--stop", from, "--stop", Stop(2220064375u, 1752226230u), "--mode", "0"});
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("A1"), std::string::npos) << r.out;
  r = Qvhost(data.string(), {"--stop", from, "--pass", Stop(2216414796u, 1751738799u), "--stop",
                             Stop(2220064375u, 1752226230u), "--json"});
  EXPECT_EQ(r.rc, 0) << r.out << r.err;
  // The manifest's stop farther than 3218 m from every road.
  r = Qvhost(data.string(), {"--stop", from, "--stop", Stop(2213075920u, 1750703277u)});
  EXPECT_EQ(r.rc, 3) << r.out;
  EXPECT_NE(r.out.find("no road found near stop 2"), std::string::npos) << r.out;
  // A data folder without a network.
  fs::remove(data / "network");
  fs::create_directory(data / "network");
  r = Qvhost(data.string(), {"--stop", from, "--stop", to});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("connectivity"), std::string::npos) << r.err;
  for (auto args : {std::vector<std::string>{"--stop", from}, std::vector<std::string>{"--stop"},
                    std::vector<std::string>{"--stop", from, "--stop", to, "--mode", "4"},
                    std::vector<std::string>{"--stop", "north", "--stop", to},
                    std::vector<std::string>{"--stop", from, "--stop", to, "--fast"},
                    std::vector<std::string>{"--pass", from, "--stop", to}}) {
    r = Qvhost(data.string(), args);
    EXPECT_EQ(r.rc, 2) << args.back();
    EXPECT_NE(r.err.find("try qvhost --help"), std::string::npos);
  }
}

// The demo's long-leg step on the same region: two towns more than 40 km apart through a pass-through
// stop, the first leg through the stored network.
TEST_F(RouteCommand, DemoRoutesALongLeg) {
  std::ostringstream out, err;
  host::run_qvhost({"--data", data.string(), "demo"}, out, err);
  std::string text = out.str();
  size_t at = text.find(". Route (long leg)\n");
  ASSERT_NE(at, std::string::npos) << text;
  std::string step = text.substr(at, text.find("\n== ", at + 1) - at);
  EXPECT_NE(step.find("leg 1: long-leg search through the road network"), std::string::npos) << step;
  EXPECT_NE(step.find("total: "), std::string::npos) << step;
}

}  // namespace
