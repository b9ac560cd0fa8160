// The capture of a drive along a route, judged by the GPS engine's NMEA reader: the bytes go through
// the receiver's sentence reader and parser as the worker feeds them, and the decoded positions, times
// and speeds are checked against the route's shape and step speeds, measured with the geodesy library.
#include "route_fixture.h"

#include <gps_sample/drive_capture.h>
#include <gps_sample/nmea_writer.h>

#include <gps/engine/nmea.h>
#include <gps/engine/types.h>

#include "nmea_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace capture_testing;
using gps_sample::DriveFix;
using gps_sample::DrivePhase;

// What the receiver made of one second: the position of its GGA, the speed and track of its RMC and
// VTG (which must agree), its time of day, and how many GSV sentences came with it.
struct Decoded {
  int seconds_of_day = 0;
  double lat = 0, lon = 0;
  double kmh = 0, rmc_kmh = 0;
  double heading = 0;
  int gsv = 0;
  std::vector<int> codes;  // the sentence codes of the second, in order
};

std::vector<Decoded> Decode(const std::string& bytes, double start_lat, double start_lon, size_t* frames) {
  auto d = gps::testing::NewDevice(gps::eNAV_NMEA183, 2, start_lat, start_lon);
  std::vector<Decoded> out;
  *frames = 0;
  gps::testing::Feed(*d, bytes, [&](int len, int) {
    ++*frames;
    const std::string frame(reinterpret_cast<const char*>(d->m_abFrame.data()), static_cast<size_t>(len));
    const int code = gps::NmeaSentenceCode(frame.c_str());
    if (code == gps::kNmeaRMC) {
      out.emplace_back();
      out.back().rmc_kmh = d->m_dSpeed;
    }
    if (out.empty()) return;  // bytes before the first RMC
    Decoded& s = out.back();
    s.codes.push_back(code);
    if (code == gps::kNmeaGGA) {
      s.lat = d->m_dLatitude;
      s.lon = d->m_dLongitude;
      s.seconds_of_day = d->m_nHour * 3600 + d->m_nMinute * 60 + d->m_nSecond;
    } else if (code == gps::kNmeaVTG) {
      s.kmh = d->m_dSpeed;
      s.heading = d->m_dHeading;
    } else if (code == gps::kNmeaGSV) {
      ++s.gsv;
    }
  });
  return out;
}

// Distances along the shape.
class Measure {
 public:
  explicit Measure(const gps_sample::Route& r) : shape_(PackedShape(r)) {
    along_.push_back(0);
    for (size_t k = 1; k < shape_.size(); ++k) along_.push_back(along_.back() + geoDistance(shape_[k - 1], shape_[k]) * 1000);
  }
  // Metres from the point to the shape, and (when `along` is given) along the shape to the point's foot.
  double Off(double lat, double lon, double* along = nullptr) const {
    geoPoint foot{};
    int32_t k = 0;
    const double off =
        geoDistanceToLine(Packed(lat, lon), shape_.data(), static_cast<int32_t>(shape_.size()), &foot, &k) * 1000;
    if (along != nullptr)
      *along = k == 0 ? 0 : along_[static_cast<size_t>(k - 1)] + geoDistance(shape_[static_cast<size_t>(k - 1)], foot) * 1000;
    return off;
  }
  double Along(double lat, double lon) const {
    double along = 0;
    Off(lat, lon, &along);
    return along;
  }
  double AtPoint(int32_t i) const { return along_[static_cast<size_t>(i)]; }
  double Length() const { return along_.back(); }

 private:
  std::vector<geoPoint> shape_;
  std::vector<double> along_;
};

// The resolution of the sentences: 1e-5 minute of latitude is 1.9 cm, half of it the rounding; the
// packed points add 1.2 cm at most.
constexpr double kOnShapeMetres = 0.03;
// Speed: 0.01 knot printed, half of it the rounding.
constexpr double kKmhTolerance = 0.006 * 1.852 + 1e-9;

// The fixture's steps as stretches along the shape: a step runs from its first shape point to the
// next step's first point (so the gap after East Road is East Road's), at metres / seconds.
struct Stretch {
  double from, to, kmh;
};
std::vector<Stretch> Stretches(const gps_sample::Route& r, const Measure& m) {
  std::vector<Stretch> out;
  for (size_t i = 0; i < r.steps.size(); ++i) {
    const double from = m.AtPoint(r.steps[i].shape_start);
    const double to = i + 1 < r.steps.size() ? m.AtPoint(r.steps[i + 1].shape_start) : m.Length();
    const double kmh = r.steps[i].seconds > 0 ? r.steps[i].metres / r.steps[i].seconds * 3.6 : 0;
    out.push_back({from, to, kmh});
  }
  return out;
}

