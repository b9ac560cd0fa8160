// Point in ring with tolerance, ring overlap and tag points.
#include <sarnex/sarnex.h>

#include "points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using sarnex_test::P;

TEST(SarnexPtInPoly, ToleranceInKilometres) {
  // A square of 0.1 degree (about 11 km) near the equator.
  const geoPoint ring[] = {P(0, 0), P(0, 0.1), P(0.1, 0.1), P(0.1, 0)};
  const geoPoint inside_near_edge = P(0.05, 0.1 - 0.00005);    // about 5.6 m inside the east edge
  const geoPoint outside_near_edge = P(0.05, 0.1 + 0.00005);   // about 5.6 m outside it
  const geoPoint outside_far = P(0.05, 0.1 + 0.001);           // about 111 m outside
  const geoPoint on_edge = P(0.05, 0.1);
  // The tolerance is in kilometres, so 0.01 means 10 m. Its sign picks the side of the boundary
  // that is affected: negative widens the ring, positive narrows it, and zero leaves the exact
  // test.
  struct Case {
    geoPoint p;
    double tolerance;
    BOOL inside;
    const char* what;
  };
  const Case cases[] = {
      {inside_near_edge, 0.0, TRUE, "exact test"},
      {outside_near_edge, 0.0, FALSE, "exact test"},
      {on_edge, 0.0, TRUE, "the boundary is inside"},
      {outside_near_edge, -0.01, TRUE, "negative: within 10 m outside counts as inside"},
      {outside_far, -0.01, FALSE, "negative: 111 m is too far"},
      {inside_near_edge, -0.01, TRUE, "negative: inside stays inside"},
      {inside_near_edge, 0.01, FALSE, "positive: within 10 m inside counts as outside"},
      {P(0.05, 0.05), 0.01, TRUE, "positive: the middle stays inside"},
      {outside_near_edge, 0.01, FALSE, "positive: outside stays outside"},
      {outside_near_edge, NAN, FALSE, "non-finite: the exact test"},
  };
  // The ring is passed open, with four corners; the side from the last corner back to the first is
  // implied.
  for (const Case& c : cases) EXPECT_EQ(geoPtInPoly(c.p, ring, 4, c.tolerance), c.inside) << c.what;
  // Fewer than three corners enclose nothing, and a null ring is answered FALSE even with a
  // negative tolerance.
  EXPECT_FALSE(geoPtInPoly(P(0.05, 0.05), ring, 2, 0.0));
  EXPECT_FALSE(geoPtInPoly(P(0.05, 0.05), nullptr, 4, -1.0));
}

// A random simple ring: a star around a centre with random radii at increasing angles (often concave).
std::vector<geoPoint> Star(std::mt19937& rng, double lat, double lon, double size, int n) {
  // Jitter below 0.8 keeps the angles strictly increasing, so the sides cannot cross: with n = 4,
  // corner 0 falls in 0 to 72 degrees and corner 1 in 90 to 162. The minimum radius of 0.2 keeps
  // corners off the centre.
  std::uniform_real_distribution<double> radius(0.2, 1.0), jitter(0.0, 0.8);
  std::vector<geoPoint> ring;
  for (int k = 0; k < n; ++k) {
    const double angle = 2.0 * M_PI * (k + jitter(rng)) / n;
    const double r = size * radius(rng);
    ring.push_back(P(lat + r * std::sin(angle), lon + r * std::cos(angle)));
  }
  return ring;
}

TEST(SarnexOverlap, AgreesWithABruteForceGrid) {
  std::mt19937 rng(17);
  // Each star reaches at most 0.01 degree from its centre, so offsets of up to 0.02 on both axes
  // produce overlapping pairs as well as separate ones.
  std::uniform_real_distribution<double> offset(-0.02, 0.02);
  int overlapping = 0, apart = 0;
  for (int i = 0; i < 200; ++i) {
    const auto a = Star(rng, 0.0, 0.0, 0.01, 3 + static_cast<int>(rng() % 6));
    const auto b = Star(rng, offset(rng), offset(rng), 0.01, 3 + static_cast<int>(rng() % 6));
    // The grid: any packed point inside both rings means shared area.
    const geoRect box = geoLineSingleMBR(a.data(), static_cast<int32_t>(a.size()));
    bool shared = false;
    // About 60 samples a side. The minimum of 1 matters for a box under 60 units wide, where the
    // division gives 0 and the loop would not advance.
    const uint32_t step_x = std::max<uint32_t>(1, (box.p2.x - box.p1.x) / 60);
    const uint32_t step_y = std::max<uint32_t>(1, (box.p2.y - box.p1.y) / 60);
    for (uint32_t x = box.p1.x; x <= box.p2.x && !shared; x += step_x) {
      for (uint32_t y = box.p1.y; y <= box.p2.y && !shared; y += step_y) {
        shared = geoPtInPolyPlanar({x, y}, a.data(), static_cast<int32_t>(a.size())) &&
                 geoPtInPolyPlanar({x, y}, b.data(), static_cast<int32_t>(b.size()));
      }
    }
    const BOOL answer = geoOverlappingPolys(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()));
    // The answer must not depend on which ring comes first.
    EXPECT_EQ(answer, geoOverlappingPolys(b.data(), static_cast<int32_t>(b.size()), a.data(), static_cast<int32_t>(a.size())));
    // The grid proves overlap but not separation, because a thin overlap can fall between samples.
    // A TRUE answer without a grid hit is therefore neither a failure nor counted.
    if (shared) {
      EXPECT_TRUE(answer) << i;
      ++overlapping;
    } else if (!answer) {
      ++apart;
    }
  }
  // Guards against the random cases drifting to one kind, which would leave the other untested.
  EXPECT_GT(overlapping, 20);
  EXPECT_GT(apart, 20);
}

