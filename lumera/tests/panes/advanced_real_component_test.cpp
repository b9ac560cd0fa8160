// The Advanced pane with the real find component and the host's search services (the search script as
// their backend, the shipped type table as their category catalog), its options and fields read by the
// component from its settings: a search listed in the Results pane under the chosen option, a
// QuickSearch the classifier is not sure of taken over with its parts in the boxes, keywords naming the
// catalog's categories, and, under the host's lifecycle driver, the map context menu's radius item
// filling the boxes and searching.
#include "real_component_fixture.h"

#include "../component_fixture.h"

#include <host/menu/map_context_menu.h>
#include <plat/win/responders.h>

#include <plat/sys/registry.h>
#include <plat/testing/environment.h>
#include <plat/testing/win_lists.h>

namespace lumera {
namespace {

using namespace plat::testing;

constexpr char kSettingsKey[] = "Software\\Quorvel\\Find";

// Fields: Street (required, a street's kind 1), Town (required unless optional, a town's kind 4), Keywords
// (the keyword field), Distance.
// Options: 2 Streets (the town optional), 12 Businesses (keywords, town optional, the start option),
// 32 radius search (keywords and a distance). The map menu offers truck stops within 1 and 5 miles.
std::string Settings(const std::string& root) {
  return std::string() +
         "[HKEY_LOCAL_MACHINE\\" + root + "\\AppDefaults]\n"
      "\"MAX_RESULTS_DISPLAYED\"=dword:00000fa0\n"
      "\"RT_CLICK_FIND_POIS\"=dword:00000001\n"
      "\"FIND_POIS_US\"=\"1,5\"\n"
      "\"FIND_POIS_CATEGORY\"=\"Truck Stop\"\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\" + root + "\\AppDefaults\\ResultFields]\n"
      "\"Hint02_Name\"=\"Street Address\"\n"
      "\"Hint02_Fields\"=\"0,33\"\n"
      "\"Hint12_Name\"=\"Point of Interest\"\n"
      "\"Hint12_Fields\"=\"0,22\"\n"
      "\"Hint15_Name\"=\"Category Within a Radius\"\n"
      "\"Hint15_Fields\"=\"0,22\"\n"
      "\"AdvField01_Name\"=\"Street\"\n"
      "\"AdvField01_Validation\"=\"1\"\n"
      "\"AdvField01_PrefCat\"=\"1\"\n"
      "\"AdvField02_Name\"=\"Town\"\n"
      "\"AdvField02_Validation\"=\"1\"\n"
      "\"AdvField02_PrefCat\"=\"4\"\n"
      "\"AdvField03_Name\"=\"Keywords\"\n"
      "\"AdvField03_Validation\"=\"64\"\n"
      "\"AdvField04_Name\"=\"Distance\"\n"
      "\"AdvField04_Validation\"=\"16\"\n"
      "\"AdvOptionOrder\"=\"12,2,32\"\n"
      "\"AdvOptionDefault\"=\"12\"\n"
      "\"AdvOption02_Name\"=\"Streets\"\n"
      "\"AdvOption02_Hint\"=\"2\"\n"
      "\"AdvOption02_Fields\"=\"1,2\"\n"
      "\"AdvOption02_OptionalFields\"=\"2\"\n"
      "\"AdvOption12_Name\"=\"Businesses\"\n"
      "\"AdvOption12_Hint\"=\"12\"\n"
      "\"AdvOption12_Fields\"=\"3,2\"\n"
      "\"AdvOption12_OptionalFields\"=\"2\"\n"
      "\"AdvOption32_Name\"=\"Businesses Near the Map Point\"\n"
      "\"AdvOption32_Hint\"=\"15\"\n"
      "\"AdvOption32_Fields\"=\"3,4\"\n";
}

constexpr char kScript[] =
    "search Pine St,Seattle\n"
    "result Pine St\n region WA\n country US\n point 47.6062 -122.3321\n field 33 Seattle\n"
    "search Pine St, Nowhere\n"
    "hint 2\n"
    "unsure\n"
    "discriminants 1,4\n"
    "search Truck Stop,5 mi\n"
    "result Big Rig Stop\n region ME\n country US\n point 43.66 -70.25\n field 22 Truck Stop\n";

class AdvancedRealComponentTest : public lumera::testing::RealComponentFixture {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    std::string error;
    ASSERT_EQ(plat::import_registry_text(Settings(kSettingsKey), &error), 0) << error;
    data_.write_file("reference/LocatorCodes.tab", ScratchDir::read_file(LOCATOR_CODES_PATH));
    ASSERT_TRUE(catalog_.Open(data_.path().string(), &error)) << error;
    ASSERT_TRUE(catalog_.on());
    ASSERT_NO_FATAL_FAILURE(ConnectComponent(kScript, kSettingsKey, &catalog_));
    ASSERT_NE(state().pAdvOptions, nullptr);
    ASSERT_GT(state().pAdvOptions->size(), 32u) << "the options of the settings";
    ASSERT_NO_FATAL_FAILURE(AttachControl());
  }
  ControlState& state() { return component_->state(); }
  HWND child(int id) { return GetDlgItem(pane(), id); }
  std::string text_of(int id) {
    char buffer[512] = {};
    GetWindowTextA(child(id), buffer, sizeof buffer);
    return buffer;
  }
  std::string rich_text(int id) {
    std::string all;
    for (const plat::win::RichRun& run : rich_runs(child(id))) all += run.text;
    return all;
  }
  void open_tab(int32_t tab) {
    click(GetDlgItem(control_->m_hWnd, tab));
    pump();
    ASSERT_EQ(control_->current_tab(), tab);
  }
  // The option shown in 412 chosen by its name.
  void choose_option(const char* name) {
    const int index = static_cast<int>(SendMessageA(child(412), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                    reinterpret_cast<LPARAM>(name)));
    ASSERT_GE(index, 0) << name;
    choose_combo_item(child(412), index);
    pump();
  }
  void type_into(int id, const char* text) {
    focus(child(id));
    SetWindowTextA(child(id), "");
    type_text(text);
    pump();
  }
  std::string option_name() {
    const LumeraAdvOption* o = state().m_CurrentSearchAdvOption;
    return o ? o->name.str() : std::string("<none>");
  }

