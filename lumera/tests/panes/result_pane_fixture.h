// The result panes' test fixture: the find control with its real panes, hosted as the host hosts it, the
// scripted component stand-in answering the result-field commands from counted result items, and a
// counted result set that records its sorts.
#pragma once

#include <find_control_fixture.h>

#include <lumera/panes/quick_search_pane.h>
#include <lumera/panes/results_pane.h>
#include <plat/com/bstr.h>
#include <plat/testing/win_lists.h>
#include <typelibs/host/framework.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lumera::testing {

// A result item with its field texts by column, its place and its icon; counts the live items.
class TestResultItem : public plat::ComObjectRoot, public IQuorvelFramework_ResultItem {
 public:
  QV_COM_MAP_BEGIN(TestResultItem)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultItem, IQuorvelFramework_ResultItem)
  QV_COM_MAP_END()
  TestResultItem() { ++s_live; }
  ~TestResultItem() { --s_live; }
  HRESULT GetRect(QvMapRect* r) override {
    *r = rect;
    return S_OK;
  }
  // The point is written even when has_point is false, so only the E_FAIL return tells a caller
  // that the item has no position.
  HRESULT GetPoint(QvMapPoint* p) override {
    *p = point;
    return has_point ? S_OK : E_FAIL;
  }
  HRESULT GetKind(LONG* k) override {
    *k = kind;
    return S_OK;
  }
  // Only index 0 gives a text. Any other index, or an item with no texts, gives a null BSTR and
  // still S_OK. The other columns are reached through the LCMD_GET_RESULT_FIELD_TEXT answer of
  // ResultPaneTest.
  HRESULT GetText(LONG index, BSTR* text) override {
    *text = index == 0 && !texts.empty() ? plat::bstr_from_cp1252(texts[0]) : nullptr;
    return S_OK;
  }
  HRESULT GetResultType(LONG* type) override {
    *type = 1;
    return S_OK;
  }
  HRESULT GetPreferredMagnification(LONG* m) override {
    *m = magnification;
    return S_OK;
  }
  HRESULT GetFirstChoiceRect(QvMapRect* r) override {
    *r = first_rect;
    return S_OK;
  }
  HRESULT GetDisplayRect(QvMapRect* r) override {
    *r = display_rect;
    return S_OK;
  }
  HRESULT GetFeatureCode(LONG* code) override {
    *code = feature;
    return S_OK;
  }
  // At most one zip is reported, and GetZip ignores its index, so an empty zip string is the way
  // to make an item without one.
  HRESULT GetZipCount(LONG* count) override {
    *count = zip.empty() ? 0 : 1;
    return S_OK;
  }
  HRESULT GetZip(LONG, BSTR* text) override {
    *text = plat::bstr_from_cp1252(zip);
    return S_OK;
  }
  HRESULT GetInfoText(BSTR* text) override {
    *text = plat::bstr_from_cp1252(info);
    return S_OK;
  }
  static int live() { return s_live; }
  // Release returns the count left after undoing the AddRef, which is the count before the call.
  // The pair cannot destroy the item, because the count never drops below its starting value.
  ULONG refs() {
    AddRef();
    return Release();
  }

  std::vector<std::string> texts;  // by column
  uint32_t icon = 0;
  LONG kind = 1;
  bool has_point = true;
  QvMapPoint point{0x80000000u, 0x70000000u};
  QvMapRect rect{};
  QvMapRect first_rect{};
  QvMapRect display_rect{};
  LONG magnification = -1;
  LONG feature = 0;
  std::string zip;
  std::string info;

 private:
  // The count is shared by all tests in the process and is not reset between them, so an item
  // leaked by one test would also fail the check in the next test's TearDown.
  static inline int s_live = 0;
};

