// Checks of the binary-protocol decoders on real captures (see capture_checks.h).
#include "capture_checks.h"

#include "binary_fixture.h"
#include "nmea_fixture.h"

#include <gps/engine/garmin.h>
#include <gps/engine/gps_time.h>
#include <gps/engine/navmsg.h>
#include <gps/engine/sirf.h>
#include <gps/engine/zodiac.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>

namespace gps::testing {

// Sorts lines by their literal prefix, so "class" must be the first key and be written without
// spaces. Lines of other kinds are dropped, and broken JSON on a matching line throws.
Reference ParseReference(const std::string& text) {
  Reference r;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("{\"class\":\"TPV\"", 0) == 0) r.tpv.push_back(nlohmann::json::parse(line));
    // SKY reports without a satellite list are left out because CheckSirfCapture indexes
    // "satellites" without testing for it.
    if (line.rfind("{\"class\":\"SKY\"", 0) == 0 && line.find("\"satellites\"") != std::string::npos)
      r.sky.push_back(nlohmann::json::parse(line));
    if (line.rfind("$PRWIZCH,", 0) == 0) {
      std::vector<int> v;
      // The prefix is 9 characters long, so this takes the text between it and the '*':
      // "$PRWIZCH,03,7,12,0*" gives {3, 7, 12, 0}. Without a '*' the length is huge and substr
      // stops at the end of the line.
      std::istringstream f(line.substr(9, line.find('*') - 9));
      std::string item;
      while (std::getline(f, item, ',')) v.push_back(std::atoi(item.c_str()));
      r.channelPairs.push_back(v);
    }
  }
  return r;
}

namespace {

// "2005-06-13T20:42:20.000Z" as seconds since 1970 (whole seconds).
int64_t IsoSeconds(const std::string& iso) {
  std::tm t{};
  // The last %d stops at the '.', which drops the fraction. The year and month are then shifted to
  // the tm conventions: 2005-06 becomes 105 and 5.
  std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec);
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  return static_cast<int64_t>(timegm(&t));
}

// timegm reads the fields as UTC whatever the host's time zone is, and counts no leap seconds. Two
// results can therefore be subtracted to get a plain offset in seconds.
int64_t CalendarSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<int64_t>(timegm(&t));
}

// The device's calendar fields are taken as they stand, with no change of time scale. Each check
// adds the offset its capture needs.
int64_t DeviceSeconds(const CGpsDevice& d) {
  return CalendarSeconds(d.m_nYear, d.m_nMonth, d.m_nDay, d.m_nHour, d.m_nMinute, d.m_nSecond);
}

}  // namespace

// Reads until fread returns 0, so NUL bytes in the output survive. The exit status is ignored: a
// command that fails halfway yields what it had printed by then.
std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

Reference LoadReference(const std::string& path) { return ParseReference(plat::testing::ScratchDir::read_file(path)); }

// Feeds the capture frame by frame and pairs the n-th packet 51 with the n-th TPV report, so the
// order of both matters. An ASSERT inside the callback leaves that one call, not the whole check;
// later frames are still fed.
void CheckGarminCapture(const std::string& log, const Reference& ref) {
  ASSERT_EQ(ref.tpv.size(), 29u);
  auto d = NewDevice(eNAV_GRMN_BIN, 5);
  size_t fixes = 0, moving = 0, ignored114 = 0;
  Feed(*d, LoadCapture(log, false), [&](int, int parsed) {
    // The frame holds the packet id, the size byte and then the data, which is why data offsets
    // below are written as 2 + n.
    const uint8_t id = d->m_abFrame[0];
    if (id == 114) {
      EXPECT_EQ(parsed, kNotHandled);
      ++ignored114;
      return;
    }
    if (id != 51) return;
    ASSERT_EQ(parsed, 0);
    ASSERT_LT(fixes, ref.tpv.size());
    const nlohmann::json& t = ref.tpv[fixes++];
    SCOPED_TRACE(t.dump());
    EXPECT_EQ(t["mode"].get<int>(), 3);
    EXPECT_EQ(d->m_nFixStatus, 3);
    EXPECT_NEAR(d->m_dLatitude, t["lat"].get<double>(), 1e-9);
    EXPECT_NEAR(d->m_dLongitude, t["lon"].get<double>(), 1e-9);
    EXPECT_NEAR(d->m_dElevation, t["altMSL"].get<double>(), 0.001);
    // The device keeps km/h and the reference m/s: 36 km/h / 3.6 is 10 m/s.
    EXPECT_NEAR(d->m_dSpeed / 3.6, t["speed"].get<double>(), 0.001);
    const float east = GetF32(d->m_abFrame.data() + 2 + 42), north = GetF32(d->m_abFrame.data() + 2 + 46);
    // A heading is compared only when one velocity component reaches 0.1. Below that in both, the
    // device is expected to report exactly 0.
    if (std::fabs(east) >= 0.1f || std::fabs(north) >= 0.1f) {
      ++moving;
      EXPECT_NEAR(d->m_dHeading, t["track"].get<double>(), 0.01);
    } else {
      EXPECT_EQ(d->m_dHeading, 0.0);  // the reference keeps its last course while standing still
    }
    // The receiver's day count has the week-rollover fault, which the reference corrects; its time is
    // GPS time, 18 s (the leap seconds at offset 58) ahead of the reference's UTC.
    const int16_t leap = static_cast<int16_t>(GetU16(d->m_abFrame.data() + 2 + 58));
    EXPECT_EQ(leap, 18);
    // 1024 * 604800 is 619,315,200 s, so the device must lie 619,315,182 s before the reference
    // once the 18 leap seconds are added back.
    EXPECT_EQ(DeviceSeconds(*d), IsoSeconds(t["time"].get<std::string>()) - 1024 * 604800 + leap);
    EXPECT_EQ(d->m_dGpsWeek, 1060.0);
  });
  // The totals prove that the callback ran for the expected packets; with no frames fed, every
  // comparison above would pass unseen.
  EXPECT_EQ(fixes, 29u);
  EXPECT_EQ(moving, 2u);
  EXPECT_EQ(ignored114, 29u);
}

