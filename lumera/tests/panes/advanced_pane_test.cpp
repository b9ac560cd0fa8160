// The Advanced pane: the option lists, the field boxes with their labels and histories, the search with
// its validation, Clear, and the searches the component starts with an option.
#include "result_pane_fixture.h"

#include <lumera/packed_points.h>

#include <algorithm>
#include <cmath>
#include <plat/win/dialog.h>

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

// Drives the Advanced pane through its windows: the fixture fills the component state and the
// fake's option table, opens the tab, sends clicks, keys and messages, then reads back the
// controls and the recorded commands. The state holds plain pointers to fixture members and, in
// some tests, to locals, so those tests set the pointers back to null before the locals go. Tests
// pump the message queue after input and before they read its outcome. Timed behaviour is reached
// by advancing clock_.
constexpr int kBoxes[] = {415, 421, 423, 424, 425};
// Runs parallel to kBoxes: kLabels[i] is the label of kBoxes[i], so box 421 goes with label 417.
// The box ids jump from 415 to 421 because the label ids lie between them.
constexpr int kLabels[] = {416, 417, 418, 419, 420};

class AdvancedPaneTest : public ResultPaneTest {
 protected:
  void SetUp() override {
    ResultPaneTest::SetUp();
    ControlState& s = state();
    // The state keeps the addresses of these vectors, not copies, so a test may assign new
    // contents to order_ or fields_ at any time and the pane sees them at its next refresh.
    s.pAdvOptionOrder = &order_;
    s.pAdvFields = &fields_;
    s.pCurrentSearchName = &search_name_;
    s.m_pixels_for_field_static = 60;
    s.m_percent_fields_vs_info = 0.6;
    // A field's id is its index here and in an option's field list. Slots 0, 6 and 7 stay
    // default-constructed.
    fields_.resize(8);
    // Fields 1..5: Street (required), Town (required), ZIP (optional, partial ZIP), Country (intl), Keywords.
    add_field(1, "Street", 0x1, 1);
    add_field(2, "Town", 0x1, 1);
    add_field(3, "ZIP", 0x4, 0);
    add_field(4, "Country", 0x1, 0);
    add_field(5, "Keywords", 0x40, 1);
    fake_->options.clear();
    fake_->options.resize(8);
  }
  // Requires n to lie inside the table that SetUp sized to 8, as the index is not checked. The
  // tooltip is derived from the name, so "Street" gives "Type the Street", which the tooltip test
  // expects.
  void add_field(int32_t n, const char* name, uint32_t validation, int32_t size) {
    LumeraAdvField& f = fields_[static_cast<size_t>(n)];
    f.id = n;
    f.name = name;
    f.tooltip = CString((std::string("Type the ") + name).c_str());
    f.validation = validation;
    f.size = size;
  }
  // The option table owns the option; the returned pointer and the parent's child entry are plain
  // pointers that end with the slot. Adding the same number again, or clearing the table, destroys
  // the earlier option. A sub-option is reached through its parent and does not have to be in
  // order_.
  LumeraAdvOption* add_option(int32_t n, const char* name, std::vector<int32_t> fields, int32_t hint = 2,
                              uint32_t flags = 0, LumeraAdvOption* parent = nullptr) {
    auto o = std::make_unique<LumeraAdvOption>();
    o->number = n;
    o->name = name;
    o->hint = hint;
    o->flags = flags;
    o->fields = std::move(fields);
    o->helpInfo = CString((std::string("Help for ") + name).c_str());
    o->parent = parent;
    if (parent) parent->children.push_back(o.get());
    LumeraAdvOption* raw = o.get();
    fake_->options[static_cast<size_t>(n)] = std::move(o);
    return raw;
  }
  // Hosts the control on the first call only, so a test can call this once per case. The ASSERT
  // leaves just this helper when it fails; the calling test runs on.
  void open_advanced() {
    if (!control_->m_hWnd) host_control();
    click(item(kLumeraTabAdvanced));
    pump();
    ASSERT_EQ(control_->current_tab(), kLumeraTabAdvanced);
  }
  HWND child(int id) { return GetDlgItem(pane_window(kLumeraTabAdvanced), id); }
  std::string text_of(HWND h) {
    char buffer[512] = {};
    GetWindowTextA(h, buffer, 512);
    return buffer;
  }
  std::vector<std::string> items(int id) {
    std::vector<std::string> out;
    const HWND box = child(id);
    const int n = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
    // CB_GETLBTEXT takes no buffer size, so an entry has to fit in 512 bytes with its terminator.
    for (int i = 0; i < n; ++i) {
      char buffer[512] = {};
      SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
      out.emplace_back(buffer);
    }
    return out;
  }
  // The labels of the shown boxes, in order.
  std::vector<std::string> shown_labels() {
    std::vector<std::string> out;
    // The box decides, not its label. IsWindowVisible is also false when a parent is hidden, so
    // the list is empty unless the pane itself is on show.
    for (size_t i = 0; i < 5; ++i)
      if (IsWindowVisible(child(kBoxes[i]))) out.push_back(text_of(child(kLabels[i])));
    return out;
  }
  // Entries come oldest first, so back() is the newest. Each entry joins the field values with
  // commas in the order of the option's fields.
  std::vector<std::string> history(int32_t n) {
    std::vector<std::string> out;
    for (const CString& e : fake_->options[static_cast<size_t>(n)]->history) out.emplace_back(e.str());
    return out;
  }
  // The focus is in the box (a drop-down combo's focus is its edit child).
  bool has_focus(int id) {
    const HWND f = GetFocus();
    return f && (f == child(id) || IsChild(child(id), f));
  }
  // Replaces the text by emptying the box and then typing, so the pane sees keystrokes. An empty
  // text would send none; tests that need an edit ending in an empty box type "x\b" instead.
  void type_into(int id, const char* text) {
    focus(child(id));
    SetWindowTextA(child(id), "");
    type_text(text);
    pump();
  }
  std::vector<std::string> commands_from(const char* first) {
    const std::vector<std::string> all = fake_->described();
    auto at = std::find(all.begin(), all.end(), first);
    return std::vector<std::string>(at, all.end());
  }

