// `qvhost gps replay --json` on the NMEA captures of the shared data against two peers run on the same
// captures: gpsdecode (gpsd's decoder, fed the capture's own bytes) and gpsbabel (its NMEA reader, track
// points written as unicsv). Both read bare LF; our replay restores CR LF.
#include <host/cli.h>

#include <plat/testing/environment.h>

#include "../gps_json_lines.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using gps_lines::JsonLines;
using gps_lines::SecondsOfDay;

const char* const kTimed[] = {"bu353s4", "garmin15x", "garmin48", "magellan315", "mtk-3301", "nmea-fuzzy-cases"};

bool HaveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string Replay(const std::string& log) {
  std::ostringstream out, err;
  EXPECT_EQ(host::run_qvhost({"gps", "replay", log, "--protocol", "nmea", "--json"}, out, err), 0) << err.str();
  return out.str();
}

class GpsPeer : public ::testing::TestWithParam<const char*> {};

TEST_P(GpsPeer, Gpsdecode) {
  if (!HaveProgram("gpsdecode")) GTEST_SKIP() << "gpsdecode is not installed (package gpsd-clients)";
  QUORVEL_REQUIRE_SHARED_DATA(log, std::string("gps/gpsd/") + GetParam() + ".log");
  const std::string ours = Replay(log.string());
  const std::string theirs = Capture("gpsdecode < '" + log.string() + "'");
  std::map<int, nlohmann::json> fixes, tpv;
  for (auto& j : JsonLines(ours, "fix"))
    if (j.contains("time")) fixes[SecondsOfDay(j["time"])] = j;
  for (auto& j : JsonLines(theirs, "TPV"))
    if (j.contains("time") && j.contains("lat")) tpv[SecondsOfDay(j["time"])] = j;
  int compared = 0;
  for (const auto& [sec, t] : tpv) {
    auto it = fixes.find(sec);
    ASSERT_NE(it, fixes.end()) << t.dump();
    const auto& o = it->second;
    SCOPED_TRACE(t.dump() + "\n" + o.dump());
    EXPECT_NEAR(o["lat"].get<double>(), t["lat"].get<double>(), 1e-8);
    EXPECT_NEAR(o["lon"].get<double>(), t["lon"].get<double>(), 1e-8);
    if (t.contains("speed")) EXPECT_NEAR(o["speed_mps"].get<double>(), t["speed"].get<double>(), 0.001);
    if (t.contains("track")) EXPECT_NEAR(o["course_deg"].get<double>(), t["track"].get<double>(), 0.01);
    ++compared;
  }
  EXPECT_GT(compared, 0);
  // gpsdecode may skip a satellite group: each of its lists is matched to the next of ours with the
  // same PRNs, whose details must then agree.
  const auto skies = JsonLines(ours, "sky");
  size_t g = 0;
  int listed = 0;
  for (const auto& t : JsonLines(theirs, "SKY")) {
    if (!t.contains("satellites") || t["satellites"].empty()) continue;
    const auto& sats = t["satellites"];
    auto samePrns = [&](const nlohmann::json& mine) {
      if (mine.size() != sats.size()) return false;
      for (size_t k = 0; k < sats.size(); ++k)
        if (mine[k]["prn"].get<int>() != sats[k]["PRN"].get<int>()) return false;
      return true;
    };
    while (g < skies.size() && !samePrns(skies[g]["sats"])) ++g;
    ASSERT_LT(g, skies.size()) << "no satellite view of ours lists " << t.dump();
    const auto& mine = skies[g++]["sats"];
    for (size_t k = 0; k < sats.size(); ++k) {
      if (sats[k].contains("el")) EXPECT_EQ(mine[k]["el"].get<double>(), sats[k]["el"].get<double>()) << t.dump();
      if (sats[k].contains("az")) EXPECT_EQ(mine[k]["az"].get<double>(), sats[k]["az"].get<double>()) << t.dump();
      if (sats[k].contains("ss") && sats[k]["ss"].get<double>() >= 0)
        EXPECT_EQ(mine[k]["snr"].get<double>(), sats[k]["ss"].get<double>()) << t.dump();
    }
    ++listed;
  }
  std::printf("%s: %d TPV and %d SKY compared with gpsdecode\n", GetParam(), compared, listed);
}

