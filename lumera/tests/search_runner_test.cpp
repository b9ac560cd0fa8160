// The search runner over a scripted host: what is parsed and set on the place query, what is asked and
// shown, and what ControlState holds after publishing. Every host object is counted back to zero.
#include "component_fixture.h"
#include "search_fakes.h"

#include <lumera/component/search_strings.h>
#include <sarnex/sarnex.h>

#include <algorithm>
#include <memory>

namespace lumera::testing {
namespace {

// Drives the component's search commands against a fake host and a fake map, and checks the calls
// they log. SetUp registers the fakes and loads ControlState with fixed numbers; a test then
// connects, scripts the host's parse, run, box and list answers, and sends a command through
// RunQS, RunAdv or send. The host writes what it is asked into one shared log, which the helpers
// search by prefix or by whole entry. Scripts and state must be in place before the command goes
// out, and a test that searches repeatedly clears the log before comparing it afresh.
class SearchRunnerTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    plat::CreateObject(&host_);
    plat::CreateObject(&map_);
    held_.push_back(host_->GetControllingUnknown());
    held_.push_back(map_->GetControllingUnknown());
    for (const IID* iid : {&IID_IQuorvelFramework_HostService11, &IID_IQuorvelFramework_HostService12,
                           &IID_IQuorvelFramework_HostService13, &IID_IQuorvelFramework_HostService9,
                           &IID_IQuorvelFramework_HostService14, &IID_IQuorvelFramework_SearchHost,
                           &IID_IQuorvelFramework_CategoryCatalog, &IID_IQuorvelFramework_MessageBox,
                           &IID_IQuorvelFramework_ItemList, &IID_IQuorvelFramework_Routes})
      if (!withheld_.count(iid)) fw_->provide_service(*iid, host_->GetControllingUnknown());
    fw_->provide_service(IID_IQuorvelFramework_MapViewSource2, map_->GetControllingUnknown());
    fw_->provide_service(IID_IQuorvelFramework_HostService15, map_->GetControllingUnknown());
    // Several of these numbers come back in the query entries the tests spell out: 3 in Q45(3), 51
    // in Q35(51), 100 in Q50(100) and 9 in Q43(9). Changing one here means changing the expected
    // entry too.
    ControlState& st = s();
    st.m_TabOfLastResults = kLumeraTabQuickSearch;
    st.m_CurrentSearchHintQS = 1;
    st.NumResultsPerPage = 10;
    st.m_nMinFindMagForGCode = 0;
    st.m_nMaxTypesChoice = 5;
    st.m_bSuppressWarningMessages = 0;
    st.m_bUSOnly = 0;
    st.m_bATWOnlyIfCalculated = 1;
    st.m_bActiveRtIsCalculated = 0;
    st.m_gcLevelDefault = 3;
    st.m_nMinScoreForGCode = 51;
    st.m_nMaxPSResults = 100;
    st.m_nMaxZIPsNotify = 9;
    // 16752 in decimal, which is how the log shows it in Q62 when the current hint has no flags of
    // its own.
    st.m_DefaultRequestFlags = 0x4170;
  }
  // The order matters: the component disconnects and is released first, then the base fixture
  // cleans up, and the live count is read last. Read any earlier, it would still include objects
  // that are legitimately held. Locals of the test body are already destroyed when this runs, so
  // ControlState must not point at them by then.
  void TearDown() override {
    c().Disconnect();
    component_->Release();
    component_ = nullptr;
    ComponentTest::TearDown();
    EXPECT_EQ(live_search_objects(), 0);
  }
  void Connect() { c().Connect(fw()); }
  // The history is replaced by this single entry, and the command takes its text from there. After
  // a successful search the last entry holds the matched text instead of the typed one, so a test
  // reads quickSearch.back() to see the rewriting.
  bool RunQS(const std::string& text) {
    c().searchTexts().quickSearch = {CString(text.c_str())};
    VARIANT r = send(LCMD_RUN_QUICKSEARCH);
    EXPECT_EQ(r.vt, VT_BOOL);
    return r.boolVal != 0;
  }
  // Stores the caller's raw pointer in ControlState and leaves it there, so the option must
  // outlive its use and the test has to null the pointer before its unique_ptr goes. The option's
  // history is overwritten too; a test that needs earlier entries sends the command itself.
  bool RunAdv(LumeraAdvOption* option, const std::string& text) {
    s().m_TabOfLastResults = kLumeraTabAdvanced;
    s().m_CurrentSearchAdvOption = option;
    s().m_CurrentSearchHintAdv = option->hint;
    option->history = {CString(text.c_str())};
    VARIANT r = send(LCMD_RUN_ADVANCED_SEARCH);
    return r.boolVal != 0;
  }
  // Matches by prefix, so "Run" also returns "Run+sink", and "Q7" returns the entries Q77, Q78 and
  // Q79 together. The order of the calls is kept.
  std::vector<std::string> Logged(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : host_->log)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  // Compares the whole entry: Has("Run") is not satisfied by "Run+sink", which lets a test tell
  // the two kinds of run apart.
  bool Has(const std::string& entry) const {
    return std::find(host_->log.begin(), host_->log.end(), entry) != host_->log.end();
  }
  // Joins the boxes with a line break after each, so one comparison checks the text, the order and
  // the number of boxes, and an empty string means that none was shown.
  std::string Boxes() const {
    std::string all;
    for (const std::string& l : Logged("Box(")) all += l + "\n";
    return all;
  }
  static ItemSpec Place(const std::string& name, LONG type = 7) {
    ItemSpec i;
    i.fields[0] = name;
    i.type = type;
    return i;
  }
  plat::ComObject<FakeSearchHost>* host_ = nullptr;
  plat::ComObject<FakeMapView>* map_ = nullptr;
  // Read only while SetUp runs, so filling it from a test body has no effect. Entries are compared
  // by address, not by the IID's value.
  std::set<const IID*> withheld_;
};

