// The user edits end to end over the sample locator files (build/sample-data): a moved and renamed city
// in the ID and spatial answers, a new point in its box, a record deleted by another program, and the
// locators' own answers with the use-user-edits flag clear.
#include <ambrel/qvl_mgr.h>
#include <plat/testing/environment.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::string kSample = QUORVEL_SAMPLE_DATA;
const std::string kReference = kSample + "/reference";
const std::string kTemplate = kSample + "/poi/UserEdits.template.db";

geoPoint at(double lat, double lon) {
  geoPoint p{};
  geoPointFromDegrees(lat, lon, &p);
  return p;
}

geoRect around(double lat, double lon) {
  const geoPoint a = at(lat + 0.01, lon - 0.01), b = at(lat - 0.01, lon + 0.01);
  return geoRect{{a.x, a.y}, {b.x, b.y}};
}

class SampleUserEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kReference + "/Place.idx")) << "no locator files in " << kReference;
    ASSERT_TRUE(fs::exists(kTemplate)) << "no " << kTemplate << " (scripts/sample-data makes it)";
    CString errors, err;
    ASSERT_NE(mgr_.SetRefDir(kReference.c_str(), errors), CQVLMgr::kRefDirErrors) << errors.str();
    ASSERT_EQ(mgr_.AddSource(kReference.c_str(), err), 1) << err.str();
    db_ = (dir_ / "UserEdits.db").string();
    ASSERT_EQ(mgr_.SetExceptionDatabase(0, kTemplate.c_str(), db_.c_str(), 0, 1, err), 1) << err.str();
    // Portland, ME as the locators answer it.
    CQVLQueryPlace& q = mgr_.m_queryPlaceA;
    q.Clear();
    q.m_strName = "Portland";
    q.m_strCountry = "US";
    q.m_strState = "ME";
    q.m_nResultType = 3;
    ASSERT_EQ(mgr_.DoQuery(1, err), 1) << err.str();
    city_ = mgr_.GetUnambiguousNameResult();
    ASSERT_NE(city_.m_nID, 0u);
  }
  std::vector<CQVLResult> by_id(uint32_t id, bool edits) {
    CQVLQueryIDList& q = mgr_.m_queryIDList;
    q.Clear();
    q.m_nResultType = 1;
    q.m_bUseUserEdits = edits ? 1 : 0;
    q.m_ids.Add(id);
    CString err;
    mgr_.DoQuery(3, err);
    EXPECT_TRUE(err.IsEmpty()) << err.str();
    return collect(mgr_.GetIDResults());
  }
  std::vector<CQVLResult> in_box(const geoRect& b, bool edits) {
    CQVLQuerySpatial& q = mgr_.m_querySpatial;
    q.Clear();
    q.m_nResultType = 2;
    q.m_nMag = 10;
    q.m_bUseUserEdits = edits ? 1 : 0;
    EXPECT_TRUE(q.AddMBR(b.p1.x, b.p1.y, b.p2.x, b.p2.y));
    CString err;
    mgr_.DoQuery(5, err);
    EXPECT_TRUE(err.IsEmpty()) << err.str();
    return collect(mgr_.GetSpatialResults());
  }
  static std::vector<CQVLResult> collect(CQVLResultArray& a) {
    std::vector<CQVLResult> out;
    for (int i = 0; i < a.GetSize(); ++i)
      if (a[i]) out.push_back(*a[i]);
    return out;
  }
  static const CQVLResult* find(const std::vector<CQVLResult>& v, uint32_t id) {
    for (const auto& r : v)
      if (r.m_nID == id) return &r;
    return nullptr;
  }
  plat::testing::ScratchDir dir_;
  CQVLMgr mgr_;
  std::string db_;
  CQVLResult city_;
};

TEST_F(SampleUserEdits, AMovedAndRenamedCityInTheAnswers) {
  QVLPackedPoint c{};
  city_.GetCenter(c);
  double lat = 0, lon = 0;
  QVLPackedToDegrees(c.x, c.y, &lat, &lon);
  const geoRect oldBox = around(lat, lon);
  ASSERT_NE(find(in_box(oldBox, true), city_.m_nID), nullptr);

  const geoPoint moved = at(43.7, -70.25);
  ASSERT_TRUE(mgr_.UpdateObject(city_.m_nID, "Harbour", moved, city_.GetFC(TRUE), 6, -1, -1, nullptr))
      << mgr_.GetLastUserEditError().str();
  auto ids = by_id(city_.m_nID, true);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0].m_strName, CString("Harbour"));
  EXPECT_EQ(ids[0].m_nLat1, moved.y);
  EXPECT_EQ(ids[0].m_nLon1, moved.x);
  EXPECT_EQ(ids[0].m_nEditChanges, 6u);  // moved and renamed, the type kept

  EXPECT_EQ(find(in_box(oldBox, true), city_.m_nID), nullptr);
  const auto newPlace = in_box(around(43.7, -70.25), true);
  const CQVLResult* there = find(newPlace, city_.m_nID);
  ASSERT_NE(there, nullptr);
  EXPECT_EQ(there->m_strName, CString("Harbour"));
  EXPECT_EQ(there->m_nEditChanges, 6u);

  // With the flag clear the answers are the locators' own.
  ids = by_id(city_.m_nID, false);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0].m_strName, city_.m_strName);
  EXPECT_NE(find(in_box(oldBox, false), city_.m_nID), nullptr);
  EXPECT_EQ(find(in_box(around(43.7, -70.25), false), city_.m_nID), nullptr);
}

