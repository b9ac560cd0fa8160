// `qvhost gps replay --json` on the NMEA captures of the shared data, compared with gpsd's decoding
// stored beside each capture (the ".chk": the input sentences interleaved with gpsd's JSON lines).
// TPV: the last TPV of each second against our last fix line of that second (position within 1e-8°,
// GGA altitude within 1 mm where no PGRMZ replaces it, speed within 0.001 m/s, course within 0.01°);
// SKY: each satellite list against our satellite views in order (PRNs, elevation, azimuth, SNR).
#include <host/cli.h>

#include <plat/testing/environment.h>

#include "../gps_json_lines.h"

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using gps_lines::JsonLines;
using gps_lines::SecondsOfDay;

struct Capture {
  const char* name;
  bool timedFixes;
  bool pgrmz;  // PGRMZ replaces the GGA altitude
};

const Capture kCaptures[] = {
    {"bu353s4", true, false},        {"garmin15x", true, false},    {"garmin48", true, true},
    {"garmin-geko201", false, true}, {"magellan315", true, false},  {"mtk-3301", true, false},
    {"nmea-fuzzy-cases", true, false}, {"tn200", false, false},
};

class ReplayCapture : public ::testing::TestWithParam<Capture> {};

TEST_P(ReplayCapture, MatchesReferenceDecoding) {
  const Capture& c = GetParam();
  QUORVEL_REQUIRE_SHARED_DATA(log, std::string("gps/gpsd/") + c.name + ".log");
  const std::string chk = plat::testing::ScratchDir::read_file(log.string() + ".chk");
  std::ostringstream out, err;
  ASSERT_EQ(host::run_qvhost({"gps", "replay", log.string(), "--protocol", "nmea", "--json"}, out, err), 0) << err.str();

  std::map<int, nlohmann::json> ours;  // the last fix line of each second
  for (auto& j : JsonLines(out.str(), "fix"))
    if (j.contains("time")) ours[SecondsOfDay(j["time"])] = j;
  std::map<int, nlohmann::json> theirs;
  for (auto& j : JsonLines(chk, "TPV"))
    if (j.contains("time") && j.contains("lat")) theirs[SecondsOfDay(j["time"])] = j;
  int compared = 0;
  for (const auto& [sec, t] : theirs) {
    auto it = ours.find(sec);
    ASSERT_NE(it, ours.end()) << t.dump();
    const auto& o = it->second;
    SCOPED_TRACE(t.dump() + "\n" + o.dump());
    EXPECT_EQ(o["time"].get<std::string>().substr(0, 10), t["time"].get<std::string>().substr(0, 10));
    EXPECT_NEAR(o["lat"].get<double>(), t["lat"].get<double>(), 1e-8);
    EXPECT_NEAR(o["lon"].get<double>(), t["lon"].get<double>(), 1e-8);
    if (t.contains("altMSL") && !c.pgrmz) EXPECT_NEAR(o["alt_m"].get<double>(), t["altMSL"].get<double>(), 0.001);
    if (t.contains("speed")) EXPECT_NEAR(o["speed_mps"].get<double>(), t["speed"].get<double>(), 0.001);
    if (t.contains("track")) EXPECT_NEAR(o["course_deg"].get<double>(), t["track"].get<double>(), 0.01);
    ++compared;
  }
  if (c.timedFixes) EXPECT_GT(compared, 0);
  else EXPECT_EQ(compared, 0);
  if (std::string(c.name) == "tn200") {
    // No fix, and its no-fix RMC coordinates (36°, 720°) never become the position.
    for (const auto& j : JsonLines(out.str(), "fix")) {
      EXPECT_EQ(j["status"].get<int>(), 1) << j.dump();
      EXPECT_EQ(j["lat"].get<double>(), 0.0) << j.dump();
      EXPECT_EQ(j["lon"].get<double>(), 0.0) << j.dump();
    }
  }

  const auto skies = JsonLines(out.str(), "sky");
  size_t g = 0;
  int listed = 0;
  for (const auto& t : JsonLines(chk, "SKY")) {
    if (!t.contains("satellites") || t["satellites"].empty()) continue;
    ASSERT_LT(g, skies.size()) << t.dump();
    const auto& mine = skies[g++]["sats"];
    const auto& sats = t["satellites"];
    ASSERT_EQ(mine.size(), sats.size()) << t.dump();
    for (size_t k = 0; k < sats.size(); ++k) {
      EXPECT_EQ(mine[k]["prn"].get<int>(), sats[k]["PRN"].get<int>()) << t.dump();
      if (sats[k].contains("el")) EXPECT_EQ(mine[k]["el"].get<double>(), sats[k]["el"].get<double>()) << t.dump();
      if (sats[k].contains("az")) EXPECT_EQ(mine[k]["az"].get<double>(), sats[k]["az"].get<double>()) << t.dump();
      if (sats[k].contains("ss") && sats[k]["ss"].get<double>() >= 0)
        EXPECT_EQ(mine[k]["snr"].get<double>(), sats[k]["ss"].get<double>()) << t.dump();
    }
    ++listed;
  }
  std::printf("%s: %d TPV and %d SKY compared\n", c.name, compared, listed);
}

INSTANTIATE_TEST_SUITE_P(Nmea, ReplayCapture, ::testing::ValuesIn(kCaptures), [](const auto& info) {
  std::string n = info.param.name;
  for (auto& ch : n)
    if (ch == '-') ch = '_';
  return n;
});

}  // namespace
