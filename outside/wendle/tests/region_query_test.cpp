// Region queries over fake data sources: radius cut, filters, uniqueness, order, the candidate limit,
// the progress stop and the error rules.
#include <wendle/wendle.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Runs WendleRegionQuery against in-memory sources and checks the records, their order and the
// error text. The fixture registers two sources and one origin before each test; a test may change
// them and then calls Query::Run, which forwards everything to the library. The library asks each
// source for the records in its search boxes, and the results land in the candidates array, which
// Ids reduces to a list of ids. Positions are given in degrees and converted to geoPoint, with a
// return of 0 meaning success.
geoPoint At(double lat, double lon) {
  geoPoint p{};
  EXPECT_EQ(geoPointFromDegrees(lat, lon, &p), 0);
  return p;
}

// Both corners are the same point, so the centre used for distance and box tests is exactly the
// given position.
WDLPOIInfo Poi(uint32_t id, uint32_t fc, const char* name, double lat, double lon) {
  WDLPOIInfo p;
  p.id = id;
  p.featureCode = fc;
  p.name = name;
  p.rect.p1 = p.rect.p2 = At(lat, lon);
  return p;
}

bool Inside(const geoPoint& p, const geoRect& r) {
  return p.x >= r.p1.x && p.x <= r.p2.x && p.y >= r.p1.y && p.y <= r.p2.y;
}

// Answers the records whose centre lies in the box, as a data connection would; remembers the boxes.
struct FakeSource : WDLRegionSource {
  std::vector<WDLPOIInfo> records;
  std::vector<geoRect> asked;
  int32_t status = 0;
  const char* failure = "";
  // The filter argument is ignored, so the filter tests see only what the query itself removes.
  int32_t QueryRegion(const geoRect& box, HFILTER, CArray<WDLPOIInfo, WDLPOIInfo&>& found,
                      CString& error) override {
    // The box is recorded before the status check, so a failing source still shows that it was
    // asked.
    asked.push_back(box);
    if (status < 0) {
      error = failure;
      return status;
    }
    // Each record is copied because Add takes a non-const reference.
    for (WDLPOIInfo p : records)
      if (Inside(WDLRectCentre(p.rect), box)) found.Add(p);
    return 0;
  }
};

struct Query {
  CArray<WDLRegionSource*, WDLRegionSource*> sources;
  CArray<geoRect, geoRect&> rects;
  CArray<WDLPOIInfo, WDLPOIInfo&> origins, candidates;
  CString error;
  // sort and unique come before the progress arguments here but after them in WendleRegionQuery.
  // The defaults are 16 candidates, no filters, sorted and unique; the corridor is null.
  int32_t Run(double radiusKm, int32_t max = 16, HFILTER include = 0, HFILTER exclude = 0, int32_t sort = 1,
              int32_t unique = 1, WDLRegionProgress progress = nullptr, void* data = nullptr) {
    return WendleRegionQuery(sources, max, rects, radiusKm, include, exclude, origins, candidates, error, progress,
                             data, sort, unique, nullptr);
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> v;
    for (int i = 0; i < candidates.GetSize(); ++i) v.push_back(candidates[i].id);
    return v;
  }
};

// POIs around a point on the equator at 10 E: ids by increasing distance, with a duplicate id.
class RegionQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    // On the equator 0.01 degrees is about 1.1 km. A radius of 5 km therefore takes ids 1 to 4,
    // the last at 4.4 km, and leaves out id 9 at about 55 km. Id 1 appears in both sources, nearer
    // in b.
    a.records = {Poi(3, 0x08810834, "Cafe", 0.0, 10.03), Poi(1, 0x08810000, "Bank", 0.0, 10.01),
                 Poi(2, 0x08820000, "Zoo", 0.02, 10.0), Poi(9, 0x08810834, "Far", 0.0, 10.5)};
    b.records = {Poi(1, 0x08810000, "Bank", 0.0, 10.005), Poi(4, 0x08810000, "Atm", 0.0, 9.96)};
    q.sources.Add(&a);
    q.sources.Add(&b);
    q.origins.Add(origin);
  }
  FakeSource a, b;
  WDLPOIInfo origin = Poi(0, 0, "origin", 0.0, 10.0);
  Query q;
};

