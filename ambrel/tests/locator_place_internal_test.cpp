// The place-name locator: blocks, cache, shifting, the name search, regions, stops and ID reads.
#include "fake_locator_host.h"
#include "locator_fixture.h"
#include "locator_place.h"

#include <plat/sys/fs_fault.h>
#include <plat/text/ansi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <random>
#include <string>

using ambrel_test::Place;
using ambrel_testing::FakeLocatorHost;
using plat::testing::ScratchDir;

namespace {

// A place locator over records written by locfiles::WritePlace into a scratch folder.
struct PlaceSet {
  explicit PlaceSet(const std::vector<QVLPlaceRecord>& records, uint32_t blockSize = 3,
                    const std::string& fixedCountry = "", uint8_t stateWidth = 2) {
    locfiles::PlaceOptions o;
    o.blockSize = blockSize;
    o.fixedCountry = fixedCountry;
    o.stateWidth = stateWidth;
    std::string werror;
    written = locfiles::WritePlace(dir.path().string(), records, o, werror);
    EXPECT_TRUE(written) << werror;
    loc = std::make_unique<CQVLPlace>(&host);
    loc->AddSource(dir.path().string().c_str(), error);
  }
  // The name search with no limit and no filter: the match's name and state, "" when none.
  std::string Find(const char* name, const char* state = "", const char* country = "",
                   BOOL* unambiguous = nullptr) {
    CQVLResult result;
    BOOL flag = FALSE;
    EXPECT_EQ(loc->FindPlacename(name, state, country, "", nullptr, result, flag, error), 1);
    if (unambiguous) *unambiguous = flag;
    if (!result.m_nID) return "";
    return std::string(result.m_strName) + "/" + std::string(result.m_strState) + "/" +
           std::string(result.m_strCountry);
  }
  std::string Current() const {
    QVLPlaceRecord r;
    return loc->GetCurrentRecord(r) ? std::string(r.m_strName) : "";
  }

  ScratchDir dir;
  FakeLocatorHost host;
  std::unique_ptr<CQVLPlace> loc;
  CString error;
  bool written = false;
};

std::vector<QVLPlaceRecord> Alphabet(int n) {
  std::vector<QVLPlaceRecord> out;
  for (int k = 0; k < n; ++k) {
    const std::string name = std::string("Town ") + static_cast<char>('A' + k / 26) + static_cast<char>('a' + k % 26);
    out.push_back(Place(name.c_str(), "US", "ME", 1000 + k, 0x70000000u + k, 0x70000000u));
  }
  return out;
}

}  // namespace

TEST(PlaceLocator, BlockSelectionAndShifting) {
  PlaceSet s(Alphabet(9));  // blocks: Aa-Ac, Ad-Af, Ag-Ai
  ASSERT_EQ(s.loc->GetPlacenameBlockCount(), 3);
  int32_t index = -1;
  s.loc->FindBlock(0, "Town Ad", index);
  EXPECT_EQ(index, 1);  // equal to a block's first name: that block
  s.loc->FindBlock(0, "Town Ac", index);
  EXPECT_EQ(index, 0);
  s.loc->FindBlock(0, "Aaa", index);
  EXPECT_EQ(index, 0);  // before every block
  s.loc->FindBlock(0, "Zzz", index);
  EXPECT_EQ(index, 2);

  EXPECT_EQ(s.Find("Town Ad"), "Town Ad/ME/US");
  EXPECT_EQ(s.loc->GetCurrentBlockIndex(), 1);
  EXPECT_EQ(s.loc->GetCurrentRecordIndex(), 0);
  EXPECT_TRUE(s.loc->ShiftCurrent(-1, s.error));  // into the previous block's last record
  EXPECT_EQ(s.Current(), "Town Ac");
  EXPECT_TRUE(s.loc->ShiftCurrent(+2, s.error));
  EXPECT_EQ(s.Current(), "Town Ae");
  EXPECT_TRUE(s.loc->ShiftCurrent(+5, s.error));  // clamped: a forward shift crosses one boundary at most
  EXPECT_EQ(s.Current(), "Town Ai");
  EXPECT_FALSE(s.loc->ShiftCurrent(+1, s.error));  // no next block
  EXPECT_EQ(s.Current(), "Town Ai");
  EXPECT_EQ(s.Find("Town Aa"), "Town Aa/ME/US");
  EXPECT_FALSE(s.loc->ShiftCurrent(-1, s.error));  // the first record of the first block
  EXPECT_EQ(s.Current(), "Town Aa");
  EXPECT_EQ(s.loc->GetCurrentBlockIndex(), 0);
}