  std::vector<int32_t> order_;
  std::vector<LumeraAdvField> fields_;
  CString search_name_;
};

TEST_F(AdvancedPaneTest, OfferedOptionsFillTheFindListInOrder) {
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t hint;
    int32_t llf;
    bool route;
    bool suppressed;
    bool offered;
  };
  // Only the option numbered 4 varies. Flags 0x4, 0x8 and 0x20 tie it to a value of m_current_llf:
  // 0x8 is listed with 5 but not with 2. Hint 26 and flag 0x400 each make it depend on a route.
  const Case cases[] = {
      {"plain", 0, 2, 0, false, false, true},
      {"never offered", 0x100, 2, 0, false, false, false},
      {"suppressed", 0, 2, 0, false, true, false},
      {"hint 26 without a route", 0, 26, 0, false, false, false},
      {"hint 26 with a route", 0, 26, 0, true, false, true},
      {"flag 0x400 without a route", 0x400, 2, 0, false, false, false},
      {"flag 0x400 with a route", 0x400, 2, 0, true, false, true},
      {"degrees option, degrees format", 0x4, 2, 2, false, false, true},
      {"UTM option, degrees format", 0x8, 2, 2, false, false, false},
      {"UTM option, UTM format", 0x8, 2, 5, false, false, true},
      {"MGRS option, MGRS format", 0x20, 2, 7, false, false, true},
  };
  // No point is ever added: the cases with a route differ from the others only in the state
  // pointer being non-null.
  lumera::PackedPointArray route;
  std::vector<uint32_t> suppressed{4};
  state().parSuppressedOptions = &suppressed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_->options.clear();
    fake_->options.resize(8);
    add_option(2, "Streets", {1, 2});
    add_option(4, "Tested", {2}, c.hint, c.flags);
    add_option(3, "Towns", {2});
    // The order differs from both the numbers and the order of creation, so the expected "Towns",
    // "Tested", "Streets" can only come from this list.
    order_ = {3, 4, 2};
    // Number 9 matches no option here, so the list stays non-empty while nothing in the table is
    // suppressed.
    suppressed = {c.suppressed ? 4u : 9u};
    state().parATWRouteShapePoints = c.route ? &route : nullptr;
    state().m_current_llf = c.llf;
    state().m_AdvOptionDefault = 2;
    // The options of the case before were destroyed by the clear above, so a pointer kept from
    // them would dangle. With none chosen, the pane falls back to the default, option 2.
    state().m_CurrentSearchAdvOption = nullptr;
    open_advanced();
    // From the second case on the control is already hosted and the Advanced tab current; the
    // refresh makes the pane build its lists from the new options.
    message(LCTL_REFRESH_PANE, I4(1));
    pump();
    const std::vector<std::string> expected =
        c.offered ? std::vector<std::string>{"Towns", "Tested", "Streets"} : std::vector<std::string>{"Towns", "Streets"};
    EXPECT_EQ(items(412), expected);
    EXPECT_EQ(text_of(child(412)), "Streets") << "the start option";
    EXPECT_EQ(std::string(search_name_.str()), "Find Streets");
  }
  // Both pointers lead to locals of this test and must not outlive them.
  state().parATWRouteShapePoints = nullptr;
  state().parSuppressedOptions = nullptr;
}

TEST_F(AdvancedPaneTest, FallbacksAndSubOptions) {
  LumeraAdvOption* business = add_option(1, "Businesses", {});
  add_option(5, "Restaurants", {5, 2}, 3, 0, business);
  add_option(6, "Hotels", {5, 2}, 3, 0, business);
  add_option(2, "Streets", {1, 2});
  add_option(3, "Hidden", {2}, 2, 0x100);
  // Option 3 carries the flag 0x100, so the list keeps only 1 and 2 of these five numbers.
  order_ = {3, 150, 7, 1, 2};  // 150 is outside the table and 7 a hole
  // No option has number 99, so the pane has to find a start option itself. It passes over
  // Businesses, which has sub-options, and starts with Streets.
  state().m_AdvOptionDefault = 99;
  open_advanced();
  EXPECT_EQ(items(412), (std::vector<std::string>{"Businesses", "Streets"}));
  EXPECT_EQ(text_of(child(412)), "Streets") << "the first option of the order without sub-options";
  EXPECT_TRUE(IsWindowEnabled(child(412)));
  EXPECT_FALSE(IsWindowEnabled(child(413))) << "no sub-options";

  // Choosing a parent fills the second list and selects its first child at once, so the search
  // name has both parts without a further click.
  choose_combo_item(child(412), 0);
  pump();
  EXPECT_EQ(items(413), (std::vector<std::string>{"Restaurants", "Hotels"}));
  EXPECT_EQ(text_of(child(413)), "Restaurants");
  EXPECT_EQ(std::string(search_name_.str()), "Find Businesses within Restaurants");
  // The hint is that of Restaurants; Businesses itself has the helper's default of 2.
  EXPECT_EQ(state().m_CurrentSearchHintAdv, 3);
  choose_combo_item(child(413), 1);
  pump();
  // The current option is the sub-option, not the parent selected in the first list. Its fields
  // {5, 2} set the order of the boxes, hence Keywords before Town.
  EXPECT_EQ(state().m_CurrentSearchAdvOption, fake_->options[6].get());
  EXPECT_EQ(shown_labels(), (std::vector<std::string>{"Keywords:", "Town:"}));
}