  ScratchDir data_;
  host::search::TypeCatalog catalog_;
};

TEST_F(AdvancedRealComponentTest, ASearchIsListedInTheResultsPaneUnderTheChosenOption) {
  open_tab(kLumeraTabAdvanced);
  EXPECT_EQ(text_of(412), "Businesses") << "the start option";
  choose_option("Streets");
  type_into(415, "Pine St");
  type_into(421, "Seattle");
  key(VK_RETURN);
  pump();
  ASSERT_EQ(control_->current_tab(), kLumeraTabResults);
  const std::vector<plat::win::ListRow> rows = list_rows(child(403));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].texts, (std::vector<std::string>{"Pine St", "Seattle"}));
  EXPECT_EQ(text_of(402), "Pine St, Seattle") << "the joined text";
  EXPECT_EQ(option_name(), "Streets") << "the refresh after the search keeps the chosen option";
  EXPECT_EQ(std::string(state().pCurrentSearchName->str()), "Find Streets");
  const std::vector<CString>& history = (*state().pAdvOptions)[2]->history;
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(std::string(history.back().str()), "Pine St,Seattle");

  // A search that finds nothing names the option in the Results pane's no-results text.
  click(child(453));  // New Search
  pump();
  ASSERT_EQ(control_->current_tab(), kLumeraTabAdvanced);
  EXPECT_EQ(text_of(412), "Streets");
  type_into(415, "Elm St");
  type_into(421, "Nowhere");
  key(VK_RETURN);
  pump();
  ASSERT_EQ(control_->current_tab(), kLumeraTabResults);
  EXPECT_EQ(rich_text(444), "\r\rYour Advanced search for Streets found no results.");
  EXPECT_EQ(text_of(402), "Elm St, Nowhere");
}

TEST_F(AdvancedRealComponentTest, AnUnsureQuickSearchIsTakenOverWithItsPartsInTheBoxes) {
  // The classifier answers the street hint without being sure, a street's and a town's kind for the parts.
  open_tab(kLumeraTabQuickSearch);
  ScriptedResponders responders;
  responders.answer_message_box(IDOK);
  focus(child(435));
  SetWindowTextA(child(435), "");
  type_text("Pine St, Nowhere\n");
  pump();
  ASSERT_EQ(responders.boxes_shown().size(), 1u) << "the classifier's text as a warning";
  EXPECT_EQ(responders.boxes_shown()[0].text, "street address: Pine St, Nowhere");
  ASSERT_EQ(control_->current_tab(), kLumeraTabAdvanced);
  EXPECT_EQ(text_of(412), "Streets") << "the option of the QuickSearch's hint";
  EXPECT_EQ(text_of(415), "Pine St");
  EXPECT_EQ(text_of(421), "Nowhere");
  EXPECT_EQ(rich_text(414),
            "Your QuickSearch was not clear.  Please modify any incorrect fields. To see the closest results, click "
            "the Search button or press the ENTER key.");
  const std::vector<CString>& history = (*state().pAdvOptions)[2]->history;
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(std::string(history.back().str()), "Pine St,Nowhere");
  // The boxes as taken over are searched with Enter.
  focus(child(415));
  key(VK_RETURN);
  pump();
  EXPECT_EQ(control_->current_tab(), kLumeraTabResults);
  EXPECT_EQ(text_of(402), "Pine St, Nowhere");
}