TEST(PlaceLocator, CacheEvictsLeastRecentlyUsed) {
  PlaceSet s(Alphabet(12));  // four blocks
  CString& e = s.error;
  int32_t i = 0;
  auto block = [&](const char* name) { return s.loc->FindBlock(0, name, i); };
  const uint64_t start = s.loc->m_nDecodedBlocks;
  ASSERT_TRUE(s.loc->LoadBlock(block("Town Aa"), e));
  ASSERT_TRUE(s.loc->LoadBlock(block("Town Ad"), e));
  ASSERT_TRUE(s.loc->LoadBlock(block("Town Ag"), e));
  EXPECT_EQ(s.loc->m_nDecodedBlocks - start, 3u);
  ASSERT_TRUE(s.loc->LoadBlock(block("Town Aa"), e));  // reuse promotes block 0
  EXPECT_EQ(s.loc->m_nDecodedBlocks - start, 3u);
  ASSERT_TRUE(s.loc->LoadBlock(block("Town Aj"), e));  // evicts block 1, the least recently used
  EXPECT_EQ(s.loc->m_nDecodedBlocks - start, 4u);
  ASSERT_TRUE(s.loc->LoadBlock(block("Town Aa"), e));
  ASSERT_TRUE(s.loc->LoadBlock(block("Town Ag"), e));
  EXPECT_EQ(s.loc->m_nDecodedBlocks - start, 4u);
  ASSERT_TRUE(s.loc->LoadBlock(block("Town Ad"), e));
  EXPECT_EQ(s.loc->m_nDecodedBlocks - start, 5u);
  // Shifting inside cached blocks reads nothing.
  ASSERT_TRUE(s.loc->SetCurrentPosition(e, 1, 0));
  const uint64_t before = s.loc->m_nDecodedBlocks;
  for (int k = 0; k < 5; ++k) ASSERT_TRUE(s.loc->ShiftCurrent(+1, e));
  EXPECT_EQ(s.Current(), "Town Ai");
  EXPECT_EQ(s.loc->m_nDecodedBlocks, before);
}

TEST(PlaceLocator, NameSearchEdgeCases) {
  FakeLocatorHost regions;
  const std::vector<QVLPlaceRecord> records = {
      Place("Boston", "US", "MA", 1, 0x70000000u), Place("Bostonia", "AU", "NS", 2, 0x70000100u),
      Place("Boston", "US", "NY", 3, 0x70000200u), Place("Bostonia", "US", "MA", 4, 0x70000300u),
      Place("Springfield", "US", "IL", 5, 0x70000400u), Place("Springfield", "US", "MA", 6, 0x70000500u),
      Place("Springfield Lake", "US", "OH", 7, 0x70000600u), Place("Zeta", "GB", "ABD", 8, 0x70000700u),
      Place("Zeta", "GB", "GLG", 9, 0x70000800u),
  };
  PlaceSet s(records, 2, "", 3);
  s.host.regions = {{"GB", "ABD", "Aberdeen", "SCT"}, {"GB", "GLG", "Glasgow", "SCT"}, {"GB", "SCT", "Scotland", ""}};
  BOOL unambiguous = TRUE;
  struct Case {
    const char* name;
    const char* state;
    const char* country;
    std::string expected;
  };
  const Case cases[] = {
      {"Boston", "MA", "US", "Boston/MA/US"},
      {"Boston", "NY", "US", "Boston/NY/US"},  // the run starts in an earlier block
      {"Bostonia", "", "US", "Bostonia/MA/US"},
      {"Springfield", "MA", "", "Springfield/MA/US"},
      {"Zeta", "SCT", "GB", "Zeta/ABD/GB"},  // a sub-region matches its parent's code
      {"Zeta", "GLG", "GB", "Zeta/GLG/GB"},
      {"Zzz", "", "", "Zeta/ABD/GB"},  // after every record: the last record's run, from its start
  };
  for (const Case& c : cases) EXPECT_EQ(s.Find(c.name, c.state, c.country), c.expected) << c.name << c.state;

  EXPECT_EQ(s.Find("Zeta", "GLG", "", &unambiguous), "Zeta/GLG/GB");
  EXPECT_FALSE(unambiguous);  // the last record of the list
  // The key sorts after every record of its block: the match sorts before the searched name.
  EXPECT_EQ(s.Find("Spring", "MA", ""), "Bostonia/MA/US");
  // A result remembers where the scan stood.
  CQVLResult r;
  s.loc->FindPlacename("Boston", "NY", "US", "", nullptr, r, unambiguous, s.error);
  EXPECT_EQ(r.m_nScanBlock, 0);
  EXPECT_EQ(r.m_nScanRecord, 1);
}