TEST_F(SearchRunnerTest, QuickSearchSetsUpTheQueryAndPublishesTheResults) {
  Connect();
  // The matched text has a stray space before the comma and two after it, so that the tidied "Main
  // Street, Vaduz" in the history shows the cleaning. The order text "7,0" is expected back whole,
  // with its leading 7 as the sort field.
  host_->runs = {{S_OK, 0, "Main Street ,  Vaduz", {Place("Main Street"), Place("Main Street")}, false, "7,0", true}};
  EXPECT_TRUE(RunQS("main street, vaduz"));
  EXPECT_EQ(Logged("Parse").front(), "Parse(main street, vaduz|1||0|0|0)");
  for (const char* e : {"Q33(12)", "Q45(3)", "Q35(51)", "Q50(100)", "Q43(9)", "Q62(16752)", "Q23(2)", "Q25(2)",
                        "Q17(0)", "Q19(15)", "Run+sink"})
    EXPECT_TRUE(Has(e)) << e;
  EXPECT_EQ(Boxes(), "");
  const ControlState& st = s();
  EXPECT_NE(st.pCurResults, nullptr);
  EXPECT_EQ(st.m_CurResultCount, 2);
  EXPECT_EQ(st.m_CurResultType, 7);
  EXPECT_EQ(st.m_CurParseResultCodeQS, 1);
  EXPECT_EQ(st.m_CurParseResultCode, 1);
  EXPECT_EQ(st.m_CurrentQSSearchAttempted, 1);
  EXPECT_EQ(st.m_nCurrentSortFieldQS, 7);
  EXPECT_EQ(*st.pstrCurrentResultFieldOrderQS, "7,0");
  EXPECT_EQ(st.m_bCanBrowsePlacenameForward, 1);
  EXPECT_EQ(c().searchTexts().quickSearch.back(), "Main Street, Vaduz");
  EXPECT_NE(c().PlaceCursor(kLumeraTabQuickSearch, 1), nullptr);
}