void CheckZodiacCapture(const std::string& log, const Reference& ref) {
  ASSERT_EQ(ref.tpv.size(), 21u);
  auto d = NewDevice(eNAV_ZODIAC_BIN, 4);
  size_t fixes = 0, channelSets = 0, other = 0;
  Feed(*d, LoadCapture(log, false), [&](int, int parsed) {
    // The message id is the second 16-bit word of the frame, after the word that opens it.
    const uint16_t id = GetU16(d->m_abFrame.data() + 2);
    if (id == 1000) {
      ASSERT_EQ(parsed, 0);
      ASSERT_LT(fixes, ref.tpv.size());
      const nlohmann::json& t = ref.tpv[fixes++];
      SCOPED_TRACE(t.dump());
      EXPECT_EQ(d->m_nFixStatus, 3);
      EXPECT_NEAR(d->m_dLatitude, t["lat"].get<double>(), 1e-9);
      EXPECT_NEAR(d->m_dLongitude, t["lon"].get<double>(), 1e-9);
      EXPECT_NEAR(d->m_dElevation, t["altMSL"].get<double>(), 0.01);
      EXPECT_NEAR(d->m_dSpeed / 3.6, t["speed"].get<double>(), 0.001);
      EXPECT_NEAR(d->m_dHeading, t["track"].get<double>(), 0.01);
      // The capture's seconds carry 999,999,999 ns, which the reference rounds up.
      EXPECT_EQ(DeviceSeconds(*d) + 1, IsoSeconds(t["time"].get<std::string>()));
    } else if (id == 1002) {
      ASSERT_EQ(parsed, 0);
      // Leaving before the increment keeps channelSets at 0, which then equals the empty list's
      // size in the final check.
      if (ref.channelPairs.empty()) return;  // a reference without the channel sentences
      ASSERT_LT(channelSets, ref.channelPairs.size());
      const std::vector<int>& pairs = ref.channelPairs[channelSets++];
      ASSERT_EQ(pairs.size(), 24u);  // 12 pairs of satellite and status
      for (int k = 0; k < 12; ++k) {
        // Channel k takes entries 2k and 2k + 1 of the sentence: channel 3 is compared with
        // entries 6 and 7.
        EXPECT_EQ(d->m_channels[static_cast<size_t>(k)].prn, pairs[static_cast<size_t>(2 * k)]) << k;
        EXPECT_EQ(d->m_channels[static_cast<size_t>(k)].status, pairs[static_cast<size_t>(2 * k + 1)]) << k;
      }
    } else {
      ++other;
    }
  });
  EXPECT_EQ(fixes, 21u);
  EXPECT_EQ(channelSets, ref.channelPairs.size());
  EXPECT_EQ(other, 21u);  // messages 1108, not handled
}