// Every decoded second of a drive without a stop: on the shape, at the second the documented start
// gives, where the time integral of the step speeds puts it, at its step's speed; the last at the
// route's end, standing. `seen` starts at second `first` of the drive and runs to its end when `to_end`.
void ExpectDriveAlongTheShape(const gps_sample::Route& route, const std::vector<Decoded>& seen, size_t first = 0,
                              bool to_end = true) {
  const Measure m(route);
  const std::vector<Stretch> steps = Stretches(route, m);
  const int start = 5 * 3600 + 6 * 60 + 7;  // 05:06:07 UTC, the documented start
  for (size_t i = 0; i < seen.size(); ++i) {
    const Decoded& s = seen[i];
    const size_t t = first + i;
    SCOPED_TRACE("second " + std::to_string(t));
    EXPECT_EQ(s.seconds_of_day, (start + static_cast<int>(t)) % 86400);
    double along = 0;
    EXPECT_LE(m.Off(s.lat, s.lon, &along), kOnShapeMetres);
    EXPECT_NEAR(s.kmh, s.rmc_kmh, 1e-9);
    double expected = 0, left = static_cast<double>(t);
    for (const Stretch& st : steps) {
      if (st.kmh <= 0) {
        expected = st.to;  // passed in no time
        continue;
      }
      const double need = (st.to - st.from) / (st.kmh / 3.6);
      if (left >= need) {
        left -= need;
        expected = st.to;
      } else {
        expected = st.from + left * st.kmh / 3.6;
        left = 0;
        break;
      }
    }
    if (left > 0) expected = m.Length();
    EXPECT_NEAR(along, expected, 0.05);
    if (to_end && i + 1 == seen.size()) {
      EXPECT_EQ(s.kmh, 0.0);
    } else {
      for (const Stretch& st : steps) {
        if (along > st.from + 0.1 && along < st.to - 0.1) {
          EXPECT_NEAR(s.kmh, st.kmh, kKmhTolerance);
        }
      }
    }
  }
  ASSERT_FALSE(seen.empty());
  if (first == 0) {
    EXPECT_LE(m.Along(seen.front().lat, seen.front().lon), 0.02);
  }
  if (to_end) {
    EXPECT_NEAR(m.Along(seen.back().lat, seen.back().lon), m.Length(), 0.02);
  }
}

TEST(DriveCapture, DecodesToPositionsOnTheShapeAtTheStepSpeeds) {
  const gps_sample::Route route = FixtureRoute();
  ASSERT_EQ(route.steps.size(), 4u);
  std::vector<DriveFix> fixes;
  std::string why;
  ASSERT_TRUE(gps_sample::DriveAlong(route, nullptr, &fixes, &why)) << why;
  size_t frames = 0;
  const std::vector<Decoded> seen = Decode(gps_sample::DriveCapture(fixes), 47.0, 8.0, &frames);
  ASSERT_EQ(seen.size(), fixes.size());

  // North Road at 36 km/h, East Road (with the gap) at 645 m / 43 s; Quick Lane takes no time.
  const Measure m(route);
  const std::vector<Stretch> steps = Stretches(route, m);
  const double seconds = (steps[0].to - steps[0].from) / 10.0 + (steps[1].to - steps[1].from) / (645.0 / 43.0);
  EXPECT_EQ(seen.size(), static_cast<size_t>(std::ceil(seconds)) + 1);
  ExpectDriveAlongTheShape(route, seen);
  // The track: north along North Road, east along East Road.
  EXPECT_NEAR(seen[10].heading, 0.0, 0.05);
  EXPECT_NEAR(seen[50].heading, 90.0, 0.1);
}