// Entry 62 of the query: the current hint's own request flags, 0 included, else the default.
TEST_F(SearchRunnerTest, TheQueryGetsTheHintsOwnRequestFlags) {
  Connect();
  // The table is handed out as const, but the test has to rewrite the row that
  // m_CurrentSearchHintQS selects, which SetUp made 1. The row is reset before each case and once
  // more at the end.
  auto& hints = const_cast<std::array<LumeraHintEntry, kHintCount>&>(c().hints());
  const struct {
    bool own;
    uint32_t value;
    const char* entry;
  } rows[] = {{false, 0, "Q62(16752)"}, {true, 0, "Q62(0)"}, {true, 0x20, "Q62(32)"}};
  for (const auto& r : rows) {
    hints[1] = LumeraHintEntry{};
    if (r.own) hints[1].requestFlags = r.value;
    host_->log.clear();
    host_->runs = {{S_OK, 0, "Main Street", {Place("Main Street")}, false, "7,0", true}};
    RunQS("main street");
    EXPECT_EQ(Logged("Q62("), (std::vector<std::string>{r.entry})) << r.own << " " << r.value;
  }
  hints[1] = LumeraHintEntry{};
}

TEST_F(SearchRunnerTest, EmptyHistoryStillParses) {
  Connect();
  // RunQS would put an entry into the history, so the command is sent directly here. No entry at
  // all is parsed as empty text and still counts as a search.
  c().searchTexts().quickSearch.clear();
  VARIANT r = send(LCMD_RUN_QUICKSEARCH);
  EXPECT_EQ(r.boolVal, VARIANT_TRUE);
  EXPECT_EQ(Logged("Parse").front(), "Parse(|1||0|0|0)");
}

// One row per outcome: the script, the answer and the message shown.
TEST_F(SearchRunnerTest, OutcomesAndTheirMessages) {
  Connect();
  const struct Case {
    const char* name;
    ParseOutcome parse;
    RunOutcome run;
    std::string errorText;
    bool found;
    std::string box;  // "" none
  } cases[] = {
      {"plain", {}, {}, "", true, ""},
      {"failed with text", {}, {E_FAIL}, "Disk gone", false, "Disk gone"},
      {"failed without text", {}, {E_FAIL}, "", false, "Unable to complete your search."},
      {"interrupted", {}, {E_ABORT, 0, "", {Place("A")}}, "", true, ""},
      {"region too large", {}, {S_OK, 3}, "", false, "The area of the requested region is too large to search."},
      {"product region", {S_OK, 2, 0, 0, "USXX"}, {}, "", false, "Product region <b>USXX</b> is undefined."},
      {"parser message", {S_OK, 9, 0, 0, "Say more"}, {}, "", false, "Say more"},
      {"not understood", {S_OK, 9}, {}, "", false, "More information is needed to conduct your search."},
      {"no query", {E_FAIL, 1, 0, 0, "", -1, true}, {}, "", false,
       "More information is needed to conduct your search."},
  };
  // The script, the error text and the log are renewed for each row, so no outcome leaks into the
  // next. Note that E_ABORT is a failure code like E_FAIL, yet with a result at hand it answers
  // true and shows no box.
  for (const Case& k : cases) {
    host_->log.clear();
    host_->parses = {k.parse};
    host_->runs = {k.run};
    host_->errorText = k.errorText;
    EXPECT_EQ(RunQS("x"), k.found) << k.name;
    // An empty box column means that nothing may be shown; otherwise the text must be the only
    // box, with the same title and style number in each row.
    EXPECT_EQ(Boxes(), k.box.empty() ? "" : "Box(" + k.box + "|Find|48)\n") << k.name;
  }
  // The interrupted search kept the host's set.
  host_->parses = {ParseOutcome{}};
  host_->runs = {{E_ABORT, 0, "", {Place("A"), Place("B")}}};
  EXPECT_TRUE(RunQS("x"));
  EXPECT_EQ(s().m_CurResultCount, 2);
}