TEST_F(AdvancedPaneTest, FieldsShowTheOptionsEntriesAndHistory) {
  LumeraAdvOption* o = add_option(2, "Addresses", {1, 4, 2, 3});
  o->intlFields = {4};
  o->optionalFields = {3};
  // The parts follow the fields {1, 4, 2, 3}: street, country, town, ZIP. The newest entry, "main
  // st,,Boise", has an empty country and no fourth part, which leaves the ZIP box blank although
  // its list still offers 98101.
  o->history = {"Pine St,France,Seattle,98101", "Main St,Spain,Denver", "main st,,Boise"};
  order_ = {2};
  state().m_AdvOptionDefault = 2;
  struct Case {
    int32_t us_only;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {0, {"Street:", "Country:", "Town:", "ZIP:"}},
      {1, {"Street:", "Town:", "ZIP:"}},
  };
  // In the second case Country is hidden but keeps its place: Town stays in box 423 and ZIP in
  // 424, with a gap at 421. That is why the same ids are checked in both cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.us_only);
    state().m_bUSOnly = c.us_only;
    open_advanced();
    message(LCTL_REFRESH_PANE, I4(1));
    pump();
    EXPECT_EQ(shown_labels(), c.labels);
    EXPECT_FALSE(IsWindowVisible(child(425))) << "four entries";
    EXPECT_EQ(text_of(child(415)), "main st");
    // "Main St" from the middle entry is dropped because the newer "main st" differs from it only
    // in case.
    EXPECT_EQ(items(415), (std::vector<std::string>{"main st", "Pine St"})) << "newest first, no case twins";
    EXPECT_EQ(text_of(child(423)), "Boise");
    EXPECT_EQ(items(424), (std::vector<std::string>{"98101"}));
    EXPECT_EQ(text_of(child(424)), "") << "the newest entry has no fourth part";
    EXPECT_TRUE(has_focus(415));
    // Leaving the tab makes the next case open the pane again, so the focus check covers a fresh
    // visit.
    click(item(kLumeraTabQuickSearch));
    pump();
  }
}

TEST_F(AdvancedPaneTest, SearchValidatesTheShownBoxesByTheirEntries) {
  // An international entry before shown ones: each value is checked by the rule of the entry its box
  // shows.
  LumeraAdvOption* o = add_option(2, "Addresses", {4, 1, 3});
  o->intlFields = {4};
  o->optionalFields = {3};
  order_ = {2};
  state().m_AdvOptionDefault = 2;
  state().m_bUSOnly = 1;
  open_advanced();
  EXPECT_EQ(shown_labels(), (std::vector<std::string>{"Street:", "ZIP:"}));
  EXPECT_FALSE(IsWindowEnabled(child(422))) << "the required street is empty";
  // Box 421 is the second one: the hidden Country entry still takes up box 415.
  type_into(421, "Pine St");
  EXPECT_TRUE(IsWindowEnabled(child(422)));
  // ZIP is optional, so it could be left empty, but a value that is present must still pass its
  // rule. "98x" does not, and the search stops at the message.
  type_into(423, "98x");
  fake_->clear();
  key(VK_RETURN);
  pump();
  EXPECT_EQ(fake_->described(),
            (std::vector<std::string>{"6(false)", "1(\"The <b>ZIP</b> field must contain at least part of a ZIP Code.\", 48)"}));
  EXPECT_TRUE(has_focus(423));
  // The entry is stored although the validation failed. Its first part is empty for the hidden
  // Country, which keeps the later parts lined up with the option's fields.
  EXPECT_EQ(history(2), (std::vector<std::string>{",Pine St,98x"}));

  type_into(423, "98101");
  fake_->clear();
  click(child(422));
  pump();
  const std::vector<std::string> got = fake_->described();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "6(false)");
  EXPECT_NE(std::find(got.begin(), got.end(), "2"), got.end()) << "RunSearch cleared the results";
  EXPECT_NE(std::find(got.begin(), got.end(), "5"), got.end()) << "and ran the Advanced search";
  EXPECT_EQ(history(2), (std::vector<std::string>{",Pine St,98x", ",Pine St,98101"}));
  // The display text skips the empty Country and joins the rest with a comma and a space, unlike
  // the history entry, which keeps the empty part.
  EXPECT_EQ(std::string(o->inputDisplay.str()), "Pine St, 98101");
  EXPECT_EQ(state().m_CurrentSearchAdvOption, o) << "the option survives the refresh after the search";
}

TEST_F(AdvancedPaneTest, SearchTextWithAnOptionFillsTheShownBoxes) {
  LumeraAdvOption* o = add_option(3, "Addresses", {4, 1, 2});
  o->intlFields = {4};
  add_option(2, "Streets", {1});
  order_ = {2, 3};
  state().m_AdvOptionDefault = 2;
  state().m_bUSOnly = 1;
  // The pane opens on Streets, so the message has to switch to option 3 before it can fill that
  // option's boxes.
  open_advanced();
  fake_->clear();
  VARIANT text;
  VariantInit(&text);
  plat::SetVariantBstr(text, plat::bstr_from_cp1252("Pine St, Seattle, WA"));
  message(LCTL_SEARCH_TEXT, text, I4(3));
  // Frees the string before the queue is pumped, so work the pane does later cannot lean on the
  // caller's text.
  VariantClear(&text);
  pump();
  EXPECT_EQ(text_of(child(421)), "Pine St");
  // Country is hidden and takes no value: Street gets "Pine St", Town gets "Seattle", and "WA" has
  // no entry left and is dropped.
  EXPECT_EQ(text_of(child(423)), "Seattle") << "three values for two usable entries";
  EXPECT_EQ(std::string(o->inputDisplay.str()), "Pine St, Seattle");
  const std::vector<std::string> got = fake_->described();
  EXPECT_NE(std::find(got.begin(), got.end(), "5"), got.end());
  EXPECT_EQ(state().m_CurrentSearchAdvOption, o);
}

