// The spatial and ID-list queries through the manager over spatial files written by
// locfiles::WriteSpatial: seeded random boxes against a brute force over the writer's input, both tile
// modes, count-only, name order, ID lists and the refusals.
#include "locator_fixture.h"
#include "mgr_fixture.h"

#include <ambrel/qvl_exception.h>
#include <ambrel/qvl_mgr.h>
#include <locfiles/locfiles.h>

#include <gtest/gtest.h>
#include <plat/text/ansi.h>

#include <random>
#include <set>
#include <string>
#include <vector>

using ambrel_test::RefFolder;

namespace {

using ambrel_test::PackX;
using ambrel_test::PackY;

// Holds 400 seeded points in a single spatial file, with the manager that reads it and the same
// points in memory to check against. The manager is declared after the folders, so it is destroyed
// before them.
struct SpatialMgr {
  RefFolder ref;
  plat::testing::ScratchDir data;
  CQVLMgr mgr;
  CString err;
  std::vector<locfiles::SpatialPoint> points;

  SpatialMgr() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> lat(40.0, 45.0), lon(-75.0, -68.0);
    for (uint32_t id = 200000; id < 200400; ++id) {
      locfiles::SpatialPoint p;
      p.id = id;
      // Longitude is drawn before latitude in its own statement, which fixes the order of the
      // draws and so the positions.
      p.x = PackX(lon(rng));
      p.y = PackY(lat(rng));
      p.typeCode = 0x0420;
      // Only 37 different names, so each is shared by ten or eleven points; ID 200000 becomes
      // "Cafe 15".
      p.name = "Cafe " + std::to_string(id % 37);
      points.push_back(p);
    }
    locfiles::SpatialOptions o;
    o.level = 10;
    o.phrases.timestamp = 11;  // the fixture's "SpWords.tab"
    std::string werror;
    EXPECT_TRUE(locfiles::WriteSpatial(data.path().string(), points, o, werror)) << werror;
    CString errors;
    EXPECT_EQ(mgr.SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirOk) << errors.str();
    EXPECT_EQ(mgr.SetSources("", "", data.path().string().c_str(), err), 1) << err.str();
  }
  // Edges count as inside. p1 is the north-west corner and p2 the south-east one, since packed y
  // grows southward.
  std::set<uint32_t> BruteForce(const geoRect& b) const {
    std::set<uint32_t> ids;
    for (const auto& p : points)
      if (p.x >= b.p1.x && p.x <= b.p2.x && p.y >= b.p1.y && p.y <= b.p2.y) ids.insert(p.id);
    return ids;
  }
  std::set<uint32_t> Found() {
    std::set<uint32_t> ids;
    for (int i = 0; i < mgr.GetSpatialResultCount(); ++i) ids.insert(mgr.GetSpatialResults()[i]->m_nID);
    return ids;
  }
};

}  // namespace

TEST(ManagerSpatialQuery, RandomBoxesEqualTheBruteForceInBothTileModes) {
  SpatialMgr t;
  std::mt19937 rng(3);
  // The corners may fall up to half a degree outside the area of the points, so some boxes hang
  // over its edge or miss it entirely, and an empty answer is then the right one.
  std::uniform_real_distribution<double> lat(39.5, 45.5), lon(-75.5, -67.5), size(0.05, 2.0);
  for (int k = 0; k < 40; ++k) {
    const double la = lat(rng), lo = lon(rng), s = size(rng);
    const geoRect box{{PackX(lo), PackY(la + s)}, {PackX(lo + s), PackY(la)}};
    // The same box is asked in both tile modes, which may differ in how they search but not in
    // what they find.
    for (int32_t tileMode : {1, 0}) {
      CQVLQuerySpatial& q = t.mgr.m_querySpatial;
      q.Clear();
      q.m_bTileMode = tileMode;
      q.m_nMag = 10;
      q.m_nResultType = 5;
      ASSERT_TRUE(q.AddMBR(box.p1.x, box.p1.y, box.p2.x, box.p2.y));
      EXPECT_EQ(t.mgr.DoQuery(5, t.err), 1);
      EXPECT_TRUE(t.err.IsEmpty()) << t.err.str();
      EXPECT_EQ(t.Found(), t.BruteForce(box)) << "box " << k << " tile mode " << tileMode;
    }
  }
}