TEST_F(SearchRunnerTest, WithoutTheExecutorsGoAheadNothingIsFound) {
  withheld_.clear();
  // Withdrawn before Connect, because SetUp has already provided it. The search then ends with the
  // general message, without a run and without a result set.
  fw_->withhold_service(IID_IQuorvelFramework_HostService12);
  Connect();
  EXPECT_FALSE(RunQS("x"));
  EXPECT_TRUE(Logged("Run").empty());
  EXPECT_EQ(Boxes(), "Box(More information is needed to conduct your search.|Find|48)\n");
  EXPECT_EQ(s().pCurResults, nullptr);
}

TEST_F(SearchRunnerTest, SuppressedMessagesShowNothing) {
  Connect();
  s().m_bSuppressWarningMessages = 1;
  // Code 9 without a message would bring up the "More information" box, as the outcome table
  // shows. Suppression drops the box, but the answer stays false.
  host_->parses = {{S_OK, 9}};
  EXPECT_FALSE(RunQS("x"));
  EXPECT_EQ(Boxes(), "");
}

TEST_F(SearchRunnerTest, MapArea) {
  Connect();
  // The parser asks for a map area and offers no radius, so the view has to serve and must be at
  // level 20 or closer. The fake view is not, so the search stops before any run.
  s().m_nMinFindMagForGCode = 20;
  ParseOutcome needsArea;
  needsArea.needsMapArea = 1;
  host_->parses = {needsArea};
  EXPECT_FALSE(RunQS("pizza"));
  EXPECT_EQ(Boxes(), "Box(Zoom in to at least zoom level 20 to perform this search.|Find|48)\n");
  EXPECT_TRUE(Logged("Run").empty());
  // With a radius of its own the query takes the view; a rotated view adds its corner ring.
  host_->log.clear();
  needsArea.radius = 1.5;
  host_->parses = {needsArea};
  map_->rotation = 0.3;
  EXPECT_TRUE(RunQS("pizza"));
  // The view's two corners, 0x80000000 and 0x80100000 on both axes, written in decimal as the log
  // has them.
  const std::string view = "Q29(" + std::to_string(0x80000000u) + "," + std::to_string(0x80000000u) + "," +
                           std::to_string(0x80100000u) + "," + std::to_string(0x80100000u) + ")";
  EXPECT_TRUE(Has(view));
  auto polygon = Logged("P8");
  // Six entries: P87 first, then five points. The fifth point repeats the first, which closes the
  // ring around the four rotated corners.
  ASSERT_EQ(polygon.size(), 6u);
  EXPECT_EQ(polygon[0], "P87");
  EXPECT_EQ(polygon[1], polygon[5]);
}

TEST_F(SearchRunnerTest, AlongTheRoute) {
  Connect();
  // With this hint the route is checked before the text is looked at. SetUp leaves the active
  // route uncalculated, so the message appears and no Parse is logged.
  s().m_CurrentSearchHintQS = 14;
  EXPECT_FALSE(RunQS("fuel"));
  EXPECT_NE(Boxes().find("<i>active, calculated</i>"), std::string::npos);
  EXPECT_TRUE(Logged("Parse").empty());
  // A calculated route: the confirmation names it and the route becomes the along-the-way route.
  host_->log.clear();
  s().m_bActiveRtIsCalculated = 1;
  host_->routeId = 5;
  host_->routeCalculated = 1;
  host_->routeName = "Home";
  host_->routeShape = {{0x80000000u, 0x80000000u}, {0x80001000u, 0x80000000u}};
  ParseOutcome needsRoute;
  needsRoute.needsRoute = 1;
  host_->parses = {needsRoute};
  // Answer 2 declines the confirmation, so nothing runs. The route's id, name and two shape points
  // are in ControlState all the same, so declining does not take them back.
  host_->boxAnswers = {2};
  EXPECT_FALSE(RunQS("fuel"));
  EXPECT_EQ(Boxes(), "Box(Find items along <b>Home</b>?|Find|33)\n");
  EXPECT_TRUE(Has("Q74(5)"));
  EXPECT_TRUE(Has("Q58(2)"));
  EXPECT_EQ(s().m_nATWRouteID, 5);
  EXPECT_EQ(*s().pstrATWRouteName, "Home");
  EXPECT_EQ(s().parATWRouteShapePoints->GetSize(), 2u);
  EXPECT_TRUE(Logged("Run").empty());
}

