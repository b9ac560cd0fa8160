// The find component over the host's own search services (the search script as their backend) and
// the host's choice list: a place found three times is chosen through the list and searched again
// within the default radius of its point; a region part that can mean two regions is chosen and the
// QuickSearch text rewritten. Every host object handed out is released.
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
    "search Springfield, MA\nresult Springfield\n region MA\n country US\n point 42.1015 -72.5898\n";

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

}  // namespace
}  // namespace lumera::testing
