// NMEA 0183 on real receiver captures, compared with the reference decoding stored beside each one
// (JSON lines interleaved with the input sentences).
#include "nmea_fixture.h"

#include <gps/engine/nmea.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gps::testing {
namespace {

// One capture and what replaying it needs. The start position must share the signs of the log's
// positions, because the engine can refuse a pair from another hemisphere.
struct Capture {
  const char* name;
  double startLat, startLon;  // in the log's own quadrant
  // True demands at least one compared TPV; false demands exactly none, for a log whose reference
  // offers no position that can be matched by time.
  bool timedFixes;
};

const Capture kCaptures[] = {
    {"bu353s4", -37, 175, true},       {"garmin15x", 40, -105, true},     {"garmin48", 40, -105, true},
    {"garmin-geko201", 40, -105, false}, {"magellan315", 40, -105, true}, {"mtk-3301", 52, 6, true},
    {"nmea-fuzzy-cases", 40, -105, true}, {"tn200", 40, -105, false},
};

// What our record holds after one input sentence.
struct Snapshot {
  int code = 0;
  int hms = -1;  // seconds of the day, −1 when no time yet
  double lat = 0, lon = 0, elevation = 0, speedMps = 0, course = 0;
  // Carried across sentences: set by GGA, cleared by PGRMZ, unchanged by the rest, so it tells
  // where the elevation held now came from.
  bool elevationFromGga = false;
  double pdop = 0, hdop = 0, vdop = 0;
  std::vector<GpsSatView> sats;  // at a completed satellite group
  bool groupDone = false;
};

struct Replay {
  // snaps and after run in parallel: after[i] holds the reference output for the sentence behind
  // snaps[i].
  std::vector<Snapshot> snaps;              // one per "$" line of the reference
  std::vector<std::vector<nlohmann::json>> after;  // the JSON lines printed after it
};

// One record serves the whole capture, so position, time and satellites carry over from sentence
// to sentence, although Feed opens a new port for each line.
Replay ReplayCapture(const Capture& c, const std::string& chk) {
  Replay out;
  auto d = NewDevice(eNAV_NMEA183, 2, c.startLat, c.startLon);
  std::istringstream in(chk);
  std::string line;
  bool ggaElev = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '{') {
      if (!out.after.empty()) out.after.back().push_back(nlohmann::json::parse(line));
      continue;
    }
    if (line.empty() || line[0] != '$') continue;
    Snapshot s;
    // Stays −1 when the reader yields no frame for this line; the other values are then those left
    // by earlier sentences.
    s.code = -1;
    Feed(*d, RestoreCrLf(line + "\n"), [&](int, int) { s.code = d->m_nMessageId; });
    if (s.code == kNmeaGGA) ggaElev = true;
    if (s.code == kNmeaPGRMZ) ggaElev = false;
    s.hms = d->m_nHour * 3600 + d->m_nMinute * 60 + d->m_nSecond;
    s.lat = d->m_dLatitude;
    s.lon = d->m_dLongitude;
    s.elevation = d->m_dElevation;
    s.elevationFromGga = ggaElev;
    s.speedMps = d->m_dSpeed / 3.6;
    s.course = d->m_dHeading;
    s.pdop = d->m_dPdop;
    s.hdop = d->m_dHdop;
    s.vdop = d->m_dVdop;
    // The list is whole only at the last GSV of its group; earlier ones would give partial counts.
    // Entries past m_nSatCount do not belong to the group.
    if (s.code == kNmeaGSV && d->m_bLastGsv) {
      s.groupDone = true;
      s.sats.assign(d->m_satView.begin(), d->m_satView.begin() + d->m_nSatCount);
    }
    out.snaps.push_back(s);
    out.after.emplace_back();
  }
  return out;
}

// Offsets count from the 'T' and a fraction is ignored: T05:06:07Z gives 18000 + 360 + 7 = 18367.
// Text too short for whole seconds gives −1, which matches no sentence second.
int SecondsOfDay(const std::string& iso) {
  // "YYYY-MM-DDThh:mm:ss[.sss]Z"
  size_t t = iso.find('T');
  if (t == std::string::npos || iso.size() < t + 9) return -1;
  return std::stoi(iso.substr(t + 1, 2)) * 3600 + std::stoi(iso.substr(t + 4, 2)) * 60 + std::stoi(iso.substr(t + 7, 2));
}

class NmeaCaptureTest : public ::testing::TestWithParam<Capture> {};