TEST_F(SearchRunnerTest, Categories) {
  Connect();
  host_->categoryNames = {{101, "Pizza"}, {102, "Bakery"}, {103, "Cafe"}};
  host_->keywords = {{101, " pizza, pie"}, {102, "bread,pie"}};
  ParseOutcome one;
  one.keywords = "pizza";
  // A single matching category is put as a yes-or-no question naming the keyword and the category.
  // The answer 2 declines it, and the search reports nothing found.
  one.categories[0] = {101};
  host_->parses = {one};
  host_->boxAnswers = {2};
  EXPECT_FALSE(RunQS("pizza"));
  EXPECT_EQ(Boxes(), "Box(<b>pizza</b> matches the category <b>Pizza</b>.\nSearch this category?|Find|33)\n");
  // An option with flag 0x200 does not ask.
  host_->log.clear();
  auto option = std::make_unique<LumeraAdvOption>();
  option->hint = 12;
  option->flags = 0x200;
  s().m_CurrentSearchAdvOption = option.get();
  EXPECT_TRUE(RunQS("pizza"));
  EXPECT_EQ(Boxes(), "");
  s().m_CurrentSearchAdvOption = nullptr;
  // Several: listed by name with the words they matched, all preselected; a stray row is ignored.
  host_->log.clear();
  ParseOutcome several;
  several.keywords = "pie pizza";
  // Given out of name order on purpose: the list must show Bakery (102), Cafe (103), Pizza (101).
  // "pie pizza" matches both words of 101 but only "pie" of 102, and 103 has no keywords, so its
  // row has no word list.
  several.categories[0] = {103, 101, 102};
  host_->parses = {several};
  // Row 2 is Pizza and row 0 is Bakery, so the query gets 101 and 102. The repeated 0 adds no
  // second entry, the 9 lies beyond the three rows, and Cafe is left out although it was
  // preselected.
  host_->listAnswers = {{1, {2, 0, 0, 9}}};
  EXPECT_TRUE(RunQS("pie pizza"));
  EXPECT_EQ(host_->shownRows,
            (std::vector<std::string>{"Bakery [from: PIE]", "Cafe", "Pizza [from: PIE, PIZZA]"}));
  EXPECT_EQ(host_->shownSelected, (std::vector<SHORT>{-1, -1, -1}));
  EXPECT_EQ(Logged("Q7"), (std::vector<std::string>{"Q77(0)", "Q78(0,101)", "Q78(0,102)", "Q79(0)"}));
  // Too many.
  host_->log.clear();
  // The three categories passed under SetUp's limit of 5. With 2 they are refused with a message
  // before any list is offered.
  s().m_nMaxTypesChoice = 2;
  host_->parses = {several};
  EXPECT_FALSE(RunQS("pie pizza"));
  EXPECT_EQ(Boxes(), "Box(Your keywords found 3 categories (2 maximum allowed).\nPlease choose more specific keywords.|Find|48)\n");
}

