// Spatial queries through the manager against brute forces over the writer's input: seeded random boxes
// and magnifications over both hemispheres (one SpLoc file per layer, written by locfiles::WriteSpatial),
// boxes across the equator and split at ±180°, both tile modes, the type-4 record counts, name order,
// route corridors (boxes from geoLineMBR) in route order, and the interrupt.
#include "locator_fixture.h"
#include "mgr_fixture.h"

#include <ambrel/qvl_mgr.h>
#include <locfiles/locfiles.h>
#include <sarnex/sarnex.h>

#include <gtest/gtest.h>
#include <plat/text/ansi.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

using ambrel_test::RefFolder;

namespace {

using ambrel_test::PackX;
using ambrel_test::PackY;

// Packed y grows southward, so p1 is the north-west corner and p2 the south-east one. All four
// edges count as inside. Nothing wraps at ±180°, so a box across the date line must come as two.
bool Inside(const locfiles::SpatialPoint& p, const geoRect& b) {
  return p.x >= b.p1.x && p.x <= b.p2.x && p.y >= b.p1.y && p.y <= b.p2.y;
}

// The manager takes a plain function pointer, which cannot carry a lambda's captures, so the
// callback forwards to this global. While it is empty the answer is 0 and the query goes on.
std::function<int32_t()> g_spatialProgress;
int32_t SpatialProgress(CWnd*, QVLInternalOp, double, const CString&) {
  return g_spatialProgress ? g_spatialProgress() : 0;
}

// Builds one world of points, writes it as two spatial files and opens them through a manager,
// keeping the same points in memory for the brute force. Members are destroyed in reverse order,
// so the manager goes before the folders it reads from.
struct WorldMgr {
  RefFolder ref;
  plat::testing::ScratchDir data;
  CQVLMgr mgr;
  CString err;
  std::vector<locfiles::SpatialPoint> points;

  WorldMgr() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> lon(-179.99, 179.99), lat(0.01, 79.0), unit(0.0, 1.0);
    std::vector<locfiles::SpatialPoint> layers[2];
    // IDs count up without repeats, so a set of IDs stands for a set of points.
    uint32_t id = 300000;
    auto add = [&](double la, double lo) {
      locfiles::SpatialPoint p;
      p.id = id++;
      p.x = PackX(lo);
      p.y = PackY(la);
      p.typeCode = 0x0420;
      // The 3600 points share 53 names, so name order has many ties: 300000 and 300053 are both
      // "Spot 20".
      p.name = "Spot " + std::to_string(p.id % 53);
      // Negative latitudes go to the second file, all others to the first; `points` keeps both
      // halves together.
      layers[la < 0 ? 1 : 0].push_back(p);
      points.push_back(p);
    };
    // Each point draws its longitude first, then its latitude, in separate statements: the order of a
    // call's arguments is the compiler's choice, and every compiler must see the same world.
    for (int i = 0; i < 3000; ++i) {
      const double lo = lon(rng);
      add(i % 2 ? lat(rng) : -lat(rng), lo);
    }
    // Clusters at the equator and on both sides of the date line.
    for (int i = 0; i < 300; ++i) {
      const double lo = lon(rng);
      // Gives latitudes from -2 to 2 degrees, so neighbours fall into different files.
      add((unit(rng) - 0.5) * 4.0, lo);
    }
    for (int i = 0; i < 300; ++i) {
      // Odd turns land within 3 degrees west of the line, from 176.99 to 179.99, and even turns
      // within 3 degrees east of it.
      const double lo = i % 2 ? 179.99 - unit(rng) * 3 : -179.99 + unit(rng) * 3;
      add((unit(rng) - 0.5) * 60.0, lo);
    }
    for (int layer = 0; layer < 2; ++layer) {
      locfiles::SpatialOptions o;
      // The two files need their own number and layer: the north is file 1 on layer 0, the south
      // file 2 on layer 1.
      o.number = layer + 1;
      o.layer = static_cast<uint8_t>(layer);
      o.level = 10;
      o.phrases.timestamp = 11;  // the fixture's "SpWords.tab"
      std::string werror;
      EXPECT_TRUE(locfiles::WriteSpatial(data.path().string(), layers[layer], o, werror)) << werror;
    }
    CString errors;
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // set-up is reported here and the test carries on.
    EXPECT_EQ(mgr.SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirOk) << errors.str();
    EXPECT_EQ(mgr.SetSources("", "", data.path().string().c_str(), err), 1) << err.str();
  }
  // A point lying in two of the boxes is still listed once, because the IDs go into a set.
  std::set<uint32_t> BruteForce(const CQVLGeoRectArray& boxes) const {
    std::set<uint32_t> ids;
    for (const auto& p : points)
      for (int b = 0; b < boxes.GetSize(); ++b)
        if (Inside(p, boxes[b])) ids.insert(p.id);
    return ids;
  }
  std::set<uint32_t> Found() {
    std::set<uint32_t> ids;
    for (int i = 0; i < mgr.GetSpatialResultCount(); ++i) ids.insert(mgr.GetSpatialResults()[i]->m_nID);
    return ids;
  }
};