TEST_P(GpsPeer, Gpsbabel) {
  if (!HaveProgram("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
  QUORVEL_REQUIRE_SHARED_DATA(log, std::string("gps/gpsd/") + GetParam() + ".log");
  plat::testing::ScratchDir dir;
  const auto stripped = dir / "capture.log";
  ASSERT_EQ(std::system(("sed '/^#/d' '" + log.string() + "' > '" + stripped.string() + "'").c_str()), 0);
  const std::string csv = Capture("gpsbabel -t -i nmea -f '" + stripped.string() + "' -o unicsv -F - 2>/dev/null");
  const auto fixes = JsonLines(Replay(log.string()), "fix");
  std::istringstream in(csv);
  auto cells = [](const std::string& text) {
    std::vector<std::string> f;
    std::stringstream ss(text.substr(0, text.find('\r')));  // unicsv ends its lines in CR LF
    std::string cell;
    while (std::getline(ss, cell, ',')) f.push_back(cell);
    return f;
  };
  std::string line;
  std::getline(in, line);  // the header names the columns it writes
  const auto header = cells(line);
  auto column = [&](const char* name) {
    for (size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return static_cast<int>(i);
    return -1;
  };
  const int cLat = column("Latitude"), cLon = column("Longitude"), cSpeed = column("Speed"),
            cCourse = column("Course"), cTime = column("Time");
  ASSERT_TRUE(cLat >= 0 && cLon >= 0 && cSpeed >= 0 && cCourse >= 0 && cTime >= 0) << line;
  int rows = 0;
  while (std::getline(in, line)) {
    auto f = cells(line);
    f.resize(header.size());
    const double lat = std::stod(f[static_cast<size_t>(cLat)]), lon = std::stod(f[static_cast<size_t>(cLon)]);
    // Its latitude and longitude are a position our replay put into use (gpsbabel may pair a position
    // with the next sentence's time, so rows are matched by value).
    bool found = false;
    for (const auto& o : fixes)
      found = found || (std::fabs(o["lat"].get<double>() - lat) <= 1e-6 && std::fabs(o["lon"].get<double>() - lon) <= 1e-6);
    EXPECT_TRUE(found) << line;
    // Speed and course are those we hold at some point of the row's second.
    const std::string& time = f[static_cast<size_t>(cTime)];
    if (!f[static_cast<size_t>(cSpeed)].empty() && !f[static_cast<size_t>(cCourse)].empty() && time.size() >= 8) {
      const int sec = std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(3, 2)) * 60 + std::stoi(time.substr(6, 2));
      const double speed = std::stod(f[static_cast<size_t>(cSpeed)]), course = std::stod(f[static_cast<size_t>(cCourse)]);
      bool match = false;
      for (const auto& o : fixes)
        if (o.contains("time") && SecondsOfDay(o["time"]) == sec)
          match = match || (std::fabs(o["speed_mps"].get<double>() - speed) <= 0.006 &&
                            std::fabs(o["course_deg"].get<double>() - course) <= 0.06);
      EXPECT_TRUE(match) << line;
    }
    ++rows;
  }
  EXPECT_GT(rows, 0);
  std::printf("%s: %d gpsbabel rows compared\n", GetParam(), rows);
}

INSTANTIATE_TEST_SUITE_P(Nmea, GpsPeer, ::testing::ValuesIn(kTimed), [](const auto& info) {
  std::string n = info.param;
  for (auto& ch : n)
    if (ch == '-') ch = '_';
  return n;
});

}  // namespace
