// The UTM, MGRS and degrees-minutes-seconds texts against GeographicLib's GeoConvert (Debian
// geographiclib-tools) on seeded points: the same numbers, zone and hemisphere for UTM/UPS, the same
// reference for MGRS, the same degrees, minutes, seconds and hemisphere for DMS. Skips, saying why,
// where the program is absent.
#include <wendle/wendle.h>

#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Compares the library's coordinate texts with those of the external GeoConvert program. SetUp
// skips the test if the program cannot be found, otherwise it writes one point per line to a
// scratch file. Each test then runs GeoConvert over that file in a different output mode and pairs
// line i with point i. Field produces the library's text for the same point, and both sides are
// brought to a common form where their notations differ.
bool HaveGeoConvert() { return std::system("command -v GeoConvert > /dev/null 2>&1") == 0; }

std::vector<std::string> RunGeoConvert(const std::string& options, const std::string& inputFile) {
  std::vector<std::string> lines;
  const std::string command = "GeoConvert " + options + " < '" + inputFile + "'";
  FILE* p = popen(command.c_str(), "r");
  // If the program cannot be started, the empty result fails the line count check in the calling
  // test.
  if (!p) return lines;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) {
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    lines.push_back(s);
  }
  pclose(p);
  return lines;
}

struct Point {
  double lat, lon;
};

std::vector<Point> SeededPoints() {
  // The chosen points reach the equator, both sides of the 180 degree meridian and the polar
  // areas. UTM covers latitudes from 80 south to 84 north, so 83.9 and -80.0 sit at its limits,
  // while -85 and 89.5 need UPS.
  std::vector<Point> pts = {{42.358333, -71.06}, {0.5, -0.5}, {-85.0, -10.0}, {89.5, 10.0}, {-33.5, 151.25},
                            {0.0, 0.0},          {-0.000001, 179.999999},     {83.9, -179.5}, {-80.0, 3.0}};
  std::mt19937_64 rng(977);
  std::uniform_real_distribution<double> lat(-89.9, 89.9), lon(-180.0, 180.0);
  // Values in braces are evaluated from left to right, so latitude is always drawn before
  // longitude and the fixed seed repeats the same points.
  for (int i = 0; i < 300; ++i) pts.push_back({lat(rng), lon(rng)});
  return pts;
}

// "42° 21' 30.0" N" and "42d21'30.0"N" both to "42 21 30.0 N". A value that rounds to zero is N or E
// here (GeoConvert keeps the sign of the unrounded value).
std::string DmsKey(const std::string& text) {
  std::string out;
  std::string number;
  // Ends the number being collected and drops its leading zeros: "05" becomes "5", but "0" and
  // "0.5" stay as they are.
  auto flush = [&] {
    if (number.empty()) return;
    while (number.size() > 1 && number[0] == '0' && number[1] != '.') number.erase(0, 1);
    out += number + ' ';
    number.clear();
  };
  for (char c : text) {
    // Every other byte ends the number, so the degree, minute and second signs act only as
    // separators, whatever their encoding.
    if ((c >= '0' && c <= '9') || c == '.') number += c;
    else flush();
    if (c == 'N' || c == 'S' || c == 'E' || c == 'W') out += c;
  }
  flush();
  if (out.find_first_of("123456789") == std::string::npos) {
    for (char& c : out) c = c == 'S' ? 'N' : (c == 'W' ? 'E' : c);
  }
  return out;
}

class GeoConvertPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveGeoConvert()) GTEST_SKIP() << "GeoConvert (Debian package geographiclib-tools) is not installed";
    points_ = SeededPoints();
    std::ostringstream in;
    in.setf(std::ios::fixed);
    in.precision(15);  // 17 significant digits for these magnitudes, without an exponent
    for (const Point& p : points_) in << p.lat << ' ' << p.lon << '\n';
    input_ = scratch_.write_file("points.txt", in.str()).string();
  }
  // What the three fields hold depends on llf, as the tests use it: 5 gives easting, northing and
  // zone, 7 puts the MGRS reference in the first field, and 2 gives latitude and longitude.
  CString Field(const Point& p, int32_t llf, CString* f2 = nullptr, CString* f3 = nullptr) {
    CString a, b, c;
    EXPECT_TRUE(WDLFormatLatLon_Auto(p.lat, p.lon, a, b, 0, 0, 0, llf, WDLDatum(0), FALSE, c, 0, 0, nullptr, 0));
    if (f2) *f2 = b;
    if (f3) *f3 = c;
    return a;
  }
  plat::testing::ScratchDir scratch_;
  std::vector<Point> points_;
  std::string input_;
};

TEST_F(GeoConvertPeer, UtmAndUpsTextsMatch) {
  const auto lines = RunGeoConvert("-u -p 0", input_);
  // The loop indexes lines by point number, so a short or empty output has to end the test here.
  ASSERT_EQ(lines.size(), points_.size());
  for (size_t i = 0; i < points_.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    CString northing, zone;
    const CString easting = Field(points_[i], 5, &northing, &zone);
    std::istringstream peer(lines[i]);
    std::string peerZone, peerE, peerN;
    peer >> peerZone >> peerE >> peerN;
    if (peerZone.size() == 3 && peerZone[0] == '0') peerZone.erase(0, 1);  // GeoConvert pads to 2 digits
    const std::string z = zone.str();
    // The zone text ends in its band letter: "19T" splits into 19 and T. In the polar areas there
    // is no number, only the letter.
    const char band = z.back();
    const std::string zoneNumber = z.substr(0, z.size() - 1);
    // GeoConvert names the hemisphere, not the band, so "19T" has to become "19n". Bands from N
    // upwards are northern, with Y and Z at the north pole; A and B are at the south pole.
    const char hemi = (band >= 'N' || band == 'Y' || band == 'Z') && band != 'A' && band != 'B' ? 'n' : 's';
    EXPECT_EQ(zoneNumber + hemi, peerZone);
    EXPECT_EQ(easting.str(), peerE);
    EXPECT_EQ(northing.str(), peerN);
  }
}

TEST_F(GeoConvertPeer, MgrsReferencesMatch) {
  const auto lines = RunGeoConvert("-m -p 0", input_);
  ASSERT_EQ(lines.size(), points_.size());
  for (size_t i = 0; i < points_.size(); ++i) EXPECT_EQ(Field(points_[i], 7).str(), lines[i]);
}

TEST_F(GeoConvertPeer, DegreesMinutesSecondsMatch) {
  const auto lines = RunGeoConvert("-d -p 0", input_);
  ASSERT_EQ(lines.size(), points_.size());
  for (size_t i = 0; i < points_.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    CString lon;
    const CString lat = Field(points_[i], 2, &lon);
    const std::string peer = lines[i];
    // The first N or S ends the latitude, and adding one keeps that letter with it; the rest of
    // the line is the longitude.
    const size_t split = peer.find_first_of("NS") + 1;
    EXPECT_EQ(DmsKey(lat.str()), DmsKey(peer.substr(0, split)));
    EXPECT_EQ(DmsKey(lon.str()), DmsKey(peer.substr(split)));
  }
}

}  // namespace
