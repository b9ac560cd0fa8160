// ZIP, place and county names through the manager's ID-name locator (files written by
// locfiles::WriteIDName), their caches, and the box of a US ZIP code from a place file
// (locfiles::WritePlace).
#include "mgr_fixture.h"

#include <ambrel/qvl_mgr.h>
#include <locfiles/locfiles.h>

#include <gtest/gtest.h>

using ambrel_test::RefFolder;
using ambrel_test::Row;

namespace {

// A manager over a reference folder and one data folder holding both an ID-name file and a place
// file. The folders are declared before the manager, so it is destroyed before they are.
struct LookupMgr {
  RefFolder ref{{{"LocatorCodes.tab",
                  ambrel_test::fixture_text(false, {Row(0x08813400, "ZIP Codes", "ZIPCODES", 1),
                                                    Row(0x08813430, "ZIP Code Label", "zipsublabel", 1)})}}};
  plat::testing::ScratchDir data;
  CQVLMgr mgr;
  CString err;

  // A constructor cannot use the ASSERT macros, which return from the function, so a setup failure
  // is reported through EXPECT and the test still runs.
  LookupMgr() {
    std::string werror;
    // One ID-name file serves three kinds of number: a ZIP stands as itself, place 10 is stored as
    // 200000 + 10, and county 5 of Maine (state FIPS code 23) as 100000 + 23 * 1000 + 5 = 123005.
    EXPECT_TRUE(locfiles::WriteIDName(data.path().string(),
                                      {{4101, "Portland, ME"},
                                       {4102, "Nowhere Town"},
                                       {4103, "Somewhere, ZZ"},
                                       {4104, "Cape Elizabeth ME"},
                                       {200010, "Portland, ME"},
                                       {200011, "London"},
                                       {100000 + 23 * 1000 + 5, "Cumberland"}},
                                      locfiles::IDNameOptions{}, werror))
        << werror;
    QVLPlaceRecord zip;
    zip.m_strName = "04101";
    zip.m_strCountry = "US";
    zip.m_strState = "ME";
    zip.m_nID = 4101;
    zip.m_nZIP = 4101;
    // The low 16 bits of 0x08813430, the ZIP label row added to the codes table above.
    zip.m_nTypeCode = 0x3430;
    zip.m_nLat1 = 0x5A000000u;
    zip.m_nLat2 = 0x5A010000u;
    zip.m_nLon1 = 0x5B000000u;
    zip.m_nLon2 = 0x5B010000u;
    // Keeps the box and even m_nZIP of the first record; only name, ID and type code differ. The
    // ZIP box test relies on this record being found by number yet refused.
    QVLPlaceRecord town = zip;
    town.m_strName = "04102";
    town.m_nID = 4102;
    town.m_nTypeCode = 0x5010;
    locfiles::PlaceOptions o;
    // The phrases and the timestamp repeat those of "PlWords.tab" in the reference folder.
    o.phrases.phrases = {"", "Port", "land"};
    o.phrases.timestamp = 22;
    EXPECT_TRUE(locfiles::WritePlace(data.path().string(), {zip, town}, o, werror)) << werror;
    CString errors;
    EXPECT_EQ(mgr.SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirOk) << errors.str();
    EXPECT_EQ(mgr.SetSources(data.path().string().c_str(), data.path().string().c_str(), "", err), 1) << err.str();
  }
};

}  // namespace