// A random search: one box, or two where it crosses ±180°.
void RandomBoxes(std::mt19937& rng, CQVLQuerySpatial& q) {
  // Latitude and longitude are the south-west corner and `size` is the side in degrees.
  std::uniform_real_distribution<double> lat(-75.0, 75.0), lon(-180.0, 180.0), size(0.05, 25.0);
  std::uniform_int_distribution<int> kind(0, 3);
  const double s = size(rng);
  double la = lat(rng), lo = lon(rng);
  // The two draws are independent: about a quarter of the searches straddle the equator, a quarter
  // are placed on the date line, and a few do both.
  if (kind(rng) == 0) la = -s / 2;  // across the equator
  if (kind(rng) == 0) lo = 180.0 - s / 2;  // across the date line
  const double top = std::min(la + s, 79.5), east = lo + s;
  // With s = 10 and lo = 175 the east edge is 185, past the limit, so one box runs from 175 to the
  // largest packed x and the other from the smallest to 185 - 360 = -175.
  if (east <= 179.999) {
    q.AddMBR(PackX(lo), PackY(top), PackX(east), PackY(la));
  } else {
    q.AddMBR(PackX(lo), PackY(top), QVL_MAX_RECT_X, PackY(la));
    q.AddMBR(QVL_MIN_X, PackY(top), PackX(east - 360.0), PackY(la));
  }
}

}  // namespace

TEST(ManagerSpatialProperties, BoxesInBothHemispheresEqualTheBruteForce) {
  WorldMgr t;
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> mag(1, 31);
  int nonEmpty = 0, both = 0;
  for (int k = 0; k < 40; ++k) {
    CQVLGeoRectArray boxes;
    {
      CQVLQuerySpatial probe;
      // A throwaway query collects the boxes so that both tile modes search the very same ones.
      RandomBoxes(rng, probe);
      boxes.Copy(probe.m_boxes);
    }
    const int16_t m = static_cast<int16_t>(mag(rng));
    const std::set<uint32_t> expected = t.BruteForce(boxes);
    // Counts the searches that should find something; without the check at the end, a run of empty
    // boxes would pass and prove nothing.
    nonEmpty += !expected.empty();
    std::set<uint32_t> modes[2];
    for (int32_t tileMode : {1, 0}) {
      CQVLQuerySpatial& q = t.mgr.m_querySpatial;
      q.Clear();
      q.m_bTileMode = tileMode;
      q.m_nMag = m;
      q.m_nResultType = 5;
      // Must follow Clear, which empties the query shared by all the searches.
      q.m_boxes.Copy(boxes);
      ASSERT_EQ(t.mgr.DoQuery(5, t.err), 1);
      ASSERT_TRUE(t.err.IsEmpty()) << t.err.str();
      modes[tileMode] = t.Found();
      EXPECT_EQ(t.mgr.GetSpatialFoundCount(), t.mgr.GetSpatialResultCount());
      both += q.m_bNorth && q.m_bSouth;
      // Every result carries its point.
      for (int i = 0; i < t.mgr.GetSpatialResultCount(); ++i) EXPECT_TRUE(t.mgr.GetSpatialResults()[i]->bHasLoc());
    }
    EXPECT_EQ(modes[1], expected) << "search " << k;
    // One mode is held against the brute force and the other against the first, which ties both to
    // the expected set.
    EXPECT_EQ(modes[0], modes[1]) << "search " << k;
  }
  EXPECT_GT(nonEmpty, 20);
  // Both tile modes add to this count, so a value above 4 means at least three different searches
  // reached into both hemispheres.
  EXPECT_GT(both, 4);
}

