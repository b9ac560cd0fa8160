// The manager over the points of interest of the OpenStreetMap extracts (fixtures osm_pois_<extract>,
// written by `qvloc osm` with their phrase, area-code and ISO tables; the type table is the project's): every point is found by a spatial query of a small
// box around its own point and by an ID-list query, at its own place.
#include <ambrel/qvl_mgr.h>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class ManagerOsmPoints : public testing::TestWithParam<const char*> {};

TEST_P(ManagerOsmPoints, FoundByBoxAndByID) {
  const std::string folder = std::string(AMBREL_OSM_DIR) + "/" + GetParam();
  std::ifstream report(folder + "/osm-report.tsv");
  if (!report) GTEST_SKIP() << "no extract for " << GetParam() << " in ../shared/data/osm";
  // The reference folder: the extract's tables and the project's type table.
  plat::testing::ScratchDir ref;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".tab") std::filesystem::copy_file(e.path(), ref.path() / e.path().filename());
  for (const char* name : {"LocatorCodes.tab", "vpmap.tab", "ignorekeys.tab"})
    std::filesystem::copy_file(std::string(AMBREL_TYPES_DIR) + "/" + name, ref.path() / name);
  CQVLMgr mgr;
  CString err;
  ASSERT_EQ(mgr.SetRefDir(ref.path().string().c_str(), err), CQVLMgr::kRefDirOk) << err.str();
  ASSERT_EQ(mgr.SetSources("", "", folder.c_str(), err), 1) << err.str();
  std::vector<uint32_t> ids;
  std::string line;
  while (std::getline(report, line)) {
    if (line.empty() || line[0] == '#') continue;
    uint32_t id = 0;
    std::istringstream(line) >> id;
    ids.push_back(id);
  }
  ASSERT_GT(ids.size(), 50u);

  CQVLQueryIDList& byID = mgr.m_queryIDList;
  byID.Clear();
  byID.m_nResultType = 2;
  for (uint32_t id : ids) byID.m_ids.Add(id);
  ASSERT_EQ(mgr.DoQuery(3, err), 1);
  ASSERT_TRUE(err.IsEmpty()) << err.str();
  ASSERT_EQ(mgr.GetIDResultCount(), static_cast<int32_t>(ids.size()));  // the report names each point once
  std::vector<CQVLResult> found;
  for (int i = 0; i < mgr.GetIDResultCount(); ++i) {
    const CQVLResult* r = mgr.GetIDResults()[i];
    ASSERT_NE(r, nullptr) << "ID " << byID.m_ids[i];
    EXPECT_TRUE(r->bHasLoc());
    EXPECT_FALSE(r->m_strName.IsEmpty());
    found.push_back(*r);
  }

  CQVLQuerySpatial& q = mgr.m_querySpatial;
  for (const CQVLResult& r : found) {
    q.Clear();
    q.m_nResultType = 5;
    q.m_nMag = static_cast<int16_t>(mgr.GetMaxUsefulSpatialMag());
    ASSERT_TRUE(q.AddMBR(r.m_nLon1 - 100, r.m_nLat1 - 100, r.m_nLon1 + 100, r.m_nLat1 + 100));
    ASSERT_EQ(mgr.DoQuery(5, err), 1);
    ASSERT_TRUE(err.IsEmpty()) << err.str();
    bool hit = false;
    for (int k = 0; k < mgr.GetSpatialResultCount() && !hit; ++k) hit = mgr.GetSpatialResults()[k]->m_nID == r.m_nID;
    EXPECT_TRUE(hit) << "ID " << r.m_nID << " " << r.m_strName.str();
  }
}

INSTANTIATE_TEST_SUITE_P(Extracts, ManagerOsmPoints, testing::Values("monaco", "liechtenstein", "baltimore"));