TEST_F(AdvancedPaneTest, RefreshesAndRevisitsKeepTheChosenOption) {
  add_option(2, "Streets", {1});
  add_option(3, "Towns", {2});
  order_ = {2, 3};
  state().m_AdvOptionDefault = 2;
  open_advanced();
  choose_combo_item(child(412), 1);
  pump();
  EXPECT_EQ(state().m_CurrentSearchAdvOption, fake_->options[3].get());
  // The default is still option 2, so a refresh that fell back to it would show "Streets" here.
  for (int i = 0; i < 3; ++i) {
    message(LCTL_REFRESH_PANE, I4(1));
    pump();
  }
  EXPECT_EQ(text_of(child(412)), "Towns");
  EXPECT_EQ(std::string(search_name_.str()), "Find Towns");
  click(item(kLumeraTabQuickSearch));
  pump();
  open_advanced();
  EXPECT_EQ(text_of(child(412)), "Towns") << "a return to the tab keeps it too";
  EXPECT_EQ(shown_labels(), (std::vector<std::string>{"Town:"}));
  // Revisits: the option and the typed text stay, the windows and GDI objects are given back, a key acts once.
  type_into(415, "Boise");
  // Counted after the pane has been opened more than once, so windows and objects created on first
  // use are already in the baseline.
  const auto windows = live_windows();
  const auto gdi = live_gdi_objects();
  // Twenty round trips turn a loss of one window or GDI object per visit into a difference of
  // twenty. A key handler left behind by a visit would show below as more than one "5".
  for (int i = 0; i < 20; ++i) {
    click(item(kLumeraTabQuickSearch));
    pump();
    click(item(kLumeraTabAdvanced));
    pump();
  }
  EXPECT_EQ(text_of(child(412)), "Towns");
  EXPECT_EQ(text_of(child(415)), "Boise");
  EXPECT_EQ(live_windows(), windows);
  EXPECT_EQ(live_gdi_objects(), gdi);
  focus(child(415));
  fake_->clear();
  key(VK_RETURN);
  pump();
  const std::vector<std::string> got = fake_->described();
  EXPECT_EQ(std::count(got.begin(), got.end(), "5"), 1) << Joined(got);
}

TEST_F(AdvancedPaneTest, CommasAreCutAndEscapeClears) {
  add_option(2, "Streets", {1, 2});
  order_ = {2};
  state().m_AdvOptionDefault = 2;
  open_advanced();
  // A comma separates the values in a history entry, so one inside a value would shift the parts
  // after it into the wrong fields.
  type_into(415, "Seattle,");
  EXPECT_EQ(text_of(child(415)), "Seattle") << "field values never hold commas";
  type_into(421, "Denver");
  // Pressed in the second box, yet it empties both and moves the focus to the first. With the
  // required fields empty, Search is disabled again and 426 is hidden.
  key(VK_ESCAPE);
  pump();
  EXPECT_EQ(text_of(child(415)), "");
  EXPECT_EQ(text_of(child(421)), "");
  EXPECT_TRUE(has_focus(415));
  EXPECT_FALSE(IsWindowEnabled(child(422)));
  EXPECT_FALSE(IsWindowVisible(child(426)));
}

TEST_F(AdvancedPaneTest, WithoutOptionsTheListsStayEmptyAndTheBoxesHidden) {
  // A null pointer, as opposed to an empty list: the pane must cope with having no order at all.
  state().pAdvOptionOrder = nullptr;
  open_advanced();
  EXPECT_TRUE(items(412).empty());
  EXPECT_TRUE(shown_labels().empty());
  EXPECT_FALSE(IsWindowEnabled(child(412)));
  EXPECT_TRUE(IsWindowEnabled(child(422))) << "nothing is required";
  state().pAdvOptionOrder = &order_;
}

