// The result list of the QuickSearch pane: columns, the fill, icons, sorting, widths and the deferred
// selection highlights, driven through the component's codes and user input.
#include "result_pane_fixture.h"

#include <plat/win/imagelist.h>

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

// Fills the result list from a set of test items and reads back its rows, headers, reference
// counts and the codes the fake component recorded. Items and state are prepared before
// host_control(), which brings the first fill; changes made later need refresh(). Selection
// changes are answered only after a delay, so those tests advance clock_ and pump before they look
// for the codes. RowTexts joins the cells of a row with a bar, so that a whole list can be
// compared as plain strings.
std::vector<std::string> RowTexts(HWND list) {
  std::vector<std::string> out;
  for (const plat::win::ListRow& row : list_rows(list)) {
    std::string line;
    for (const std::string& cell : row.texts) line += (line.empty() ? "" : "|") + cell;
    out.push_back(line);
  }
  return out;
}

TEST_F(ResultPaneTest, FillShowsTheHintsColumnsAndOneRowPerResult) {
  add_items(3);
  host_control();
  const HWND l = list();
  EXPECT_EQ(header_texts(l), (std::vector<std::string>{"F0", "F1"})) << "field 5 is not one the hint has";
  EXPECT_EQ(field_types_, (std::vector<int32_t>{0, 1}));
  for (int c = 0; c < 2; ++c) EXPECT_EQ(SendMessageA(l, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0), 50);
  EXPECT_EQ(RowTexts(l), (std::vector<std::string>{"Place 0|Detail 0", "Place 1|Detail 1", "Place 2|Detail 2"}));
  const auto rows = list_rows(l);
  EXPECT_EQ(rows[0].state & (LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
  for (auto* item : set_->items) EXPECT_EQ(item->refs(), 2u) << "the set's and the row's reference";
  EXPECT_TRUE(IsWindowVisible(l));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(pane_window(427), 434)));
  EXPECT_EQ(state().m_bHaveFoundResultsAtLeastOnce, 1);

  // A refill asks the set again; the row 0 selection of a fill starts no deferred update.
  fake_->clear();
  refresh();
  // Long enough for a deferred selection update to fire if one were waiting. Such an update ends
  // with code 27, which the expected codes do not contain.
  clock_.advance(300);
  pump();
  const std::vector<std::string> codes = codes_only();
  const std::vector<std::string> expected{"8",  "28", "25", "26", "17", "31", "32", "17", "31", "32", "17", "8",
                                          "9",  "9",  "9",  "9",  "9",  "9",  "21", "21"};
  EXPECT_EQ(codes, expected) << Joined(codes);
}