// A route as `qvhost route --json` printed it over the sample data's road network (qvnet synth --nodes
// 3000 --seed 1 --origin 47.150000,7.850000), from town.0 (47.178634,7.820199) to town.2
// (47.118356,8.652297), mode 3: twelve steps, a 27 km ferry of one shape segment, two gaps between
// steps' shape ranges, 96 shape points. Its first 20 minutes (five steps, the first gap, the start of the
// ferry) and its last 15 (the second gap and the arrival) go through the receiver.
TEST(DriveCapture, ARouteQvhostCalculated) {
  gps_sample::Route route;
  std::string why;
  ASSERT_TRUE(gps_sample::ReadRouteJson(DRIVE_CAPTURE_TEST_DATA "/town0-town2.route.json", &route, &why)) << why;
  ASSERT_EQ(route.steps.size(), 12u);
  std::vector<DriveFix> fixes;
  ASSERT_TRUE(gps_sample::DriveAlong(route, nullptr, &fixes, &why)) << why;
  // The drive takes the route's time, within what the shape's length differs from the steps' metres.
  EXPECT_NEAR(static_cast<double>(fixes.size()), route.seconds, route.seconds * 0.005);
  ASSERT_GT(fixes.size(), 2400u);
  const size_t head = 1200, tail = fixes.size() - 900;
  size_t frames = 0;
  const std::vector<Decoded> first = Decode(
      gps_sample::DriveCapture({fixes.begin(), fixes.begin() + head}), route.shape[0].lat, route.shape[0].lon, &frames);
  ASSERT_EQ(first.size(), head);
  ExpectDriveAlongTheShape(route, first, 0, false);
  const std::vector<Decoded> last = Decode(
      gps_sample::DriveCapture({fixes.begin() + tail, fixes.end()}), route.shape[0].lat, route.shape[0].lon, &frames);
  ASSERT_EQ(last.size(), fixes.size() - tail);
  ExpectDriveAlongTheShape(route, last, tail, true);
}

TEST(DriveCapture, EverySentenceCarriesItsChecksumAndCrLf) {
  const gps_sample::Route route = FixtureRoute();
  gps_sample::DriveStop stop{kStopLat, kStopLon, 30};
  std::vector<DriveFix> fixes;
  std::string why;
  ASSERT_TRUE(gps_sample::DriveAlong(route, &stop, &fixes, &why)) << why;
  const std::string bytes = gps_sample::DriveCapture(fixes);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  size_t lines = 0;
  for (size_t pos = 0; pos < bytes.size(); ++lines) {
    const size_t end = bytes.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos) << "no CR LF after byte " << pos;
    const std::string line = bytes.substr(pos, end - pos);
    pos = end + 2;
    SCOPED_TRACE(line);
    ASSERT_GE(line.size(), 4u);
    EXPECT_EQ(line[0], '$');
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    const size_t star = line.size() - 3;
    ASSERT_EQ(line[star], '*');
    unsigned x = 0;
    for (size_t i = 1; i < star; ++i) x ^= static_cast<unsigned char>(line[i]);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", x);
    EXPECT_EQ(line.substr(star + 1), hex);
  }
  // The receiver's reader drops a sentence with a wrong checksum: it takes every one.
  size_t frames = 0;
  const std::vector<Decoded> seen = Decode(bytes, 47.0, 8.0, &frames);
  EXPECT_EQ(frames, lines);
  ASSERT_EQ(seen.size(), fixes.size());
  // RMC, GGA, GSA and VTG every second; the two GSV sentences every fifth second from the first.
  for (size_t t = 0; t < seen.size(); ++t) {
    std::vector<int> want = {gps::kNmeaRMC, gps::kNmeaGGA, gps::kNmeaGSA, gps::kNmeaVTG};
    if (t % 5 == 0) want.insert(want.end(), {gps::kNmeaGSV, gps::kNmeaGSV});
    EXPECT_EQ(seen[t].codes, want) << "second " << t;
  }
}