// Owns one reference to each entry in items and gives them back in its destructor. Items handed
// out by GetItem carry a further reference that the caller must release. Sort records its
// arguments and leaves the order of items alone, so a test checks the request, not a reordered
// list.
class TestResultSet : public plat::ComObjectRoot, public IQuorvelFramework_ResultSet {
 public:
  QV_COM_MAP_BEGIN(TestResultSet)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultSet, IQuorvelFramework_ResultSet)
  QV_COM_MAP_END()
  ~TestResultSet() {
    for (auto* item : items) item->Release();
  }
  HRESULT GetCount(LONG* count) override {
    *count = static_cast<LONG>(items.size());
    return S_OK;
  }
  HRESULT GetItem(LONG index, IUnknown** item) override {
    *item = nullptr;
    // The two failures differ: an index outside the items gives E_INVALIDARG, while an index
    // listed in missing gives E_FAIL although it counts in GetCount. In both cases the out pointer
    // is already null.
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return E_INVALIDARG;
    // Only the presence of the key matters here; the bool stored with it is not read.
    if (missing.count(index)) return E_FAIL;
    *item = items[static_cast<size_t>(index)]->GetControllingUnknown();
    (*item)->AddRef();
    return S_OK;
  }
  HRESULT Sort(LONG field, BYTE direction, LONG blanks) override {
    // The BYTE is promoted to int by to_string, so direction 1 is logged as the digit, as in
    // "Sort(0, 1, 0)".
    sorts.push_back("Sort(" + std::to_string(field) + ", " + std::to_string(direction) + ", " +
                    std::to_string(blanks) + ")");
    return S_OK;
  }
  std::vector<plat::ComObject<TestResultItem>*> items;  // one reference each
  std::map<LONG, bool> missing;                         // indexes whose item cannot be had
  std::vector<std::string> sorts;
};