TEST_F(AdvancedPaneTest, KeywordTextsNameTheMatchingCategories) {
  add_option(2, "Businesses", {5, 2}, 3);
  order_ = {2};
  state().m_AdvOptionDefault = 2;
  CString codes, keywords;
  state().pCurrentFCListCSV = &codes;
  state().pCurrentKeyListCSV = &keywords;
  // The result arrives through the two state strings, not through the VARIANT. For "food or bar"
  // the codes are "3,x,4,99999999999"; "x" is no number and the last does not fit 32 bits, which
  // leaves the 2 categories named in the message.
  fake_->answer(LCMD_FIND_CATEGORIES, [&](const RecordedCommand& c, VARIANT*) {
    const std::string typed = plat::bstr_to_cp1252(c.params[0].bstrVal);
    codes = typed == "pizza" ? "12" : typed == "food or bar" ? "3,x,4,99999999999" : typed == "cafe" ? "7" : "";
    keywords = typed == "pizza" ? "pizza" : typed == "food or bar" ? "food,bar" : typed == "cafe" ? "cafe,coffee" : "";
  });
  fake_->answer(LCMD_GET_CATEGORY_NAME, [](const RecordedCommand& c, VARIANT* r) {
    if (r) plat::SetVariantBstr(*r, plat::bstr_from_cp1252("Category " + std::to_string(plat::VariantI4(c.params[0]))));
  });
  open_advanced();
  struct Case {
    const char* typed;
    std::vector<std::string> commands;
    const char* text;
  };
  // Two letters ask nothing and keep the option's help text, while three letters start a lookup.
  // The name of a category is requested only when there is a single one, so "food or bar" sends no
  // 34.
  const Case cases[] = {
      {"pi", {}, "Help for Businesses"},
      {"pizza", {"33(\"pizza\")", "34(12)"},
       "Matching keyword: pizza is in the category Category 12. To search Category 12, click Search or press the "
       "ENTER key on your keyboard."},
      {"cafe", {"33(\"cafe\")", "34(7)"},
       "Matching keywords: cafe, coffee are in the category Category 7. To search Category 7, click Search or press "
       "the ENTER key on your keyboard."},
      {"food or bar", {"33(\"food or bar\")"},
       "Matching keywords: food, bar. Click Search or press the ENTER key to select from 2 categories."},
      {"zzz", {"33(\"zzz\")"},
       "No categories match your keywords. Try using different word(s), shorter word(s), or use or to separate "
       "words."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    type_into(415, c.typed);
    // Drops what the typing itself recorded, so the comparisons see only the commands sent by the
    // timer.
    fake_->clear();
    // Stops one millisecond short of the second, so the two checks together pin the delay at
    // exactly 1000.
    clock_.advance(999);
    pump();
    EXPECT_TRUE(fake_->described().empty()) << "the timer waits a second after the last keystroke";
    clock_.advance(1);
    pump();
    EXPECT_EQ(fake_->described(), c.commands);
    // The text is split into runs wherever the format changes, so it has to be joined before it
    // can be compared.
    std::string all;
    bool red = false;
    for (const plat::win::RichRun& run : rich_runs(child(414))) {
      all += run.text;
      // A COLORREF keeps red in its lowest byte, so 0x000000FF is pure red.
      if (!run.auto_color && run.color == 0x000000FF && run.bold) red = true;
    }
    EXPECT_EQ(all, c.text);
    EXPECT_EQ(red, std::string(c.typed) == "zzz");
  }
  state().pCurrentFCListCSV = nullptr;
  state().pCurrentKeyListCSV = nullptr;
}

// The options differ in their hints: 1 and 11 fetch a first result after the pause in typing, 2
// does not. The hint goes along as the last argument of command 35, and the box texts are sent
// joined by commas, as in "Pine,Boise,981".
TEST_F(AdvancedPaneTest, PreviewOfTheFirstResultForSpecialHints) {
  add_option(2, "Addresses", {1, 2, 3}, 1);
  add_option(3, "Places", {2}, 11);
  add_option(4, "Streets", {1}, 2);
  order_ = {2, 3, 4};
  state().m_AdvOptionDefault = 2;
  fake_->answer(LCMD_RUN_OPTION_SEARCH, [](const RecordedCommand&, VARIANT* r) {
    if (r) plat::SetVariantBstr(*r, plat::bstr_from_cp1252("First Place"));
  });
  open_advanced();
  struct Case {
    int item;
    int box;
    const char* typed;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {0, 423, "981", {"35(\"Pine,Boise,981\", 1, 1)"}},
      {1, 415, "Boise", {"35(\"Boise\", 0, 11)"}},
      {2, 415, "Main", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    choose_combo_item(child(412), c.item);
    pump();
    if (c.item == 0) {
      type_into(415, "Pine");
      type_into(421, "Boise");
    }
    type_into(c.box, c.typed);
    fake_->clear();
    clock_.advance(1000);
    pump();
    EXPECT_EQ(fake_->described(), c.commands);
    std::string all;
    for (const plat::win::RichRun& run : rich_runs(child(414))) all += run.text;
    // Ties the two outcomes together: the browse sentence must appear when a command is expected
    // and be absent when none is.
    EXPECT_EQ(all.find("You can browse results, starting with First Place.") != std::string::npos, !c.commands.empty())
        << all;
  }
  state().m_bSuppressNamePreview = 1;
  // Returns to the option that did preview above, so the flag accounts for the silence.
  choose_combo_item(child(412), 1);
  pump();
  type_into(415, "Denver");
  fake_->clear();
  clock_.advance(1000);
  pump();
  EXPECT_TRUE(fake_->described().empty()) << "no preview while it is suppressed";
}

TEST_F(AdvancedPaneTest, AnUnclearQuickSearchIsTakenOverByTheBestOption) {
  // The codes from the quick search are compared with these categories. "1,4" matches both fields
  // of Addresses but only the Town of Towns, so Addresses wins.
  fields_[1].preferredCategory = 1;
  fields_[2].preferredCategory = 4;
  add_option(2, "Towns", {2});
  add_option(3, "Addresses", {1, 2});
  // Has the same fields as Addresses and comes first in the order, but its hint of 5 keeps it from
  // being chosen.
  add_option(4, "Other hint", {1, 2}, 5);
  order_ = {4, 2, 150, 7, 3};  // 150 lies outside the table and 7 is a hole
  state().m_AdvOptionDefault = 2;
  CString discriminants;
  state().m_CurrentSearchQSDiscriminants = &discriminants;
  struct Case {
    const char* name;
    const char* codes;
    const char* option;
    std::vector<std::string> boxes;
    std::vector<std::string> history;
  };
  // Code 8 matches no field's category. Towns is then taken, having one field for the one code,
  // and the typed text is not carried over: its box and history stay empty. In the first case the
  // history keeps the third value, "WA", although only two boxes show.
  const Case cases[] = {
      {"the best score", "1,4", "Addresses", {"Pine St", "Boise"}, {"Pine St,Boise,WA"}},
      {"the matching count", "8", "Towns", {""}, {}},
  };
  host_control();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    discriminants = c.codes;
    click(item(kLumeraTabQuickSearch));
    pump();
    const HWND input = GetDlgItem(pane_window(kLumeraTabQuickSearch), 435);
    focus(input);
    SetWindowTextA(input, "");
    // The newline at the end acts as the Enter key that starts the quick search.
    type_text("Pine St, Boise, WA\n");
    pump();
    ASSERT_EQ(control_->current_tab(), kLumeraTabAdvanced);
    EXPECT_EQ(text_of(child(412)), c.option);
    std::vector<std::string> boxes;
    for (int id : kBoxes)
      if (IsWindowVisible(child(id))) boxes.push_back(text_of(child(id)));
    EXPECT_EQ(boxes, c.boxes);
    const int32_t number = std::string(c.option) == "Towns" ? 2 : 3;
    EXPECT_EQ(history(number), c.history);
    std::string all;
    for (const plat::win::RichRun& run : rich_runs(child(414))) all += run.text;
    // With position 0, rfind can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(all.rfind("Your QuickSearch was not clear.", 0), 0u) << all;
  }
  state().m_CurrentSearchQSDiscriminants = nullptr;
}

// Walks the focus backwards and forwards through the boxes. The stop before the first box depends
// on which controls can take the focus, so the same key is tried with Search enabled and then
// disabled.
TEST_F(AdvancedPaneTest, FieldKeysMoveAmongTheBoxesAndActOnce) {
  add_option(2, "Streets", {1, 2});
  order_ = {2};
  state().m_AdvOptionDefault = 2;
  open_advanced();
  type_into(415, "Pine St");
  key(VK_TAB);
  pump();
  EXPECT_TRUE(has_focus(421));
  key(VK_TAB, kShift);
  pump();
  EXPECT_TRUE(has_focus(415));
  key(VK_TAB, kShift);
  pump();
  EXPECT_EQ(GetFocus(), child(422)) << "Clear is hidden: Search";
  focus(child(415));
  SetWindowTextA(child(415), "");
  // Types a character and deletes it, so the pane sees an edit that ends empty. The Town box was
  // never filled, so no required field has a value and Search is disabled.
  type_text("x\b");
  pump();
  ASSERT_FALSE(IsWindowEnabled(child(422)));
  key(VK_TAB, kShift);
  pump();
  EXPECT_EQ(GetFocus(), child(431)) << "Search is disabled: the MapTags check box";
  // Tab after the last box leaves the control forward.
  focus(child(421));
  fake_->clear();
  // Taken just before the key, so the check counts only the hand-over caused by this Tab.
  const size_t before = focus_calls().size();
  key(VK_TAB);
  pump();
  EXPECT_EQ(focus_calls().size(), before + 1);

  // A look at the queue before the real retrieval does not act on the key a second time.
  type_into(415, "Pine St");
  type_into(421, "Boise");
  fake_->clear();
  key(VK_RETURN);
  MSG peeked{};
  // PM_NOREMOVE leaves the Enter in the queue, so the pump meets the same message again.
  PeekMessageA(&peeked, HWND{}, 0, 0, PM_NOREMOVE);
  pump();
  const std::vector<std::string> got = fake_->described();
  EXPECT_EQ(std::count(got.begin(), got.end(), "5"), 1) << Joined(got);
  EXPECT_EQ(history(2).back(), "Pine St,Boise");
}

TEST_F(AdvancedPaneTest, MapTagControls) {
  add_option(2, "Streets", {1});
  order_ = {2};
  state().m_AdvOptionDefault = 2;
  state().MapTagCount = 3;
  open_advanced();
  struct Case {
    const char* name;
    int id;
    int32_t edit_mode;
    bool busy;
    int answer;  // the component's answer to the delete confirmation
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {"SelTag on", 436, 0, false, 0, {"6(true)"}},
      {"SelTag off", 436, 1, false, 0, {"6(false)"}},
      {"SelTag while the control is busy", 436, 0, true, 0, {}},
      {"ClrTag confirmed", 438, 0, false, 1, {"19"}},
      {"ClrTag refused", 438, 0, false, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().MapTagEditMode = c.edit_mode;
    message(LCTL_REFRESH_PANE, I4(1));
    pump();
    // Set after the refresh and taken back right after the click, so the busy state covers the
    // click alone.
    control_->maptag_busy() = c.busy ? 1 : 0;
    // Answer 1 confirms the deletion and 2 refuses it. The SelTag rows use 0, as their click
    // expects no question.
    fake_->answer_i4(LCMD_MESSAGE_BOX, c.answer);
    fake_->clear();
    click(child(c.id));
    pump();
    control_->maptag_busy() = 0;
    std::vector<std::string> got;
    // Keeps only the commands under test; the message box request, for one, is recorded as well
    // and would upset the comparison.
    for (const std::string& d : fake_->described())
      if (d.rfind("6(", 0) == 0 || d == "19") got.push_back(d);
    EXPECT_EQ(got, c.commands);
  }
  state().AutoMapTagsState = 1;
  message(LCTL_REFRESH_PANE, I4(1));
  pump();
  EXPECT_EQ(IsDlgButtonChecked(pane_window(kLumeraTabAdvanced), 431), BST_CHECKED);
  fake_->clear();
  click(child(431));
  pump();
  EXPECT_EQ(state().AutoMapTagsState, 0);
  EXPECT_EQ(fake_->described().front(), "7");
}

TEST_F(AdvancedPaneTest, TooltipsNameTheShownEntries) {
  add_option(2, "Streets", {1, 2});
  order_ = {2};
  state().m_AdvOptionDefault = 2;
  open_advanced();
  auto* pane = static_cast<CAdvancedSearchPane*>(control_->advanced_pane());
  auto tip = [&](int id) { return tooltip_text(pane->tooltip(), child(id)).value_or("<none>"); };
  struct Case {
    int id;
    int32_t edit_mode, selected;
    const char* text;
  };
  const Case cases[] = {
      {416, 0, 0, "Type the Street"},
      {415, 0, 0, "Type the Street"},
      {421, 0, 0, "Type the Town"},
      {423, 0, 0, ""},
      {436, 0, 0, "Click to select and move MapTags on the map."},
      {436, 1, 0, "Click to finish your MapTag changes."},
      {438, 1, 2, "Deletes selected MapTag(s)."},
      {438, 1, 0, "Deletes all MapTags."},
      {412, 0, 0, "Choose what you are searching for."},
      {422, 0, 0, "Performs the search."},
  };
  // No refresh or pump comes between the change of state and the question, so the text has to be
  // made from the state at the moment it is asked for.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    state().MapTagEditMode = c.edit_mode;
    state().MapTagSelectedCount = c.selected;
    EXPECT_EQ(tip(c.id), c.text);
  }
  state().MapTagEditMode = 0;
  state().MapTagSelectedCount = 0;
}


TEST_F(AdvancedPaneTest, LayoutSharesTheRoomBetweenFieldsAndText) {
  add_option(2, "Streets", {1, 3, 2});  // sizes 1, 0, 1
  order_ = {2};
  state().m_AdvOptionDefault = 2;
  struct Case {
    double share;
    int32_t label;
  };
  // Shares outside 0 to 1 are pulled back to the nearer end. The label width of 5000 exceeds the
  // fields' room, so the label takes all of it and the boxes get width 0.
  const Case cases[] = {{0.6, 60}, {1.7, 60}, {-0.5, 60}, {0.5, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.share);
    state().m_percent_fields_vs_info = c.share;
    state().m_pixels_for_field_static = c.label;
    open_advanced();
    message(LCTL_REFRESH_PANE, I4(1));
    pump();
    const HWND pane = pane_window(kLumeraTabAdvanced);
    RECT client{};
    GetClientRect(pane, &client);
    const RECT separator = child_rect(pane, child(443));
    const int left = separator.right + 1;
    const int room = client.right - left;
    // With a room of 500 and a share of 0.6 the fields get 300. A label of 60 leaves 240 for a box
    // of size 1 and 120 for one of size 0.
    const int fields = static_cast<int>(std::lround(std::clamp(c.share, 0.0, 1.0) * room));
    const int label = std::min(c.label, fields);
    EXPECT_EQ(separator.top, 0);
    EXPECT_EQ(separator.bottom, client.bottom > 3 ? client.bottom - 3 : client.bottom);
    const RECT info = child_rect(pane, child(414));
    EXPECT_EQ(info.left, left + fields + 4);
    // At a share of 1 the text would start 4 pixels beyond the client area, right of its own end.
    // The maximum makes the width 0 instead of negative.
    EXPECT_EQ(info.right, std::max(info.left, static_cast<LONG>(client.right - 2)));
    int top = 0;
    const int widths[] = {fields - label, (fields - label) / 2, fields - label};
    for (int i = 0; i < 3; ++i) {
      const RECT l = child_rect(pane, child(kLabels[i]));
      const RECT b = child_rect(pane, child(kBoxes[i]));
      EXPECT_EQ(l.left, left);
      EXPECT_EQ(l.right - l.left, label);
      EXPECT_EQ(b.left, left + label);
      EXPECT_EQ(b.right - b.left, widths[i]);
      EXPECT_EQ(b.top, top);
      // Each box starts 4 pixels below the bottom of the one before, so the real box height is
      // used and not assumed.
      top = b.bottom + 4;
    }
    click(item(kLumeraTabQuickSearch));
    pump();
  }
}

TEST_F(AdvancedPaneTest, RememberedTextsAndBlankFirstFill) {
  LumeraAdvOption* streets = add_option(2, "Streets", {1, 2});
  LumeraAdvOption* towns = add_option(3, "Towns", {2});
  streets->history = {"Main St,Denver"};
  towns->history = {"Boise"};
  order_ = {2, 3};
  state().m_AdvOptionDefault = 2;
  // Applies to the first fill only: the Town box takes "Boise" from the history as soon as the
  // option changes.
  state().m_bFIELDS_INIT_TO_BLANK = 1;
  open_advanced();
  EXPECT_EQ(text_of(child(415)), "") << "the first fill leaves the boxes blank";
  EXPECT_EQ(text_of(child(421)), "");
  choose_combo_item(child(412), 1);
  pump();
  EXPECT_EQ(text_of(child(415)), "Boise") << "later fills use the history";
  type_into(415, "Salem");
  // Changing the option first saves the boxes of the old one and then fills those of the new one.
  // Texts are remembered by field, not by box: Town sits in 415 for Towns and in 421 for Streets,
  // yet "Salem" follows it.
  choose_combo_item(child(412), 0);
  pump();
  // Leaving the blank boxes stored "," as the newest Streets entry (all boxes empty).
  EXPECT_EQ(history(2), (std::vector<std::string>{"Main St,Denver", ","}));
  EXPECT_EQ(text_of(child(415)), "");
  EXPECT_EQ(items(415), (std::vector<std::string>{"Main St"}));
  EXPECT_EQ(text_of(child(421)), "Salem") << "the Town typed before overrides the history";
  EXPECT_EQ(history(3).back(), "Salem") << "the change of option saved the Towns entry";
  // A list choice moves to the top of its box.
  SendMessageA(child(421), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Eugene"));
  const int count = static_cast<int>(SendMessageA(child(421), CB_GETCOUNT, 0, 0));
  choose_combo_item(child(421), count - 1);
  pump();
  EXPECT_EQ(items(421).front(), "Eugene");
  EXPECT_EQ(text_of(child(421)), "Eugene");
  EXPECT_EQ(history(2).back(), ",Eugene");
}

TEST_F(AdvancedPaneTest, SearchIsEnabledByTheRequiredShownFields) {
  LumeraAdvOption* o = add_option(2, "Addresses", {4, 1, 3});
  o->intlFields = {4};
  o->optionalFields = {3};
  add_option(3, "Optional only", {3});
  fake_->options[3]->optionalFields = {3};
  order_ = {2, 3};
  state().m_AdvOptionDefault = 2;
  struct Case {
    const char* name;
    int item;
    int32_t us_only, disable_all;
    const char* country;
    const char* street;
    bool search, lists;
  };
  // One filled required field that is shown is enough: the country alone enables Search while the
  // street is empty. Without required fields Search is enabled from the start, and m_bDisableAll
  // overrides both.
  const Case cases[] = {
      {"nothing typed", 0, 0, 0, "", "", false, true},
      {"a shown required field", 0, 0, 0, "", "Pine", true, true},
      {"the country alone", 0, 0, 0, "France", "", true, true},
      {"the hidden country does not count", 0, 1, 0, "France", "", false, true},
      {"only optional fields", 1, 0, 0, "", "", true, true},
      {"everything disabled", 0, 0, 1, "", "Pine", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().m_bUSOnly = c.us_only;
    // The lists have to be usable while the case is set up; the case's own value is applied only
    // after the option is chosen.
    state().m_bDisableAll = 0;
    open_advanced();
    choose_combo_item(child(412), c.item);
    pump();
    // Escape forgets the texts typed in the case before.
    focus(child(c.item == 0 ? 421 : 415));
    key(VK_ESCAPE);
    pump();
    // Country comes first in the option's fields, so "France" without a street becomes "France,".
    // The refresh below fills the boxes from this entry.
    o->history = {CString((std::string(c.country) + "," + c.street).c_str())};
    state().m_bDisableAll = c.disable_all;
    message(LCTL_REFRESH_PANE, I4(1));
    pump();
    if (c.item == 0 && !c.disable_all) {
      // A keystroke and its undoing: the boxes keep the texts of the history.
      focus(child(421));
      // Puts the caret at the end, so the backspace removes the typed "x" and the text is the same
      // as before. Search is thereby judged after a keystroke too, not just after a fill.
      key(VK_END);
      type_text("x\b");
      pump();
      EXPECT_EQ(text_of(child(421)), c.street);
    }
    EXPECT_EQ(IsWindowEnabled(child(422)) != FALSE, c.search);
    EXPECT_EQ(IsWindowEnabled(child(412)) != FALSE, c.lists);
    EXPECT_FALSE(IsWindowEnabled(child(413))) << "no sub-options";
    EXPECT_FALSE(IsWindowVisible(child(426)));
    click(item(kLumeraTabQuickSearch));
    pump();
  }
  state().m_bDisableAll = 0;
}

}  // namespace

namespace {

TEST_F(AdvancedPaneTest, ExpressModePlacesSearchByTheStandardHeightAndMapTagsUnderSelect) {
  add_option(2, "Streets", {1, 2});
  order_ = {2};
  state().m_AdvOptionDefault = 2;
  struct Placed {
    RECT search, check, select;
    bool select_shown;
  };
  // Returns the layout for one pair of settings. The rectangles are read before the tab is left,
  // and leaving it makes the next call lay out a newly opened pane.
  auto placed = [&](int32_t express, int32_t height) {
    state().m_ExpressMode = express;
    state().m_nStandardControlHeight = height;
    open_advanced();
    message(LCTL_REFRESH_PANE, I4(1));
    pump();
    const HWND pane = pane_window(kLumeraTabAdvanced);
    Placed p{child_rect(pane, child(422)), child_rect(pane, child(431)), child_rect(pane, child(436)),
             IsWindowVisible(child(436)) != FALSE};
    click(item(kLumeraTabQuickSearch));
    pump();
    return p;
  };
  // The baseline for all cases. Its height of 30 has no effect because express mode is off, as the
  // first case confirms with 37.
  const Placed dialog = placed(0, 30);
  // These checks guard the comparisons below: were the heights or the bottoms equal already, the
  // moved and unmoved results could not be told apart.
  ASSERT_GT(dialog.search.bottom - dialog.search.top, 0);
  ASSERT_NE(dialog.search.bottom - dialog.search.top, 37) << "the standard height below differs from the dialog's";
  ASSERT_NE(dialog.check.bottom, dialog.select.bottom) << "the dialog places the MapTags box elsewhere";
  struct Case {
    const char* name;
    int32_t express, height;
    bool moved;
  };
  const Case cases[] = {
      {"not express", 0, 37, false},
      {"express without a standard height", 1, 0, false},
      {"express", 1, 37, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second case shows that the two effects are separate: with a height of 0 nothing is moved
    // or resized, but the MapTag buttons are hidden all the same.
    const Placed p = placed(c.express, c.height);
    EXPECT_EQ(p.search.left, dialog.search.left);
    EXPECT_EQ(p.search.top, dialog.search.top) << "Search keeps its top";
    EXPECT_EQ(p.search.right - p.search.left, dialog.search.right - dialog.search.left);
    EXPECT_EQ(p.search.bottom - p.search.top, c.moved ? 37 : dialog.search.bottom - dialog.search.top);
    EXPECT_EQ(p.check.left, dialog.check.left) << "the MapTags box keeps its left edge";
    EXPECT_EQ(p.check.right - p.check.left, dialog.check.right - dialog.check.left);
    EXPECT_EQ(p.check.bottom - p.check.top, dialog.check.bottom - dialog.check.top);
    // The check box moves down or up as a whole until its bottom meets that of the select button
    // in the baseline, a place that is free because express mode hides the button.
    EXPECT_EQ(p.check.bottom, c.moved ? dialog.select.bottom : dialog.check.bottom);
    EXPECT_EQ(p.select_shown, c.express == 0) << "express mode hides the MapTag buttons";
  }
  state().m_ExpressMode = 0;
  state().m_nStandardControlHeight = 0;
}

}  // namespace