TEST(SarnexOverlap, ContainmentAndTheRectangleRing) {
  // A record ring that encloses the whole query rectangle (five corners, closed) overlaps it.
  const geoPoint rect_ring[] = {P(1, 0), P(1, 1), P(0, 1), P(0, 0), P(1, 0)};
  // No side of this ring crosses the rectangle, so looking for crossing sides alone would miss the
  // overlap. The small ring below is the same case the other way round, lying wholly within the
  // rectangle.
  const geoPoint big[] = {P(5, -5), P(5, 5), P(-5, 5), P(-5, -5)};
  const geoPoint small[] = {P(0.5, 0.4), P(0.6, 0.5), P(0.5, 0.6)};
  const geoPoint far[] = {P(3, 3), P(3, 4), P(4, 4)};
  EXPECT_TRUE(geoOverlappingPolys(big, 4, rect_ring, 5));
  EXPECT_TRUE(geoOverlappingPolys(rect_ring, 5, big, 4));
  EXPECT_TRUE(geoOverlappingPolys(small, 3, rect_ring, 5));
  EXPECT_FALSE(geoOverlappingPolys(far, 3, rect_ring, 5));
  EXPECT_FALSE(geoOverlappingPolys(far, 2, rect_ring, 5));
  EXPECT_FALSE(geoOverlappingPolys(nullptr, 3, rect_ring, 5));
}

TEST(SarnexTagPoint, StrictlyInsideConcaveRings) {
  std::mt19937 rng(23);
  int done = 0;
  for (int i = 0; i < 300; ++i) {
    const auto ring = Star(rng, 10.0, 20.0, 0.01, 3 + static_cast<int>(rng() % 10));
    geoPoint tag{};
    ASSERT_TRUE(polyTagPoint(ring.data(), static_cast<int32_t>(ring.size()), &tag)) << i;
    EXPECT_TRUE(geoPtInPolyPlanar(tag, ring.data(), static_cast<int32_t>(ring.size())));
    // A positive tolerance counts points close to the boundary as outside, so 1e-9 km, one
    // micrometre, is enough to reject a tag lying on a side.
    EXPECT_TRUE(geoPtInPoly(tag, ring.data(), static_cast<int32_t>(ring.size()), 1e-9)) << "not on the boundary";
    ++done;
  }
  EXPECT_EQ(done, 300);
}

TEST(SarnexTagPoint, CentroidOutsideUsesTheWidestRun) {
  // A C shape opening east: its centroid lies in the mouth, outside the ring.
  const geoPoint c_shape[] = {P(0, 0), P(0, 3), P(1, 3), P(1, 1), P(2, 1), P(2, 3), P(3, 3), P(3, 0)};
  geoPoint tag{};
  ASSERT_TRUE(polyTagPoint(c_shape, 8, &tag));
  EXPECT_TRUE(geoPtInPoly(tag, c_shape, 8, 1e-6));
  EXPECT_NEAR(geoPointLatitude(tag), 1.5, 0.01) << "on the centroid's row";
  EXPECT_LT(geoPointLongitude(tag), 1.0) << "in the back of the C";
}

TEST(SarnexTagPoint, DegenerateRings) {
  const geoPoint line[] = {P(0, 0), P(1, 1), P(2, 2)};
  // Preset so that the check below shows the refused calls left it alone.
  geoPoint tag{7, 7};
  EXPECT_FALSE(polyTagPoint(line, 3, &tag)) << "zero area";
  EXPECT_FALSE(polyTagPoint(line, 2, &tag));
  EXPECT_FALSE(polyTagPoint(nullptr, 4, &tag));
  EXPECT_EQ(tag, (geoPoint{7, 7}));
  // Raw packed units: the only whole-unit points of this triangle are its three corners, so it has
  // area but no place for a tag.
  const geoPoint tiny[] = {{100, 100}, {101, 100}, {100, 101}};
  EXPECT_FALSE(polyTagPoint(tiny, 3, &tag)) << "no packed point strictly inside";
}

}  // namespace