TEST(PlaceLocator, Unambiguity) {
  PlaceSet s({Place("Springfield", "US", "IL", 5, 0x70000400u), Place("Springfield", "US", "MA", 6, 0x70000500u),
              Place("Springfield Lake", "US", "OH", 7, 0x70000600u)},
             10);
  BOOL unambiguous = TRUE;
  EXPECT_EQ(s.Find("Springfield", "", "", &unambiguous), "Springfield/IL/US");
  EXPECT_FALSE(unambiguous);  // the next qualifying record is Springfield, MA
  EXPECT_EQ(s.Find("Springfield", "MA", "", &unambiguous), "Springfield/MA/US");
  EXPECT_TRUE(unambiguous);  // the next qualifying one is Springfield Lake
  EXPECT_EQ(s.Find("Spring", "MA", "", &unambiguous), "Springfield/MA/US");
  EXPECT_FALSE(unambiguous);
  EXPECT_EQ(s.Find("Springfield Lake", "", "", &unambiguous), "Springfield Lake/OH/US");
  EXPECT_FALSE(unambiguous);  // the end of the list
  EXPECT_EQ(s.loc->GetCurrentRecordIndex(), 2);  // back at the match
}

TEST(PlaceLocator, FixedCountryPointsAndCorners) {
  std::vector<QVLPlaceRecord> records = {Place("Vaduz", "LI", "", 1), Place("Schaan", "LI", "", 2),
                                         Place("Balzers", "LI", "", 3)};
  records[1].m_nLat2 += 100;  // encoding 1
  records[1].m_nLon2 -= 20000;  // encoding 2
  records[2].m_nLat2 += 0x100000;  // encoding 3
  records[0].m_nZIP = 0x1ABCD;
  records[0].m_nFIPS = 77;
  PlaceSet s(records, 2, "LI", 1);
  EXPECT_EQ(s.Find("Vaduz"), "Vaduz//LI");
  CQVLResult r;
  ASSERT_TRUE(s.loc->GetCurrentResult(r));
  EXPECT_TRUE(r.bIsPoint());  // encoding 0
  EXPECT_EQ(r.m_nZIP, 0x1ABCDu);
  EXPECT_EQ(r.m_nFIPS, 77);
  for (const QVLPlaceRecord& want : records) {
    ASSERT_TRUE(s.loc->FindRecordByID(want.m_nID, r, s.error));
    EXPECT_EQ(r.m_nLat2, want.m_nLat2);
    EXPECT_EQ(r.m_nLon2, want.m_nLon2);
  }
}

TEST(PlaceLocator, RegionList) {
  PlaceSet s({Place("A", "US", "ME", 1)});
  s.host.regions = {{"GB", "ABD", "Aberdeen", "SCT"}, {"GB", "SCT", "Scotland", ""}};
  struct Case {
    std::vector<const char*> list;
    const char* country;
    const char* state;
    BOOL queryFlag;
    BOOL excluded;
  };
  const Case cases[] = {
      {{}, "CA", "", FALSE, FALSE},
      {{"US"}, "CA", "", FALSE, TRUE},
      {{"US"}, "us", "ME", FALSE, FALSE},
      {{"GBGLG", "GBSCT"}, "GB", "ABD", FALSE, FALSE},  // the parent's entry sorts after another
      {{"GBGLG"}, "GB", "ABD", FALSE, TRUE},
      {{"gbabd"}, "GB", "abd", FALSE, FALSE},
      {{"GBABD"}, "GB", "", FALSE, TRUE},
      {{"GBABD"}, "GB", "", TRUE, FALSE},  // the query flag: the two-letter prefix allows the country
  };
  for (const Case& c : cases) {
    s.loc->RegionList().RemoveAll();
    for (const char* e : c.list) s.loc->RegionList().Add(e);
    EXPECT_EQ(s.loc->RegionListExcludes(c.country, c.state, c.queryFlag), c.excluded)
        << c.country << c.state << c.queryFlag;
  }
  s.loc->RegionList().RemoveAll();
  s.loc->RegionList().Add("US");
  EXPECT_EQ(s.Find("A", "", "CA"), "");
}