TEST_P(NmeaCaptureTest, MatchesReferenceDecoding) {
  const Capture& c = GetParam();
  QUORVEL_REQUIRE_SHARED_DATA(chkPath, std::string("gps/gpsd/") + c.name + ".log.chk");
  Replay r = ReplayCapture(c, plat::testing::ScratchDir::read_file(chkPath));
  // Without this a capture with timedFixes false could pass having compared nothing.
  ASSERT_FALSE(r.snaps.empty());

  // TPV: the last TPV of each second against our readings after the last sentence of that second.
  std::map<int, std::pair<size_t, nlohmann::json>> lastTpv;
  // Later sentences overwrite earlier ones of the same second, which leaves the index of the last
  // one.
  std::map<int, size_t> lastSentence;
  for (size_t i = 0; i < r.snaps.size(); ++i) {
    if (r.snaps[i].hms >= 0) lastSentence[r.snaps[i].hms] = i;
    for (const auto& j : r.after[i])
      if (j.value("class", "") == "TPV" && j.contains("time") && j.contains("lat"))
        lastTpv[SecondsOfDay(j["time"].get<std::string>())] = {i, j};
  }
  int compared = 0;
  for (const auto& [sec, tpv] : lastTpv) {
    auto it = lastSentence.find(sec);
    // The reference can report a second that none of our snapshots shows; it is passed over and
    // not counted.
    if (it == lastSentence.end()) continue;
    const Snapshot& s = r.snaps[it->second];
    const nlohmann::json& j = tpv.second;
    SCOPED_TRACE(j.dump());
    EXPECT_NEAR(s.lat, j["lat"].get<double>(), 1e-8);
    EXPECT_NEAR(s.lon, j["lon"].get<double>(), 1e-8);
    // PGRMZ writes the same elevation field, so altMSL is compared just while GGA supplied the
    // value.
    if (j.contains("altMSL") && s.elevationFromGga) EXPECT_NEAR(s.elevation, j["altMSL"].get<double>(), 0.001);
    if (j.contains("speed")) EXPECT_NEAR(s.speedMps, j["speed"].get<double>(), 0.001);
    if (j.contains("track")) EXPECT_NEAR(s.course, j["track"].get<double>(), 0.01);
    ++compared;
  }
  if (c.timedFixes) EXPECT_GT(compared, 0);
  else EXPECT_EQ(compared, 0);

  // SKY satellites in order against our completed groups; DOPs after each GSA.
  std::vector<const Snapshot*> groups;
  for (const auto& s : r.snaps)
    if (s.groupDone) groups.push_back(&s);
  size_t g = 0;
  int skies = 0, dops = 0;
  for (size_t i = 0; i < r.snaps.size(); ++i) {
    for (const auto& j : r.after[i]) {
      if (j.value("class", "") != "SKY") continue;
      // DOPs are compared when the SKY directly follows a GSA, the sentence that brought them.
      if (r.snaps[i].code == kNmeaGSA && j.contains("pdop")) {
        EXPECT_NEAR(r.snaps[i].pdop, j["pdop"].get<double>(), 0.01) << j.dump();
        if (j.contains("hdop")) EXPECT_NEAR(r.snaps[i].hdop, j["hdop"].get<double>(), 0.01) << j.dump();
        if (j.contains("vdop")) EXPECT_NEAR(r.snaps[i].vdop, j["vdop"].get<double>(), 0.01) << j.dump();
        ++dops;
      }
      // A SKY without satellites uses up no group, which keeps g in step with the reference.
      if (!j.contains("satellites") || j["satellites"].empty()) continue;
      // Fatal, as the next line indexes groups with g; the size check below guards theirs[k] in
      // the same way.
      ASSERT_LT(g, groups.size()) << j.dump();
      const auto& ours = groups[g++]->sats;
      const auto& theirs = j["satellites"];
      ASSERT_EQ(ours.size(), theirs.size()) << j.dump();
      for (size_t k = 0; k < ours.size(); ++k) {
        EXPECT_EQ(ours[k].prn, theirs[k]["PRN"].get<int>()) << j.dump();
        if (theirs[k].contains("el")) EXPECT_EQ(ours[k].elevation, theirs[k]["el"].get<double>()) << j.dump();
        if (theirs[k].contains("az")) EXPECT_EQ(ours[k].azimuth, theirs[k]["az"].get<double>()) << j.dump();
        if (theirs[k].contains("ss") && theirs[k]["ss"].get<double>() >= 0)
          EXPECT_EQ(ours[k].snr, theirs[k]["ss"].get<double>()) << j.dump();
      }
      ++skies;
    }
  }
  RecordProperty("tpv", compared);
  std::printf("%s: %d TPV, %d SKY, %d DOP compared\n", c.name, compared, skies, dops);
}

INSTANTIATE_TEST_SUITE_P(Captures, NmeaCaptureTest, ::testing::ValuesIn(kCaptures),
                         [](const auto& info) {
                           // GoogleTest allows letters, digits and underscores in these names:
                           // garmin-geko201 becomes garmin_geko201.
                           std::string n = info.param.name;
                           for (auto& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

// As stored (bare LF) the captures decode nothing; CR LF restored they do.
TEST(NmeaCaptureFeed, BareLfDecodesNothing) {
  QUORVEL_REQUIRE_SHARED_DATA(path, "gps/gpsd/bu353s4.log");
  auto stored = NewDevice(eNAV_NMEA183, 2, -37, 175);
  int frames = 0;
  Feed(*stored, LoadCapture(path, false), [&](int, int) { ++frames; });
  EXPECT_EQ(frames, 0);
  auto restored = NewDevice(eNAV_NMEA183, 2, -37, 175);
  Feed(*restored, LoadCapture(path, true), [&](int, int) { ++frames; });
  EXPECT_GT(frames, 80);
  // The start latitude is −37, so a value below −37.7 has to come from decoded sentences.
  EXPECT_LT(restored->m_dLatitude, -37.7);
}

}  // namespace
}  // namespace gps::testing