TEST(ManagerSpatialProperties, CountOnlyAddsUpTheRecordsOfTheSearchedTiles) {
  WorldMgr t;
  std::mt19937 rng(9);
  for (int k = 0; k < 20; ++k) {
    for (int32_t tileMode : {1, 0}) {
      CQVLQuerySpatial& q = t.mgr.m_querySpatial;
      q.Clear();
      q.m_bTileMode = tileMode;
      q.m_nMag = 12;
      q.m_nResultType = 4;
      // Works on a copy of the generator so that both tile modes draw the same boxes; the original
      // moves on only after the second mode.
      std::mt19937 same = rng;
      RandomBoxes(same, q);
      ASSERT_EQ(t.mgr.DoQuery(5, t.err), 1);
      EXPECT_EQ(t.mgr.GetSpatialResultCount(), 0);
      // The tiles the query searched (per box in per-box mode, so a tile may count twice) and the points
      // the writer put into each.
      CQVLGeoRectArray tiles;
      t.mgr.GetCurrentSpatialQueryTileMBRs(tiles);
      int32_t sum = 0;
      // Counts against the tiles and not the boxes: result type 4 adds up whole tiles, including
      // points that lie outside the requested box.
      for (int i = 0; i < tiles.GetSize(); ++i)
        for (const auto& p : t.points) sum += Inside(p, tiles[i]);
      EXPECT_EQ(t.mgr.GetSpatialFoundCount(), sum) << "search " << k << " tile mode " << tileMode;
      if (tileMode == 0) rng = same;
    }
  }
}

TEST(ManagerSpatialProperties, NameOrderAndInterrupt) {
  WorldMgr t;
  CQVLQuerySpatial& q = t.mgr.m_querySpatial;
  q.Clear();
  q.m_nMag = 8;
  q.m_nResultType = 7;
  // The box spans the equator, so the names from both files must be merged into one order.
  q.AddMBR(PackX(-40), PackY(30), PackX(40), PackY(-30));
  ASSERT_EQ(t.mgr.DoQuery(5, t.err), 1);
  ASSERT_GT(t.mgr.GetSpatialResultCount(), 30);
  EXPECT_EQ(t.Found(), t.BruteForce(q.m_boxes));
  // Neighbours may compare equal, since many points share a name.
  for (int i = 1; i < t.mgr.GetSpatialResultCount(); ++i)
    EXPECT_LE(_mbsicoll(t.mgr.GetSpatialResults()[i - 1]->m_strName, t.mgr.GetSpatialResults()[i]->m_strName), 0);

  // A stop from the host's callback: answer 1, no results, no message, nothing counted.
  t.mgr.SetProgressCallbackSpatial(&SpatialProgress, nullptr);
  int calls = 0;
  // The first call lets the query go on and the second stops it, so the stop comes while the
  // search is under way. The box from the query above is still in place, as nothing cleared it.
  g_spatialProgress = [&] { return ++calls >= 2 ? 1 : 0; };
  q.m_nResultType = 5;
  EXPECT_EQ(t.mgr.DoQuery(5, t.err), 1);
  EXPECT_TRUE(t.err.IsEmpty()) << t.err.str();
  EXPECT_EQ(t.mgr.GetSpatialResultCount(), 0);
  EXPECT_EQ(t.mgr.GetSpatialFoundCount(), 0);
  EXPECT_GE(calls, 2);
  // The lambda refers to the local `calls`, so it must not outlive this test.
  g_spatialProgress = nullptr;
}

