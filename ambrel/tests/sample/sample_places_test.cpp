// The manager end to end on the project's sample data (build/sample-data, made by scripts/sample-data with
// the locator files of qvloc): the reference load, the Portland list, an unambiguous Bangor, a region
// restriction, the ZIP look-ups and every subdivision of the generated ISO table.
#include <ambrel/qvl_mgr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

const std::string kReference = std::string(QUORVEL_SAMPLE_DATA) + "/reference";

struct SampleMgr {
  CQVLMgr mgr;
  CString err;
  bool ready = false;
  SampleMgr() {
    if (!std::filesystem::exists(kReference + "/Place.idx")) return;
    CString errors;
    EXPECT_EQ(mgr.SetRefDir(kReference.c_str(), errors), CQVLMgr::kRefDirOk) << errors.str();
    EXPECT_EQ(mgr.AddSource(kReference.c_str(), err), 1) << err.str();
    ready = true;
  }
};

#define REQUIRE_LOCATOR_FILES(t) \
  if (!(t).ready) GTEST_SKIP() << "no locator files in " << kReference << " (qvloc was not built)"

}  // namespace

TEST(SamplePlaces, PortlandListAndBangor) {
  SampleMgr t;
  REQUIRE_LOCATOR_FILES(t);
  CQVLQueryPlace& q = t.mgr.m_queryPlaceA;
  q.Clear();
  q.m_strName = "Portland";
  q.m_strCountry = "US";
  q.m_nResultType = 1;
  q.m_nNamesBefore = 2;
  q.m_nNamesAfter = 7;
  ASSERT_EQ(t.mgr.DoQuery(1, t.err), 1) << t.err.str();
  std::string list;
  for (int i = 0; i < t.mgr.GetNameResultCount(); ++i) {
    CString name;
    t.mgr.GetNameResults()[i]->FormatSelf(name, QVL_FORMAT_NAME);
    list += (i == t.mgr.GetCurrentNameResultIndex() ? "*" : "") + name.str() + ";";
  }
  EXPECT_NE(list.find("*Portland, ME (US);Portland, OR (US);Portland, TX (US);"), std::string::npos) << list;

  q.Clear();
  q.m_strName = "Bangor";
  q.m_strCountry = "US";
  q.m_strState = "ME";
  q.m_nResultType = 3;
  ASSERT_EQ(t.mgr.DoQuery(1, t.err), 1);
  EXPECT_EQ(t.mgr.GetUnambiguousNameResult().m_strName, "Bangor");

  // A region restriction to the US finds no British town.
  t.mgr.SetPlacenameRegionRestrictions("US");
  q.Clear();
  q.m_strName = "Portland";
  q.m_nResultType = 1;
  q.m_nNamesAfter = 20;
  ASSERT_EQ(t.mgr.DoQuery(1, t.err), 1);
  for (int i = 0; i < t.mgr.GetNameResultCount(); ++i) EXPECT_EQ(t.mgr.GetNameResults()[i]->m_strCountry, "US");
}

TEST(SamplePlaces, ZIPCode) {
  SampleMgr t;
  REQUIRE_LOCATOR_FILES(t);
  CString town, state;
  t.mgr.FormatZIPTownAndState(4101, town, state, t.err);
  EXPECT_EQ(town, "Portland");
  EXPECT_EQ(state, "ME");
  geoRect box{};
  ASSERT_TRUE(t.mgr.FindUSZIPCodeMBR(4101, box, t.err)) << t.err.str();
  // The ZIP's point (43.6615 N, 70.2553 W) lies in its box.
  const uint32_t x = static_cast<uint32_t>((-70.2553 + 256.0) * 8388608.0);
  const uint32_t y = static_cast<uint32_t>((256.0 - 43.6615) * 8388608.0);
  EXPECT_LE(box.p1.x, x);
  EXPECT_GE(box.p2.x, x);
  EXPECT_LE(box.p1.y, y);
  EXPECT_GE(box.p2.y, y);
}

TEST(SamplePlaces, EverySubdivisionIsAValidStateCode) {
  SampleMgr t;
  REQUIRE_LOCATOR_FILES(t);
  std::ifstream in(kReference + "/ISOsub.tab");
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.rfind("adm1\t", 0) != 0) continue;
    const size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
    const std::string country = line.substr(a + 1, b - a - 1), code = line.substr(b + 1, c - b - 1);
    if (code.size() > 3) continue;
    CString state = code.c_str();
    t.mgr.ValidateOrClearStateCode(state, country.c_str());
    EXPECT_EQ(state.str(), code) << country;
    ++checked;
  }
  EXPECT_GT(checked, 1000);
  CString bad = "ZZ";
  t.mgr.ValidateOrClearStateCode(bad, "US");
  EXPECT_TRUE(bad.IsEmpty());
}

// Ten kilometres around Portland, ME: the box query finds exactly the points of the whole source extent
// that lie in the box (at the smallest, middle and largest useful magnification whose extent query stays within the tile bound).
TEST(SamplePlaces, PointsAroundPortlandMatchTheWholeExtent) {
  SampleMgr t;
  REQUIRE_LOCATOR_FILES(t);
  CQVLQueryPlace& p = t.mgr.m_queryPlaceA;
  p.Clear();
  p.m_strName = "Portland";
  p.m_strCountry = "US";
  p.m_strState = "ME";
  p.m_nResultType = 3;
  ASSERT_EQ(t.mgr.DoQuery(1, t.err), 1) << t.err.str();
  QVLPackedPoint centre{};
  t.mgr.GetUnambiguousNameResult().GetCenter(centre);
  ASSERT_TRUE(QVLIsValidLatitude(centre.y));
  // About 10 km: 0.09 degrees of latitude, 0.125 of longitude at 43.7 degrees north.
  const geoRect box{{centre.x - 524288, centre.y - 377487}, {centre.x + 524288, centre.y + 377487}};
  geoRect extent{};
  ASSERT_TRUE(t.mgr.GetCurrentSpatialExtent(extent));
  CQVLQuerySpatial& q = t.mgr.m_querySpatial;
  auto run = [&](const geoRect& b, int16_t mag, std::set<uint32_t>& ids) {
    q.Clear();
    q.m_nResultType = 5;
    q.m_nMag = mag;
    if (!q.AddMBR(b.p1.x, b.p1.y, b.p2.x, b.p2.y) || t.mgr.DoQuery(5, t.err) != 1 || !t.err.IsEmpty()) return false;
    for (int i = 0; i < t.mgr.GetSpatialResultCount(); ++i) {
      QVLPackedPoint c{};
      t.mgr.GetSpatialResults()[i]->GetCenter(c);
      if (c.x >= box.p1.x && c.x <= box.p2.x && c.y >= box.p1.y && c.y <= box.p2.y) ids.insert(t.mgr.GetSpatialResults()[i]->m_nID);
    }
    return true;
  };
  int checked = 0;
  size_t near = 0;
  const int32_t low = t.mgr.GetMinUsefulSpatialMag(), high = t.mgr.GetMaxUsefulSpatialMag();
  for (int32_t m : {low, (low + high) / 2, high}) {
    const int16_t mag = static_cast<int16_t>(m);
    std::set<uint32_t> all, around;
    if (!run(extent, mag, all)) continue;  // the whole extent passes the tile bound at this magnification
    ASSERT_TRUE(run(box, mag, around)) << t.err.str();
    EXPECT_EQ(around, all) << "magnification " << mag;
    near = std::max(near, around.size());
    ++checked;
  }
  EXPECT_GT(checked, 0);
  EXPECT_GT(near, 0u);
}
