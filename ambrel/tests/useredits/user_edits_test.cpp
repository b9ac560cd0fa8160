// CUserEdits without a database: its filters and parameters, and the record test.
#include "user_edits.h"

#include <ambrel/qvl_util.h>

#include <cfloat>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// These tests use CUserEdits objects built on a null database, so everything checked is what the
// class works out by itself. The filter tests choose a mode with SetID or SetBoxes, call
// BuildFilter, and then compare the filter text and the values handed over by DoFieldExchange. The
// record test instead fills the record fields by hand and asks IsRecordAccepted. Test coordinates
// are unsigned packed numbers, while the record fields and parameters are signed, with the top bit
// flipped.
constexpr const char* kGroup = "(DBGeoLat >= ? AND DBGeoLon >= ? AND DBGeoLat <= ? AND DBGeoLon <= ?)";

// Joins n copies of kGroup with OR, one for each box kept. For 0 the text is empty, so a set whose
// boxes were all dropped is expected to have no filter at all.
std::string groups(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? " OR " : "") + std::string(kGroup);
  return s;
}

// Every parameter a set binds, in order.
std::vector<int32_t> bound(CUserEdits& rs) {
  // The exchange collects pointers to the members, and the parameters are read back through them
  // as 32-bit signed values. The two checks below run for each caller, so a question mark added to
  // the filter needs both m_nParams and DoFieldExchange to follow.
  CFieldExchange fx;
  rs.DoFieldExchange(&fx);
  std::vector<int32_t> out;
  for (const auto& p : fx.params) out.push_back(*static_cast<int32_t*>(p.value));
  EXPECT_EQ(fx.fields.size(), 10u);
  EXPECT_EQ(fx.params.size(), rs.m_nParams);
  return out;
}

geoRect box(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) { return geoRect{{x1, y1}, {x2, y2}}; }

TEST(UserEdits, IDModeBindsOneSignedParameter) {
  CUserEdits rs(nullptr);
  // The ID is above 0x7FFFFFFF and is bound with its bits unchanged, as -754974719. Unlike a
  // coordinate it does not have its top bit flipped.
  rs.SetID(0xD3000001u, 5);
  rs.BuildFilter(true);
  EXPECT_EQ(rs.m_strFilter, CString("(ID = ?)"));
  EXPECT_EQ(bound(rs), (std::vector<int32_t>{static_cast<int32_t>(0xD3000001u)}));
  EXPECT_EQ(rs.m_nMag, 5);
}

TEST(UserEdits, BoxFiltersAndParametersAsStored) {
  const geoRect a = box(0x70000000, 0x60000000, 0x71000000, 0x61000000);
  const geoRect b = box(0x90000000, 0x90000000, 0x91000000, 0x91000000);
  // y1, x1, y2, x2 XOR 0x80000000, read as the signed numbers the file stores.
  const std::vector<int32_t> pa = {-536870912, -268435456, -520093696, -251658240};
  // Both edges lie above 0x80000000, so these come out positive: 0x90000000 becomes 0x10000000,
  // which is 268435456. Box a lies below it and gives negative numbers.
  const std::vector<int32_t> pb = {268435456, 268435456, 285212672, 285212672};
  // Empty params means the values are not compared for that case, only the count and the text. In
  // the date line case the left edge 0xD0000000 exceeds the right edge 0x30000000, so the box is
  // split in two: 0xD0000000 to 0xD9FFFFFF, then 0x26000000 to 0x30000000. A top edge greater than
  // the bottom edge has no such meaning, and that box is dropped.
  struct Case {
    const char* what;
    std::vector<geoRect> boxes;
    int kept;
    std::vector<int32_t> params;
  } const cases[] = {
      {"none", {}, 0, {}},
      {"one", {a}, 1, pa},
      {"two", {a, b}, 2, [&] { auto v = pa; v.insert(v.end(), pb.begin(), pb.end()); return v; }()},
      {"ten", std::vector<geoRect>(10, a), 10, {}},
      {"eleven given, ten taken", std::vector<geoRect>(11, b), 10, {}},
      {"date line", {box(0xD0000000, 0x60000000, 0x30000000, 0x61000000)}, 2,
       {-536870912, 0x50000000, -520093696, 0x59FFFFFF, -536870912, -0x5A000000, -520093696, -0x50000000}},
      {"invalid and inverted boxes dropped", {box(0x10000000, 0x60000000, 0x20000000, 0x61000000),
                                              box(0x70000000, 0x61000000, 0x71000000, 0x60000000), a}, 1, pa},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUserEdits rs(nullptr);
    rs.SetBoxes(c.boxes.data(), static_cast<int32_t>(c.boxes.size()), 10);
    rs.BuildFilter(false);
    EXPECT_EQ(rs.GetBoxCount(), c.kept);
    EXPECT_EQ(rs.m_strFilter.str(), groups(c.kept));
    EXPECT_EQ(rs.m_nParams, static_cast<UINT>(4 * c.kept));
    if (!c.params.empty()) EXPECT_EQ(bound(rs), c.params);
  }
}

TEST(UserEdits, SetBoxesReportsAChangedCount) {
  CUserEdits rs(nullptr);
  const geoRect a = box(0x70000000, 0x60000000, 0x71000000, 0x61000000);
  // The result tells whether the number of boxes changed, not whether their position did. The
  // filter text depends on that number alone.
  EXPECT_TRUE(rs.SetBoxes(&a, 1, -1));  // from ID mode
  EXPECT_FALSE(rs.SetBoxes(&a, 1, -1));
  const geoRect two[] = {a, a};
  EXPECT_TRUE(rs.SetBoxes(two, 2, -1));
}