// Points the component's state at a TestResultSet and scripts fake_ to answer from its items.
// Tests fill the set with add_items, have the pane refill with refresh, then read the windows or
// the recorded commands and moves_. TearDown checks that every item reference was returned.
class ResultPaneTest : public FindControlTest {
 protected:
  void SetUp() override {
    FindControlTest::SetUp();
    drop_objects();
    plat::CreateObject(&fake_);
    plat::CreateObject(&control_);
    plat::CreateObject(&set_);
    ControlState& s = state();
    s.pCurResults = set_->GetControllingUnknown();
    // The state gets the addresses of these members, so a test can change hint_fields_ later
    // without setting the pointer again.
    s.pFieldType = &field_types_;
    s.pHintToFieldMap = &hint_fields_;
    s.m_nMaxResultsDisplayed = 4000;
    s.m_nMaxSelHilites = 100;
    s.m_CurrentSearchHintQS = 2;
    s.m_CurrentSearchHintAdv = 2;
    s.m_nCurrentSortFieldQS = -1;
    s.m_nCurrentSortFieldAdv = -1;
    hint_fields_[2] = {0, 1, 5};
    // The component's answers: field names "F<field>", width -1, every field of the hint but 5 shown, the
    // texts of the items by column and their icons.
    fake_->answer(LCMD_GET_FIELD_NAME, [](const RecordedCommand& c, VARIANT* r) {
      if (r) plat::SetVariantBstr(*r, plat::bstr_from_cp1252("F" + std::to_string(plat::VariantI4(c.params[0]))));
    });
    fake_->answer_i4(LCMD_GET_FIELD_WIDTH, -1);
    // The lambda reads hidden_fields_ when the command arrives, so it sees the set filled in below
    // and later changes by a test.
    fake_->answer(LCMD_HINT_HAS_FIELD, [this](const RecordedCommand& c, VARIANT* r) {
      if (r) plat::SetVariantI4(*r, hidden_fields_.count(plat::VariantI4(c.params[1])) ? 0 : 1);
    });
    fake_->answer(LCMD_GET_RESULT_FIELD_TEXT, [](const RecordedCommand& c, VARIANT* r) {
      // The cast back to the concrete class holds only for items made by this fixture, passed as
      // their IQuorvelFramework_ResultItem pointer.
      auto* item = static_cast<TestResultItem*>(
          reinterpret_cast<IQuorvelFramework_ResultItem*>(plat::VariantPtr(c.params[1])));
      const size_t column = static_cast<size_t>(plat::VariantI4(c.params[0]));
      // A negative column becomes a huge size_t and fails the same bounds check as one past the
      // end. The result is then left unwritten.
      if (r && item && column < item->texts.size()) plat::SetVariantBstr(*r, plat::bstr_from_cp1252(item->texts[column]));
    });
    fake_->answer(LCMD_GET_ITEM_ICON, [](const RecordedCommand& c, VARIANT* r) {
      auto* item = static_cast<TestResultItem*>(
          reinterpret_cast<IQuorvelFramework_ResultItem*>(plat::VariantPtr(c.params[0])));
      if (r) plat::SetVariantI4(*r, item ? static_cast<int32_t>(item->icon) : 0);
    });
    hidden_fields_ = {5};
    record_map_moves();
  }
  // The map moves and MapTags the component is asked for, read at the call (their points are the
  // caller's): "goto x,y mag M tag T", "mbr x1,y1,x2,y2 at x,y tag T M-M zip Z", "zoom x1,y1,x2,y2 tag T
  // M-M", "maptag x,y type T forced F query Q", "message TEXT".
  void record_map_moves() {
    auto hex = [](uint64_t v) {
      char b[32];
      snprintf(b, sizeof b, "%llX", static_cast<unsigned long long>(v));
      return std::string(b);
    };
    auto point = [hex](const VARIANT& v) {
      // The point is read as two raw 32-bit words, so the default point of an item prints as
      // "80000000,70000000". A null pointer prints as "-".
      const auto* p = reinterpret_cast<const uint32_t*>(plat::VariantPtr(v));
      return p ? hex(p[0]) + "," + hex(p[1]) : std::string("-");
    };
    auto rect = [hex](const VARIANT& v) {
      const auto* p = reinterpret_cast<const uint32_t*>(plat::VariantPtr(v));
      return p ? hex(p[0]) + "," + hex(p[1]) + "," + hex(p[2]) + "," + hex(p[3]) : std::string("-");
    };
    auto i4 = [](const VARIANT& v) { return std::to_string(plat::VariantI4(v)); };
    fake_->answer(LCMD_GOTO_POINT_AT_MAG, [=, this](const RecordedCommand& c, VARIANT*) {
      // Going through uint32_t keeps a negative tag at 32 bits: -1 prints as FFFFFFFF, where sign
      // extension to 64 bits would print sixteen F's.
      moves_.push_back("goto " + point(c.params[0]) + " mag " + i4(c.params[1]) + " tag " +
                       hex(static_cast<uint32_t>(plat::VariantI4(c.params[3]))));
    });
    // One recorder serves both MBR commands; the " named" suffix tells them apart in moves_.
    auto mbr = [=, this](const RecordedCommand& c, VARIANT*) {
      moves_.push_back("mbr " + rect(c.params[0]) + " at " + point(c.params[1]) + " tag " +
                       hex(static_cast<uint32_t>(plat::VariantI4(c.params[2]))) + " " + i4(c.params[3]) + "-" +
                       i4(c.params[4]) + " zip " + plat::bstr_to_cp1252(c.params[5].bstrVal) +
                       (c.code == LCMD_GOTO_RESULT_MBR_NAMED ? " named" : ""));
    };
    fake_->answer(LCMD_GOTO_RESULT_MBR, mbr);
    fake_->answer(LCMD_GOTO_RESULT_MBR_NAMED, mbr);
    fake_->answer(LCMD_ZOOM_TO_MBR, [=, this](const RecordedCommand& c, VARIANT*) {
      moves_.push_back("zoom " + rect(c.params[0]) + " tag " + hex(static_cast<uint32_t>(plat::VariantI4(c.params[1]))) +
                       " " + i4(c.params[2]) + "-" + i4(c.params[3]));
    });
    fake_->answer(LCMD_ADD_MAPTAG, [=, this](const RecordedCommand& c, VARIANT*) {
      moves_.push_back("maptag " + point(c.params[1]) + " type " + i4(c.params[2]) + " forced " + i4(c.params[3]) +
                       " query " + i4(c.params[4]));
      // The caller's out value is set to 1 when a pointer was passed.
      if (auto* out = reinterpret_cast<int32_t*>(plat::VariantPtr(c.params[5]))) *out = 1;
    });
    fake_->answer(LCMD_SHOW_HOST_MESSAGE, [this](const RecordedCommand& c, VARIANT*) {
      moves_.push_back("message " + plat::bstr_to_cp1252(c.params[0].bstrVal));
    });
  }
  void TearDown() override {
    // The order matters. The control goes first, giving back the references its rows hold, then
    // the fake's selections are released, and the set goes last with its own reference to each
    // item. Only after that can live() be 0.
    if (control_) fake_->detach();
    if (control_) {
      control_->DestroyControlWindow();
      control_->Release();
      control_ = nullptr;
    }
    for (IUnknown* held : fake_->selections) held->Release();
    fake_->selections.clear();
    // Cleared before the set is released, so the state does not keep the address of a destroyed
    // object.
    state().pCurResults = nullptr;
    set_->Release();
    EXPECT_EQ(TestResultItem::live(), 0) << "every result item reference is back";
    FindControlTest::TearDown();
  }

