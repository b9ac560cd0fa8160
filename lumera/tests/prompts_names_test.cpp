// Prompts with and without the host's services, the item-list sink, region and hint names, and the text
// rewriting of the runner and the region choice.
#include "component_fixture.h"
#include "search_fakes.h"

#include <lumera/component/bstr_text.h>
#include <lumera/component/search_text.h>

#include <plat/win/dialog.h>
#include <plat/win/responders.h>

#include <memory>

namespace lumera::testing {
namespace {

// Connects the component to a fake host that stands behind just the interface ids a test names.
// The same call can then be tried with a service present, absent or suppressed, and the fake's log
// shows whether the host was asked.
class PromptTest : public ComponentTest {
 protected:
  // The component is disconnected before its reference is released, and the pointer is nulled so
  // the base teardown cannot reach a released object. The count of live objects comes last, after
  // the base has let go of what it holds.
  void TearDown() override {
    c().Disconnect();
    component_->Release();
    component_ = nullptr;
    ComponentTest::TearDown();
    EXPECT_EQ(live_search_objects(), 0);
  }
  // The services must be registered before Connect, which this helper calls itself. A test that
  // needs further providers has to add them before calling Host. The object goes into held_, so
  // the returned pointer is only borrowed.
  plat::ComObject<FakeSearchHost>* Host(std::initializer_list<IID> iids) {
    plat::ComObject<FakeSearchHost>* host = nullptr;
    plat::CreateObject(&host);
    held_.push_back(host->GetControllingUnknown());
    for (const IID& iid : iids) fw_->provide_service(iid, host->GetControllingUnknown());
    c().Connect(fw());
    return host;
  }
};

TEST_F(PromptTest, SuppressedPromptsKeepTheirPresets) {
  auto* host = Host({IID_IQuorvelFramework_MessageBox, IID_IQuorvelFramework_ItemList});
  // Both services are available here, so the empty log at the end shows that the flag alone keeps
  // the component from asking the host.
  s().m_bSuppressWarningMessages = 1;
  int32_t answer = 7;
  c().ShowMessage("text", &answer, 0x30);
  EXPECT_EQ(answer, 7);
  // Unlike ShowMessage, which left the 7 alone, a suppressed list overwrites the answer with 0. A
  // null selection pointer is accepted on this path.
  c().ChooseFromList("p", {"a"}, -1, &answer, nullptr, 3);
  EXPECT_EQ(answer, 0);
  bool check = true;
  // The third prompt has its own preset: the answer goes from 0 to 1 while the check stays true.
  c().ShowMessageWithCheck("t", &answer, 0, "c", true, &check);
  EXPECT_EQ(answer, 1);
  EXPECT_TRUE(check);
  EXPECT_TRUE(host->log.empty());
}

TEST_F(PromptTest, WithoutServicesTheFallbacksAnswer) {
  c().Connect(fw());
  // The platform's message box, answered by its responder.
  plat::win::SetMessageBoxResponder([](const plat::win::MessageBoxShown&) { return IDCANCEL; });
  int32_t answer = 0;
  c().ShowMessage("Question?", &answer, 0x21);
  EXPECT_EQ(answer, IDCANCEL);
  // The responder is set through a free function and not on the fixture, so left in place it would
  // go on answering message boxes in later tests.
  plat::win::SetMessageBoxResponder(nullptr);
  double value = 2.5;  // no map view: false, the value unchanged
  EXPECT_FALSE(c().SetMapViewValue(&value));
  EXPECT_EQ(value, 2.5);
  // No item list: OK with nothing selected.
  std::vector<int32_t> selected{5};
  // The 5 placed in the vector beforehand shows that the selection is cleared and not just left
  // alone, and the answer moves from IDCANCEL to 1.
  c().ChooseFromList("p", {"a", "b"}, -2, &answer, &selected, 3);
  EXPECT_EQ(answer, 1);
  EXPECT_TRUE(selected.empty());
}

TEST_F(PromptTest, ItemListSinkHandsOutTheRows) {
  auto* host = Host({IID_IQuorvelFramework_ItemList});
  // The scripted reply holds the answer 1 and the picked rows {1}, which come back through answer
  // and selected.
  host->listAnswers = {{1, {1}}};
  int32_t answer = 0;
  std::vector<int32_t> selected;
  c().ChooseFromList("Pick", {"a", "b", "c"}, 1, &answer, &selected, 0x11);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(selected, (std::vector<int32_t>{1}));
  EXPECT_EQ(host->shownRows, (std::vector<std::string>{"a", "b", "c"}));
  // The index 1 passed to ChooseFromList preselects the middle row alone. The -1 is VARIANT_TRUE
  // held in a SHORT.
  EXPECT_EQ(host->shownSelected, (std::vector<SHORT>{0, -1, 0}));
  EXPECT_EQ(host->log.back(), "List(Pick|Find|17)");
  // The sink after the list closed: the copy stays until the next list.
  LONG n = 0;
  EXPECT_EQ(c().GetCount(&n), S_OK);
  EXPECT_EQ(n, 3);
  BSTR text = nullptr;
  SHORT sel = 0;
  // With three rows the valid indexes are 0 to 2, so 3 and -1 lie just outside either end.
  EXPECT_EQ(c().GetItem(3, &text, &sel), E_INVALIDARG);
  EXPECT_EQ(c().GetItem(-1, &text, &sel), E_INVALIDARG);
  EXPECT_EQ(c().GetItem(0, nullptr, &sel), E_POINTER);
  EXPECT_EQ(c().GetCount(nullptr), E_POINTER);
}

TEST_F(PromptTest, MapReadsAndRouteShape) {
  plat::ComObject<FakeMapView>* map = nullptr;
  plat::CreateObject(&map);
  held_.push_back(map->GetControllingUnknown());
  // Both map interfaces are provided ahead of Host, because Host connects the component.
  fw_->provide_service(IID_IQuorvelFramework_MapViewSource2, map->GetControllingUnknown());
  fw_->provide_service(IID_IQuorvelFramework_HostService15, map->GetControllingUnknown());
  auto* host = Host({IID_IQuorvelFramework_Routes});
  // Starting at {1, 1} makes both outcomes visible: a good read replaces it with the map's centre,
  // and a rejected one sets it to zero.
  PackedPoint centre{1, 1};
  EXPECT_TRUE(c().GetMapCenter(&centre));
  EXPECT_EQ(centre, (PackedPoint{0x80000000u, 0x80000000u}));
  map->centre = {0x10000000u, 0x80000000u};  // outside the world
  EXPECT_FALSE(c().GetMapCenter(&centre));
  EXPECT_EQ(centre, (PackedPoint{0, 0}));
  EXPECT_TRUE(c().IsViewUnrotated());
  map->rotation = 0.5;
  EXPECT_FALSE(c().IsViewUnrotated());
  double value = -1.0;
  // The call fills its argument from the view: -1.0 becomes 0.5, the rotation set on the fake
  // above.
  EXPECT_TRUE(c().SetMapViewValue(&value));
  EXPECT_EQ(value, 0.5);
  EXPECT_FALSE(c().SetMapViewValue(nullptr));
  // When the host's read fails, the caller's value is kept, unlike the centre, which is zeroed on
  // failure.
  map->valueResult = E_FAIL;
  value = -1.0;
  EXPECT_FALSE(c().SetMapViewValue(&value));
  EXPECT_EQ(value, -1.0);
  EXPECT_TRUE(c().IsViewUnrotated());  // a failed read counts as unrotated
  map->valueResult = S_OK;
  std::vector<PackedPoint> ring;
  EXPECT_TRUE(c().GetViewCornerRing(&ring));
  // The ring is closed: four corners, then the first one repeated.
  ASSERT_EQ(ring.size(), 5u);
  EXPECT_EQ(ring[0], ring[4]);
  // The corners lie in one flat array of coordinate pairs, so index 3 is the second coordinate of
  // corner 1. A single bad corner fails the whole ring.
  map->corners[3] = 0x10u;  // corner 1 outside the world
  EXPECT_FALSE(c().GetViewCornerRing(&ring));
  LumeraRect view;
  EXPECT_TRUE(c().GetMapViewRect(&view));
  map->view.y2 = 0x70000000u;  // y2 above y1
  EXPECT_FALSE(c().GetMapViewRect(&view));
  // A route with one point outside the world yields no shape.
  host->routeId = 4;
  host->routeCalculated = 1;
  host->routeName = "R";
  host->routeShape = {{0x80000000u, 0x80000000u}, {0x10u, 0x80000000u}};
  PackedPointArray points;
  CString name;
  int32_t id = -1;
  EXPECT_EQ(c().GetRouteShape(&points, &name, &id, true), E_FAIL);
  EXPECT_EQ(points.GetSize(), 0u);
  // Dropping the bad point leaves a shape of one point, which is enough for the same call to
  // succeed.
  host->routeShape.pop_back();
  EXPECT_EQ(c().GetRouteShape(&points, &name, &id, true), S_OK);
  EXPECT_EQ(id, 4);
  EXPECT_EQ(name, "R");
  // The shape is good by now, so the failure comes from the route being uncalculated. The call
  // also records that in the component's state.
  host->routeCalculated = 0;
  EXPECT_EQ(c().GetRouteShape(&points, &name, &id, true), E_FAIL);
  EXPECT_EQ(s().m_bActiveRtIsCalculated, 0);
}

TEST_F(PromptTest, RegionDisplayNames) {
  Host({IID_IQuorvelFramework_HostService9});
  bool allUS = false;
  // Codes are a country followed by a region, in either case. When all of them are in the US, the
  // country is left out, so "usme" reads "ME (Region ME/US)".
  EXPECT_EQ(c().RegionDisplayNames({"usme", "USOR"}, &allUS),
            (LumeraStringList{"ME (Region ME/US)", "OR (Region OR/US)"}));
  EXPECT_TRUE(allUS);
  // The form depends on the whole list: beside Canadian entries USME gains its country. A code of
  // two letters is a country, so "CA" is Canada here.
  EXPECT_EQ(c().RegionDisplayNames({"USME", "CAON", "CA"}, &allUS),
            (LumeraStringList{"ME, US (Region ME/US, United States)", "ON, CA (Region ON/CA, Canada)",
                              "CA (Canada)"}));
  EXPECT_FALSE(allUS);
  // A bare country has no region to show and keeps its full name even when it is the only entry.
  EXPECT_EQ(c().RegionDisplayNames({"US"}, &allUS), (LumeraStringList{"US (United States)"}));
}

TEST_F(PromptTest, MatchedKeywordsAreTrimmedAndSorted) {
  auto* host = Host({IID_IQuorvelFramework_CategoryCatalog});
  host->keywords = {{1, " pizza , Pie,calzone"}};
  // Matching ignores case and the blanks around the stored keywords. The result keeps the caller's
  // spelling, "PIE" and not the catalog's "Pie", and drops "zzz", which matches nothing.
  EXPECT_EQ(c().CategoriesOfCode(1, {"zzz", "PIE", "pizza"}), (LumeraStringList{"PIE", "pizza"}));
  EXPECT_TRUE(c().CategoriesOfCode(2, {"pie"}).empty());
}

TEST_F(PromptTest, HintNamesFollowParentsAndStopAtCycles) {
  c().Connect(fw());
  auto& options = c().advOptions();
  options.clear();
  // Slot 0 stays null: options are numbered from 1, and each one's index equals its number.
  options.resize(3);
  for (int i = 1; i <= 2; ++i) {
    options[static_cast<size_t>(i)] = std::make_unique<LumeraAdvOption>();
    options[static_cast<size_t>(i)]->number = i;
  }
  // Option 1 (hint 2) has parent option 2 (hint 3), and option 2 has parent option 1: a cycle.
  options[1]->hint = 2;
  options[2]->hint = 3;
  // Parents are plain pointers that own nothing; the options vector owns both objects.
  options[1]->parent = options[2].get();
  options[2]->parent = options[1].get();
  *s().pAdvOptionOrder = {1, 2};
  // hints() hands out a const view, so the cast is what lets the test write names into the
  // component's own table.
  auto& hints = const_cast<std::array<LumeraHintEntry, kHintCount>&>(c().hints());
  hints[2].name = "Street";
  hints[3].name = "Address";
  hints[3].shortName = "Addr";
  EXPECT_EQ(c().HintDisplayName(2, false, false), "Street");
  // With the last argument true the parent's name goes in front. The walk runs from option 1 to
  // option 2 and stops on meeting option 1 again, giving "Address Street".
  EXPECT_EQ(c().HintDisplayName(2, false, true), "Address Street");
  // The second argument selects the short name, so hint 3 shows as "Addr" behind its parent's
  // "Street".
  EXPECT_EQ(c().HintDisplayName(3, true, true), "Street Addr");
  options[2]->parent = nullptr;
  // An option that is its own parent is the shortest cycle; its name must appear just once.
  options[1]->parent = options[1].get();
  EXPECT_EQ(c().HintDisplayName(2, false, true), "Street");
  options.clear();
}

// A " & " becomes a comma only when text follows it before the next comma, so "Main St & , Vaduz"
// keeps its ampersand. Blanks around commas are evened out, and empty parts stay.
TEST(SearchText, MatchedTextRewriting) {
  const struct {
    const char* matched;
    // 0 sets no limit; 2 keeps the first two parts, so "Portland, ME, US" ends as "Portland, ME".
    int32_t maxParts;
    const char* stored;
  } rows[] = {
      {"Main St ,  Vaduz", 0, "Main St, Vaduz"},
      {"Main St & 1st Ave, Vaduz", 0, "Main St, 1st Ave, Vaduz"},
      {"Main St & , Vaduz", 0, "Main St &, Vaduz"},
      {"Main St &  x", 0, "Main St, x"},
      {"Portland, ME, US", 2, "Portland, ME"},
      {"a,,b", 0, "a, , b"},
      {"", 0, ""},
  };
  for (const auto& r : rows) EXPECT_EQ(RewriteMatchedText(r.matched, r.maxParts), r.stored) << r.matched;
}

TEST(SearchText, IntersectionAndHistoryForms) {
  EXPECT_EQ(CommaToAmpersand("Main,1st"), "Main & 1st");
  // The comma is left alone when the text already has an ampersand, or, as in the next case, when
  // nothing follows the comma.
  EXPECT_EQ(CommaToAmpersand("Main & 1st,Vaduz"), "Main & 1st,Vaduz");
  EXPECT_EQ(CommaToAmpersand("Main,"), "Main,");
  EXPECT_EQ(AdvancedHistoryText("Main St & 1st Ave, Vaduz", true), "Main St,1st Ave,Vaduz");
  // Only an ampersand ahead of the first comma is turned into a comma; here it comes after and
  // stays. With the flag false the text is returned unchanged.
  EXPECT_EQ(AdvancedHistoryText("A, B & C", true), "A,B & C");
  EXPECT_EQ(AdvancedHistoryText("A & B", false), "A & B");
}

TEST(SearchText, RegionRebuild) {
  CString display, history;
  // The count 1 keeps "portland" and drops the other parts, then the region from the code is
  // appended. The flag true leaves the country out; the next call passes false and gets "Canada"
  // at the end.
  RebuildRegionText("portland,xx,more", 1, "USME", true, "US", &display, &history);
  EXPECT_EQ(display, "portland, ME");
  EXPECT_EQ(history, "portland,ME");
  RebuildRegionText("portland, xx", 1, "CAON", false, "Canada", &display, &history);
  EXPECT_EQ(display, "portland, ON, Canada");
  EXPECT_EQ(history, "portland,ON,Canada");
  // A count beyond the number of parts is harmless, and a code without a region adds nothing.
  RebuildRegionText("x", 5, "US", true, "US", &display, &history);
  EXPECT_EQ(display, "x");
}

TEST(BstrText, MakeAndAppend) {
  BSTR b = MakeBstr("abcdef", 3);
  EXPECT_EQ(plat::bstr_to_cp1252(b), "abc");
  // The string is passed by address because appending may put a new allocation in its place.
  EXPECT_EQ(AppendToBstr(&b, u"xy", 2), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(b), "abcxy");
  // Armed only now, so that the allocation that fails is the one inside the next append. The old
  // string must survive it and still be the caller's to free.
  plat::com_testing::fail_next_bstr_allocations(1);
  EXPECT_EQ(AppendToBstr(&b, u"z", 1), E_OUTOFMEMORY);
  EXPECT_EQ(plat::bstr_to_cp1252(b), "abcxy");
  SysFreeString(b);
}

}  // namespace
}  // namespace lumera::testing