TEST(PlaceLocator, StopCharactersDoNotDependOnSourceOrder) {
  struct Src {
    const char* first;
    const char* last;
  };
  const Src sources[] = {{"Boston", "Mystic"}, {"Dover", "Mystic"}, {"Camden", "Hull"}};
  int order[] = {0, 1, 2};
  std::string highStop, lowStop;
  do {
    FakeLocatorHost host;
    CQVLPlace loc(&host);
    std::vector<std::unique_ptr<ScratchDir>> dirs;
    for (int k : order) {
      dirs.push_back(std::make_unique<ScratchDir>());
      std::string werror;
      ASSERT_TRUE(locfiles::WritePlace(dirs.back()->path().string(),
                                       {Place(sources[k].first, "US", "MA", 1), Place(sources[k].last, "US", "MA", 2)},
                                       {}, werror));
      CString error;
      loc.AddSource(dirs.back()->path().string().c_str(), error);
    }
    // After M and every case of it, also for the source whose H equals the highest; before B likewise.
    EXPECT_EQ(loc.GetHighStop(), CString(host.NextASCIICharAfterNoCase('M')));
    EXPECT_EQ(loc.GetHighStop(), "n");
    EXPECT_EQ(loc.GetLowStop(), CString(host.NextASCIICharBeforeNoCase('B')));
    highStop = std::string(loc.GetHighStop());
  } while (std::next_permutation(std::begin(order), std::end(order)));
  // A source whose high character has no later character leaves the stop open, whatever the order.
  for (bool openFirst : {true, false}) {
    FakeLocatorHost host;
    CQVLPlace loc(&host);
    ScratchDir a, b;
    std::string werror;
    ASSERT_TRUE(locfiles::WritePlace(a.path().string(), {Place("Alpha", "US", "MA", 1), Place("Zug", "US", "MA", 2)},
                                     {}, werror));
    ASSERT_TRUE(locfiles::WritePlace(b.path().string(), {Place("Mystic", "US", "MA", 3)}, {}, werror));
    CString error;
    loc.AddSource((openFirst ? a : b).path().string().c_str(), error);
    loc.AddSource((openFirst ? b : a).path().string().c_str(), error);
    ASSERT_EQ(host.NextASCIICharAfterNoCase('Z'), 0);
    EXPECT_EQ(loc.GetHighStop(), "");
  }
}

TEST(PlaceLocator, EveryRecordFoundAndShiftsVisitWriterOrder) {
  std::mt19937 rng(26);
  const char* stems[] = {"San", "Santa", "St", "Sankt", "Östra", "Åre", "Eagle", "Élan", "Oak", "Oakland"};
  const char* countries[] = {"US", "CA", "GB", "CH"};
  const char* states[] = {"ME", "OR", "TX", "ABD", "Q", "ZH", ""};
  for (uint8_t width : {1, 2, 3, 4}) {
    std::vector<QVLPlaceRecord> records;
    for (uint32_t k = 0; k < 300; ++k) {
      std::string name = std::string(stems[rng() % 10]) + (rng() % 3 ? " " : "") +
                         static_cast<char>('a' + rng() % 4) + static_cast<char>('a' + rng() % 3);
      std::string state = states[rng() % 7];
      if (state.size() > width) state.resize(width);
      records.push_back(Place(name.c_str(), countries[rng() % 4], state.c_str(), 200000 + k, 0x60000000u + k * 16,
                              0x70000000u + (rng() % 1000)));
    }
    PlaceSet s(records, 16, "", width);
    std::vector<QVLPlaceRecord> sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QVLPlaceRecord& a, const QVLPlaceRecord& b) { return QVLPlaceRecordOrder(a, b) < 0; });
    for (size_t k = 0; k < sorted.size(); ++k) {
      const QVLPlaceRecord& want = sorted[k];
      CQVLResult r;
      BOOL unambiguous = FALSE;
      ASSERT_EQ(s.loc->FindPlacename(want.m_strName, want.m_strState, want.m_strCountry, "", nullptr, r, unambiguous,
                                     s.error),
                1);
      // The first record of the name's run that has this country and (when given) state.
      size_t first = k;
      while (first > 0 && _mbsicoll(sorted[first - 1].m_strName, want.m_strName) == 0) --first;
      while (_mbsicoll(sorted[first].m_strCountry, want.m_strCountry) != 0 ||
             (!want.m_strState.IsEmpty() && _mbsicoll(sorted[first].m_strState, want.m_strState) != 0))
        ++first;
      ASSERT_EQ(r.m_nID, sorted[first].m_nID) << want.m_strName << " " << want.m_strState << " " << want.m_strCountry;
    }
    // Shifting from the first record visits the writer's order, and back.
    CQVLResult r;
    BOOL unambiguous = FALSE;
    s.loc->FindPlacename("", "", "", "", nullptr, r, unambiguous, s.error);
    ASSERT_EQ(r.m_nID, sorted.front().m_nID);
    for (size_t k = 1; k < sorted.size(); ++k) {
      ASSERT_TRUE(s.loc->ShiftCurrent(+1, s.error));
      ASSERT_TRUE(s.loc->GetCurrentResult(r));
      ASSERT_EQ(r.m_nID, sorted[k].m_nID);
    }
    EXPECT_FALSE(s.loc->ShiftCurrent(+1, s.error));
    for (size_t k = sorted.size() - 1; k-- > 0;) {
      ASSERT_TRUE(s.loc->ShiftCurrent(-1, s.error));
      ASSERT_TRUE(s.loc->GetCurrentResult(r));
      ASSERT_EQ(r.m_nID, sorted[k].m_nID);
    }
    EXPECT_TRUE(s.loc->TestPlaceTable(s.error));
  }
}

