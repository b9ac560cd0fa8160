#include <kelvarn/geometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace kelvarn {
namespace {

constexpr uint32_t C = 0x80000000u;

TEST(DirectionOctant, CompassAndEdgeCases) {
  struct Case {
    int64_t dx, dy;
    int octant;
  } cases[] = {
      {0, 0, 5},            // zero vector
      {1000, 0, 4},         // east (dy = 0 counts as dy >= 0)
      {1000, 1000, 5},      // south-east (y grows southward)
      {0, 1000, 6},         // south
      {-1000, 1000, 7},     // south-west
      {-1000, 0, 0},        // west
      {-1000, -1000, 1},    // north-west
      {0, -1000, 2},        // north
      {1000, -1000, 3},     // north-east
      {4, -1000000, 2},     // near the north axis
      {1000000, 1, 4},      // near the east axis
      {0x7FFFFFFF, 0, 4},   // extreme east: 32-bit arithmetic would overflow
      {0, -0x7FFFFFFF, 2},  // extreme north
  };
  for (const Case& c : cases) {
    geoPoint a{C, C};
    geoPoint b{static_cast<uint32_t>(C + c.dx), static_cast<uint32_t>(C + c.dy)};
    EXPECT_EQ(DirectionOctant(a, b), c.octant) << c.dx << "," << c.dy;
  }
  // dy = INT_MIN (|dy| is not representable in 32 bits).
  EXPECT_EQ(DirectionOctant({0, 0x80000000u}, {0, 0}), 2);
  EXPECT_EQ(DirectionOctant({0x80000000u, 0}, {0, 0}), 0);
}

TEST(Geometry, SegmentDistanceEndsAndPoles) {
  geoPoint a{C, C}, b{C + 100000, C};
  geoPoint nearest{};
  uint32_t m = 0;
  // Foot inside the segment.
  EXPECT_TRUE(SegmentDistance(a, b, {C + 50000, C - 5000}, &nearest, &m));
  EXPECT_EQ(m, PointDistance(geoPoint{C + 50000, C - 5000}, nearest));
  // Beyond the far end: the nearest point is b and the distance is to b.
  EXPECT_FALSE(SegmentDistance(a, b, {C + 200000, C}, &nearest, &m));
  EXPECT_TRUE(SamePoint(nearest, b));
  EXPECT_EQ(m, PointDistance(geoPoint{C + 200000, C}, b));
  // Before the first end.
  EXPECT_FALSE(SegmentDistance(a, b, {C - 200000, C + 10}, &nearest, &m));
  EXPECT_TRUE(SamePoint(nearest, a));
  // Both ends on the north pole with different x: every nearest point counts as an end.
  EXPECT_FALSE(SegmentDistance({C, kNorthPoleY}, {C + 1000000, kNorthPoleY}, {C, kNorthPoleY + 5000}, &nearest, &m));
}

// PointDistance keeps recent answers: pairs measured again (enough pairs to share table places, both
// orders, equal points, the poles) give the geodesic metres every time; the lower bounds never pass them.
TEST(Geometry, PointDistanceRepeatedAndBounds) {
  uint64_t s = 31;
  auto next = [&]() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  };
  std::vector<std::pair<geoPoint, geoPoint>> pairs;
  for (int i = 0; i < 40000; ++i) {
    geoPoint a{0x78000000u + next() % 0x1000000u, 0x68000000u + next() % 0x1000000u};
    geoPoint b{a.x + next() % 0x40000u, a.y - next() % 0x40000u};
    pairs.push_back({a, b});
  }
  pairs.push_back({{0x80000000u, kNorthPoleY}, {0x81000000u, kNorthPoleY}});
  pairs.push_back({{0x80000000u, kSouthPoleY}, {0x80000000u, kSouthPoleY - 0x1000u}});
  pairs.push_back({{0x80000000u, 0x80000000u}, {0x80000000u, 0x80000000u}});
  for (int round = 0; round < 2; ++round) {
    for (const auto& [a, b] : pairs) {
      double metres = geoDistance(a, b) * 1000.0;
      ASSERT_EQ(PointDistance(a, b), static_cast<uint32_t>(metres));
      ASSERT_EQ(PointDistance(b, a), static_cast<uint32_t>(geoDistance(b, a) * 1000.0));
      SurfacePoint sa = ToSurfacePoint(a), sb = ToSurfacePoint(b);
      EXPECT_LE(std::sqrt(ChordSquared(sa, sb)), metres + kBoundSlack);
      EXPECT_LE(MeridianBound(sa, sb), metres + kBoundSlack);
    }
  }
}