  // Adds n items whose column texts are "<name> i", "<detail> i".
  void add_items(int n, const char* name = "Place", const char* detail = "Detail") {
    for (int i = 0; i < n; ++i) {
      plat::ComObject<TestResultItem>* item = nullptr;
      plat::CreateObject(&item);
      item->texts = {std::string(name) + " " + std::to_string(i), std::string(detail) + " " + std::to_string(i)};
      // The reference from CreateObject passes to the set, so there is no AddRef here and no
      // Release after it.
      set_->items.push_back(item);
    }
    // The count is taken from the whole set, not from n, so calls add up: add_items(2) followed by
    // add_items(3) gives 5. With an empty set the success flag becomes 0.
    state().m_CurResultCount = static_cast<int32_t>(set_->items.size());
    state().m_CurQS_SomeSuccess = set_->items.empty() ? 0 : 1;
  }
  // The component's LCTL_REFRESH_PANE with a refill.
  void refresh() {
    message(LCTL_REFRESH_PANE, I4(1));
    plat::testing::pump();
  }
  HWND list(int tab = kLumeraTabQuickSearch) {
    // The id is looked up inside the pane of the given tab: 445 for QuickSearch, 403 for every
    // other value.
    return GetDlgItem(pane_window(tab), tab == kLumeraTabQuickSearch ? 445 : 403);
  }
  std::vector<std::string> header_texts(HWND l) {
    std::vector<std::string> out;
    HWND header = plat::FromParam<HWND>(SendMessageA(l, LVM_GETHEADER, 0, 0));
    // The column count comes from the list's header control, the texts from the list itself. A
    // text longer than 255 characters would be cut to the buffer.
    const int n = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    for (int c = 0; c < n; ++c) {
      char buffer[256] = {};
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT;
      column.pszText = buffer;
      column.cchTextMax = 256;
      SendMessageA(l, LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
      out.emplace_back(buffer);
    }
    return out;
  }
  std::vector<std::string> codes_only() {
    std::vector<std::string> out;
    for (const RecordedCommand& c : fake_->commands()) out.push_back(std::to_string(c.code));
    return out;
  }

  plat::ComObject<TestResultSet>* set_ = nullptr;
  std::vector<int32_t> field_types_;
  LumeraHintFieldMap hint_fields_;
  std::set<int32_t> hidden_fields_;
  std::vector<std::string> moves_;
};

}  // namespace lumera::testing