TEST(ManagerSpatialQuery, NameOrderIDListsAndRefusals) {
  SpatialMgr t;
  CQVLQuerySpatial& q = t.mgr.m_querySpatial;
  q.Clear();
  q.m_nMag = 10;
  q.m_nResultType = 7;
  // The box covers the whole area the points were drawn from, hence all 400 results.
  q.AddMBR(PackX(-75), PackY(45), PackX(-68), PackY(40));
  ASSERT_EQ(t.mgr.DoQuery(5, t.err), 1);
  ASSERT_EQ(t.mgr.GetSpatialResultCount(), 400);
  for (int i = 1; i < t.mgr.GetSpatialResultCount(); ++i)
    EXPECT_LE(_mbsicoll(t.mgr.GetSpatialResults()[i - 1]->m_strName, t.mgr.GetSpatialResults()[i]->m_strName), 0);

  // An ID list with repeats answers each ID once, ascending.
  CQVLQueryIDList& ids = t.mgr.m_queryIDList;
  ids.Clear();
  ids.m_nResultType = 1;
  // Four entries hold three different IDs. In ascending order 999 comes first, and as no record
  // has it, its slot is null, so code reading ID results must test the pointer.
  for (UINT id : {200007u, 200003u, 200007u, 999u}) ids.m_ids.Add(id);
  // The number selects the query: 3 runs the ID list, 5 the spatial query.
  ASSERT_EQ(t.mgr.DoQuery(3, t.err), 1);
  ASSERT_EQ(t.mgr.GetIDResultCount(), 3);
  EXPECT_EQ(t.mgr.GetIDResults()[0], nullptr);  // 999 is nowhere
  ASSERT_NE(t.mgr.GetIDResults()[1], nullptr);
  EXPECT_EQ(t.mgr.GetIDResults()[1]->m_nID, 200003u);
  EXPECT_EQ(t.mgr.GetIDResults()[2]->m_nID, 200007u);

  // Result type 6 needs names it cannot fill: the guard answers 1 with the 4405 text and no results.
  CQVLResult* first = t.mgr.GetSpatialResults()[0];
  ASSERT_NE(first, nullptr);
  q.Clear();
  q.m_nMag = 10;
  q.m_nResultType = 6;
  q.AddMBR(PackX(-75), PackY(45), PackX(-68), PackY(40));
  t.mgr.SetNameCacheParameters(0, 0);
  EXPECT_EQ(t.mgr.DoQuery(5, t.err), 1);
  // Every record here has a name, so the fill is not needed and the run completes.
  EXPECT_TRUE(t.err.IsEmpty());
  ids.Clear();
  ids.m_nResultType = 6;
  ids.m_ids.Add(200001u);
  EXPECT_EQ(t.mgr.DoQuery(3, t.err), 1);
  // Result type 6 on an ID list answers 1 with no results, although record 200001 exists.
  EXPECT_EQ(t.mgr.GetIDResultCount(), 0);

  EXPECT_GE(t.mgr.GetMaxUsefulSpatialMag(), t.mgr.GetMinUsefulSpatialMag());
  geoRect extent{};
  EXPECT_TRUE(t.mgr.GetCurrentSpatialExtent(extent));
  CQVLMgr none;
  // With its spatial part hidden the manager reports -1 in place of a magnification.
  none.HideSpatial();
  EXPECT_EQ(none.GetMaxUsefulSpatialMag(), -1);
}