TEST_F(SampleUserEdits, ANewPointAppearsAndADeletedOneGoes) {
  const geoPoint p = at(47.141, 9.521);
  ASSERT_TRUE(mgr_.UpdateObject(11990001u, "Test Caf\xE9", p, 0x08815000u, 0, -1, -1, nullptr));
  const auto box = in_box(around(47.141, 9.521), true);
  const CQVLResult* found = find(box, 11990001u);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->m_strName, CString("Test Caf\xE9"));
  // Another program marks it deleted.
  const std::string cmd = "sqlite3 '" + db_ + "' 'UPDATE Points SET Alive = 0 WHERE ID = 11990001'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(find(in_box(around(47.141, 9.521), true), 11990001u), nullptr);
}

// A point the user made, with its height in its name, reads the same by ID as by area: the name in the
// user's units (as the locators give theirs), the same place.
TEST_F(SampleUserEdits, AnEditedPointReadsTheSameByIDAndByArea) {
  mgr_.SetCurUnitSystem(1);  // feet
  ASSERT_TRUE(mgr_.UpdateObject(11990002u, "Test Peak 1000 m", at(47.15, 9.53), 0x08813810u, 0, -1, -1, nullptr))
      << mgr_.GetLastUserEditError().str();
  const auto ids = by_id(11990002u, true);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0].m_strName, CString("Test Peak 3281 ft"));
  const auto box = in_box(around(47.15, 9.53), true);
  const CQVLResult* inBox = find(box, 11990002u);
  ASSERT_NE(inBox, nullptr);
  EXPECT_EQ(inBox->m_strName, ids[0].m_strName);
  EXPECT_EQ(inBox->m_nLat1, ids[0].m_nLat1);
  EXPECT_EQ(inBox->m_nLon1, ids[0].m_nLon1);
  // The city held by the spatial file and by an edit: the edit's name both ways; by ID the change bits
  // tell what the edit changed against the file (moved and renamed: 6, as the edit recorded them).
  ASSERT_TRUE(mgr_.UpdateObject(city_.m_nID, "Harbour", at(43.7, -70.25), city_.GetFC(TRUE), 6, -1, -1, nullptr));
  const auto city = by_id(city_.m_nID, true);
  const auto cityBox = in_box(around(43.7, -70.25), true);
  const CQVLResult* cityInBox = find(cityBox, city_.m_nID);
  ASSERT_EQ(city.size(), 1u);
  ASSERT_NE(cityInBox, nullptr);
  EXPECT_EQ(city[0].m_strName, cityInBox->m_strName);
  EXPECT_EQ(city[0].m_nEditChanges, 6u);
  EXPECT_EQ(city[0].m_nEditChanges, cityInBox->m_nEditChanges);
}

// A folder without spatial files still answers by ID the points the user made: with its spatial locator
// holding no source, and with no spatial locator at all.
TEST(SampleUserEditsNoSpatial, APointTheUserMadeIsFoundByID) {
  plat::testing::ScratchDir dir;
  const fs::path reference = dir / "reference";
  fs::create_directories(reference);
  for (const auto& entry : fs::directory_iterator(kReference)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("SpLoc", 0) != 0) fs::copy(entry.path(), reference / name, fs::copy_options::recursive);
  }
  for (bool withoutLocator : {false, true}) {
    SCOPED_TRACE(withoutLocator ? "no spatial locator" : "a spatial locator without sources");
    auto mgr = std::make_unique<CQVLMgr>();
    CString errors, err;
    ASSERT_NE(mgr->SetRefDir(reference.string().c_str(), errors), CQVLMgr::kRefDirErrors) << errors.str();
    ASSERT_EQ(mgr->AddSource(reference.string().c_str(), err), 1) << err.str();
    if (withoutLocator) mgr->EstablishLocators(1, 1, 0);
    ASSERT_EQ(mgr->HasSpatialLocator(), withoutLocator ? FALSE : TRUE);
    const std::string db = (dir / (withoutLocator ? "UserEdits2.db" : "UserEdits1.db")).string();
    ASSERT_EQ(mgr->SetExceptionDatabase(0, kTemplate.c_str(), db.c_str(), 0, 1, err), 1) << err.str();
    ASSERT_TRUE(mgr->UpdateObject(11990003u, "Test Mill", at(47.16, 9.54), 0x08815000u, 0, -1, -1, nullptr));
    CQVLQueryIDList& q = mgr->m_queryIDList;
    q.Clear();
    q.m_nResultType = 1;
    q.m_bUseUserEdits = 1;
    q.m_ids.Add(11990003u);
    mgr->DoQuery(3, err);
    ASSERT_TRUE(err.IsEmpty()) << err.str();
    ASSERT_EQ(mgr->GetIDResults().GetSize(), 1);
    ASSERT_NE(mgr->GetIDResults()[0], nullptr);
    EXPECT_EQ(mgr->GetIDResults()[0]->m_strName, CString("Test Mill"));
  }
}

}  // namespace