// Matches by time rather than by order. A navigation frame (id 2) looks for the nearest TPV report
// of its second, and a tracker frame (id 4) for the satellites of the SKY reports of its second.
void CheckSirfCapture(const std::string& log, const Reference& ref) {
  auto d = NewDevice(eNAV_SIRF_BIN, 12);
  // The capture's week is 10-bit (after the April 2019 rollover) with no clock status to resolve it, and
  // its times are GPS time: ours are 1,024 weeks early and 18 s ahead of the reference's UTC.
  const int64_t shift = 1024 * 604800 - 18;
  int compared = 0, noSolution = 0, trackers = 0, skyChecked = 0;
  std::map<int, int> modes;
  Feed(*d, LoadCapture(log, false), [&](int, int parsed) {
    const uint8_t* f = d->m_abFrame.data();
    const uint8_t id = f[4];
    if (id == 2) {
      ASSERT_EQ(parsed, 0);
      ++modes[f[23]];
      EXPECT_EQ(d->m_dGpsWeek, 1026.0);
      const int64_t when = DeviceSeconds(*d) + shift;
      // The low three bits of the mode byte tell whether there is a position: 0x40 & 7 is 0, so no
      // solution, while 0x13 & 7 is 3 and 0x14 & 7 is 4.
      if ((f[23] & 7) == 0) {
        EXPECT_EQ(d->m_nFixStatus, 1);
        ++noSolution;
        return;
      }
      EXPECT_EQ(d->m_nFixStatus, 3);
      const nlohmann::json* best = nullptr;
      double bestDist = 1e9;
      // Several reports can fall in the same second, so the closest position wins. The distance is
      // in plain degrees, good enough for ranking; the tight tolerances below do the real check.
      for (const nlohmann::json& t : ref.tpv) {
        if (!t.contains("lat") || IsoSeconds(t["time"].get<std::string>()) != when) continue;
        const double dist = std::hypot(t["lat"].get<double>() - d->m_dLatitude, t["lon"].get<double>() - d->m_dLongitude);
        if (dist < bestDist) {
          bestDist = dist;
          best = &t;
        }
      }
      // Null means that no report with a position has this second, as when the time shift is
      // wrong.
      ASSERT_NE(best, nullptr) << when;
      EXPECT_NEAR(d->m_dLatitude, (*best)["lat"].get<double>(), 1e-8);
      EXPECT_NEAR(d->m_dLongitude, (*best)["lon"].get<double>(), 1e-8);
      EXPECT_NEAR(d->m_dElevation, (*best)["altHAE"].get<double>(), 0.01);
      EXPECT_NEAR(d->m_dSpeed / 3.6, (*best)["speed"].get<double>(), 0.05);
      ++compared;
    } else if (id == 4) {
      ASSERT_EQ(parsed, 0);
      ++trackers;
      // The time of week is a big-endian 32-bit count of hundredths of a second: bytes 00 00 27 10
      // are 10,000, or 100.00 s. A full week is 60,480,000, so the top byte stays far below the
      // sign bit.
      const double tow = ((f[7] << 24) | (f[8] << 16) | (f[9] << 8) | f[10]) * 0.01;
      // The tracker frame's time of week is joined with the week number held by the device to get
      // a calendar time.
      const CalendarTime c = GpsTimeToCalendar(GpsTime{static_cast<int32_t>(d->m_dGpsWeek), tow});
      const int64_t when = CalendarSeconds(c.year, c.month, c.day, c.hour, c.minute, static_cast<int>(c.seconds)) + shift;
      // SKY reports of the same second are merged, and a later one replaces the angles of a PRN
      // already present.
      std::map<int, std::pair<double, double>> sky;  // PRN → azimuth, elevation
      for (const nlohmann::json& s : ref.sky)
        if (IsoSeconds(s["time"].get<std::string>()) == when)
          for (const auto& sat : s["satellites"]) sky[sat["PRN"].get<int>()] = {sat["az"].get<double>(), sat["el"].get<double>()};
      ASSERT_FALSE(sky.empty()) << when;
      for (int k = 0; k < d->m_nSatCount; ++k) {
        const GpsSatView& v = d->m_satView[static_cast<size_t>(k)];
        // Numbers outside 1 to 32, for instance 0 or 120, are not looked up in the reference.
        if (v.prn < 1 || v.prn > 32) continue;
        auto it = sky.find(v.prn);
        ASSERT_NE(it, sky.end()) << "PRN " << v.prn;
        EXPECT_NEAR(v.azimuth, it->second.first, 1.5) << v.prn;
        EXPECT_NEAR(v.elevation, it->second.second, 1.0) << v.prn;
        ++skyChecked;
      }
    }
  });
  EXPECT_EQ(compared, 53);
  EXPECT_EQ(noSolution, 6);
  // The counts agree with the totals above: 48 + 3 + 2 = 53 frames with a position and 6 without.
  EXPECT_EQ(modes, (std::map<int, int>{{0x04, 48}, {0x13, 3}, {0x14, 2}, {0x40, 6}}));
  EXPECT_EQ(trackers, 19);
  // Guards against a run in which the PRN filter skipped every satellite and nothing was compared.
  EXPECT_GT(skyChecked, 0);
}

}  // namespace gps::testing