TEST_F(SearchRunnerTest, IgnoreNonUSAdminsClearsTheAdminRegionOutsideTheUS) {
  // The setting must be in the sandbox before Connect. It shows up as 131072, or 0x20000, in the
  // last field of the Parse entry.
  plat::testing::RegistrySandbox reg(std::string("[") + kHive + "\\AppDefaults]\n\"IgnoreNonUSAdmins\"=dword:00000001\n");
  settings_root();
  Connect();
  s().m_TabOfLastResults = kLumeraTabQuickSearch;
  s().m_CurrentSearchHintQS = 1;
  s().m_bSuppressWarningMessages = 0;
  ParseOutcome outside;
  outside.country = "CH";
  host_->parses = {outside};
  EXPECT_TRUE(RunQS("bern"));
  EXPECT_NE(Logged("Parse").back().find("|131072)"), std::string::npos);
  // An empty entry 11 is the clearing itself. It is expected for a place in CH and must be absent
  // for one in US, even with the setting on.
  EXPECT_TRUE(Has("Q11()"));
  host_->log.clear();
  ParseOutcome inside;
  inside.country = "US";
  host_->parses = {inside};
  EXPECT_TRUE(RunQS("portland"));
  EXPECT_FALSE(Has("Q11()"));
  // The sandbox is a local of this test and is gone when TearDown calls Disconnect a second time.
  c().Disconnect();  // saves into the sandbox while it lives
}

TEST_F(SearchRunnerTest, UsOnlyCutsTheMatchedText) {
  Connect();
  s().m_bUSOnly = 1;
  // With m_bUSOnly set, the trailing ", US" is cut before the text enters the history. The second
  // search, with it off, shows another rewriting: " & " between two streets becomes ", ".
  host_->runs = {{S_OK, 0, "Portland, ME, US"}};
  EXPECT_TRUE(RunQS("portland, me"));
  EXPECT_EQ(c().searchTexts().quickSearch.back(), "Portland, ME");
  host_->runs = {{S_OK, 0, "Main St & 1st Ave, Vaduz"}};
  s().m_bUSOnly = 0;
  EXPECT_TRUE(RunQS("main & 1st"));
  EXPECT_EQ(c().searchTexts().quickSearch.back(), "Main St, 1st Ave, Vaduz");
}

TEST_F(SearchRunnerTest, AdvancedOptionTextsAndHistory) {
  Connect();
  auto option = std::make_unique<LumeraAdvOption>();
  option->hint = 16;
  option->flags = 0x1;
  host_->runs = {{S_OK, 0, "Main St & 1st Ave"}};
  EXPECT_TRUE(RunAdv(option.get(), "main st,1st ave"));
  // For hint 16 the typed comma becomes " & " before parsing, and ",map" is added at the end. On
  // the way back the " & " turns into a comma again, with a space in inputDisplay and without one
  // in the history.
  EXPECT_EQ(Logged("Parse").back(), "Parse(main st & 1st ave,map|16||0|0|0)");
  EXPECT_EQ(option->inputDisplay, "Main St, 1st Ave");
  EXPECT_EQ(option->history, (LumeraStringList{"Main St,1st Ave"}));
  // ",map" is not appended twice; an earlier equal entry moves to the end.
  option->hint = 1;
  s().m_CurrentSearchHintAdv = 1;
  // The last entry, "x,map", is the input. Its match "vaduz" takes its place, and the older
  // "Vaduz" is dropped as equal despite the capital, so one entry is left.
  option->history = {"Vaduz", "x,map"};
  host_->runs = {{S_OK, 0, "vaduz"}};
  VARIANT r = send(LCMD_RUN_ADVANCED_SEARCH);
  EXPECT_EQ(r.boolVal, VARIANT_TRUE);
  EXPECT_EQ(Logged("Parse").back(), "Parse(x,map|1||0|0|0)");
  EXPECT_EQ(option->history, (LumeraStringList{"vaduz"}));
  s().m_CurrentSearchAdvOption = nullptr;
}

