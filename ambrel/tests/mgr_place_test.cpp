// The place-name query through the manager over place files written by locfiles::WritePlace: the name
// window, the same-name run, stop letters, unambiguous answers, shifting, the progress callback and its
// refusals, the abbreviation rule and the name cache.
#include "mgr_fixture.h"

#include <ambrel/qvl_exception.h>
#include <ambrel/qvl_mgr.h>
#include <locfiles/locfiles.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using ambrel_test::RefFolder;

namespace {

QVLPlaceRecord Place(const char* name, const char* country, const char* state, uint32_t id) {
  QVLPlaceRecord r;
  r.m_strName = name;
  r.m_strCountry = country;
  r.m_strState = state;
  r.m_nID = id;
  r.m_nLat1 = r.m_nLat2 = 0x70000000u + id;
  r.m_nLon1 = r.m_nLon2 = 0x60000000u + id;
  r.m_nTypeCode = 0x0501;
  return r;
}

std::vector<QVLPlaceRecord> Records() {
  return {Place("Augusta", "US", "ME", 1),   Place("Bangor", "US", "ME", 2),   Place("Bath", "US", "ME", 3),
          Place("Portland", "US", "ME", 10), Place("Portland", "US", "OR", 11), Place("Portland", "US", "TX", 12),
          Place("Portland", "GB", "", 9),    Place("Portsmouth", "US", "NH", 13), Place("Quincy", "US", "MA", 14),
          Place("Rockland", "US", "ME", 15), Place("Saco", "US", "ME", 16),   Place("Salem", "US", "OR", 17),
          Place("St Albans", "US", "VT", 18), Place("Topsham", "US", "ME", 19)};
}

// A manager over the reference fixture and a place file of three records a block.
struct PlaceMgr {
  RefFolder ref;
  plat::testing::ScratchDir places;
  CQVLMgr mgr;
  CString err;

  explicit PlaceMgr(uint8_t processorMinor = 26, const std::vector<QVLPlaceRecord>& records = Records()) {
    locfiles::PlaceOptions o;
    o.blockSize = 3;
    o.phrases.phrases = {"", "Port", "land"};
    o.phrases.timestamp = 22;  // the fixture's "PlWords.tab"
    o.versionMinor = processorMinor;
    std::string werror;
    EXPECT_TRUE(locfiles::WritePlace(places.path().string(), records, o, werror)) << werror;
    CString errors;
    EXPECT_EQ(mgr.SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirOk) << errors.str();
    EXPECT_EQ(mgr.SetSources(places.path().string().c_str(), "", "", err), 1) << err.str();
  }
  CQVLQueryPlace& Query(const char* name, int32_t before, int32_t after, int32_t max, int16_t span = 100) {
    CQVLQueryPlace& q = mgr.m_queryPlaceA;
    q.Clear();
    q.m_strName = name;
    q.m_nResultType = 1;
    q.m_nNamesBefore = before;
    q.m_nNamesAfter = after;
    q.m_nMaxResults = max;
    q.m_nForwardSpan = q.m_nBackSpan = span;
    return q;
  }
  // "name state" of each name result, "*" before the current one.
  std::string List() {
    std::string out;
    for (int i = 0; i < mgr.GetNameResultCount(); ++i) {
      const CQVLResult& r = *mgr.GetNameResults()[i];
      if (!out.empty()) out += ", ";
      if (i == mgr.GetCurrentNameResultIndex()) out += "*";
      out += r.m_strName.str() + (r.m_strState.IsEmpty() ? "" : " " + r.m_strState.str());
    }
    return out;
  }
};

}  // namespace