TEST(DriveCapture, TheStopsSpurPullsOffStaysAndComesBack) {
  const gps_sample::Route route = FixtureRoute();
  const int stay = 30;
  gps_sample::DriveStop stop{kStopLat, kStopLon, stay};
  std::vector<DriveFix> plain, fixes;
  std::string why;
  ASSERT_TRUE(gps_sample::DriveAlong(route, nullptr, &plain, &why)) << why;
  ASSERT_TRUE(gps_sample::DriveAlong(route, &stop, &fixes, &why)) << why;
  size_t frames = 0;
  const std::vector<Decoded> seen = Decode(gps_sample::DriveCapture(fixes), 47.0, 8.0, &frames);
  ASSERT_EQ(seen.size(), fixes.size());

  const Measure m(route);
  const std::vector<geoPoint> shape = PackedShape(route);
  const geoPoint stop_point = Packed(kStopLat, kStopLon);
  geoPoint foot{};
  geoDistanceToLine(stop_point, shape.data(), static_cast<int32_t>(shape.size()), &foot, nullptr);
  const double spur = geoDistance(foot, stop_point) * 1000;
  ASSERT_GT(spur, 200.0);
  const geoPoint spur_line[2] = {foot, stop_point};
  const double spur_mps = 20.0 / 3.6;

  // One run of fixes off the route: out along the spur, at the stop, back.
  size_t first_off = seen.size(), last_off = 0;
  for (size_t t = 0; t < seen.size(); ++t) {
    if (m.Off(seen[t].lat, seen[t].lon) > kOnShapeMetres) {
      first_off = std::min(first_off, t);
      last_off = t;
    }
  }
  ASSERT_LT(first_off, seen.size());
  size_t at_stop = 0;
  double previous_from_foot = 0;
  bool out = true;
  for (size_t t = first_off; t <= last_off; ++t) {
    const Decoded& s = seen[t];
    SCOPED_TRACE("second " + std::to_string(t));
    const geoPoint p = Packed(s.lat, s.lon);
    EXPECT_LE(geoDistanceToLine(p, spur_line, 2, nullptr, nullptr) * 1000, kOnShapeMetres);
    const double from_foot = geoDistance(foot, p) * 1000;
    if (geoDistance(p, stop_point) * 1000 <= kOnShapeMetres) {
      ++at_stop;
      out = false;
      EXPECT_EQ(s.kmh, 0.0);
    } else {
      EXPECT_NEAR(s.kmh, 20.0, kKmhTolerance);
      if (t > first_off && (out || previous_from_foot < spur - 0.05)) {
        EXPECT_NEAR(std::fabs(from_foot - previous_from_foot), spur_mps, 0.05);
      }
      EXPECT_EQ(from_foot > previous_from_foot, out);
    }
    previous_from_foot = from_foot;
  }
  EXPECT_EQ(at_stop, static_cast<size_t>(stay));
  EXPECT_LE(geoDistance(foot, Packed(seen[first_off].lat, seen[first_off].lon)) * 1000, spur_mps + 0.05);
  EXPECT_LE(geoDistance(foot, Packed(seen[last_off].lat, seen[last_off].lon)) * 1000, spur_mps + 0.05);
  // Before the spur the drive is the plain drive; after it, the plain drive shifted by the spur's time.
  const double along_foot = m.Along(geoPointLatitude(foot), geoPointLongitude(foot));
  for (size_t t = 0; t < first_off; ++t) {
    EXPECT_NEAR(seen[t].lat, plain[t].lat, 1e-6);
    EXPECT_NEAR(seen[t].lon, plain[t].lon, 1e-6);
    EXPECT_LE(m.Along(seen[t].lat, seen[t].lon), along_foot + 0.05);
  }
  const double extra = 2 * spur / spur_mps + stay;
  EXPECT_NEAR(static_cast<double>(seen.size()) - static_cast<double>(plain.size()), extra, 1.0);
  for (size_t t = last_off + 1; t < seen.size(); ++t) {
    EXPECT_LE(m.Off(seen[t].lat, seen[t].lon), kOnShapeMetres);
    EXPECT_GE(m.Along(seen[t].lat, seen[t].lon), along_foot - 0.05);
  }
  // The library's own account agrees with what the receiver saw.
  size_t phase_at_stop = 0;
  for (const DriveFix& f : fixes) phase_at_stop += f.phase == DrivePhase::kAtStop;
  EXPECT_EQ(phase_at_stop, static_cast<size_t>(stay));
  EXPECT_EQ(fixes[first_off].phase, DrivePhase::kSpurOut);
  EXPECT_EQ(fixes[last_off].phase, DrivePhase::kSpurBack);
  EXPECT_EQ(fixes[first_off].step, 0);
}