TEST_F(SearchRunnerTest, RegionChoiceRewritesTheTextAndParsesAgain) {
  Connect();
  ParseOutcome ambiguous;
  ambiguous.code = 4;
  // Two candidates, each a country code followed by a region code. Row 1 is CAON, so "xx", the
  // piece regionIndex 1 points at, becomes "ON, Canada" and the new text is parsed again.
  ambiguous.message = "USME,CAON";
  ambiguous.regionIndex = 1;
  host_->parses = {ambiguous, ParseOutcome{}};
  host_->listAnswers = {{1, {1}}};
  EXPECT_TRUE(RunQS("portland, xx"));
  EXPECT_EQ(host_->shownRows, (std::vector<std::string>{"ME, US (Region ME/US, United States)",
                                                        "ON, CA (Region ON/CA, Canada)"}));
  EXPECT_EQ(Logged("Parse").back(), "Parse(portland, ON, Canada|1||0|0|0)");
  // Cancelled: no message, nothing found.
  host_->log.clear();
  host_->parses = {ambiguous};
  host_->listAnswers = {{2, {}}};
  EXPECT_FALSE(RunQS("portland, xx"));
  EXPECT_EQ(Boxes(), "");
}

TEST_F(SearchRunnerTest, AHostThatStaysAmbiguousIsAskedAFewTimesOnly) {
  Connect();
  ParseOutcome ambiguous;
  ambiguous.code = 4;
  ambiguous.message = "USME,USMA";
  ambiguous.regionIndex = 1;
  host_->parses = {ambiguous};
  host_->listAnswers = {{1, {0}}};
  EXPECT_FALSE(RunQS("portland, m"));
  // One first parse and eight repeats. The scripted answer stays ambiguous however often a row is
  // chosen, so without a limit the search would go round forever.
  EXPECT_EQ(Logged("Parse").size(), 9u);
  EXPECT_EQ(Boxes(), "Box(More information is needed to conduct your search.|Find|48)\n");
}

TEST_F(SearchRunnerTest, SeveralPlacesAreChosenAndTheQueryNarrowed) {
  Connect();
  ParseOutcome parse;
  parse.region = "Springfield";
  ItemSpec a = Place("Springfield"), b = Place("Springfield"), none = Place("Nowhere");
  a.zips = {"62701", "62702", "62703"};
  a.fields[4] = "IL";
  a.fields[5] = "US";
  a.fields[32] = "Sangamon";
  b.rect = {0x80000000u, 0x80000000u, 0x80010000u, 0x80010000u};
  b.fields[4] = "MA";
  b.fields[5] = "US";
  b.fields[33] = "Boston";
  none.point = {0, 0};
  host_->parses = {parse};
  // The middle item, with another name and a zero point, gets no row. Row 1 is therefore b and not
  // the second item the host returned; a row number has to be looked up in the shown list, not in
  // the result set.
  host_->runs = {{S_OK, 1, "", {a, none, b}}, {S_OK, 0, "", {Place("Springfield")}}};
  host_->listAnswers = {{1, {1}}};
  EXPECT_TRUE(RunQS("springfield"));
  // The first row names the number of ZIP codes and then field 32 with the state. The second has
  // no ZIP codes, hence its leading blank, and takes its place name from field 33.
  EXPECT_EQ(host_->shownRows, (std::vector<std::string>{"[3 ZIP Codes] in Sangamon, IL",
                                                        " in Boston (MA)"}));
  const std::string rect = "Q29(" + std::to_string(0x80000000u) + "," + std::to_string(0x80000000u) + "," +
                           std::to_string(0x80010000u) + "," + std::to_string(0x80010000u) + ")";
  EXPECT_TRUE(Has(rect));
  EXPECT_EQ(Logged("Run").size(), 2u);
  EXPECT_EQ(s().m_CurResultCount, 1);
  // A row number outside the list counts as no choice.
  host_->log.clear();
  host_->runs = {{S_OK, 2, "", {a, b}}};
  host_->listAnswers = {{1, {7}}};
  EXPECT_FALSE(RunQS("springfield"));
  EXPECT_EQ(Logged("Run").size(), 1u);
  // The results published by the first search are gone as well, so a failed choice does not leave
  // the old set standing.
  EXPECT_EQ(s().pCurResults, nullptr);
}