TEST(ManagerPlaceQuery, NameWindows) {
  PlaceMgr t;
  struct Case {
    const char* name;
    int32_t before, after, max;
    int16_t span;
    std::string list;
  };
  const Case cases[] = {
      {"Portland", 2, 3, 4, 100, "*Portland ME, Portland OR, Portland TX, Portsmouth NH"},
      {"Portland", 0, 0, -1, 100, "*Portland ME, Portland OR, Portland TX"},
      {"Portland", 5, 5, 3, 100, "*Portland ME, Portland OR, Portland TX"},
      {"Quincy", 2, 1, -1, 100, "Portland TX, Portsmouth NH, *Quincy MA, Rockland ME"},
      {"bath", 5, 1, -1, 100, "Augusta ME, Bangor ME, *Bath ME, Portland ME"},
      // Letters one step on each side: names from O up to but not including Q.
      {"Portland", 2, 7, -1, 1, "*Portland ME, Portland OR, Portland TX, Portsmouth NH"},
      {"Salem", 1, 5, -1, 1, "Saco ME, *Salem OR, St Albans VT"},
      {"", 2, 2, -1, 1, ""},
  };
  for (const Case& c : cases) {
    t.Query(c.name, c.before, c.after, c.max, c.span).m_strCountry = "us";
    EXPECT_EQ(t.mgr.DoQuery(1, t.err), 1) << c.name;
    EXPECT_TRUE(t.err.IsEmpty()) << t.err.str();
    EXPECT_EQ(t.List(), c.list) << c.name << " " << c.before << "/" << c.after << "/" << c.max;
  }
  // The country code was validated and upper-cased in place.
  EXPECT_EQ(t.mgr.m_queryPlaceA.m_strCountry, "US");
  // An empty name stops at the source's own low and high characters.
  EXPECT_FALSE(t.mgr.m_queryPlaceA.m_strStopBack.IsEmpty());
  EXPECT_NE(t.mgr.m_queryPlaceA.m_strStopForward, CString('Z', 256));
  // Without a country the British Portland comes first.
  t.Query("Portland", 0, 0, 1);
  EXPECT_EQ(t.mgr.DoQuery(1, t.err), 1);
  EXPECT_EQ(t.List(), "*Portland");
  // The region restriction keeps it out.
  t.mgr.SetPlacenameRegionRestrictions("us");
  t.Query("Portland", 0, 0, 1);
  EXPECT_EQ(t.mgr.DoQuery(1, t.err), 1);
  EXPECT_EQ(t.List(), "*Portland ME");
}

TEST(ManagerPlaceQuery, UnambiguousAnswers) {
  PlaceMgr t;
  struct Case {
    const char* name;
    const char* state;
    uint32_t id;
  };
  for (const Case& c : {Case{"Bangor", "me", 2}, Case{"Portland", "", 0}, Case{"Portland", "OR", 11},
                        Case{"Portsm", "", 13}, Case{"Nowhere", "", 0}}) {
    CQVLQueryPlace& q = t.Query(c.name, 0, 0, -1);
    q.m_nResultType = 3;
    q.m_strCountry = "US";
    q.m_strState = c.state;
    EXPECT_EQ(t.mgr.DoQuery(1, t.err), 1);
    EXPECT_EQ(t.mgr.GetUnambiguousNameResult().m_nID, c.id) << c.name;
    EXPECT_EQ(t.mgr.GetNameResultCount(), 0);
  }
}

TEST(ManagerPlaceQuery, AbbreviationRuleFollowsTheProcessorVersion) {
  for (uint8_t minor : {26, 25}) {
    PlaceMgr t(minor);
    float oldest = 0, newest = 0;
    t.mgr.GetPlaceProcessorVersion(oldest, newest);
    EXPECT_FLOAT_EQ(newest, 2.0f + minor * 0.01f);
    for (const char* name : {"st.-albans", "St. Albans", "ST.albans"}) {
      CQVLQueryPlace& q = t.Query(name, 0, 0, -1);
      q.m_nResultType = 3;
      EXPECT_EQ(t.mgr.DoQuery(4 - 3, t.err), 1);
      EXPECT_EQ(t.mgr.GetUnambiguousNameResult().m_nID, minor == 26 ? 18u : 0u) << name << " " << int(minor);
    }
  }
}

