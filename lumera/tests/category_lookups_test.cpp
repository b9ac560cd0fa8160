// The category lookups of codes 33 and 34 and the icon name, over the host's keyword match and category
// catalog.
#include "component_fixture.h"
#include "search_fakes.h"

namespace lumera::testing {
namespace {

// Sends the category commands to a connected component and checks the answers together with two
// texts in the shared control state. A test calls Host with the interface IDs to publish, which
// also connects the component, then sets the fake host's data and runs the lookup. Find plants a
// marker in both state texts first, so a text the command left alone would show up as "stale".
// TearDown disconnects before the base class releases the component and the fakes, and counts the
// fakes left alive after that.
class CategoryTest : public ComponentTest {
 protected:
  void TearDown() override {
    c().Disconnect();
    ComponentTest::TearDown();
    EXPECT_EQ(live_search_objects(), 0);
  }
  // The reference from CreateObject passes to held_, which the base TearDown releases, so tests
  // must not release the returned pointer. The services are published before Connect runs.
  plat::ComObject<FakeSearchHost>* Host(std::initializer_list<IID> iids) {
    plat::ComObject<FakeSearchHost>* host = nullptr;
    plat::CreateObject(&host);
    held_.push_back(host->GetControllingUnknown());
    for (const IID& iid : iids) fw_->provide_service(iid, host->GetControllingUnknown());
    c().Connect(fw());
    return host;
  }
  VARIANT Text(const char* text) {
    VARIANT v;
    VariantInit(&v);
    plat::SetVariantBstr(v, B(text));
    return v;
  }
  // Code 33 with the given first parameter: the answer and the two state texts afterwards.
  struct Outcome {
    VARTYPE vt;
    bool found;
    std::string codes, keys;
  };
  // Takes over p1: send gets shallow copies of the VARIANT, so p1 is cleared here and the caller
  // must not clear its text again.
  Outcome Find(VARIANT p1) {
    *s().pCurrentFCListCSV = "stale";
    *s().pCurrentKeyListCSV = "stale";
    VARIANT r = send(LCMD_FIND_CATEGORIES, {p1});
    VariantClear(&p1);
    // Read before r is cleared, since VariantClear resets vt. A boolVal other than 0 counts as
    // found, so VARIANT_TRUE (-1) gives true.
    Outcome o{r.vt, r.vt == VT_BOOL && r.boolVal != 0, std::string(s().pCurrentFCListCSV->str()),
              std::string(s().pCurrentKeyListCSV->str())};
    VariantClear(&r);
    return o;
  }
};

TEST_F(CategoryTest, Code33FillsTheStateTextsOnlyWhenCategoriesAreFound) {
  auto* host = Host({IID_IQuorvelFramework_HostService11});
  const struct {
    const char* codes;
    const char* keys;
    HRESULT hr;
    bool found;
    const char* wantCodes;
    const char* wantKeys;
  } rows[] = {
      {"0x1000,0x2000", "pizza,pie", S_OK, true, "0x1000,0x2000", "pizza,pie"},
      {"", "pizza", S_OK, false, "", ""},             // no codes: nothing found, both emptied
      {"0x1000", "pizza", E_FAIL, false, "", ""},     // a failed match gives nothing
  };
  for (const auto& row : rows) {
    host->matchCodes = row.codes;
    host->matchKeys = row.keys;
    host->matchResult = row.hr;
    Outcome o = Find(Text("pizza pie"));
    EXPECT_EQ(o.vt, VT_BOOL) << row.codes;
    EXPECT_EQ(o.found, row.found) << row.codes;
    EXPECT_EQ(o.codes, row.wantCodes);
    EXPECT_EQ(o.keys, row.wantKeys);
    EXPECT_EQ(host->log.back(), "Match(pizza pie)");
  }
  // A first parameter that is not text asks with the empty text.
  host->matchResult = S_OK;
  host->matchCodes = "";
  Outcome o = Find(I4(5));
  EXPECT_FALSE(o.found);
  EXPECT_EQ(host->log.back(), "Match()");
}

TEST_F(CategoryTest, WithoutServicesTheLookupsAnswerEmpty) {
  // Connected without Host, so no lookup service is published. Code 33 must still replace both
  // markers and answer a VT_BOOL, and code 34 a VT_BSTR.
  c().Connect(fw());
  Outcome o = Find(Text("pizza"));
  EXPECT_EQ(o.vt, VT_BOOL);
  EXPECT_FALSE(o.found);
  EXPECT_EQ(o.codes, "");
  EXPECT_EQ(o.keys, "");
  VARIANT r = send(LCMD_GET_CATEGORY_NAME, {I4(7)});
  EXPECT_EQ(r.vt, VT_BSTR);
  EXPECT_EQ(S(r.bstrVal), "");
  VariantClear(&r);
  EXPECT_EQ(std::string(c().GetCategoryIconName(7).str()), "");
}

TEST_F(CategoryTest, Code34AndTheIconNameComeFromTheCatalog) {
  auto* host = Host({IID_IQuorvelFramework_CategoryCatalog});
  host->categoryNames = {{0x08815000, "Restaurants"}};
  host->iconFiles = {{0x08815000, "food.ico"}};
  VARIANT r = send(LCMD_GET_CATEGORY_NAME, {I4(0x08815000)});
  ASSERT_EQ(r.vt, VT_BSTR);
  EXPECT_EQ(S(r.bstrVal), "Restaurants");
  VariantClear(&r);
  r = send(LCMD_GET_CATEGORY_NAME, {I4(3)});
  EXPECT_EQ(S(r.bstrVal), "");
  VariantClear(&r);
  EXPECT_EQ(std::string(c().GetCategoryIconName(0x08815000).str()), "food.ico");
  EXPECT_EQ(std::string(c().GetCategoryIconName(3).str()), "");  // the catalog fails: empty
}

}  // namespace
}  // namespace lumera::testing