// Steps of 0 m or 0 s, one-point shapes and a stop on the route: no division by zero, no fix lost.
TEST(DriveCapture, DegenerateRoutes) {
  struct Case {
    const char* name;
    gps_sample::Route route;
    bool with_stop;
    gps_sample::DriveStop stop;
    size_t fixes;
  };
  auto one_point = [] {
    gps_sample::Route r;
    r.shape = {{47.0, 8.0}};
    r.steps = {{"Here", 0, 0, 0, 0}};
    return r;
  };
  auto zero_speed = [] {
    gps_sample::Route r = FixtureRoute();
    for (gps_sample::RouteStep& s : r.steps) s.seconds = 0;
    r.steps[1].metres = 0;
    r.steps[1].seconds = 99;
    return r;
  };
  const Case cases[] = {
      {"one point", one_point(), false, {}, 1},
      {"one point with a stop on it", one_point(), true, {47.0, 8.0, 5}, 6},
      {"no step takes time", zero_speed(), false, {}, 1},
      {"no step takes time, a stop of 3 s", zero_speed(), true, {kStopLat, kStopLon, 3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DriveFix> fixes;
    std::string why;
    ASSERT_TRUE(gps_sample::DriveAlong(c.route, c.with_stop ? &c.stop : nullptr, &fixes, &why)) << why;
    if (c.fixes != 0) {
      EXPECT_EQ(fixes.size(), c.fixes);
    }
    ASSERT_FALSE(fixes.empty());
    for (const DriveFix& f : fixes) {
      EXPECT_TRUE(std::isfinite(f.lat) && std::isfinite(f.lon) && std::isfinite(f.kmh) && std::isfinite(f.heading));
    }
    const gps_sample::RoutePoint& end = c.route.shape.back();
    EXPECT_NEAR(fixes.back().lat, end.lat, 1e-6);
    EXPECT_NEAR(fixes.back().lon, end.lon, 1e-6);
    EXPECT_EQ(fixes.back().kmh, 0.0);
  }
}

TEST(DriveCapture, RefusesWhatCannotBeDriven) {
  gps_sample::Route route = FixtureRoute();
  std::vector<DriveFix> fixes;
  std::string why;
  gps_sample::DriveStop far{95.0, 8.0, 10};
  EXPECT_FALSE(gps_sample::DriveAlong(route, &far, &fixes, &why));
  EXPECT_NE(why.find("stop lies outside"), std::string::npos) << why;
  gps_sample::DriveStop long_stay{kStopLat, kStopLon, 200000};
  EXPECT_FALSE(gps_sample::DriveAlong(route, &long_stay, &fixes, &why));
  EXPECT_NE(why.find("stop's time"), std::string::npos) << why;
  route.steps[0].seconds = 1e9;
  EXPECT_FALSE(gps_sample::DriveAlong(route, nullptr, &fixes, &why));
  EXPECT_NE(why.find("more than the 172800 s"), std::string::npos) << why;
  route.steps[0].shape_end = 7;
  EXPECT_FALSE(gps_sample::DriveAlong(route, nullptr, &fixes, &why));
  EXPECT_NE(why.find("outside the shape's 7 points"), std::string::npos) << why;
  EXPECT_TRUE(fixes.empty());
}

// The sample drive's sentences (gps-sample DIR) keep their bytes: its first second, as it was written.
TEST(NmeaWriter, TheSampleDrivesFirstSecond) {
  gps_sample::NmeaFix f;
  f.time = 1015218367;
  f.lat = 42.3601;
  f.lon = -71.0589;
  f.knots = 30.0 / 0.621 * 0.5399568034557235;
  f.heading = 45.0;
  f.altitude = 60.0 / 3.28083989502;
  EXPECT_EQ(gps_sample::NmeaGga(f), "$GPGGA,050607.00,4221.60600,N,07103.53400,W,1,08,0.9,18.3,M,-33.9,M,,*67\r\n");
  EXPECT_EQ(gps_sample::NmeaGsa(), "$GPGSA,A,3,04,05,09,12,24,25,29,30,,,,,1.8,0.9,1.5*34\r\n");
  EXPECT_EQ(gps_sample::NmeaGsv(),
            "$GPGSV,2,1,08,04,45,120,40,05,30,045,38,09,62,300,44,12,15,210,35*70\r\n"
            "$GPGSV,2,2,08,24,70,010,46,25,22,090,36,29,51,250,42,30,08,180,31*76\r\n");
  EXPECT_EQ(gps_sample::NmeaRmc(f), "$GPRMC,050607.00,A,4221.60600,N,07103.53400,W,26.08,45.0,040302,,*1F\r\n");
  EXPECT_EQ(gps_sample::NmeaVtg(f), "$GPVTG,45.0,T,,M,26.08,N,48.31,K*53\r\n");
}

TEST(NmeaWriter, CoordinatesRoundToTheLastDigitAndCarry) {
  const struct {
    double degrees;
    int digits;
    const char* text;
  } cases[] = {
      {0.0, 2, "0000.00000,N"},
      {-0.5, 2, "0030.00000,S"},
      {47.9999999999, 2, "4800.00000,N"},   // 59.99999999' rounds up into the next degree
      {-179.999999, 3, "17959.99994,W"},
      {8.0085, 3, "00800.51000,E"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gps_sample::NmeaCoordinate(c.degrees, c.digits, c.digits == 2 ? 'N' : 'E', c.digits == 2 ? 'S' : 'W'),
              c.text)
        << c.degrees;
  }
}

}  // namespace