// The metres PointDistance answers from the chord, where the chord settles them, are the geodesic's:
// every latitude band (poles and the date line included), lengths from a few centimetres past the
// 40 km the chord is used for, every direction; each pair measured once, so nothing comes from the table.
TEST(Geometry, PointDistanceEqualsGeodesicEverywhere) {
  uint64_t s = 77;
  auto next = [&]() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  };
  constexpr double kUnitsPerDegree = 8388608.0;
  int checked = 0;
  for (double lat : {-89.99, -85.0, -60.0, -33.3, -1.0, 0.0, 0.5, 12.0, 45.0, 47.1, 66.6, 80.0, 89.9}) {
    for (int i = 0; i < 6000; ++i) {
      // Lengths spread on a log scale from 0.01 m to 60 km, in any direction.
      double metres = 0.01 * std::pow(6.0e6, (next() % 100000) / 100000.0);
      double angle = (next() % 3600) * 3.14159265358979323846 / 1800.0;
      double dLat = metres * std::cos(angle) / 111000.0;
      double dLon = metres * std::sin(angle) / (111000.0 * std::max(0.01, std::cos(lat * 3.14159265358979323846 / 180.0)));
      // Every other pair at the date line (its end may wrap to the other side).
      uint32_t x = (i % 2 == 0 ? GEO_WORLD_MIN_X : GEO_WORLD_MIN_X + 0x10000000u + next()) + next() % 4096;
      geoPoint a{x, static_cast<uint32_t>((256.0 - lat) * kUnitsPerDegree) + next() % 4096};
      geoPoint b{a.x + static_cast<uint32_t>(static_cast<int64_t>(dLon * kUnitsPerDegree)),
                 a.y - static_cast<uint32_t>(static_cast<int64_t>(dLat * kUnitsPerDegree))};
      ASSERT_EQ(PointDistance(a, b), static_cast<uint32_t>(geoDistance(a, b) * 1000.0))
          << lat << " " << a.x << "," << a.y << " " << b.x << "," << b.y;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 13 * 6000);
}

TEST(Geometry, PointsCompareAndEditKeys) {
  EXPECT_EQ(ComparePoints({5, 1}, {1, 2}), -1);  // y first
  EXPECT_EQ(ComparePoints({5, 2}, {1, 2}), 1);
  EXPECT_EQ(ComparePoints({0xFFFFFFFFu, 2}, {0xFFFFFFFFu, 2}), 0);
  EXPECT_EQ(ComparePoints({0x80000000u, 2}, {1, 2}), 1);  // unsigned
  EXPECT_EQ(PointDistance(nullptr, nullptr), 0u);
  geoPoint k1[3] = {{1, 1}, {2, 2}, {3, 3}};
  geoPoint k2[3] = {{1, 1}, {2, 2}, {3, 3}};
  geoPoint k3[3] = {{1, 1}, {9, 9}, {3, 3}};
  EXPECT_TRUE(SameEditKey(k1, k2));
  EXPECT_FALSE(SameEditKey(k1, k3));
  EXPECT_TRUE(SameEndPoint({1, kSouthPoleY}, {7, kSouthPoleY}));
  EXPECT_FALSE(SameEndPoint({1, C}, {7, C}));
}

}  // namespace
}  // namespace kelvarn
