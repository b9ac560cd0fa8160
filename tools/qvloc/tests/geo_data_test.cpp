// The real-data set of the build tree's sample data (the sample_data fixture runs qvloc geo when
// libgeonames0 and gresource are installed): the report's counts, every record of the report found in the
// files, the Portland run, the ZIP and county names, and the points around Portland, ME against a brute
// force.
#include "fake_locator_host.h"
#include "geo_cities.h"
#include "locator_idname.h"
#include "locator_place.h"
#include "locator_spatial.h"

#include <plat/text/codepage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

using ambrel_testing::FakeLocatorHost;

namespace {

const std::string kFolder = std::string(QVLOC_SAMPLE_DATA) + "/reference";

struct Line {
  std::string kind;
  uint32_t id = 0;
  std::string name;  // Windows-1252
  std::string state, country;
  double lat = 0.0, lon = 0.0;
};

struct Report {
  std::map<std::string, int64_t> counts;
  std::vector<Line> lines;
};

// The report, or a skip (or, when libgeonames0 is installed and the set is missing, a failure).
bool ReadReport(Report& report) {
  std::ifstream in(kFolder + "/geo-report.tsv");
  if (!in) return false;
  std::string text;
  while (std::getline(in, text)) {
    std::vector<std::string> f(1);
    for (char c : text) {
      if (c == '\t') f.emplace_back();
      else f.back() += c;
    }
    if (text.rfind("# ", 0) == 0) {
      report.counts[f[0].substr(2)] = std::stoll(f.at(1));
      continue;
    }
    Line l;
    l.kind = f.at(0);
    l.id = static_cast<uint32_t>(std::stoul(f.at(1)));
    l.name = plat::utf8_to_cp1252(f.at(3));
    l.state = f.at(4);
    l.country = f.at(5);
    l.lat = std::stod(f.at(6));
    l.lon = std::stod(f.at(7));
    report.lines.push_back(l);
  }
  return true;
}

#define REQUIRE_REPORT(report)                                                                                  \
  if (!ReadReport(report)) {                                                                                    \
    if (!qvloc::FindGeonamesLibrary().empty())                                                                  \
      FAIL() << "libgeonames0 is installed but " << kFolder << "/geo-report.tsv is missing (qvloc geo failed?)"; \
    GTEST_SKIP() << "no " << kFolder << "/geo-report.tsv: libgeonames0 is not installed, so the sample data is "  \
                 << "synthetic (scripts/install-deps installs it)";                                              \
  }

uint32_t PackX(double lon) { return static_cast<uint32_t>(std::llround((lon + 256.0) * 8388608.0)); }
uint32_t PackY(double lat) { return static_cast<uint32_t>(std::llround((256.0 - lat) * 8388608.0)); }

}  // namespace

TEST(GeoData, Counts) {
  Report report;
  REQUIRE_REPORT(report);
  for (const auto& [name, n] : report.counts) std::printf("%s: %lld\n", name.c_str(), static_cast<long long>(n));
  auto& c = report.counts;
  EXPECT_EQ(c["cities read"], 24361);
  EXPECT_EQ(c["cities left out for unknown countries"], 21);  // XK
  EXPECT_LE(c["cities left out for non-Latin-1 names"], 2297);
  EXPECT_GE(c["admin-1 names matched"], 13000);
  EXPECT_EQ(c["cities read"], c["cities written"] + c["cities left out for unknown countries"] +
                                  c["cities left out for non-Latin-1 names"] +
                                  c["cities left out as given by the TSV files"]);
  int64_t cities = 0;
  for (const Line& l : report.lines) cities += l.kind == "place" && l.id >= 200000;
  EXPECT_GE(cities, c["cities written"]);
}

