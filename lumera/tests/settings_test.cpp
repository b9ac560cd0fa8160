// Settings: the application defaults with their checks, the product variants, the saved settings and
// the history round trips, the region lists, and a life without a registry root.
#include "component_fixture.h"

#include <lumera/component/settings_values.h>

#include <plat/sys/registry.h>
#include <plat/text/format.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumera::testing {
namespace {

using plat::testing::RegistrySandbox;

// Starts a key section in registry export text. Lines built by Dword and Text belong to the
// section before them, so the order of concatenation decides where a value lands. A Key with
// nothing after it still gives an existing, empty key, and several tests below depend on that.
std::string Key(const std::string& sub) { return std::string("[") + kHive + "\\" + sub + "]\n"; }
// The value is written as eight hex digits of an unsigned number, so a negative setting has to be
// cast first: -5 becomes fffffffb.
std::string Dword(const char* name, uint32_t v) { return plat::format("\"%s\"=dword:%08x\n", name, v); }
// Nothing is escaped here, so a name or value with a quote or a backslash in it would break the
// line.
std::string Text(const char* name, const char* v) { return plat::format("\"%s\"=\"%s\"\n", name, v); }

// The test body loads no settings before it fills the table, so the rows show what the state
// starts with. Each row copies its field when the array is built, and the name tells in the
// failure output which one differs.
TEST_F(ComponentTest, ControlStateInitialValues) {
  const struct {
    const char* name;
    int32_t value;
    int32_t expected;
  } rows[] = {
      {"StructureSize", s().StructureSize, 648},
      {"SelectedSubtab", s().SelectedSubtab, 427},
      {"AutoMapTagsState", s().AutoMapTagsState, 1},
      {"m_nCurrentSortFieldQS", s().m_nCurrentSortFieldQS, -1},
      {"m_nCurrentSortFieldAdv", s().m_nCurrentSortFieldAdv, -1},
      {"ItinSelectionParam", s().ItinSelectionParam, -1},
      {"SelectedFilterBits", s().SelectedFilterBits, -1},
      {"RadarOptions", s().RadarOptions, -1},
      {"LastRadarSearchGPSStatus", s().LastRadarSearchGPSStatus, -1},
      {"m_PtGoTo_Alg_Mag", s().m_PtGoTo_Alg_Mag, -1},
      {"RadarTimerMS", s().RadarTimerMS, 180000},
      {"RadarSingleOption", s().RadarSingleOption, 1},
      {"m_nMaxFindMag", s().m_nMaxFindMag, 31},
      {"m_nMinScoreForGCode", s().m_nMinScoreForGCode, 51},
      {"m_nMinScoreForGCodeSingle", s().m_nMinScoreForGCodeSingle, 95},
      {"m_nMaxPSResults", s().m_nMaxPSResults, INT32_MAX},
      {"m_nMaxResultsDisplayed", s().m_nMaxResultsDisplayed, 4000},
      {"m_DefaultRequestFlags", s().m_DefaultRequestFlags, 0x4170},
      {"m_InitialSearchHint", s().m_InitialSearchHint, 1},
      {"m_nStandardControlHeight", s().m_nStandardControlHeight, -1},
      {"m_pixels_for_field_static", s().m_pixels_for_field_static, 55},
      {"m_MAX_SAVED_HIST_QS", s().m_MAX_SAVED_HIST_QS, 1},
      {"m_DelTagInEditModeOnlyIfSelected", s().m_DelTagInEditModeOnlyIfSelected, 1},
      {"m_current_system", s().m_current_system, 1},
      {"m_bTrueBearings", s().m_bTrueBearings, 1},
      {"radar unit", *s().pRadarRadiusDistanceUnit, 2},
      {"radar filter", *s().pRadarHFILTER, 0},
  };
  for (const auto& r : rows) EXPECT_EQ(r.value, r.expected) << r.name;
  EXPECT_EQ(s().m_nFrameFC, 0x118E0412u);
  EXPECT_EQ(s().m_fMaxRadiusKM, DBL_MAX);
  EXPECT_EQ(s().m_percent_fields_vs_info, 0.57);
  EXPECT_EQ(*s().pstrRadarRadiusDistance, "3");
  EXPECT_EQ(*s().pstrNavTabName, "Route");
  EXPECT_EQ(s().m_strInputDisplayForLastResults[0], '\0');
  // Pointer fields are set and stay put across commands.
  ControlState before = s();
  EXPECT_NE(before.pSearchForText, nullptr);
  EXPECT_NE(before.pAdvOptions, nullptr);
  send(LCMD_SUBTAB_CHANGED);
  send(LCMD_CLEAR_RESULTS);
  settings_root();
  // The copy holds pointers, not the objects behind them, so these lines compare addresses. A
  // settings load may refill the objects but must not put others in their place, or whoever kept
  // an earlier copy of the state would look at the wrong ones.
  EXPECT_EQ(s().pSearchForText, before.pSearchForText);
  EXPECT_EQ(s().pAdvOptions, before.pAdvOptions);
  EXPECT_EQ(s().pHintToFieldMap, before.pHintToFieldMap);
}

TEST_F(ComponentTest, DwordValuesInRangeOutOfRangeAndOfTheWrongKind) {
  // BLANK_SORT_ORDER (5 in, 6 out) and SEARCH_HINT (26 in, 27 out) pin down the exact upper limit.
  // The other rows leave a gap between good and bad, so they would still pass if the limit moved
  // inside that gap.
  const struct {
    const char* name;
    uint32_t good;
    uint32_t bad;
    int32_t ControlState::*field;
    int32_t dflt;
  } rows[] = {
      {"MIN_FINDMAG_FORZOOM", 5, 32, &ControlState::m_nMinFindMag, 0},
      {"MAX_FINDMAG_FORZOOM", 20, 32, &ControlState::m_nMaxFindMag, 31},
      {"MINSCORE_FORGCODE", 60, 101, &ControlState::m_nMinScoreForGCode, 51},
      {"BLANK_SORT_ORDER", 5, 6, &ControlState::m_blankSortOrder, 0},
      {"SEARCH_HINT", 26, 27, &ControlState::m_InitialSearchHint, 1},
      {"SELHILITE_MAXMAG", 3, 0xFFFFFFFF, &ControlState::m_nMaxHighlightMag, 31},
      {"PtGoTo_Alg_Mag", 7, 40, &ControlState::m_PtGoTo_Alg_Mag, -1},
  };
  // Pass 0 loads a good value, pass 1 one outside the range and pass 2 a text. The same component
  // goes through all the loads, so a load must also put the default back: MIN_FINDMAG_FORZOOM is 5
  // after pass 0 and must be 0 after pass 1, when the registry holds 32.
  for (const auto& r : rows) {
    for (int pass = 0; pass < 3; ++pass) {
      std::string fixture = Key("AppDefaults");
      if (pass == 0) fixture += Dword(r.name, r.good);
      if (pass == 1) fixture += Dword(r.name, r.bad);
      if (pass == 2) fixture += Text(r.name, "abc");  // 4 bytes, but not a DWORD
      RegistrySandbox reg(fixture);
      settings_root();
      EXPECT_EQ(s().*r.field, pass == 0 ? static_cast<int32_t>(r.good) : r.dflt) << r.name << " pass " << pass;
    }
  }
  // Three values with rules of their own: a negative ZIP limit ends as INT32_MAX, a flag of 7 ends
  // as 1, and distance unit 3 leaves the default 2. The unit is not a plain range, since the saved
  // settings test below has 4 accepted.
  RegistrySandbox reg(Key("AppDefaults") + Dword("MAX_ZIPS_NOTIFY", static_cast<uint32_t>(-5)) +
                      Dword("SHOW_ICONS", 7) + Dword("RADAR_DISTANCE_UNIT", 3));
  settings_root();
  EXPECT_EQ(s().m_nMaxZIPsNotify, INT32_MAX);
  EXPECT_EQ(s().m_bShowIconInList, 1);
  EXPECT_EQ(*s().pRadarRadiusDistanceUnit, 2);
}

TEST_F(ComponentTest, TextNumbersAndLists) {
  // One text feeds both a floating-point setting and a whole-number one. The distance keeps just
  // the leading digits, so "12.7" gives "12" and "1e999" gives "1", while the radius refuses
  // "1e999" because it overflows. Text without leading digits leaves both defaults, DBL_MAX and
  // "3".
  const struct {
    const char* text;
    double radius;
    const char* distance;
  } rows[] = {{"12.7", 12.7, "12"}, {"abc", DBL_MAX, "3"}, {"1e999", DBL_MAX, "1"}, {"nan", DBL_MAX, "3"}};
  for (const auto& r : rows) {
    RegistrySandbox reg(Key("AppDefaults") + Text("MAX_RADIUS_KM", r.text) + Text("RADAR_DISTANCE", r.text));
    settings_root();
    EXPECT_EQ(s().m_fMaxRadiusKM, r.radius) << r.text;
    EXPECT_EQ(*s().pstrRadarRadiusDistance, r.distance) << r.text;
  }
  // List entries are judged one by one, and a bad one does not spoil its neighbours. A regional
  // entry reads code, maximum, minimum: "USXXX,20,5" gives a maximum of 20 and a minimum of 5.
  RegistrySandbox reg(Key("AppDefaults") + Text("FIND_POIS_US", "0,1,2.5,-3,1e999,nan") +
                      Text("REGIONAL_MINMAXMAGS", "USXXX,20,5;USYYY,3;CAON,40,2") +
                      Text("SuppressedOptions", "7,3,7,abc,1"));
  settings_root();
  // Zero, negative, overflowing and not-a-number entries drop out, which leaves 1 and 2.5 of the
  // six.
  EXPECT_EQ(*s().parFindPOIsUS, (std::vector<double>{1.0, 2.5}));
  EXPECT_EQ(s().pMapCCAAAtoMinMag->at("USXXX"), 5);
  EXPECT_EQ(s().pMapCCAAAtoMaxMag->at("USXXX"), 20);
  // USYYY lacks its third part and CAON has 40 as its maximum; neither may leave a minimum behind.
  EXPECT_EQ(s().pMapCCAAAtoMinMag->count("USYYY"), 0u);
  EXPECT_EQ(s().pMapCCAAAtoMinMag->count("CAON"), 0u);
  // The numbers come out sorted and without duplicates, and "abc" is skipped.
  EXPECT_EQ(*s().parSuppressedOptions, (std::vector<uint32_t>{1, 3, 7}));
}

// Each key sets MAX_RESULTS_DISPLAYED to its own number: the value that stands shows the key read last.
TEST_F(ComponentTest, ProductVariantsLongestCodeFirst) {
  // ABC has no key of its own and keeps the 1 of AppDefaults. For ABCDEF the keys set 6 and then
  // 4, so the shorter code read later wins. ABCDXF also ends at 4, because ABCD comes last there
  // too.
  const struct {
    const char* code;
    int32_t expected;
  } rows[] = {{"ABC", 1}, {"ABCD", 4}, {"ABCDEF", 4}, {"ABCDXF", 4}, {"", 1}};
  for (const auto& r : rows) {
    RegistrySandbox reg(Key("AppDefaults") + Dword("MAX_RESULTS_DISPLAYED", 1) + Key("AppDefaults_ABCDEF") +
                        Dword("MAX_RESULTS_DISPLAYED", 6) + Key("AppDefaults_ABCD") +
                        Dword("MAX_RESULTS_DISPLAYED", 4) + Key("AppDefaults_ABCDX") +
                        Dword("MAX_RESULTS_DISPLAYED", 5) + Key("AppDefaults_ABCDXF") +
                        Dword("MAX_ZIPS_NOTIFY", 9));
    // Each row needs a component that has not seen a product code yet. After the swap, fresh
    // points to the former component, so Release lets go of that one while component_ keeps the
    // new one.
    plat::ComObject<CLumeraComponent>* fresh = nullptr;
    plat::CreateObject(&fresh);
    std::swap(fresh, component_);
    fresh->Release();
    FakeServices* svc = offer_services({IID_IQuorvelFramework_ProductInfo});
    svc->product = r.code;
    // The settings come before Connect: Connect applies them again with the product code.
    settings_root();
    EXPECT_EQ(c().productCode(), "");
    c().Connect(fw());
    EXPECT_EQ(c().productCode(), r.code);
    EXPECT_EQ(s().m_nMaxResultsDisplayed, r.expected) << r.code;
    // Only the ABCDXF key holds MAX_ZIPS_NOTIFY, and no shorter key overwrites it. The 9 therefore
    // proves that the full code's key was read, which the 4 above cannot show.
    EXPECT_EQ(s().m_nMaxZIPsNotify, std::string(r.code) == "ABCDXF" ? 9 : INT32_MAX) << r.code;
    c().Disconnect();
  }
}

TEST_F(ComponentTest, SavedSettingsRoundTripAndTheMissingAppDefaultsMend) {
  {
    RegistrySandbox reg(Key("SavedSettings") + Dword("RADAR_SELECTIONS", 5) + Text("SAVED_QS_PATTERN_00", "keep"));
    settings_root();  // no AppDefaults: nothing loaded, so nothing may be written
    // RADAR_SELECTIONS is there with 5, yet the initial -1 stays: without AppDefaults the saved
    // settings are not applied either.
    EXPECT_EQ(s().SelectedFilterBits, -1);
    c().Disconnect();
    // The expected dump comes from a second sandbox filled with the same lines, so the check does
    // not depend on how dump lays out its text.
    EXPECT_EQ(reg.dump(), RegistrySandbox(Key("SavedSettings") + Dword("RADAR_SELECTIONS", 5) +
                                          Text("SAVED_QS_PATTERN_00", "keep"))
                              .dump());
  }
  // An empty AppDefaults key is enough to turn loading and saving on; it needs no values.
  RegistrySandbox reg(Key("AppDefaults") + Key("SavedSettings") + Dword("RADAR_SELECTIONS", 5) +
                      Dword("MAPTAG_AUTO", 0) + Text("RADAR_DISTANCE", "12.7") + Dword("RADAR_DISTANCE_UNIT", 4));
  settings_root();
  EXPECT_EQ(s().SelectedFilterBits, 5);
  EXPECT_EQ(s().AutoMapTagsState, 0);
  EXPECT_EQ(*s().pstrRadarRadiusDistance, "12");
  EXPECT_EQ(*s().pRadarRadiusDistanceUnit, 4);
  // Changed in memory alone; Disconnect below is what writes it to SavedSettings.
  s().RadarInfoMode = 2;
  c().Disconnect();
  toolkit::CRegistryKey key;
  ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\SavedSettings").c_str()));
  DWORD v = 0;
  EXPECT_TRUE(key.GetDWORD("RADAR_INFOMODE", v));
  EXPECT_EQ(v, 2u);
  // This value was not in the sandbox at the start, so finding it shows that saving also creates
  // values that were missing.
  EXPECT_TRUE(key.GetDWORD("RADAR_SHOWWARN", v));
  CString text;
  EXPECT_TRUE(key.GetString("RADAR_DISTANCE", text));
  // The cut form is saved, not the "12.7" that was read.
  EXPECT_EQ(text, "12");
}

TEST_F(ComponentTest, ALifeWithoutARootLeavesTheRegistryAsItWas) {
  RegistrySandbox reg(Key("AppDefaults") + Dword("MAX_RESULTS_DISPLAYED", 9));
  const std::string before = reg.dump();
  // An empty root must keep the component away from the sandbox during a whole run, from Connect
  // to Disconnect. The 9 stored there must not be read, hence the 4000 below, and nothing may be
  // written.
  settings_root("");
  c().Connect(fw());
  c().Start();
  c().Disconnect();
  EXPECT_EQ(s().m_nMaxResultsDisplayed, 4000);
  EXPECT_EQ(reg.dump(), before);
}

TEST_F(ComponentTest, QuickSearchHistoryRoundTrips) {
  const CString prompt(LumeraString(kStrTypePlacePrompt));
  // Zero and INT32_MIN both mean that no history is loaded, which leaves just the prompt.
  // INT32_MAX shows that reading ends at the first missing number and not at the maximum: 00 and
  // 01 load, 02 is absent, so 03 is not reached.
  const int32_t maxima[] = {0, 1, 3, INT32_MIN, INT32_MAX};
  for (int32_t max : maxima) {
    RegistrySandbox reg(Key("AppDefaults") + Dword("MAX_SAVED_HIST_QS", static_cast<uint32_t>(max)) +
                        Key("SavedSettings") + Text("SAVED_QS_PATTERN_00", "a") + Text("SAVED_QS_PATTERN_01", "b") +
                        Text("SAVED_QS_PATTERN_03", "after a gap"));
    settings_root();
    // A reference to the component's own list, so the assignment below changes what Disconnect
    // saves.
    LumeraStringList& list = c().searchTexts().quickSearch;
    if (max >= 2) {
      EXPECT_EQ(list, (LumeraStringList{"a", "b"})) << max;
    } else if (max == 1) {
      EXPECT_EQ(list, (LumeraStringList{"a"}));
    } else {
      EXPECT_EQ(list, (LumeraStringList{prompt})) << max;
    }
    // A shorter second save leaves no stale entry behind.
    list = {"x"};
    c().Disconnect();
    settings_root();
    // With a maximum of 1 or more, a "b" left under SAVED_QS_PATTERN_01 would come back here
    // whenever the maximum lets it be read. The other maxima load no history, so there is nothing
    // to compare.
    if (max >= 1) {
      EXPECT_EQ(c().searchTexts().quickSearch, (LumeraStringList{"x"})) << max;
    }
    c().Disconnect();
  }
}

TEST_F(ComponentTest, OptionHistoryRoundTripAndOptionNumbers) {
  RegistrySandbox reg(Key("AppDefaults") + Dword("MAX_SAVED_HIST_ADV", 2) + Key("AppDefaults\\ResultFields") +
                      Text("AdvOptionOrder", "0,7,100,2000000000,3") + Text("AdvOption07_Name", "Seven") +
                      Text("AdvOption07_Parent", "3") + Text("AdvOption07_Example00", "ex") +
                      Text("AdvField01_Name", "Place") + Text("AdvField01_Size", "2") + Text("AdvField02_Name", "Zip") +
                      Text("AdvField02_Size", "1") + Text("AdvField04_Name", "gap") + Text("Hint03_Fields", "-2,-1,0,72,73") +
                      Text("Hint03_LLF", "0,4,6,7") + Dword("Hint01_RequestFlags", 0) +
                      Dword("Hint02_RequestFlags", 0x20) + Key("SavedSettings") + Text("SAVED_ADV_PATTERN_OPT07_00", "h1") +
                      Text("SAVED_ADV_PATTERN_OPT07_01", "h2") + Text("SAVED_ADV_PATTERN_OPT07_02", "h3"));
  settings_root();
  // 0, 100 and 2000000000 are refused as option numbers, and the order of the rest is kept. The
  // table is indexed by option number, so the highest one left, 7, makes it 8 slots long; an
  // unchecked number would size it as well.
  EXPECT_EQ(*s().pAdvOptionOrder, (std::vector<int32_t>{7, 3}));
  ASSERT_EQ(s().pAdvOptions->size(), 8u);
  LumeraAdvOption* seven = (*s().pAdvOptions)[7].get();
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->name, "Seven");
  EXPECT_EQ(seven->parent, (*s().pAdvOptions)[3].get());
  // The example comes first and does not count towards the maximum of 2: h1 and h2 are loaded, h3
  // is cut.
  EXPECT_EQ(seven->history, (LumeraStringList{"ex", "h1", "h2"}));
  // Fields are read from 01 up to the first gap. 03 is missing, so 04 is not read, and slots 0 to
  // 2 make a size of 3.
  ASSERT_EQ(s().pAdvFields->size(), 3u);
  // A size of "2" is not taken and leaves 0, while the "1" of field 2 is.
  EXPECT_EQ((*s().pAdvFields)[1].size, 0);
  EXPECT_EQ((*s().pAdvFields)[2].size, 1);
  // A hint's field list takes -1 as well as 0 to 72, so just -2 and 73 drop out.
  EXPECT_EQ(s().pHintToFieldMap->at(3), (std::vector<int32_t>{-1, 0, 72}));
  // Of 0, 4, 6 and 7 the middle two are refused.
  EXPECT_EQ(c().hints()[3].latLonFormats, (std::vector<int32_t>{0, 7}));
  // A request-flags value of 0 is the hint's own; a hint without one takes the default.
  EXPECT_EQ(c().HintRequestFlags(1), 0u);
  EXPECT_EQ(c().HintRequestFlags(2), 0x20u);
  EXPECT_EQ(c().HintRequestFlags(3), 0x4170u);
  seven->history = {"only"};
  c().Disconnect();
  toolkit::CRegistryKey key;
  ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\SavedSettings").c_str()));
  CString text;
  EXPECT_TRUE(key.GetString("SAVED_ADV_PATTERN_OPT07_00", text));
  EXPECT_EQ(text, "only");
  // The shorter history must also delete what is beyond it. That includes 02, which was over the
  // maximum and so was not even loaded.
  EXPECT_FALSE(key.GetString("SAVED_ADV_PATTERN_OPT07_01", text));
  EXPECT_FALSE(key.GetString("SAVED_ADV_PATTERN_OPT07_02", text));
}