// The writer stores names of 2.26 and later normalised, so any typed form of the prefix finds them;
// before 2.26 a name is stored and found as written.
TEST(ManagerPlaceQuery, WriterNormalisesAbbreviationsFromVersion226) {
  std::vector<QVLPlaceRecord> records = Records();
  records.push_back(Place("St. Louis", "US", "MO", 30));
  records.push_back(Place("Mt.-Vernon", "US", "WA", 31));
  records.push_back(Place("Fort St. John", "CA", "BC", 32));
  struct Case {
    uint8_t minor;
    const char* typed;
    uint32_t id;
    const char* stored;
  };
  const Case cases[] = {{26, "St. Louis", 30, "St Louis"}, {26, "st-louis", 30, "St Louis"},
                        {26, "St Louis", 30, "St Louis"},  {26, "Mt Vernon", 31, "Mt Vernon"},
                        {26, "MT.-VERNON", 31, "Mt Vernon"}, {26, "Fort St John", 32, "Fort St John"},
                        {25, "St. Louis", 30, "St. Louis"}, {25, "St Louis", 0, ""},
                        {25, "Mt.-Vernon", 31, "Mt.-Vernon"}};
  for (const Case& c : cases) {
    PlaceMgr t(c.minor, records);
    CQVLQueryPlace& q = t.Query(c.typed, 0, 0, -1);
    q.m_nResultType = 3;
    EXPECT_EQ(t.mgr.DoQuery(1, t.err), 1);
    const CQVLResult& r = t.mgr.GetUnambiguousNameResult();
    EXPECT_EQ(r.m_nID, c.id) << c.typed << " " << int(c.minor);
    if (c.id) {
      EXPECT_EQ(r.m_strName, c.stored) << c.typed;
    }
  }
}

TEST(ManagerPlaceQuery, Shifting) {
  PlaceMgr t;
  t.Query("Portland", 1, 1, -1).m_strCountry = "US";
  ASSERT_EQ(t.mgr.DoQuery(1, t.err), 1);
  EXPECT_EQ(t.List(), "Bath ME, *Portland ME, Portland OR, Portland TX");
  EXPECT_TRUE(t.mgr.bCanShiftPlacenameForward());
  EXPECT_EQ(t.mgr.ShiftCurrentQueryName(0, t.err), 1);
  EXPECT_EQ(t.List(), "Bath ME, *Portland ME, Portland OR, Portland TX");
  EXPECT_EQ(t.mgr.ShiftCurrentQueryName(2, t.err), 1);
  EXPECT_EQ(t.List(), "Portland ME, *Portland OR, Portland TX");
  // Forward from the last listed name (Portland TX) three names on, across blocks.
  EXPECT_EQ(t.mgr.ShiftCurrentQueryName(5, t.err), 1);
  EXPECT_EQ(t.List(), "Quincy MA, *Rockland ME, Saco ME");
  // Backward from the first listed name.
  EXPECT_EQ(t.mgr.ShiftCurrentQueryName(-3, t.err), 1);
  EXPECT_EQ(t.List(), "Portland ME, *Portland OR, Portland TX");
  // At the end of the list the last name stays the match.
  EXPECT_EQ(t.mgr.ShiftCurrentQueryName(50, t.err), 1);
  EXPECT_EQ(t.List(), "St Albans VT, *Topsham ME");
  EXPECT_EQ(t.mgr.ShiftCurrentQueryName(-50, t.err), 1);
  EXPECT_EQ(t.List(), "*Augusta ME, Bangor ME");
}