TEST(PlaceLocator, IDsInCachedAndUncachedBlocks) {
  PlaceSet s(Alphabet(9));
  CDWordArray ids;
  for (uint32_t id : {1000u, 1002u, 1005u, 999u}) ids.Add(id);
  SortUniqueDWords(ids);  // 999 1000 1002 1005
  for (bool cached : {false, true}) {
    if (cached) s.Find("Town Aa");
    CQVLResultArray results;
    ASSERT_TRUE(s.loc->FindIDsInBlock(0, ids, results, s.error));
    ASSERT_EQ(results.GetSize(), 4);
    EXPECT_EQ(results[0], nullptr);
    ASSERT_NE(results[1], nullptr);
    EXPECT_EQ(results[1]->m_strName, "Town Aa");
    ASSERT_NE(results[2], nullptr);
    EXPECT_EQ(results[2]->m_strName, "Town Ac");
    EXPECT_EQ(results[3], nullptr);  // in block 1
    QVLDeleteResults(results);
  }
}

TEST(PlaceLocator, InterruptClearsTheResult) {
  PlaceSet s(Alphabet(9));
  for (int64_t at : {1, 2, 3}) {
    s.host.placeCalls = 0;
    s.host.stopPlaceAtCall = at;
    CQVLResult r;
    BOOL unambiguous = FALSE;
    EXPECT_EQ(s.loc->FindPlacename("Town Ab", "ZZ", "", "", nullptr, r, unambiguous, s.error), 0) << at;
    EXPECT_EQ(r.m_nID, 0u);
    EXPECT_EQ(s.loc->GetCurrentRecordIndex(), -1);
  }
}

// A read of "Place.dat" that fails after the first block was decoded, while the name search steps into
// another block: the search answers 0 with the error text, an empty result and no current record, never
// a 1 that a caller would keep. Blocks: Aa-Ac, Ad-Af, Ag-Ai.
TEST(PlaceLocator, AReadFailureWhileSteppingFailsTheSearch) {
  struct Case {
    const char* step;
    const char* name;
    const char* country;
  };
  const Case cases[] = {
      {"walk back over the name into block 0", "Town Ad", ""},
      {"forward to a record that qualifies, into block 1", "Town Ac", "CA"},
      {"the next candidate, in block 1", "Town Ac", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    PlaceSet s(Alphabet(9));
    int reads = 0;
    plat::ScopedFsFault fault([&](plat::FsOp op, const std::string& path) {
      const bool data = path.size() >= 9 && path.compare(path.size() - 9, 9, "Place.dat") == 0;
      return op == plat::FsOp::Read && data && reads++ >= 1 ? EIO : 0;
    });
    CQVLResult r;
    BOOL unambiguous = TRUE;
    EXPECT_EQ(s.loc->FindPlacename(c.name, "", c.country, "", nullptr, r, unambiguous, s.error), 0);
    EXPECT_EQ(reads, 2);
    EXPECT_NE(std::string(s.error).find("Place.dat"), std::string::npos) << std::string(s.error);
    EXPECT_EQ(r.m_nID, 0u);
    EXPECT_FALSE(unambiguous);
    EXPECT_EQ(s.loc->GetCurrentRecordIndex(), -1);
  }
}