// The path depends on the seed and the test's name alone. Two objects alive in one test share one
// file: the later one overwrites the text, and the first to be destroyed removes the file.
class ProfileFile {
 public:
  explicit ProfileFile(const std::string& text) {
    path_ = (std::filesystem::temp_directory_path() /
             ("lumera_profile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
                .string();
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // component opens the file.
    std::ofstream(path_) << text;
  }
  ~ProfileFile() { std::filesystem::remove(path_); }
  // The pointer belongs to path_ and is valid as long as this object lives.
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

TEST_F(ComponentTest, RegionLists) {
  // The lists come out in upper case, sorted and without duplicates, and a trailing comma adds
  // nothing. The product list follows the region list unless it has its own entry. In the last row
  // usOnly is 0 although the regions are USNY, so the MX of the product list counts.
  const struct {
    std::string defaults;
    const char* profile;
    const char* regions;
    const char* product;
    int32_t usOnly;
  } rows[] = {
      {"", "", "US", "US", 1},
      {Text("RegionList_Default", "usil,caon,usil"), "", "CAON,USIL", "CAON,USIL", 0},
      {"", "[XFindSettings]\nRegionList_CCAAA=usny\n", "USNY", "USNY", 1},
      {"", "[XFindSettings]\nRegionList_CCAAA=usny\nRegionListProduct_CCAAA=mx,\n", "USNY", "MX", 0},
  };
  for (const auto& r : rows) {
    RegistrySandbox reg(Key("AppDefaults") + r.defaults);
    ProfileFile profile(r.profile);
    settings_root(kRoot, profile.path());
    EXPECT_EQ(*s().pstrCDAdminRegions, r.regions) << r.profile;
    EXPECT_EQ(*s().pstrCDAdminRegionsProduct, r.product) << r.profile;
    EXPECT_EQ(s().m_bUSOnly, r.usOnly) << r.profile;
  }
  // An override wins over the profile.
  RegistrySandbox reg(Key("AppDefaults") + Text("RegionList_Override", "USTX"));
  ProfileFile profile("[XFindSettings]\nRegionList_CCAAA=usny\n");
  settings_root(kRoot, profile.path());
  EXPECT_EQ(*s().pstrCDAdminRegions, "USTX");
}

TEST_F(ComponentTest, ProfileExamples) {
  const CString prompt(LumeraString(kStrTypePlacePrompt));
  RegistrySandbox reg(Key("AppDefaults") + Key("AppDefaults\\ResultFields") + Text("QSEXAMPLE00", "Reg A") +
                      Text("QSEXAMPLE01", "Reg B"));
  // Every profile example is already offered: the prompt is added at the end.
  ProfileFile dup("[XFindSettings]\nQSEXAMPLE00=reg a\nQSEXAMPLE01=REG B\n");
  settings_root(kRoot, dup.path());
  // Each example goes to the front, so the one read last, "Reg B", stands first. The profile's
  // spellings differ only in case and count as the same entries.
  EXPECT_EQ(c().searchTexts().quickSearch, (LumeraStringList{"Reg B", "Reg A", prompt}));
  // Loaded again, the profile's entries replace their former copies instead of piling up.
  c().searchTexts().quickSearch.push_back("typed");
  c().LoadFieldExamples(false);
  // Now the profile's spelling stands in place of the registry's, again with the last one first,
  // while the prompt and the typed text keep their order behind them.
  EXPECT_EQ(c().searchTexts().quickSearch, (LumeraStringList{"REG B", "reg a", prompt, "typed"}));
  c().Disconnect();
  // A reload replaces the former profile entries; a product code start keeps what the user typed.
  ProfileFile fresh("[XFindSettings]\nQSEXAMPLE00=Ini One\n");
  FakeServices* svc = offer_services({IID_IQuorvelFramework_ProductInfo});
  svc->product = "ABCD";
  c().Connect(fw());
  c().searchTexts().quickSearch.push_back("typed by the user");
  Bstr p(fresh.path()), none("");
  c().SetProfilePaths(p, none, 0);
  const LumeraStringList& list = c().searchTexts().quickSearch;
  // The new example goes to the front, and as the list did not offer it yet, no prompt may be
  // left.
  EXPECT_EQ(list.front(), "Ini One");
  EXPECT_EQ(std::count(list.begin(), list.end(), prompt), 0);
  c().Disconnect();
}

}  // namespace
}  // namespace lumera::testing

namespace lumera::testing {
namespace {

TEST_F(ComponentTest, TheShippedInstallationDefaultsLoad) {
  std::ifstream in(LUMERA_DEFAULTS_PATH);
  std::stringstream text;
  text << in.rdbuf();
  plat::testing::RegistrySandbox reg;
  std::string error;
  ASSERT_EQ(plat::import_registry_text(text.str(), &error), 0) << error;
  // The imported text brings its own key path, so the root must name that path and not the
  // fixture's kRoot.
  settings_root("Software\\Quorvel\\Components\\Quorvel.TB2003.Lumera_Component");
  EXPECT_EQ(s().m_MAX_SAVED_HIST_QS, 10);
  EXPECT_EQ(s().m_MAX_SAVED_HIST_ADV, 5);
  EXPECT_EQ(s().EnableRadar, 1);
  EXPECT_EQ(c().settings().rtClickFindPois, 1);
  EXPECT_EQ(c().settings().rtClickAtwPois, 1);
  EXPECT_EQ(*s().pstrATWPOIsCategory, "Full-Service Truck Stop");
  EXPECT_EQ(*s().parFindPOIsUS, (std::vector<double>{1, 5, 10, 25}));
  // An ASSERT, because the lines below index the table up to 32 and must not run on a shorter one.
  ASSERT_GT(s().pAdvOptions->size(), 32u);
  EXPECT_NE((*s().pAdvOptions)[26], nullptr);
  EXPECT_NE((*s().pAdvOptions)[32], nullptr);
  EXPECT_EQ((*s().pAdvOptions)[26]->flags, kOptionNeedsRoute);
  // Along the way: the category (a keyword field) and the distance, the two parts of the map menu's text.
  EXPECT_EQ((*s().pAdvOptions)[26]->fields, (std::vector<int32_t>{6, 4}));
  ASSERT_GT(s().pAdvFields->size(), 6u);
  EXPECT_EQ((*s().pAdvFields)[6].validation, kFieldRequired3);
  EXPECT_EQ((*s().pAdvFields)[3].validation, kFieldZip5);
  EXPECT_EQ(c().quickSearchExamples().size(), 3u);
  // The host's hints with the result fields of the host's field table.
  EXPECT_EQ(s().pHintToFieldMap->at(1), (std::vector<int32_t>{0, 4, 5, 6, 32}));
  EXPECT_EQ(s().pHintToFieldMap->at(16), (std::vector<int32_t>{0, 33, 4, 5}));
  EXPECT_EQ(s().pHintToFieldMap->at(26), (std::vector<int32_t>{0, 4, 5, 32}));
}

// The host's result-field service: field f is 100 + f pixels wide, field 7 fails.
class FieldWidthService : public plat::ComObjectRoot, public IQuorvelFramework_HostService13 {
 public:
  QV_COM_MAP_BEGIN(FieldWidthService)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService13, IQuorvelFramework_HostService13)
  QV_COM_MAP_END()
  FieldWidthService() { ++g_live_fakes; }
  ~FieldWidthService() { --g_live_fakes; }
  HRESULT ParseQuickSearch(BSTR, BSTR, BSTR, LONG*, SHORT*, BSTR*, BSTR*, BSTR*) override { return E_NOTIMPL; }
  // The count goes up before the failure test, so a refused field counts as asked. On failure the
  // width is left unwritten.
  HRESULT GetFieldWidth(LONG field, LONG* width) override {
    ++asked;
    if (field == 7) return E_FAIL;
    *width = 100 + field;
    return S_OK;
  }
  int asked = 0;
};

// The REG_DWORD Field%02d_Width under SavedSettings\\ResultFields; 0xDEAD when there is none.
DWORD SavedWidth(int32_t field) {
  toolkit::CRegistryKey key;
  // The marker stays when the key is absent, the value is absent, or it is not a DWORD, such as
  // the text stored for field 6.
  int32_t v = 0xDEAD;
  if (key.Exists(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\SavedSettings\\ResultFields").c_str()) &&
      key.Open(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\SavedSettings\\ResultFields").c_str()))
    ReadDwordValue(key, plat::format("Field%02d_Width", field).c_str(), &v);
  return static_cast<DWORD>(v);
}

TEST_F(ComponentTest, ColumnWidthsAreKeptPerFieldSavedAndLoaded) {
  RegistrySandbox reg(Key("AppDefaults") + Key("SavedSettings\\ResultFields") + Dword("Field05_Width", 80) +
                      Text("Field06_Width", "abc"));
  settings_root();
  // Code 10 by list column: only columns with a result field take a width.
  *s().pFieldType = {5, -1, 72, 80};
  // Columns 0 and 2 stand for fields 5 and 72 and take their widths. Column 1 has no field (-1),
  // column 3 names 80, which is past the last field 72, and columns 4 and -1 are outside the list
  // of four.
  const struct {
    int32_t column;
    int32_t width;
  } sets[] = {{0, 120}, {1, 50}, {2, 33}, {3, 60}, {4, 70}, {-1, 90}};
  for (const auto& r : sets) send(LCMD_SET_FIELD_WIDTH, {I4(r.column), I4(r.width)});
  // Code 32 by field; a field never sized has none (not 0), and without the host's service it stays so.
  const struct {
    int32_t field;
    int32_t width;
    DWORD saved;
  } rows[] = {{5, 120, 120}, {72, 33, 33}, {6, -1, 0xDEAD}, {71, -1, 0xDEAD}, {0, -1, 0xDEAD},
              {73, -1, 0xDEAD}, {-1, -1, 0xDEAD}, {80, -1, 0xDEAD}};
  for (const auto& r : rows) {
    VARIANT v = send(LCMD_GET_FIELD_WIDTH, {I4(r.field)});
    EXPECT_EQ(v.vt, VT_I4) << r.field;
    EXPECT_EQ(plat::VariantI4(v), r.width) << r.field;
    if (r.field >= 0 && r.field <= 72) {
      // No Disconnect has run yet, so a resize must write its width to the registry at once: field
      // 5 reads 120 instead of the 80 it started with.
      EXPECT_EQ(SavedWidth(r.field), r.saved) << r.field;
    }
  }
  // The host's service fills every field still without a width, once; what the user set stays.
  plat::ComObject<FieldWidthService>* svc = nullptr;
  ASSERT_EQ(plat::CreateObject(&svc), S_OK);
  held_.push_back(svc->GetControllingUnknown());
  fw_->provide_service(IID_IQuorvelFramework_HostService13, svc->GetControllingUnknown());
  c().Connect(fw());
  EXPECT_EQ(c().GetResultFieldWidth(8), 108);
  // Fields 0 to 72 are 73; 5 and 72 already have widths, which leaves 71 questions, the failing
  // field 7 included. The same count further down shows that later reads do not ask again.
  EXPECT_EQ(svc->asked, 71);
  EXPECT_EQ(c().GetResultFieldWidth(5), 120);
  EXPECT_EQ(c().GetResultFieldWidth(9), 109);
  EXPECT_EQ(svc->asked, 71);
  EXPECT_EQ(c().GetResultFieldWidth(7), -1);
  c().Disconnect();
  // A later run reads the saved widths.
  plat::ComObject<CLumeraComponent>* next = nullptr;
  ASSERT_EQ(plat::CreateObject(&next), S_OK);
  Bstr k(kRoot), none(""), second("");
  next->SetRegistryKey(k);
  next->SetProfilePaths(none, second, 0);
  EXPECT_EQ(next->GetResultFieldWidth(5), 120);
  EXPECT_EQ(next->GetResultFieldWidth(72), 33);
  // The 108 came from the host and was not saved, so a new component without that service has no
  // width for field 8.
  EXPECT_EQ(next->GetResultFieldWidth(8), -1);
  next->Release();
}

TEST_F(ComponentTest, ColumnWidthsNeedARootAndTheAppDefaults) {
  // Each row lacks one of the two conditions, and either lack must keep the stored 80 from being
  // loaded.
  const struct {
    const char* root;
    bool appDefaults;
  } rows[] = {{"", true}, {kRoot, false}};
  for (const auto& r : rows) {
    RegistrySandbox reg((r.appDefaults ? Key("AppDefaults") : std::string()) + Key("SavedSettings\\ResultFields") +
                        Dword("Field05_Width", 80));
    plat::ComObject<CLumeraComponent>* fresh = nullptr;
    ASSERT_EQ(plat::CreateObject(&fresh), S_OK);
    Bstr k(r.root), none(""), second("");
    fresh->SetRegistryKey(k);
    fresh->SetProfilePaths(none, second, 0);
    EXPECT_EQ(fresh->GetResultFieldWidth(5), -1) << r.root;
    if (*r.root == '\0') {
      // Without a root a resize changes nothing in the registry.
      const std::string before = reg.dump();
      *fresh->state().pFieldType = {5};
      // Column 0 maps to field 5, so the width is kept in memory even though there is no place to
      // save it.
      fresh->SetResultFieldWidth(0, 44);
      EXPECT_EQ(fresh->GetResultFieldWidth(5), 44);
      EXPECT_EQ(reg.dump(), before);
    }
    fresh->Release();
  }
}

}  // namespace
}  // namespace lumera::testing