// Two limits are covered. The displayed maximum cuts the list and tells the user, with thousands
// separated as in 1,234; the page size used with hint 1 cuts it without a message.
TEST_F(ResultPaneTest, RowCountLimits) {
  struct Case {
    int items;
    int32_t max_displayed;
    int32_t hint;
    bool page_limited;  // rows capped at the page size
    const char* message;
  };
  const Case cases[] = {
      {5, 3, 2, false, "1(\"Only 3 of your 5 results can be listed at one time.\nSort the results differently by "
                       "clicking the header of a column.\", 48)"},
      {1234, 1000, 2, false, "1(\"Only 1,000 of your 1,234 results can be listed at one time.\nSort the results "
                             "differently by clicking the header of a column.\", 48)"},
      {40, 4000, 1, true, nullptr},
      {3, 4000, 1, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    // The set owns one reference to each item, which has to be given back before the vector is
    // emptied. Items still listed live on through their rows' references until the refill.
    for (auto* item : set_->items) item->Release();
    set_->items.clear();
    add_items(c.items);
    state().m_nMaxResultsDisplayed = c.max_displayed;
    state().m_CurrentSearchHintQS = c.hint;
    // A hint without fields gives no columns and no rows, so each hint used here needs an entry.
    hint_fields_[c.hint] = {0, 1};
    if (!control_->m_hWnd) host_control();
    fake_->clear();
    refresh();
    const int page = state().NumResultsPerPage;
    // The page size depends on the layout, so it is read from the state instead of being written
    // as a fixed number.
    ASSERT_GT(page, 0);
    const int expected = c.page_limited ? std::min(c.items, page) : std::min<int>(c.items, c.max_displayed);
    EXPECT_EQ(static_cast<int>(list_rows(list()).size()), expected);
    std::vector<std::string> boxes;
    for (const std::string& d : fake_->described())
      if (d.rfind("1(", 0) == 0) boxes.push_back(d);
    EXPECT_EQ(boxes, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
}

TEST_F(ResultPaneTest, HintWithoutColumnsTakesNoReference) {
  add_items(2);
  // This hint has no fields, so there are no columns to fill. No row is made, and each item keeps
  // the one reference it started with.
  state().m_CurrentSearchHintQS = 0;
  host_control();
  EXPECT_TRUE(list_rows(list()).empty());
  for (auto* item : set_->items) EXPECT_EQ(item->refs(), 1u) << "only the set's reference";
}

TEST_F(ResultPaneTest, MergedRectangleOfTheResults) {
  add_items(3);
  // Each edge of the result comes from a particular item: the top from item 0, the right from item
  // 1, the left and bottom from the area. The x values lie on both sides of 0x80000000, so a
  // signed comparison would put 0x7F000000 last instead of first.
  set_->items[0]->point = {0x80000000u, 0x70000000u};
  set_->items[1]->point = {0x81000000u, 0x71000000u};
  set_->items[2]->kind = 2;  // an area
  set_->items[2]->rect = {0x7F000000u, 0x70800000u, 0x80800000u, 0x72000000u};
  host_control();
  const LumeraRect& r = fake_->quick_mbr;
  EXPECT_EQ((std::vector<uint32_t>{r.x1, r.y1, r.x2, r.y2}),
            (std::vector<uint32_t>{0x7F000000u, 0x70000000u, 0x81000000u, 0x72000000u}));
}

TEST_F(ResultPaneTest, OneImagePerIconAndRevisitsDoNotGrowTheImageList) {
  add_items(4);
  const HICON a = plat::win::LoadResourceIcon(plat::this_module(), 110, 16, 16, false);
  const HICON b = plat::win::LoadResourceIcon(plat::this_module(), 111, 16, 16, false);
  set_->items[0]->icon = a.to_u32();
  set_->items[1]->icon = a.to_u32();
  set_->items[2]->icon = b.to_u32();
  state().m_bShowIconInList = 1;
  host_control();
  auto images = [&] {
    std::vector<int> out;
    for (const plat::win::ListRow& row : list_rows(list())) out.push_back(row.image);
    return out;
  };
  auto image_count = [&] {
    return ImageList_GetImageCount(
        plat::FromParam<HIMAGELIST>(SendMessageA(list(), LVM_GETIMAGELIST, LVSIL_SMALL, 0)));
  };
  // Items 0 and 1 share an icon and so image 1, item 2 has image 2, and item 3, without an icon,
  // gets image 0.
  EXPECT_EQ(images(), (std::vector<int>{1, 1, 2, 0}));
  EXPECT_EQ(image_count(), 3);
  // Counted after the first fill, so anything left behind by the 20 visits below shows as a
  // difference.
  const auto windows = live_windows();
  const auto gdi = live_gdi_objects();
  for (int i = 0; i < 20; ++i) {
    click(item(428));
    pump();
    click(item(427));
    pump();
  }
  EXPECT_EQ(images(), (std::vector<int>{1, 1, 2, 0}));
  EXPECT_EQ(image_count(), 3);
  EXPECT_EQ(live_windows(), windows);
  EXPECT_EQ(live_gdi_objects(), gdi);
  // The items hold only the handles; the test loaded both icons and destroys them itself.
  DestroyIcon(a);
  DestroyIcon(b);
}

TEST_F(ResultPaneTest, HeaderClickSortsTheSetAndMarksTheColumn) {
  add_items(3);
  fake_->sort_flags.clear();
  // This value comes back as the third argument of each recorded Sort call.
  state().m_blankSortOrder = 1;
  host_control();
  header_click(list(), 1);
  pump();
  EXPECT_EQ(set_->sorts, (std::vector<std::string>{"Sort(1, 0, 1)"}));
  EXPECT_EQ(header_texts(list()), (std::vector<std::string>{"F0", "*F1"}));
  EXPECT_EQ(state().m_nCurrentSortFieldQS, 1);
  clock_.advance(1000);  // not a double click
  header_click(list(), 1);
  pump();
  // The second argument is the direction: clicking the sorted column again turns it from 0 to 1,
  // and a click on another column starts at 0 again.
  EXPECT_EQ(set_->sorts, (std::vector<std::string>{"Sort(1, 0, 1)", "Sort(1, 1, 1)"}));
  clock_.advance(1000);
  header_click(list(), 0);
  pump();
  EXPECT_EQ(set_->sorts.back(), "Sort(0, 0, 1)");
  EXPECT_EQ(header_texts(list()), (std::vector<std::string>{"*F0", "F1"}));
}

TEST_F(ResultPaneTest, HeaderClicksThatDoNotSort) {
  struct Case {
    const char* name;
    int32_t result_type;
    std::vector<int32_t> fields;
    int column;
    size_t beeps;
  };
  const Case cases[] = {
      {"a column without a field beeps", 0, {0, -1}, 1, 1},
      {"place-name results keep the header inert", 1, {0, 1}, 0, 0},
  };
  add_items(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().m_CurResultType = c.result_type;
    hint_fields_[2] = c.fields;
    if (!control_->m_hWnd) host_control();
    refresh();
    // The beeps of earlier cases stay in the record, so only the difference counts.
    const size_t beeps_before = beeps().size();
    header_click(list(), c.column);
    pump();
    EXPECT_TRUE(set_->sorts.empty());
    EXPECT_EQ(beeps().size() - beeps_before, c.beeps);
    // No star before the title: the refused click has not marked the column as sorted either.
    EXPECT_EQ(header_texts(list())[0], "F0");
  }
}

TEST_F(ResultPaneTest, ColumnWidthGoesToTheComponent) {
  add_items(1);
  host_control();
  fake_->clear();
  // Columns start 50 wide, so dragging the divider by 25 reports column 1 with a width of 75.
  header_drag_divider(list(), 1, 25);
  pump();
  EXPECT_EQ(fake_->described(), (std::vector<std::string>{"10(1, 75)"}));
}

TEST_F(ResultPaneTest, SelectionChangesAreAnsweredOnceAfterTheLast) {
  add_items(5);
  host_control();
  std::vector<IUnknown*> at_apply;
  // The selections are copied at the moment the highlights are applied, which shows that they were
  // complete by then and not only at the end of the test.
  fake_->answer(LCMD_APPLY_SELECTION_HILITES, [&](const RecordedCommand&, VARIANT*) { at_apply = fake_->selections; });
  fake_->clear();
  select_row(list(), 1);
  pump();
  // Shorter than the delay, so each further change starts the wait again. After the third click
  // 200 ms have passed since the first with nothing sent; a quiet 150 ms then brings a single
  // update.
  clock_.advance(100);
  select_row(list(), 2, kCtrl);
  pump();
  clock_.advance(100);
  select_row(list(), 0, kCtrl);  // rows of one page: no scrolling between the clicks
  pump();
  EXPECT_TRUE(fake_->described().empty()) << Joined(fake_->described());
  clock_.advance(150);
  pump();
  EXPECT_EQ(codes_only(), (std::vector<std::string>{"25", "26", "26", "26", "21", "27"}));
  // The items arrive in row order 0, 1, 2, although the rows were clicked in the order 1, 2, 0.
  std::vector<IUnknown*> expected;
  for (int i : {0, 1, 2}) expected.push_back(set_->items[static_cast<size_t>(i)]->GetControllingUnknown());
  EXPECT_EQ(at_apply, expected);
}

TEST_F(ResultPaneTest, HighlightsAreTheSelectedRowsOwnItemsWhenARowIsLeftOut) {
  add_items(4);
  // The set gives no item for index 1, so rows 0, 1 and 2 hold items 0, 2 and 3. From here on a
  // row number is not an index into the set.
  set_->missing[1] = true;
  host_control();
  EXPECT_EQ(RowTexts(list()), (std::vector<std::string>{"Place 0|Detail 0", "Place 2|Detail 2", "Place 3|Detail 3"}));
  select_row(list(), 1);
  pump();
  clock_.advance(150);
  pump();
  ASSERT_EQ(fake_->selections.size(), 1u);
  // Row 1 stands for item 2. Looking the item up in the set by row number would highlight the
  // wrong one.
  EXPECT_EQ(fake_->selections[0], set_->items[2]->GetControllingUnknown());
}

TEST_F(ResultPaneTest, SelectAllFromTheComponent) {
  add_items(3);
  host_control();
  message(LCTL_SELECT_ALL, I4(0));
  pump();
  for (const plat::win::ListRow& row : list_rows(list())) EXPECT_TRUE(row.state & LVIS_SELECTED);
}

TEST_F(ResultPaneTest, SelectAllIsAnsweredOnceAfterEveryRowWithTheRowsOwnItems) {
  add_items(5);
  set_->missing[1] = true;
  host_control();
  std::vector<IUnknown*> at_apply;
  fake_->answer(LCMD_APPLY_SELECTION_HILITES, [&](const RecordedCommand&, VARIANT*) { at_apply = fake_->selections; });
  fake_->clear();
  message(LCTL_SELECT_ALL, I4(0));
  pump();
  EXPECT_TRUE(fake_->described().empty()) << Joined(fake_->described());
  char caption[32] = {};
  GetWindowTextA(GetDlgItem(pane_window(427), 452), caption, 32);
  // The button's caption changes at once, without waiting for the deferred update.
  EXPECT_STREQ(caption, "Add Tags");
  clock_.advance(150);
  pump();
  // One 26 for each of the four rows, then 21 and 27 once: selecting all rows is answered as one
  // change, not as four.
  EXPECT_EQ(codes_only(), (std::vector<std::string>{"25", "26", "26", "26", "26", "21", "27"}));
  std::vector<IUnknown*> expected;
  for (int i : {0, 2, 3, 4}) expected.push_back(set_->items[static_cast<size_t>(i)]->GetControllingUnknown());
  EXPECT_EQ(at_apply, expected);

  // A refill releases exactly the rows' references and takes them again; one row deselected by the
  // user then gives the highlights of the other rows.
  refresh();
  for (int i : {0, 2, 3, 4})
    EXPECT_EQ(set_->items[static_cast<size_t>(i)]->refs(), 3u) << "the set's, the row's and the highlight's: " << i;
  // Item 1 never became a row, so neither the list nor the highlights hold a reference to it.
  EXPECT_EQ(set_->items[1]->refs(), 1u);
  message(LCTL_SELECT_ALL, I4(0));
  pump();
  select_row(list(), 2, kCtrl);
  pump();
  clock_.advance(150);
  pump();
  // Ctrl with a click takes row 2 out of the selection. That row holds item 3, the third entry of
  // 0, 2, 3, 4, so items 0, 2 and 4 remain.
  expected.erase(expected.begin() + 2);
  EXPECT_EQ(at_apply, expected);
}

}  // namespace
