// The find component over the host's own search services (the search script as their backend) and
// the host's choice list: a place found three times is chosen through the list and searched again
// within the default radius of its point; a region part that can mean two regions is chosen and the
// QuickSearch text rewritten; place pages browsed and the QuickSearch text matched in the current set.
// Every host object handed out is released.
#include "component_fixture.h"

#include <host/search/item_list.h>
#include <host/search/search_script.h>
#include <host/search/search_services.h>

#include <plat/win/dialog.h>

#include <algorithm>

namespace lumera::testing {
namespace {

constexpr char kScript[] =
    "search springfield\nexecute 4\n"
    "result Springfield\n region IL\n country US\n point 39.8017 -89.6437\n field 32 Sangamon\n"
    "result Springfield\n region MA\n country US\n point 42.1015 -72.5898\n field 32 Hampden\n"
    "result Springfield\n region MO\n country US\n point 37.2153 -93.2982\n field 32 Greene\n"
    "search springfield, s\nparse 4\nmessage USIL,USMA\nregion-index 1\n"
    "search Springfield, MA\nresult Springfield\n region MA\n country US\n point 42.1015 -72.5898\n"
    "search portland\n"
    "result Portland\n region ME\n country US\n point 43.6591 -70.2568\n"
    "result Portland\n region OR\n country US\n point 45.5234 -122.6762\n"
    "result Salem\n region OR\n country US\n point 44.9429 -123.0351\n"
    "page\nresult Portland\n region TX\n country US\n point 27.8773 -97.3239\n";

class HostSearchServicesTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    std::string error;
    ASSERT_TRUE(script_.Parse(kScript, &error)) << error;
    plat::CreateObject(&services_);
    plat::CreateObject(&list_);
    held_.push_back(services_->GetControllingUnknown());
    held_.push_back(list_->GetControllingUnknown());
    services_->SetScript(&script_);
    for (const IID* iid : {&IID_IQuorvelFramework_HostService9, &IID_IQuorvelFramework_HostService11,
                           &IID_IQuorvelFramework_HostService12, &IID_IQuorvelFramework_HostService13,
                           &IID_IQuorvelFramework_HostService14, &IID_IQuorvelFramework_SearchHost})
      fw_->provide_service(*iid, services_->GetControllingUnknown());
    fw_->provide_service(IID_IQuorvelFramework_ItemList, list_->GetControllingUnknown());
    list_->SetResponder([this](const host::search::ChoiceShown&) {
      host::search::ChoiceAnswer a;
      a.button = IDOK;
      a.rows = {row_};
      return a;
    });
    c().Connect(fw());
    s().m_TabOfLastResults = kLumeraTabQuickSearch;
    s().m_CurrentSearchHintQS = 1;
    s().m_bSuppressWarningMessages = 0;
    s().NumResultsPerPage = 10;
  }
  void TearDown() override {
    c().ClearCurrentResults(true);
    c().Disconnect();
    component_->Release();
    component_ = nullptr;
    ComponentTest::TearDown();
  }
  bool RunQS(const std::string& text) {
    c().searchTexts().quickSearch = {CString(text.c_str())};
    VARIANT r = send(LCMD_RUN_QUICKSEARCH);
    return r.vt == VT_BOOL && r.boolVal != 0;
  }
  bool Logged(const std::string& line) const {
    const std::vector<std::string>& log = services_->log();
    return std::find(log.begin(), log.end(), line) != log.end();
  }

  host::search::SearchScript script_;
  plat::ComObject<host::search::SearchServices>* services_ = nullptr;
  plat::ComObject<host::search::ItemListService>* list_ = nullptr;
  LONG row_ = 1;
};