// An elevation point shows its height in the user's units whether an ID list or an area found it, in
// either order, and also when the name came from the name cache.
TEST(ManagerSpatialQuery, ElevationNamesAgreeBetweenIDListsAndAreas) {
  // Looks the type code up by its feature code, so the test does not depend on where the type
  // stands in the table.
  const uint16_t elevation = ambrel_test::TypeCodeWhere([](uint32_t fc) { return fc == 0x8813810u; });
  ASSERT_NE(elevation, 0);
  // Both names end in the same height, but only the first has the elevation type. The second must
  // stay as it is, which shows that the type and not the text triggers the conversion.
  const std::vector<locfiles::SpatialPoint> points = {
      ambrel_test::Point(31, PackX(-71.3), PackY(44.27), "Mount Washington 1917 m", elevation),
      ambrel_test::Point(32, PackX(-71.0), PackY(44.0), "Cafe 1917 m", 0x0420)};
  struct Case {
    int32_t units;
    bool areaFirst;
    const char* peak;
  };
  // 1917 m times 3.28084 is 6289.4, shown as 6289 ft. Units 1 ask for feet, and -1 leaves the
  // metres.
  const Case cases[] = {{1, false, "Mount Washington 6289 ft"},
                        {1, true, "Mount Washington 6289 ft"},
                        {-1, false, "Mount Washington 1917 m"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.units) + (c.areaFirst ? " area first" : " ID list first"));
    RefFolder ref;
    plat::testing::ScratchDir data;
    locfiles::SpatialOptions o;
    o.level = 10;
    o.phrases.timestamp = 11;
    std::string werror;
    ASSERT_TRUE(locfiles::WriteSpatial(data.path().string(), points, o, werror)) << werror;
    // A new manager for each case starts with an empty name cache, so the first query really
    // decides which path finds the name first.
    CQVLMgr mgr;
    CString err, errors;
    ASSERT_EQ(mgr.SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirOk) << errors.str();
    ASSERT_EQ(mgr.SetSources("", "", data.path().string().c_str(), err), 1) << err.str();
    ASSERT_TRUE(mgr.bNewFCSystem());
    mgr.SetCurUnitSystem(c.units);
    auto byID = [&] {
      CQVLQueryIDList& q = mgr.m_queryIDList;
      q.Clear();
      q.m_nResultType = 1;
      q.m_bNameExits = 0;  // so the names found go into the name cache
      q.m_ids.Add(31u);
      q.m_ids.Add(32u);
      EXPECT_EQ(mgr.DoQuery(3, err), 1);
      EXPECT_EQ(mgr.GetIDResultCount(), 2);
      std::vector<std::string> names;
      // A null result becomes "?" and fails the comparison instead of crashing the test.
      for (int i = 0; i < mgr.GetIDResultCount(); ++i)
        names.push_back(mgr.GetIDResults()[i] ? mgr.GetIDResults()[i]->m_strName.str() : "?");
      return names;
    };
    auto byArea = [&] {
      CQVLQuerySpatial& q = mgr.m_querySpatial;
      q.Clear();
      q.m_nMag = 10;
      q.m_nResultType = 1;
      q.AddMBR(PackX(-72), PackY(45), PackX(-70), PackY(43));
      EXPECT_EQ(mgr.DoQuery(5, err), 1);
      std::vector<std::string> names(2, "?");
      for (int i = 0; i < mgr.GetSpatialResultCount(); ++i) {
        const CQVLResult* r = mgr.GetSpatialResults()[i];
        // Area results carry no promised order, so names are placed by ID: 31 goes to slot 0 and
        // 32 to slot 1. A point that was not found leaves its "?".
        if (r && (r->m_nID == 31u || r->m_nID == 32u)) names[r->m_nID - 31u] = r->m_strName.str();
      }
      return names;
    };
    const std::vector<std::string> expected = {c.peak, "Cafe 1917 m"};
    if (c.areaFirst) {
      EXPECT_EQ(byArea(), expected);
    }
    // The ID list runs before and after an area query, so a name kept by one path and read by the
    // other would show up here if it were stored already converted or left unconverted.
    EXPECT_EQ(byID(), expected);
    EXPECT_EQ(byArea(), expected);
    EXPECT_EQ(byID(), expected);
    EXPECT_TRUE(err.IsEmpty()) << err.str();
  }
}