TEST(ManagerLookups, ZIPTownAndState) {
  LookupMgr t;
  struct Case {
    uint32_t zip;
    const char* town;
    const char* state;
  };
  // A state is split off only if it is in the ISO table, with or without a comma before it, so
  // "ZZ" stays in the town name. 4105 has no entry, and 100000 is past the five-digit ZIPs, where
  // the county numbers begin.
  const Case cases[] = {{4101, "Portland", "ME"},         {4102, "Nowhere Town", ""}, {4103, "Somewhere, ZZ", ""},
                        {4104, "Cape Elizabeth", "ME"},    {4105, "", ""},             {0, "", ""},
                        {100000, "", ""}};
  // Twice: the second answer comes from the cache and is the same.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      CString town, state;
      t.mgr.FormatZIPTownAndState(c.zip, town, state, t.err);
      EXPECT_EQ(town, c.town) << c.zip << " round " << round;
      EXPECT_EQ(state, c.state) << c.zip << " round " << round;
    }
  }
  CString town;
  t.mgr.FormatZIPTown(town, 4101, t.err);
  EXPECT_EQ(town, "Portland");
}

TEST(ManagerLookups, PlacesAndCounties) {
  LookupMgr t;
  CString name, state;
  t.mgr.FormatPlacename(name, 10, t.err);
  EXPECT_EQ(name, "Portland, ME");
  t.mgr.FormatPlacenameAndMaybeStateAbbrev(10, name, state, t.err);
  EXPECT_EQ(name, "Portland");
  EXPECT_EQ(state, "ME");
  t.mgr.FormatPlacenameAndMaybeStateAbbrev(11, name, state, t.err);
  EXPECT_EQ(name, "London");
  EXPECT_TRUE(state.IsEmpty());
  // IDs whose look-up number would wrap name nothing.
  t.mgr.FormatPlacename(name, 0xFFFFFFFFu, t.err);
  // Adding 200000 to 0xFFFFFFFF in 32 bits would give 199999. The string still held "London" from
  // the call before, so this also shows that a failed lookup clears it.
  EXPECT_TRUE(name.IsEmpty());

  struct County {
    const char* country;
    const char* state;
    int16_t fips;
    int32_t result;
    const char* name;
  };
  // The state code may be in either case. County 1005 would spill into the next state's block
  // (100000 + 23000 + 1005 = 124005) and -1 into the one before, so both must name nothing.
  for (const County& c : {County{"US", "ME", 5, 1, "Cumberland"}, County{"US", "me", 5, 1, "Cumberland"},
                          County{"US", "ME", 7, 0, ""}, County{"CA", "ME", 5, 0, ""}, County{"US", "ZZ", 5, 0, ""},
                          County{"US", "ME", 1005, 0, ""}, County{"US", "ME", -1, 0, ""}}) {
    EXPECT_EQ(t.mgr.FormatCountyFIPS(name, c.country, c.state, c.fips, t.err), c.result) << c.state << c.fips;
    // The same string is reused for every county, so an empty result after a failure means it was
    // cleared.
    EXPECT_EQ(name, c.name);
  }
}

TEST(ManagerLookups, ZIPBox) {
  LookupMgr t;
  geoRect box{};
  ASSERT_TRUE(t.mgr.FindUSZIPCodeMBR(4101, box, t.err)) << t.err.str();
  // The first corner comes from m_nLon1 and m_nLat1, the second from m_nLon2 and m_nLat2, with
  // longitude as x.
  EXPECT_EQ(box.p1.x, 0x5B000000u);
  EXPECT_EQ(box.p1.y, 0x5A000000u);
  EXPECT_EQ(box.p2.x, 0x5B010000u);
  EXPECT_EQ(box.p2.y, 0x5A010000u);
  // The number is looked up as a five-digit name with leading zeros, and the call leaves that name
  // in m_queryPlaceB, so callers should not expect their own values there to survive.
  EXPECT_EQ(t.mgr.m_queryPlaceB.m_strName, "04101");
  // A town record is not a ZIP code; out-of-range ZIPs answer false.
  EXPECT_FALSE(t.mgr.FindUSZIPCodeMBR(4102, box, t.err));
  EXPECT_FALSE(t.mgr.FindUSZIPCodeMBR(100000, box, t.err));
  EXPECT_FALSE(t.mgr.FindUSZIPCodeMBR(-1, box, t.err));
}