TEST_F(RegionQuery, CutsAtTheRadiusKeepsOneRecordPerIdAndSortsByDistance) {
  EXPECT_EQ(q.Run(5.0), 4);
  EXPECT_EQ(q.Ids(), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_STREQ(q.error, "");
  EXPECT_NEAR(q.candidates[0].distance, geoDistance(At(0, 10), At(0, 10.005)), 1e-12);  // the nearer id 1
  // Id 1 lies due east, id 2 due north and id 4 due west of the origin, which gives bearings of
  // 90, 0 and 270 degrees.
  EXPECT_NEAR(q.candidates[0].bearing, 90.0, 1e-6);
  EXPECT_NEAR(q.candidates[1].bearing, 0.0, 1e-6);
  EXPECT_NEAR(q.candidates[3].bearing, 270.0, 1e-6);
  EXPECT_EQ(q.rects.GetSize(), 1);
  ASSERT_EQ(a.asked.size(), 1u);
  // The box has to reach at least 0.04 degrees east, which is 4.4 of the 5 km.
  EXPECT_TRUE(Inside(At(0.0, 10.04), a.asked[0]));
}

TEST_F(RegionQuery, WithoutUniqueOrSortKeepsEveryRecordInTheOrderFound) {
  // The four numbers after the limit are no include filter, no exclude filter, sort off and unique
  // off. Source a's records come first, then b's, so id 1 shows up twice.
  EXPECT_EQ(q.Run(5.0, 16, 0, 0, 0, 0), 5);
  EXPECT_EQ(q.Ids(), (std::vector<uint32_t>{3, 1, 2, 1, 4}));
}

TEST_F(RegionQuery, EqualDistancesOrderByNameThenId) {
  // Ids 7 and 6 tie on distance and name and are stored in the wrong order, so only the comparison
  // by id can put 6 first.
  a.records = {Poi(7, 1, "B", 0.0, 10.01), Poi(6, 1, "B", 0.0, 10.01), Poi(8, 1, "A", 0.0, 10.01)};
  b.records.clear();
  EXPECT_EQ(q.Run(5.0), 3);
  EXPECT_EQ(q.Ids(), (std::vector<uint32_t>{8, 6, 7}));
}

TEST_F(RegionQuery, FiltersIncludeAndExclude) {
  const HFILTER include = FilterCreate(1);
  FilterAdd(include, 0x08810000);  // the code and everything below it
  EXPECT_EQ(q.Run(5.0, 16, include), 3);
  EXPECT_EQ(q.Ids(), (std::vector<uint32_t>{1, 3, 4}));
  const HFILTER exclude = FilterCreate(2);
  FilterAdd(exclude, 0x08810834);
  // The cafe, id 3, matches both filters, and the exclude filter wins.
  EXPECT_EQ(q.Run(5.0, 16, include, exclude), 2);
  EXPECT_EQ(q.Ids(), (std::vector<uint32_t>{1, 4}));
  FilterDestroy(include);
  FilterDestroy(exclude);
}

TEST_F(RegionQuery, CutsToTheCandidateLimit) {
  a.records.clear();
  b.records.clear();
  // Later ids are nearer: 139 is 0.0005 degrees away and 100 is 0.02. The cut must therefore
  // follow the sort, since the first 16 found would start at id 100.
  for (uint32_t i = 0; i < 40; ++i) a.records.push_back(Poi(100 + i, 1, "p", 0.0, 10.0 + 0.0005 * (40 - i)));
  EXPECT_EQ(q.Run(50.0), 16);
  EXPECT_EQ(q.candidates[0].id, 139u);
  EXPECT_EQ(q.candidates[15].id, 124u);
  EXPECT_EQ(q.Run(50.0, 1), 1);
}

TEST_F(RegionQuery, SplitsTheSearchAcrossTheAntimeridian) {
  q.origins.RemoveAll();
  WDLPOIInfo east = Poi(0, 0, "origin", 0.0, 179.99);
  q.origins.Add(east);
  a.records = {Poi(1, 1, "east", 0.0, -179.99), Poi(2, 1, "west", 0.0, 179.98)};
  b.records.clear();
  // Five kilometres is about 0.045 degrees, so the circle round 179.99 runs past 180 to about
  // -179.965 and needs two boxes. Id 2 is 0.01 degrees away and id 1 is 0.02, across the line.
  EXPECT_EQ(q.Run(5.0), 2);
  EXPECT_EQ(q.Ids(), (std::vector<uint32_t>{2, 1}));
  ASSERT_EQ(q.rects.GetSize(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(geoRectIsValid(q.rects[i]));
  EXPECT_EQ(a.asked.size(), 2u);
  EXPECT_NEAR(q.candidates[1].bearing, 90.0, 1e-6);
}

TEST_F(RegionQuery, SkipsAFailingSourceAndReportsOnlyWhenEverySourceFailed) {
  b.status = -3;
  b.failure = "connection lost";
  // One source that answers is enough: the three records of a are returned and b's message is
  // dropped.
  EXPECT_EQ(q.Run(5.0), 3);
  EXPECT_STREQ(q.error, "");
  a.status = -1;
  a.failure = "disk error";
  // When both sources fail, the result is 0 rather than -1, and the error is a's text, not b's. If
  // a gives no text, the general message is used even though b still has one.
  EXPECT_EQ(q.Run(5.0), 0);
  EXPECT_STREQ(q.error, "disk error");
  a.failure = "";
  EXPECT_EQ(q.Run(5.0), 0);
  EXPECT_STREQ(q.error, "Region query failed.");
}

TEST_F(RegionQuery, AStopFromTheProgressCallbackKeepsWhatWasFound) {
  struct Calls {
    std::vector<std::pair<int32_t, int32_t>> seen;
  } calls;
  // The lambda captures nothing, so it converts to a plain function pointer; its state travels
  // through the data argument. A nonzero return stops the query.
  auto stopAfterFirst = [](void* data, int32_t done, int32_t total) -> int32_t {
    static_cast<Calls*>(data)->seen.emplace_back(done, total);
    return 1;
  };
  EXPECT_EQ(q.Run(5.0, 16, 0, 0, 1, 1, stopAfterFirst, &calls), 3);
  EXPECT_EQ(q.Ids(), (std::vector<uint32_t>{1, 2, 3}));  // source a only
  // The single call reports one of two sources done, and a's records are kept, so the callback
  // runs after a source has answered.
  EXPECT_EQ(calls.seen, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
  EXPECT_TRUE(b.asked.empty());
}

TEST_F(RegionQuery, RefusesBadArguments) {
  const struct {
    const char* legend;
    double radius;
    int32_t max;
  } cases[] = {{"zero radius", 0.0, 16}, {"negative radius", -1.0, 16}, {"NaN radius", std::nan(""), 16},
               {"infinite radius", HUGE_VAL, 16}, {"no candidates allowed", 5.0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    // A leftover candidate is planted so that a refusal has to empty the array as well as return
    // -1.
    q.candidates.Add(origin);
    EXPECT_EQ(q.Run(c.radius, c.max), -1);
    EXPECT_FALSE(q.error.IsEmpty());
    EXPECT_EQ(q.candidates.GetSize(), 0);
  }
  q.origins.RemoveAll();
  WDLPOIInfo bad;  // the all-zero rectangle is outside the world range
  q.origins.Add(bad);
  EXPECT_EQ(q.Run(5.0), -1);
  EXPECT_FALSE(q.error.IsEmpty());
  q.origins.RemoveAll();
  q.origins.Add(origin);
  CArray<geoPoint, geoPoint&> corridor;
  // Passing a corridor is refused, even an empty one.
  EXPECT_EQ(WendleRegionQuery(q.sources, 16, q.rects, 5.0, 0, 0, q.origins, q.candidates, q.error, nullptr,
                              nullptr, 1, 1, &corridor),
            -1);
  q.sources.RemoveAll();
  EXPECT_EQ(q.Run(5.0), -1);
}

TEST_F(RegionQuery, TakesDistanceAndBearingFromTheNearestOrigin) {
  WDLPOIInfo second = Poi(0, 0, "second", 0.0, 10.04);
  q.origins.Add(second);
  // All four records lie within 5 km of both origins, yet each is returned once.
  EXPECT_EQ(q.Run(5.0), 4);
  // Cafe (10.03) is nearer the second origin: west of it.
  for (int i = 0; i < q.candidates.GetSize(); ++i)
    if (q.candidates[i].id == 3) EXPECT_NEAR(q.candidates[i].bearing, 270.0, 1e-6);
}

TEST(WDLRectCentre, FirstCornerWhenEqualElseRoundedMean) {
  // Halves round up: 10 and 13 average 11.5 and give 12. In the last case the two x values add up
  // to more than 32 bits hold, so a sum kept in 32 bits would wrap.
  EXPECT_EQ(WDLRectCentre(geoRect{{10, 20}, {10, 20}}), (geoPoint{10, 20}));
  EXPECT_EQ(WDLRectCentre(geoRect{{10, 20}, {13, 21}}), (geoPoint{12, 21}));
  EXPECT_EQ(WDLRectCentre(geoRect{{0xFFFFFFFE, 0}, {0xFFFFFFFF, 1}}), (geoPoint{0xFFFFFFFF, 1}));
}

}  // namespace