TEST_F(AdvancedRealComponentTest, KeywordsNameTheCatalogsCategories) {
  open_tab(kLumeraTabAdvanced);
  EXPECT_EQ(text_of(412), "Businesses");
  type_into(415, "coffee");
  clock_.advance(1000);
  pump();
  // The catalog is the judge: the category it matches and the keyword it matched it by.
  std::string codes, keys, name;
  ASSERT_TRUE(catalog_.Match("coffee", &codes, &keys));
  ASSERT_EQ(codes.find(','), std::string::npos) << "one category: " << codes;
  ASSERT_TRUE(catalog_.Name(static_cast<uint32_t>(std::stoul(codes)), &name)) << codes;
  ASSERT_NE(state().pCurrentFCListCSV, nullptr);
  EXPECT_EQ(std::string(state().pCurrentFCListCSV->str()), codes);
  EXPECT_EQ(rich_text(414), "Matching keyword: " + keys + " is in the category " + name + ". To search " + name +
                                ", click Search or press the ENTER key on your keyboard.");
  type_into(415, "zzzqqq");
  clock_.advance(1000);
  pump();
  EXPECT_EQ(rich_text(414),
            "No categories match your keywords. Try using different word(s), shorter word(s), or use or to separate "
            "words.");
}

// The find component and the real control under the host's lifecycle driver, with the host's map and its
// context menu driver.
class AdvancedMapMenuTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    testing::RegisterComponentClass();
    RegisterFindControlResources();
    std::string error;
    ASSERT_EQ(plat::import_registry_text(
                  Settings(std::string("Software\\Quorvel\\Components\\") + kLumeraComponentIndependentProgId), &error),
              0)
        << error;
    ASSERT_TRUE(script_.Parse(kScript, &error)) << error;
    plat::CreateObject(&services_);
    services_->SetScript(&script_);
    host::HostConfig config;
    config.events_component = true;
    host_ = std::make_unique<host::Host>(config);
    for (const IID& iid : host::search::SearchServices::iids())
      host_->framework().provide_service(iid, services_->GetControllingUnknown());
    plat::CreateObject(&control_);
    face_ = testing::StartFindComponent(*host_, control_->GetControllingUnknown());
    ASSERT_TRUE(face_);
    component_ = static_cast<CLumeraComponent*>(face_.get());
    pump();
  }
  void TearDown() override {
    plat::win::SetMenuResponder(nullptr);
    component_ = nullptr;
    face_.reset();
    if (host_) host_->shutdown();
    host_.reset();
    if (control_) control_->Release();
    if (services_) services_->Release();
    WindowTest::TearDown();
  }
  HWND child(int id) { return GetDlgItem(control_->CurrentPaneWindow(), id); }
  std::string text_of(int id) {
    char buffer[512] = {};
    GetWindowTextA(child(id), buffer, sizeof buffer);
    return buffer;
  }

  host::search::SearchScript script_;
  plat::ComObject<host::search::SearchServices>* services_ = nullptr;
  plat::ComObject<CLumeraControl>* control_ = nullptr;
  std::unique_ptr<host::Host> host_;
  plat::ComPtr<IQuorvel_Lumera_Component> face_;
  CLumeraComponent* component_ = nullptr;
};

TEST_F(AdvancedMapMenuTest, TheRadiusItemFillsTheBoxesAndSearches) {
  host::menu::MapContextMenu menu(*host_);
  ASSERT_TRUE(menu.open(300, 200));
  ASSERT_EQ(menu.text(), "1\t&Find Travel POIs\n  2\tWithin 1 mi...\n  3\tWithin 5 mi...\n");
  plat::win::SetMenuResponder([](const plat::win::MenuShown& m) {
    for (const plat::win::MenuItemShown& top : m.items)
      for (const plat::win::MenuItemShown& item : top.submenu)
        if (item.text == "Within 5 mi...") return plat::win::MenuAnswer{item.id, std::nullopt};
    return plat::win::MenuAnswer{};
  });
  HRESULT hr = S_OK;
  EXPECT_EQ(menu.show(&hr), 3);
  pump();
  ASSERT_EQ(control_->current_tab(), kLumeraTabResults);
  const LumeraAdvOption* option = component_->state().m_CurrentSearchAdvOption;
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(std::string(option->name.str()), "Businesses Near the Map Point");
  const std::vector<plat::win::ListRow> rows = list_rows(child(403));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].texts, (std::vector<std::string>{"Big Rig Stop", "Truck Stop"}));
  EXPECT_EQ(text_of(402), "Truck Stop, 5 mi");
  click(GetDlgItem(control_->m_hWnd, kLumeraTabAdvanced));
  pump();
  EXPECT_EQ(text_of(412), "Businesses Near the Map Point");
  EXPECT_EQ(text_of(415), "Truck Stop");
  EXPECT_EQ(text_of(421), "5 mi");
}

}  // namespace
}  // namespace lumera