TEST(ManagerSpatialProperties, CorridorsEqualTheBruteForceInRouteOrder) {
  WorldMgr t;
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> lat(-60.0, 60.0), lon(-170.0, 160.0), step(-3.0, 3.0), width(5.0, 150.0);
  int found = 0;
  for (int k = 0; k < 12; ++k) {
    CQVLQuerySpatial& q = t.mgr.m_querySpatial;
    q.Clear();
    q.m_nMag = 10;
    q.m_nResultType = 5;
    q.m_dCorridorKm = width(rng);
    // The first route crosses the equator.
    double la = k == 0 ? -4.0 : lat(rng), lo = lon(rng);
    // On the first route the eight latitudes run from -4 to 3 in steps of one degree, so the line
    // passes the equator at its fifth point. Longitudes never decrease, which keeps the routes
    // heading east.
    for (int i = 0; i < 8; ++i) {
      geoPoint point{PackX(lo), PackY(la)};
      q.m_route.Add(point);
      la += k == 0 ? 1.0 : step(rng);
      lo += std::abs(step(rng));
    }
    ASSERT_EQ(t.mgr.DoQuery(5, t.err), 1);
    ASSERT_TRUE(t.err.IsEmpty()) << t.err.str();
    // The test adds no boxes itself; the query derives them from the route and the corridor width.
    ASSERT_GT(q.m_boxes.GetSize(), 0);
    std::set<uint32_t> expected;
    for (const auto& p : t.points) {
      geoPoint nearest{};
      int32_t segment = -1;
      const double d = geoDistanceToLine(geoPoint{p.x, p.y}, q.m_route.GetData(), q.m_route.GetSize(), &nearest, &segment);
      // The corridor is judged by the true distance to the line, so points that lie in a box but
      // too far from the route must be absent.
      if (d <= q.m_dCorridorKm) expected.insert(p.id);
    }
    EXPECT_EQ(t.Found(), expected) << "route " << k;
    found += static_cast<int>(expected.size());
    // Route order: by segment, then by the distance from that segment's start.
    const CQVLResultArray& r = t.mgr.GetSpatialResults();
    // Segments count from 1: segment 3 starts at m_route[2]. A number outside the route falls back
    // to the first point. The pair compares the segment first and the distance only on a tie.
    auto key = [&](const CQVLResult* x) {
      const int32_t s = x->m_nRouteSegment;
      const geoPoint start = q.m_route[s >= 1 && s < q.m_route.GetSize() ? s - 1 : 0];
      QVLPackedPoint c{};
      x->GetCenter(c);
      return std::make_pair(s, geoDistance(start, geoPoint{c.x, c.y}));
    };
    for (int i = 1; i < r.GetSize(); ++i) EXPECT_LE(key(r[i - 1]), key(r[i])) << "route " << k << " at " << i;
  }
  EXPECT_GT(found, 20);
}

// Both points lie in the box. Type 5 returns them without needing a name, while type 6 stops at
// the unnamed one: the call still answers 1, but with a message and no results, so the return
// value alone does not tell success.
TEST(ManagerSpatialProperties, ResultType6NeedingNamesEndsWithTheNotImplementedText) {
  RefFolder ref;
  plat::testing::ScratchDir data;
  std::vector<locfiles::SpatialPoint> points(2);
  points[0] = {PackX(-70.0), PackY(43.0), 0x0420, 400001, "Named"};
  points[1] = {PackX(-70.01), PackY(43.01), 0x0420, 400002, ""};  // no name: the run asks for one
  locfiles::SpatialOptions o;
  o.phrases.timestamp = 11;
  std::string werror;
  ASSERT_TRUE(locfiles::WriteSpatial(data.path().string(), points, o, werror)) << werror;
  CQVLMgr mgr;
  CString err;
  ASSERT_EQ(mgr.SetRefDir(ref.path().c_str(), err), CQVLMgr::kRefDirOk) << err.str();
  ASSERT_EQ(mgr.SetSources("", "", data.path().string().c_str(), err), 1) << err.str();
  CQVLQuerySpatial& q = mgr.m_querySpatial;
  for (int32_t type : {5, 6}) {
    q.Clear();
    q.m_nMag = 10;
    q.m_nResultType = type;
    q.AddMBR(PackX(-71), PackY(44), PackX(-69), PackY(42));
    EXPECT_EQ(mgr.DoQuery(5, err), 1);
    EXPECT_EQ(err, type == 6 ? "Ambrel option not implemented." : "") << type;
    EXPECT_EQ(mgr.GetSpatialResultCount(), type == 6 ? 0 : 2) << type;
    EXPECT_EQ(mgr.GetSpatialFoundCount(), type == 6 ? 0 : 2) << type;
  }
}
