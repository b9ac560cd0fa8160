// The truck-stop composer as a pure function of one row, a table of cases.
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "truck_stop.h"

namespace {

using halvic::TruckStopRow;
namespace ts = halvic::ts;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The infinities and NaN stand for values that a plain cast to an integer would leave undefined.
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row of the table: column indexes with the values to put there, and the whole text expected.
// The initializer lists only refer to their elements, which live as long as the static table, so
// cases are passed by reference.
struct Case {
  const char* name;
  std::initializer_list<std::pair<int, const char*>> texts;
  std::initializer_list<std::pair<int, double>> numbers;
  const char* expected;
};

// A US stop named N, so that each case shows only what it changes.
TruckStopRow us_row(const Case& c) {
  TruckStopRow row;
  // The defaults go in before the overrides, so a case can take them back: {NAME, ""} yields a
  // stop without a name line. If a case names a column twice, the later value wins.
  row.text[ts::COUNTRY] = "US";
  row.text[ts::NAME] = "N";
  for (const auto& [col, v] : c.texts) row.text[col] = v;
  for (const auto& [col, v] : c.numbers) row.number[col] = v;
  return row;
}

// The cases pin these rules. A feature value of y shows the bare name, n or no in either case
// hides it, nb becomes "(nearby)", and other text is shown in upper case, so "1/2 mi" gives "(1/2
// MI)". Numbers are cut, not rounded: 13.9 feet print as 13, and 0.5 stalls become 0 and vanish.
// Feet decide whether a clearance line appears, and the first fast food or nearby motel decides
// for its list. Latitude includes both 90 and -90, while longitude includes -180 but not 180; one
// coordinate out of range drops both GPS lines.
const Case kCases[] = {
    {"no country", {{ts::COUNTRY, ""}}, {}, ""},
    {"lower-case country", {{ts::COUNTRY, "us"}}, {}, ""},
    {"other country", {{ts::COUNTRY, "USA"}}, {}, ""},
    {"country with blanks", {{ts::COUNTRY, " US "}}, {}, "Truck Stop name: N"},
    {"name trimmed", {{ts::NAME, "  Alpha \t"}}, {}, "Truck Stop name: Alpha"},
    {"no name, only features", {{ts::NAME, ""}, {ts::OPEN24HRS, "Y"}}, {}, "Features:Open 24 Hrs."},
    {"address with empty city", {{ts::ADDRESS, "1 Main"}, {ts::STATE, "IL"}, {ts::ZIP, "62701"}}, {},
     "Truck Stop name: N\r\nAddress: 1 Main, , IL 62701"},
    {"contact lines in order",
     {{ts::FUELBRAND, "F"}, {ts::PHONE, "P"}, {ts::FAX, "X"}, {ts::ROAD, "R"}, {ts::EXIT, "E"}, {ts::CAPACITY, "C"},
      {ts::CAPACITYRV, "V"}},
     {},
     "Truck Stop name: N\r\nPhone: P\r\nFax: X\r\nRoad: R\r\nExit: E\r\nTruck Capacity: C\r\nRV Capacity: V\r\n"
     "Fuel brand: F"},
    {"clearance without inches", {{ts::PHONE, "P"}}, {{ts::CLEARTRKFT, 13.9}},
     "Truck Stop name: N\r\nPhone: P\r\nTruck clearance: 13 ft"},
    {"clearance with inches, then fast food", {{ts::FASTFOOD1, "A"}}, {{ts::CLEARTRKFT, 13}, {ts::CLEARTRKIN, 6.7}},
     "Truck Stop name: N\r\nTruck clearance: 13 ft 6 in\r\nFast food: A"},
    {"inches alone show nothing", {}, {{ts::CLEARRVIN, 6}}, "Truck Stop name: N"},
    {"RV clearance", {{ts::MOTELNAME, "M"}}, {{ts::CLEARRVFT, 12}, {ts::CLEARRVIN, 1}},
     "Truck Stop name: N\r\nRV clearance: 12 ft 1 in\r\nMotel: M"},
    {"NaN clearance and stalls", {}, {{ts::CLEARTRKFT, kNaN}, {ts::STALLS, kNaN}}, "Truck Stop name: N"},
    {"infinite clearance is clamped", {{ts::MOTELNAME, "M"}}, {{ts::CLEARTRKFT, kInf}, {ts::CLEARTRKIN, -kInf}},
     "Truck Stop name: N\r\nTruck clearance: 2147483647 ft \r\nMotel: M"},
    {"huge clearance and stalls are clamped", {}, {{ts::CLEARRVFT, 1e300}, {ts::CLEARRVIN, 1e300}, {ts::STALLSWMN, 1e300}},
     "Truck Stop name: N\r\nRV clearance: 2147483647 ft 2147483647 in\r\n"
     "Features:, women's bathroom stalls(2147483647)."},
    {"fast food and motels joined", {{ts::FASTFOOD1, "A"}, {ts::FASTFOOD3, "C"}, {ts::MOTELNB1, "M1"}, {ts::MOTELNB4, "M4"}, {ts::MOTELNB6, "M6"}}, {},
     "Truck Stop name: N\r\nFast food: A, C\r\nNearby motel: M1, M4, M6"},
    {"second fast food without the first", {{ts::FASTFOOD2, "B"}, {ts::MOTELNB2, "M2"}}, {}, "Truck Stop name: N"},
    {"feature values", {{ts::OPEN24HRS, "y"}, {ts::TRKPARK, "n"}, {ts::RVPARK, "no"}, {ts::RVPARKFEE, "NO"},
                        {ts::PARKNVIEW, "nb"}, {ts::HAZMAT, "2"}, {ts::REEFERAREA, "1/2 mi"}}, {},
     "Truck Stop name: N\r\nFeatures:Open 24 Hrs, telephone/internet/cable hookup(nearby), HAZMAT allowed(2), "
     "reefer area(1/2 MI)."},
    {"seventh and fourteenth features start new lines",
     {{ts::OPEN24HRS, "Y"}, {ts::TRKPARK, "Y"}, {ts::RVPARK, "Y"}, {ts::RVPARKFEE, "Y"}, {ts::PARKNVIEW, "Y"},
      {ts::HAZMAT, "Y"}, {ts::REEFERAREA, "Y"}, {ts::TRLRDROP, "Y"}, {ts::PAVED, "Y"}, {ts::SECURITY, "Y"},
      {ts::OVERNIGHT, "Y"}, {ts::LIGHTEDLOT, "Y"}, {ts::TRKDUMP, "Y"}, {ts::GOLF, "Y"}},
     {},
     "Truck Stop name: N\r\nFeatures:Open 24 Hrs, truck parking, RV parking, fee for RV parking, "
     "telephone/internet/cable hookup, HAZMAT allowed, \r\n\t\treefer area, trailer drop area, paved parking, "
     "security, overnight parking allowed, lighted lot, truck dumping area, \r\n\t\tgolfing."},
    {"stalls only", {}, {{ts::STALLS, 4.9}, {ts::STALLSWMN, 0.5}}, "Truck Stop name: N\r\nFeatures:, men's bathroom stalls(4)."},
    {"stalls after features", {{ts::SHOWERS, "Y"}}, {{ts::STALLS, 2}, {ts::STALLSWMN, 3}},
     "Truck Stop name: N\r\nFeatures:showers, men's bathroom stalls(2), women's bathroom stalls(3)."},
    {"gps at the closed ends", {}, {{ts::GPSLAT, 90}, {ts::GPSLON, -180}},
     "Truck Stop name: N\r\nGPS Latitude: 90.000000\xB0\r\nGPS Longitude: -180.000000\xB0"},
    {"gps at -90", {}, {{ts::GPSLAT, -90}, {ts::GPSLON, 12.5}},
     "Truck Stop name: N\r\nGPS Latitude: -90.000000\xB0\r\nGPS Longitude: 12.500000\xB0"},
    {"gps zero is a position", {}, {}, "Truck Stop name: N\r\nGPS Latitude: 0.000000\xB0\r\nGPS Longitude: 0.000000\xB0"},
    {"gps latitude 91", {}, {{ts::GPSLAT, 91}}, "Truck Stop name: N"},
    {"gps longitude 180", {}, {{ts::GPSLON, 180}}, "Truck Stop name: N"},
    {"gps NaN", {}, {{ts::GPSLAT, kNaN}}, "Truck Stop name: N"},
    {"final trim", {{ts::NAME, ""}, {ts::FASTFOOD1, " A "}}, {}, "Fast food: A"},
};

// All cases run inside one test, and the trace adds the case name to a failure, since the line
// number would be the same for each.
TEST(TruckStopText, ComposesAsTheTableSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The test below is for a prefix, as rfind from position 0 can match only at the start: names
    // beginning with "gps" keep their own position, which is 0, 0 when they set none. For the
    // others, 91 is just past the last valid latitude, and that alone removes the longitude line
    // too.
    TruckStopRow row = us_row(c);
    // "gps zero" aside, keep the position off the globe so that the GPS lines stay out of other cases.
    if (std::string(c.name).rfind("gps", 0) != 0) row.number[ts::GPSLAT] = 91;
    EXPECT_EQ(halvic::compose_truck_stop_text(row).str(), c.expected);
  }
}