TEST(UserEdits, LocationIsStoredWithTheTopBitFlipped) {
  CUserEdits rs(nullptr);
  // Flipping the top bit keeps the order when unsigned numbers are read as signed, which the >=
  // and <= of the filter rely on. Here 0xD3000000 is stored as 0x53000000 and 0x6A000000 as a
  // negative number, and GetLocation flips them back.
  rs.SetLocation(geoPoint{0xD3000000u, 0x6A000000u});
  EXPECT_EQ(rs.m_DBGeoLon, 0x53000000);
  EXPECT_EQ(rs.m_DBGeoLat, static_cast<int32_t>(0xEA000000u));
  EXPECT_EQ(rs.GetLocation().x, 0xD3000000u);
  EXPECT_EQ(rs.GetLocation().y, 0x6A000000u);
}

TEST(UserEdits, RecordTest) {
  const geoPoint here{0x80000000u, 0x70000000u};
  // A U-shaped route whose ends lie either side of the point: only the closing segment would pass it.
  const std::vector<geoPoint> u = {{0x7F000000u, 0x70000000u}, {0x7F000000u, 0x60000000u},
                                   {0x81000000u, 0x60000000u}, {0x81000000u, 0x70000000u}};
  // A single level segment 0x10000 units south of the point. The legs of the U are 0x1000000 units
  // to either side, far beyond the twice atWidth allowed there.
  const std::vector<geoPoint> line = {{0x7F000000u, 0x70010000u}, {0x81000000u, 0x70010000u}};
  double atWidth = 0.0;
  int32_t seg = -1;
  geoPoint near{};
  // The expected distance comes from the same library call rather than a constant, so the case at
  // exactly the width can test an inclusive limit without rounding trouble.
  ASSERT_GE(geoPolyAndLineProximity(&here, 1, line.data(), 2, 0, &atWidth, &seg, &near), 0);
  CQVLTypeFilter onlyOther;
  onlyOther.AddFilter(0x08810000u, QVL_FILTER_HIDDEN, FALSE, FALSE, FALSE, FALSE);
  struct Case {
    const char* what;
    int32_t id, fc;
    int mag, minMag, maxMag;
    geoPoint at;
    const CQVLTypeFilter* filter;
    std::vector<geoPoint> route;
    double width;
    bool accepted;
  } const cases[] = {
      {"plain", 1, 0x08815000, -1, 0, 31, here, nullptr, {}, 0, true},
      {"id 0", 0, 0x08815000, -1, 0, 31, here, nullptr, {}, 0, false},
      {"fc 0", 1, 0, -1, 0, 31, here, nullptr, {}, 0, false},
      {"mag 0 in 0-31", 1, 0x08815000, 0, 0, 31, here, nullptr, {}, 0, true},
      {"mag 31 in 0-31", 1, 0x08815000, 31, 0, 31, here, nullptr, {}, 0, true},
      {"mag 0 outside 5-9", 1, 0x08815000, 0, 5, 9, here, nullptr, {}, 0, false},
      {"mag 31 outside 5-9", 1, 0x08815000, 31, 5, 9, here, nullptr, {}, 0, false},
      {"mag 32 accepts any range", 1, 0x08815000, 32, 5, 9, here, nullptr, {}, 0, true},
      {"invalid location", 1, 0x08815000, -1, 0, 31, geoPoint{0x10000000u, 0x70000000u}, nullptr, {}, 0, false},
      {"type filter", 1, 0x08815000, -1, 0, 31, here, &onlyOther, {}, 0, false},
      {"corridor at exactly the width", 1, 0x08815000, -1, 0, 31, here, nullptr, line, atWidth, true},
      {"beyond the corridor", 1, 0x08815000, -1, 0, 31, here, nullptr, line, atWidth * 0.999, false},
      {"near only the closing segment", 1, 0x08815000, -1, 0, 31, here, nullptr, u, atWidth * 2, false},
      {"no route", 1, 0x08815000, -1, 0, 31, here, nullptr, {}, 5.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUserEdits rs(nullptr);
    rs.m_ID = c.id;
    rs.m_FC99 = c.fc;
    rs.m_MinMag = static_cast<BYTE>(c.minMag);
    rs.m_MaxMag = static_cast<BYTE>(c.maxMag);
    rs.SetLocation(c.at);
    // SetID is used here to pass the magnitude. It must leave m_ID alone, or the record with ID 0
    // would be accepted.
    rs.SetID(1, static_cast<int16_t>(c.mag));
    rs.SetSearchContext(c.filter, c.route.data(), static_cast<int32_t>(c.route.size()), c.width);
    EXPECT_EQ(rs.IsRecordAccepted(), c.accepted);
    if (c.accepted && !c.route.empty()) {
      EXPECT_EQ(rs.m_dRouteDistance, atWidth);
      EXPECT_EQ(rs.m_nRouteSegment, 1);
      EXPECT_EQ(rs.m_routePoint.x, near.x);
    } else if (c.accepted) {
      // Without a route the width is ignored, and the distance and segment keep these values that
      // mean no match.
      EXPECT_EQ(rs.m_dRouteDistance, DBL_MAX);
      EXPECT_EQ(rs.m_nRouteSegment, -1);
    }
    rs.ClearSearchContext();
  }
}

}  // namespace