// With the keep-list flag set a completed shift still shows only the new window, its match current; both
// shift directions stay open whatever the walk met.
TEST(ManagerPlaceQuery, ShiftingWithTheKeepListFlag) {
  PlaceMgr t;
  t.Query("Portland", 1, 1, -1).m_strCountry = "US";
  ASSERT_EQ(t.mgr.DoQuery(1, t.err), 1);
  t.mgr.m_queryPlaceA.m_bKeepList = 1;
  EXPECT_EQ(t.mgr.ShiftCurrentQueryName(2, t.err), 1);
  EXPECT_EQ(t.List(), "Portland ME, *Portland OR, Portland TX");
  EXPECT_EQ(t.mgr.ShiftCurrentQueryName(5, t.err), 1);
  EXPECT_EQ(t.List(), "Quincy MA, *Rockland ME, Saco ME");
  EXPECT_EQ(t.mgr.ShiftCurrentQueryName(-50, t.err), 1);
  EXPECT_EQ(t.List(), "*Augusta ME, Bangor ME");
  EXPECT_TRUE(t.mgr.bCanShiftPlacenameForward());
  EXPECT_TRUE(t.mgr.bCanShiftPlacenameBackward());
}

namespace {

// The progress callback of the tests: calls `body` and answers its result.
std::function<int32_t(QVLInternalOp, double, const CString&)> g_progress;
int32_t Progress(CWnd*, QVLInternalOp op, double fraction, const CString& text) {
  return g_progress ? g_progress(op, fraction, text) : 0;
}

}  // namespace

TEST(ManagerPlaceQuery, ProgressInterruptAndRefusedCalls) {
  PlaceMgr t;
  t.mgr.SetProgressCallbackPlace(&Progress, nullptr);
  int calls = 0;
  std::vector<std::string> texts;
  g_progress = [&](QVLInternalOp op, double, const CString& text) {
    EXPECT_EQ(op, 1);
    texts.push_back(text.str());
    ++calls;
    return 0;
  };
  t.Query("Portland", 2, 2, -1).m_strCountry = "US";
  EXPECT_EQ(t.mgr.DoQuery(1, t.err), 1);
  EXPECT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "");  // the final report
  const int full = calls;

  // An interrupt while the names before are gathered leaves the current index on the match.
  for (int stopAt = 1; stopAt <= full; ++stopAt) {
    calls = 0;
    g_progress = [&](QVLInternalOp, double, const CString&) { return ++calls >= stopAt ? 1 : 0; };
    t.Query("Portland", 2, 2, -1).m_strCountry = "US";
    EXPECT_EQ(t.mgr.DoQuery(1, t.err), 0) << stopAt;
    if (t.mgr.GetNameResultCount() > 0) {
      ASSERT_NE(t.mgr.GetCurrentNameResult(), nullptr);
    }
  }
  // Inside a callback the manager refuses queries, sources and clearing.
  g_progress = [&](QVLInternalOp, double, const CString&) {
    CString inner;
    EXPECT_EQ(t.mgr.DoQuery(1, inner), 0);
    EXPECT_FALSE(inner.IsEmpty());
    EXPECT_EQ(t.mgr.ShiftCurrentQueryName(1, inner), 0);
    EXPECT_EQ(t.mgr.AddSource(t.places.path().string().c_str(), inner), 0);
    EXPECT_EQ(t.mgr.SetRefDir(t.ref.path().c_str(), inner), CQVLMgr::kRefDirErrors);
    t.mgr.Clear();
    t.mgr.Reset();
    EXPECT_TRUE(t.mgr.HasPlaceLocator());
    return 0;
  };
  t.Query("Portland", 2, 2, -1).m_strCountry = "US";
  EXPECT_EQ(t.mgr.DoQuery(1, t.err), 1);
  EXPECT_EQ(t.List(), "Bangor ME, Bath ME, *Portland ME, Portland OR, Portland TX");
  g_progress = nullptr;

  // Empty ID-list and spatial queries run nothing and leave the name results; so do unknown codes.
  EXPECT_EQ(t.mgr.DoQuery(5, t.err), 1);
  EXPECT_EQ(t.mgr.DoQuery(3, t.err), 1);
  EXPECT_EQ(t.mgr.DoQuery(9, t.err), 1);
  EXPECT_TRUE(t.err.IsEmpty());
  EXPECT_EQ(t.mgr.GetNameResultCount(), 5);
}