// Cutting goes toward zero, so -13.9 gives -13 and not -14. NaN becomes 0, which the composer's
// cases show as a missing clearance or stall count, and values beyond the range stop at the
// nearest int32 limit.
TEST(TruckStopText, CutToInt32) {
  const std::pair<double, int32_t> cases[] = {{0.0, 0},         {13.9, 13},       {-13.9, -13},
                                              {kNaN, 0},        {kInf, INT32_MAX}, {-kInf, INT32_MIN},
                                              {1e300, INT32_MAX}, {-1e300, INT32_MIN}, {2147483647.5, INT32_MAX}};
  // The input is printed on failure because the pairs share one line; NaN cannot be found by
  // comparing, but it can be read there.
  for (auto [in, out] : cases) EXPECT_EQ(halvic::cut_to_int32(in), out) << in;
}

// Counts the table by kind, so a column added, dropped or given another kind is noticed here. The
// eight real columns agree with the eight that the cases above fill as numbers: four clearances,
// two stall counts and two coordinates.
TEST(TruckStopText, TableHas112Features) {
  int features = 0, doubles = 0, longs = 0;
  for (const auto& c : halvic::kTruckStopColumns) {
    // Each comparison adds 0 or 1; a null feature marks a column that is not part of the feature
    // list.
    features += c.feature != nullptr;
    doubles += c.kind == halvic::ColumnKind::real;
    longs += c.kind == halvic::ColumnKind::int32;
  }
  EXPECT_EQ(features, 112);
  EXPECT_EQ(doubles, 8);
  EXPECT_EQ(longs, 1);
  // These three check that the ts indexes still line up with the table's order. An entry inserted
  // in only one of the two would shift every later column and put values under the wrong names.
  EXPECT_STREQ(halvic::kTruckStopColumns[ts::OPEN24HRS].feature, "Open 24 Hrs");
  EXPECT_STREQ(halvic::kTruckStopColumns[ts::GOLF].feature, "golfing");
  EXPECT_STREQ(halvic::kTruckStopColumns[ts::GPSLON].name, "[GPSLON]");
}

}  // namespace