TEST_F(HostSearchServicesTest, APlaceChosenFromTheListIsSearchedAroundItsPoint) {
  ASSERT_TRUE(RunQS("springfield"));
  ASSERT_EQ(list_->shown().size(), 1u);
  EXPECT_EQ(list_->shown()[0].rows, (std::vector<std::string>{"Place in Sangamon, IL", "Place in Hampden, MA",
                                                              "Place in Greene, MO"}));
  EXPECT_EQ(list_->shown()[0].style, 0x11);
  EXPECT_TRUE(Logged("query 31 SetRadius(2.000)"));
  EXPECT_TRUE(Logged("executor 9 RunQuery(springfield) -> 0x00000000, code 4, 3 results"));
  EXPECT_TRUE(Logged("executor 9 RunQuery(springfield) -> 0x00000000, code 0, 1 results"));
  EXPECT_EQ(s().m_CurResultCount, 1);
  // Cancelled: no results, no message.
  list_->SetResponder(nullptr);
  EXPECT_FALSE(RunQS("springfield"));
  EXPECT_EQ(s().pCurResults, nullptr);
}

TEST_F(HostSearchServicesTest, AnAmbiguousRegionIsChosenAndTheTextRewritten) {
  ASSERT_TRUE(RunQS("springfield, s"));
  ASSERT_EQ(list_->shown().size(), 1u);
  EXPECT_EQ(list_->shown()[0].rows, (std::vector<std::string>{"IL (IL)", "MA (MA)"}));
  EXPECT_EQ(c().searchTexts().quickSearch.back(), "springfield, MA");
  EXPECT_TRUE(Logged("parser 3 ParseQuery(springfield, MA,1) -> 1"));
  EXPECT_EQ(s().m_CurResultCount, 1);
}

// Browsing the place pages through the host's cursor (each page a new current set, the browse flags
// from the host), and the QuickSearch test and value from the host's matches in the current set.
TEST_F(HostSearchServicesTest, PlacePagesAreBrowsedAndTheTextMatchedInTheCurrentSet) {
  RunQS("portland");
  ASSERT_EQ(s().m_CurResultCount, 3);
  const struct {
    int32_t step;
    int32_t count, forward, backward;
  } steps[] = {{1, 1, 0, 1}, {1, 0, 0, 1}, {-1, 3, 1, 0}};
  for (const auto& st : steps) {
    VARIANT r = send(LCMD_BROWSE_RESULTS, {I4(st.step), I4(1)});
    VariantClear(&r);
    EXPECT_EQ(s().m_CurResultCount, st.count) << st.step;
    EXPECT_EQ(s().m_bCanBrowsePlacenameForward, st.forward) << st.step;
    EXPECT_EQ(s().m_bCanBrowsePlacenameBackward, st.backward) << st.step;
    if (st.count == 0) {  // off the last page: nothing came back, so the first page is searched again
      RunQS("portland");
      VARIANT again = send(LCMD_BROWSE_RESULTS, {I4(1), I4(1)});
      VariantClear(&again);
    }
  }
  EXPECT_TRUE(Logged("results 5 BrowsePlaces(1,16752,1) -> page 1"));
  // Two of the three results are named Portland: the test succeeds and the value is the first's index.
  c().searchTexts().quickSearch = {CString("Portland, OR")};
  VARIANT ok = send(LCMD_TEST_QUICKSEARCH_SUCCESS);
  VARIANT value = send(LCMD_GET_QUICKSEARCH_VALUE);
  EXPECT_EQ(plat::VariantI4(ok), 1);
  EXPECT_EQ(plat::VariantI4(value), 0);
  EXPECT_EQ(s().m_CurQS_SomeSuccess, 1);
  // One match: still a success, but no value.
  c().searchTexts().quickSearch = {CString("Salem")};
  ok = send(LCMD_TEST_QUICKSEARCH_SUCCESS);
  value = send(LCMD_GET_QUICKSEARCH_VALUE);
  EXPECT_EQ(plat::VariantI4(ok), 1);
  EXPECT_EQ(plat::VariantI4(value), -1);
  c().searchTexts().quickSearch = {CString("Eugene")};
  ok = send(LCMD_TEST_QUICKSEARCH_SUCCESS);
  EXPECT_EQ(plat::VariantI4(ok), 0);
  EXPECT_EQ(s().m_CurQS_SomeSuccess, 0);
}

}  // namespace
}  // namespace lumera::testing