TEST_F(SearchRunnerTest, APlaceChosenAsAPointIsSearchedWithinTheDefaultRadius) {
  Connect();
  ParseOutcome parse;
  parse.region = "Portland";
  ItemSpec me = Place("Portland"), tx = Place("Portland");
  me.point = {0x80000000u, 0x80000000u};
  tx.point = {0x90000000u, 0x70000000u};
  host_->parses = {parse};
  host_->runs = {{S_OK, 4, "", {me, tx}}, {S_OK, 0, "", {Place("Portland")}}};
  host_->listAnswers = {{1, {1}}};
  EXPECT_TRUE(RunQS("portland"));
  // The rectangle around the chosen point, then the radius.
  geoRect around{};
  // The expected rectangle is computed around the second place, the one row 1 selects, with the
  // radius 2.0 that entry 31 must carry too.
  ASSERT_EQ(geoPointMBR(geoPoint{0x90000000u, 0x70000000u}, 2.0, &around, 1), 0);
  EXPECT_TRUE(Has("Q29(" + std::to_string(around.p1.x) + "," + std::to_string(around.p1.y) + "," +
                  std::to_string(around.p2.x) + "," + std::to_string(around.p2.y) + ")"));
  EXPECT_TRUE(Has("Q31(2.000000)"));
  EXPECT_EQ(Logged("Run").size(), 2u);
  EXPECT_EQ(s().m_CurResultCount, 1);
  // Without a default radius the chosen point cannot be searched: no results.
  host_->log.clear();
  // A lone point has no extent, and a radius of zero gives it none, so the narrowed second run
  // does not take place.
  host_->defaultRadius = 0.0;
  host_->runs = {{S_OK, 4, "", {me, tx}}};
  host_->listAnswers = {{1, {0}}};
  EXPECT_FALSE(RunQS("portland"));
  EXPECT_EQ(Logged("Run").size(), 1u);
  EXPECT_EQ(s().pCurResults, nullptr);
}

TEST_F(SearchRunnerTest, OptionPreviewAsksForOneResult) {
  Connect();
  s().m_TabOfLastResults = kLumeraTabAdvanced;
  auto option = std::make_unique<LumeraAdvOption>();
  s().m_CurrentSearchAdvOption = option.get();
  ItemSpec p = Place("Vaduz");
  p.fields[4] = "LI11";
  p.fields[5] = "LI";
  host_->runs = {{S_OK, 0, "", {p}}};
  VARIANT text;
  VariantInit(&text);
  plat::SetVariantBstr(text, B("vad"));
  VARIANT r = send(LCMD_RUN_OPTION_SEARCH, {text, I4(1), I4(1)});
  ASSERT_EQ(r.vt, VT_BSTR);
  EXPECT_EQ(S(r.bstrVal), "Vaduz, LI11, LI");
  VariantClear(&r);
  VariantClear(&text);
  // A normal quick search has 2, 2 and 15 in entries 23, 25 and 19, and a run with a sink. The
  // preview has 1 in all three and the plain "Run".
  for (const char* e : {"Q23(1)", "Q25(1)", "Q17(0)", "Q19(1)", "Run"}) EXPECT_TRUE(Has(e)) << e;
  EXPECT_EQ(s().m_CurResultCount, 0);  // not published by code 35
  EXPECT_NE(c().GetCurrentResultSet(), nullptr);
  s().m_CurrentSearchAdvOption = nullptr;
  // The preview's set is held by the component though it was not published, so the test drops it
  // explicitly.
  c().ClearCurrentResults(true);
}

}  // namespace
}  // namespace lumera::testing