// Every place and ZIP by name, state and country (within its run of equal keys), every point by its ID.
TEST(GeoData, EveryRecordFound) {
  Report report;
  REQUIRE_REPORT(report);
  FakeLocatorHost host;
  host.placesTimestamp = host.spatialTimestamp = 1;
  CString error;
  CQVLPlace places(&host);
  places.AddSource(kFolder.c_str(), error);
  ASSERT_EQ(error, "");
  CQVLSpatial points(&host);
  points.AddSource(kFolder.c_str(), error);
  ASSERT_EQ(error, "");
  // In the files' order, so that the block cache serves the run of lookups.
  std::vector<QVLPlaceRecord> keys(report.lines.size());
  std::vector<size_t> order(report.lines.size());
  for (size_t k = 0; k < keys.size(); ++k) {
    keys[k].m_strName = report.lines[k].name.c_str();
    QVLNormalizeAbbreviation(keys[k].m_strName);
    keys[k].m_strState = report.lines[k].state.c_str();
    keys[k].m_strCountry = report.lines[k].country.c_str();
    order[k] = k;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return QVLPlaceRecordOrder(keys[a], keys[b]) < 0; });
  int32_t missing = 0;
  for (const size_t index : order) {
    const Line& l = report.lines[index];
    if (l.kind != "point") {
      const CString& name = keys[index].m_strName;
      CQVLResult r;
      BOOL unambiguous = FALSE;
      // The limit ends the unambiguity rule's look-ahead at the names that begin with this one (without it
      // the look-ahead runs on to the next record of the state, blocks away).
      const CString limit = name + "\xFF";
      bool found =
          places.FindPlacename(name, l.state.c_str(), l.country.c_str(), limit, nullptr, r, unambiguous, error) == 1;
      bool same = found;
      for (int k = 0; found && same && r.m_nID != l.id && k < 50; ++k) {
        same = places.ShiftCurrent(1, error) && places.GetCurrentResult(r) && r.m_strName.CompareNoCase(name) == 0 &&
               r.m_strState.CompareNoCase(l.state.c_str()) == 0 && r.m_strCountry == l.country.c_str();
      }
      if (!found || !same || r.m_nID != l.id) {
        if (++missing <= 5) ADD_FAILURE() << l.kind << " " << l.id << " " << l.name << " not found by name";
      }
    }
    if (l.kind != "zip") {
      CQVLResult r;
      if (!points.FindRecordByID(l.id, r, error) || r.m_nLon1 != PackX(l.lon) || r.m_nLat1 != PackY(l.lat)) {
        if (++missing <= 5) ADD_FAILURE() << l.kind << " " << l.id << " " << l.name << " not found by ID";
      }
    }
  }
  EXPECT_EQ(missing, 0);
}

TEST(GeoData, PortlandRunAndNames) {
  Report report;
  REQUIRE_REPORT(report);
  FakeLocatorHost host;
  host.placesTimestamp = host.spatialTimestamp = 1;
  CString error;
  CQVLPlace places(&host);
  places.AddSource(kFolder.c_str(), error);
  CQVLResult r;
  BOOL unambiguous = FALSE;
  ASSERT_EQ(places.FindPlacename("Portland", "", "US", "", nullptr, r, unambiguous, error), 1);
  std::string run = r.m_strName.str() + ", " + r.m_strState.str();
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(places.ShiftCurrent(1, error));
    ASSERT_TRUE(places.GetCurrentResult(r));
    run += "; " + r.m_strName.str() + ", " + r.m_strState.str();
  }
  EXPECT_EQ(run, "Portland, ME; Portland, OR; Portland, TX");
  if (!report.counts.count("zips read"))
    GTEST_SKIP() << "the ZIP codes are synthesised: " << std::string(QVLOC_ZIP_TARBALL)
                 << " was not fetched (scripts/install-deps fetches it with npm)";
  CQVLIDName names(&host);
  names.AddSource(kFolder.c_str(), error);
  CString name;
  EXPECT_EQ(names.LookupName(4101, name, error), 1);
  EXPECT_EQ(name, "Portland, ME");
  EXPECT_EQ(names.LookupName(123005, name, error), 1);
  EXPECT_EQ(name, "Cumberland");
}

// The points within 10 km of Portland, ME's point, through the finest source, against a brute force over
// the report.
TEST(GeoData, PointsAroundPortland) {
  Report report;
  REQUIRE_REPORT(report);
  const auto portland = std::find_if(report.lines.begin(), report.lines.end(), [](const Line& l) {
    return l.kind == "place" && l.name == "Portland" && l.state == "ME";
  });
  ASSERT_NE(portland, report.lines.end());
  const geoPoint centre{PackX(portland->lon), PackY(portland->lat)};
  std::vector<uint32_t> expected;
  for (const Line& l : report.lines) {
    if (l.kind == "zip") continue;
    const geoPoint p{PackX(l.lon), PackY(l.lat)};
    if (geoDistanceToLine(p, &centre, 1, nullptr, nullptr) <= 10.0) expected.push_back(l.id);
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_GE(expected.size(), 2u);  // Portland and South Portland at least

  FakeLocatorHost host;
  host.spatialTimestamp = 1;
  CString error;
  CQVLSpatial points(&host);
  points.AddSource(kFolder.c_str(), error);
  ASSERT_EQ(error, "");
  const int32_t mag = 20;
  const uint16_t level = points.GetTileLevelForMag(0, mag);
  QVLRect box{PackX(portland->lon - 0.2), PackY(portland->lat + 0.2), PackX(portland->lon + 0.2),
              PackY(portland->lat - 0.2)};
  CDWordArray tiles;
  QVLEnumerateTiles(box, level, tiles, TRUE, FALSE, FALSE);
  QVLSpatialScan scan;
  scan.rects = &box;
  scan.rectCount = 1;
  scan.route = &centre;
  scan.routeCount = 1;
  scan.corridorKm = 10.0;
  scan.avoidDuplicates = TRUE;
  CQVLResultArray results;
  BOOL stopped = FALSE;
  points.SearchTiles(tiles, mag, level, 0, scan, FALSE, results, stopped, error);
  std::vector<uint32_t> found;
  for (int k = 0; k < results.GetSize(); ++k) found.push_back(results[k]->m_nID);
  QVLDeleteResults(results);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}