TEST(ManagerPlaceQuery, NameCache) {
  PlaceMgr t;
  t.Query("Portland", 0, 0, -1).m_strCountry = "US";
  ASSERT_EQ(t.mgr.DoQuery(1, t.err), 1);
  ASSERT_NE(t.mgr.FindCachedIDResult(11), nullptr);
  EXPECT_EQ(t.mgr.FindCachedIDResult(11)->m_strState, "OR");
  t.mgr.DeleteCachedResult(11);
  EXPECT_EQ(t.mgr.FindCachedIDResult(11), nullptr);
  EXPECT_NE(t.mgr.FindCachedIDResult(12), nullptr);
  // A size change rebuilds it empty; size 0 turns it off.
  t.mgr.SetNameCacheParameters(10, 5);
  EXPECT_EQ(t.mgr.FindCachedIDResult(12), nullptr);
  t.mgr.SetNameResultCacheSize(0);
  CQVLResult r;
  r.m_nID = 77;
  t.mgr.CacheResult(r);
  EXPECT_EQ(t.mgr.FindCachedIDResult(77), nullptr);
  EXPECT_EQ(t.mgr.SetCurrentNameResultIndex(99), -1);
  EXPECT_EQ(t.mgr.GetCurrentNameResult(), nullptr);
  CString text;
  EXPECT_EQ(t.mgr.SetCurrentNameResultIndex(1), 1);
  EXPECT_EQ(t.mgr.FormatCurrentNameResult(text, QVL_FORMAT_NAME), 1);
  EXPECT_EQ(text, "Portland, OR (US)");
}

TEST(ManagerPlaceQuery, IDListReadsEachPlaceBlockOnce) {
  PlaceMgr t;
  CQVLQueryIDList& q = t.mgr.m_queryIDList;
  q.Clear();
  q.m_nResultType = 1;
  q.m_bNameExits = 0;  // found results are cached
  // Blocks of three in name order: (Augusta 1, Bangor 2, Bath 3), (Portland 9, 10, 11), (Portland 12,
  // Portsmouth, Quincy), (Rockland, Saco, Salem 17), (St Albans 18, Topsham 19): five blocks hold the IDs.
  for (UINT id : {19u, 2u, 11u, 1u, 999u, 10u, 18u, 3u, 12u, 17u}) q.m_ids.Add(id);
  const uint64_t before = t.mgr.GetDecodedPlaceBlockCount();
  ASSERT_EQ(t.mgr.DoQuery(3, t.err), 1);
  EXPECT_TRUE(t.err.IsEmpty()) << t.err.str();
  EXPECT_EQ(t.mgr.GetDecodedPlaceBlockCount() - before, 5u);
  const std::vector<std::pair<uint32_t, const char*>> expected = {
      {1, "Augusta"}, {2, "Bangor"}, {3, "Bath"}, {10, "Portland"}, {11, "Portland"},
      {12, "Portland"}, {17, "Salem"}, {18, "St Albans"}, {19, "Topsham"}, {999, nullptr}};
  ASSERT_EQ(t.mgr.GetIDResultCount(), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const CQVLResult* r = t.mgr.GetIDResults()[static_cast<int>(i)];
    if (!expected[i].second) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    ASSERT_NE(r, nullptr) << expected[i].first;
    EXPECT_EQ(r->m_nID, expected[i].first);
    EXPECT_EQ(r->m_strName, expected[i].second);
  }
  EXPECT_EQ(t.mgr.GetIDResults()[4]->m_strState, "OR");
  // Now every found ID is cached: the same query reads no block.
  const uint64_t cached = t.mgr.GetDecodedPlaceBlockCount();
  q.Clear();
  q.m_nResultType = 1;
  q.m_bNameExits = 0;
  for (UINT id : {10u, 11u, 12u, 1u}) q.m_ids.Add(id);
  ASSERT_EQ(t.mgr.DoQuery(3, t.err), 1);
  EXPECT_EQ(t.mgr.GetDecodedPlaceBlockCount(), cached);
  EXPECT_EQ(t.mgr.GetIDResultCount(), 4);
}
