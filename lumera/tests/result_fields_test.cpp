// Result fields, browsing and the QuickSearch test over a scripted result host: field names and widths
// asked once, the hint's fields, paging of place results into a new current set, codes 23 and 24.
#include "component_fixture.h"
#include "search_fakes.h"

#include <map>
#include <memory>

namespace lumera::testing {
namespace {

// The result-field, result-record, place-parser and capability services in one object.
class FakeResultHost : public plat::ComObjectRoot,
                       public IQuorvelFramework_HostService13,
                       public IQuorvelFramework_HostService9,
                       public IQuorvelFramework_HostService11,
                       public IQuorvelFramework_HostService10,
                       LiveCount {
 public:
  // All four interfaces are answered by this one object, so Connect can register the same
  // controlling unknown under each service IID, and a test scripts and inspects the whole host
  // through one pointer.
  QV_COM_MAP_BEGIN(FakeResultHost)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService13, IQuorvelFramework_HostService13)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService9, IQuorvelFramework_HostService9)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService11, IQuorvelFramework_HostService11)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService10, IQuorvelFramework_HostService10)
  QV_COM_MAP_END()
  // HostService13
  HRESULT ParseQuickSearch(BSTR, BSTR, BSTR, LONG*, SHORT*, BSTR*, BSTR*, BSTR*) override { return E_NOTIMPL; }
  // Every call is counted before the lookup, so a field without a name counts as well. On E_FAIL
  // the output string is left untouched.
  HRESULT GetFieldName(LONG field, BSTR* name) override {
    ++nameCalls;
    auto it = names.find(field);
    if (it == names.end()) return E_FAIL;
    *name = B(it->second);
    return S_OK;
  }
  // Calls are counted per field, failed ones included, which lets a test prove that a refused
  // field is not asked again. Even fields get 100 + field: field 4 gives 104 and field 72 gives
  // 172.
  HRESULT GetFieldWidth(LONG field, LONG* width) override {
    ++widthCalls[field];
    if (field % 2 == 1) return E_FAIL;  // odd fields: no width
    *width = 100 + field;
    return S_OK;
  }
  // The log entry is written before the outputs change, so it shows the values the caller passed
  // in: "-1,0" at the end means value -1 and count 0. The outputs are then written even when
  // matchResult is a failure, so a caller that ignores the HRESULT would pick up 77.
  HRESULT MatchText(BSTR text, IUnknown* set, LONG hint, LONG tab, LONG* value, LONG* count) override {
    log.push_back("Match(" + S(text) + "," + std::to_string(hint) + "," + std::to_string(tab) + "," +
                  std::to_string(*value) + "," + std::to_string(*count) + ")");
    if (!set) return E_POINTER;
    *count = matches;
    *value = 77;
    return matchResult;
  }
  // HostService9
  HRESULT ClearHighlights(SHORT) override { return S_OK; }
  HRESULT AddHighlight(SHORT, LONG) override { return S_OK; }
  // The call is logged before the item is checked, so even a null item that got this far would
  // show in the log. The cast down to FakeItem holds only for items made by the fakes. A field the
  // item does not list is an empty text with S_OK, not a failure.
  HRESULT GetFieldText(LONG field, IUnknown* item, BSTR* text) override {
    log.push_back("Text(" + std::to_string(field) + ")");
    plat::ComPtr<IQuorvelFramework_ResultItem> ri;
    if (!item || FAILED(item->QueryInterface(IID_IQuorvelFramework_ResultItem, ri.put_void()))) return E_INVALIDARG;
    auto* fake = static_cast<FakeItem*>(ri.get());
    auto it = fake->spec.fields.find(field);
    *text = B(it == fake->spec.fields.end() ? "" : it->second);
    return S_OK;
  }
  // The lookup is the same as in GetFieldText, with which as the key, but nothing is logged.
  HRESULT GetItemText(IUnknown* item, LONG which, BSTR* text) override {
    plat::ComPtr<IQuorvelFramework_ResultItem> ri;
    if (!item || FAILED(item->QueryInterface(IID_IQuorvelFramework_ResultItem, ri.put_void()))) return E_INVALIDARG;
    auto* fake = static_cast<FakeItem*>(ri.get());
    auto it = fake->spec.fields.find(which);
    *text = B(it == fake->spec.fields.end() ? "" : it->second);
    return S_OK;
  }
  // A negative pageSize succeeds without touching the result pointer, which scripts a browse that
  // brings no page. A pageSize of 0 is different: it delivers a set with no items.
  HRESULT BrowsePlaces(IUnknown* cursor, LONG step, IUnknown** results, LONG flags, IUnknown* progress,
                       LONG hint) override {
    log.push_back("Browse(" + std::to_string(step) + "," + std::to_string(flags) + "," + std::to_string(hint) +
                  (progress ? ",sink" : "") + ")");
    if (!cursor) return E_POINTER;
    if (pageSize >= 0) {
      std::vector<ItemSpec> items(static_cast<size_t>(pageSize));
      *results = FakeSet::Make(items);
    }
    return S_OK;
  }
  // HostService11
  HRESULT GetBrowseFlags(IUnknown* cursor, SHORT* f, SHORT* b) override {
    *f = cursor ? forward : 0;
    *b = cursor ? backward : 0;
    return S_OK;
  }
  // HostService10
  HRESULT QueryCapability(LONG capability, SHORT* flag) override {
    // The flag is set even when capabilityResult is a failure. Capabilities not listed read 0, and
    // the count check keeps the lookup from adding entries to the map.
    log.push_back("Cap(" + std::to_string(capability) + ")");
    *flag = capabilities.count(capability) ? capabilities[capability] : 0;
    return capabilityResult;
  }
  HRESULT GetPlaceAt(LONG, LONG, IUnknown** place) override {
    *place = nullptr;
    return E_NOTIMPL;
  }

  // Holds one entry per logged call in call order. Name and width calls are left out of it and
  // have their own counters.
  std::vector<std::string> log;
  std::map<LONG, std::string> names;
  int nameCalls = 0;
  std::map<LONG, int> widthCalls;
  LONG matches = 0;
  HRESULT matchResult = S_OK;
  int pageSize = 2;
  // These raw flags are handed out only for a non-null cursor. The browsing test expects -1 and 1
  // alike to arrive as 1 in the control state.
  SHORT forward = -1, backward = 0;
  std::map<LONG, SHORT> capabilities;
  HRESULT capabilityResult = S_OK;
};

// Builds an item whose texts are keyed by field number, the key that GetFieldText and GetItemText
// look up.
ItemSpec Fields(std::map<int, std::string> fields) {
  ItemSpec spec;
  spec.fields = std::move(fields);
  return spec;
}

// The component is disconnected and released before the base fixture is torn down, and the
// live-object count is read last. A set, cursor or host that something still references at that
// point fails the test that leaked it.
class ResultFieldsTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    plat::CreateObject(&host_);
    held_.push_back(host_->GetControllingUnknown());
  }
  void TearDown() override {
    c().Disconnect();
    component_->Release();
    component_ = nullptr;
    ComponentTest::TearDown();
    EXPECT_EQ(live_search_objects(), 0);
  }
  // The services have to be registered before the component connects. A shorter list leaves the
  // other services out, which is how a test gets a host without the capability service.
  void Connect(std::initializer_list<IID> iids = {IID_IQuorvelFramework_HostService13,
                                                  IID_IQuorvelFramework_HostService9,
                                                  IID_IQuorvelFramework_HostService11,
                                                  IID_IQuorvelFramework_HostService10}) {
    for (const IID& iid : iids) fw_->provide_service(iid, host_->GetControllingUnknown());
    c().Connect(fw());
  }
  // Takes over the VARIANT: the text is copied first and the BSTR freed afterwards. Another type
  // yields "?", so the union is not read as a string.
  std::string Text(VARIANT v) {
    EXPECT_EQ(v.vt, VT_BSTR);
    std::string t = v.vt == VT_BSTR ? S(v.bstrVal) : "?";
    VariantClear(&v);
    return t;
  }
  // A VT_I4 owns no memory, so nothing has to be cleared here.
  int32_t Int(VARIANT v) {
    EXPECT_EQ(v.vt, VT_I4);
    return plat::VariantI4(v);
  }
  // A current QuickSearch (hint 1) or Advanced result set of n items.
  void CurrentSet(bool quickSearch, int n) {
    // The tab, hint and option form the key under which the cache stores the set, so they must be
    // in place before SetCurrentResultSet. The set's only reference passes to the cache. The
    // Advanced branch also supplies the text "Adv text" and hint 4 that the match test expects in
    // the log.
    s().m_TabOfLastResults = quickSearch ? kLumeraTabQuickSearch : kLumeraTabAdvanced;
    s().m_CurrentSearchHintQS = 1;
    if (!quickSearch) {
      option_.hint = 4;
      option_.history = {CString("Adv text")};
      s().m_CurrentSearchAdvOption = &option_;
      s().m_CurrentSearchHintAdv = 4;
    }
    c().SetCurrentResultSet(FakeSet::Make(std::vector<ItemSpec>(static_cast<size_t>(n))));
  }
  // Not a counted pointer: the reference lies in held_, filled by SetUp.
  plat::ComObject<FakeResultHost>* host_ = nullptr;
  // This is a member because the control state keeps its plain address after CurrentSet returns.
  LumeraAdvOption option_;
};

// The first valid request fills the names of all fields 0 to 72, which is 73 host calls, and later
// requests read the stored names. The fields -1 and 73 lie just outside the range and must not
// start the filling.
TEST_F(ResultFieldsTest, FieldNamesAreAskedOncePerFieldAndInvalidFieldsAskNothing) {
  host_->names = {{0, "Name"}, {5, "Country"}, {72, "Last"}};
  Connect();
  for (int32_t field : {-1, 73}) EXPECT_EQ(Text(send(LCMD_GET_FIELD_NAME, {I4(field)})), "") << field;
  EXPECT_EQ(host_->nameCalls, 0);
  EXPECT_EQ(Text(send(LCMD_GET_FIELD_NAME, {I4(5)})), "Country");
  EXPECT_EQ(host_->nameCalls, 73);
  EXPECT_EQ(Text(send(LCMD_GET_FIELD_NAME, {I4(72)})), "Last");
  EXPECT_EQ(Text(send(LCMD_GET_FIELD_NAME, {I4(0)})), "Name");
  EXPECT_EQ(host_->nameCalls, 73);
  // A field without a name is empty and makes the host fill the remaining empty entries again.
  EXPECT_EQ(Text(send(LCMD_GET_FIELD_NAME, {I4(3)})), "");
  // Three names (0, 5 and 72) are already held, so the second filling asks for 73 - 3 = 70 fields.
  EXPECT_EQ(host_->nameCalls, 73 + 70);
}

// Widths are set by list column but read by field. Column 0 shows field 10, so the 250 set for
// column 0 must come back for field 10 in place of the host's 110, while field 0 still gets the
// host's 100.
TEST_F(ResultFieldsTest, WidthSetBeforeTheHostIsAskedLeavesTheOtherFieldsToTheHostAndNoFieldIsAskedTwice) {
  Connect();
  *s().pFieldType = {10, -1};
  send(LCMD_SET_FIELD_WIDTH, {I4(0), I4(250)});
  send(LCMD_SET_FIELD_WIDTH, {I4(1), I4(99)});  // a column without a field: nothing
  const struct {
    int32_t field;
    int32_t width;
  } rows[] = {{3, -1}, {4, 104}, {10, 250}, {0, 100}, {72, 172}, {71, -1}, {73, -1}, {-1, -1}};
  for (const auto& r : rows) EXPECT_EQ(Int(send(LCMD_GET_FIELD_WIDTH, {I4(r.field)})), r.width) << r.field;
  // The second pass must give the same answers from memory. It includes the odd fields, whose -1
  // has to be remembered as an answer and not taken as "not asked yet".
  for (const auto& r : rows) EXPECT_EQ(Int(send(LCMD_GET_FIELD_WIDTH, {I4(r.field)})), r.width) << r.field;
  EXPECT_EQ(host_->widthCalls.count(10), 0u);
  // Fields 0 to 72 without field 10 make 72, although the rows name only a few of them: the widths
  // are fetched for the whole range at once.
  EXPECT_EQ(host_->widthCalls.size(), 72u);
  for (const auto& [field, calls] : host_->widthCalls) EXPECT_EQ(calls, 1) << field;
}

// The column is translated through the field list: column 0 is field 0 and column 1 is field 22.
// Columns -1 and 2 and the null item must be answered without the host, so the log ends with
// exactly two entries.
TEST_F(ResultFieldsTest, FieldTextsByListColumn) {
  Connect();
  *s().pFieldType = {0, 22};
  // This set is not handed to the cache, so the test keeps the reference and releases it at the
  // end; otherwise the live count in TearDown would not reach 0.
  IUnknown* set = FakeSet::Make({Fields({{0, "Springfield"}, {22, "Place"}})});
  plat::ComPtr<IQuorvelFramework_ResultSet> results;
  set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void());
  plat::ComPtr<IUnknown> item;
  results->GetItem(0, item.put());
  EXPECT_EQ(Text(send(LCMD_GET_RESULT_FIELD_TEXT, {I4(0), Ptr(item.get())})), "Springfield");
  EXPECT_EQ(Text(send(LCMD_GET_RESULT_FIELD_TEXT, {I4(1), Ptr(item.get())})), "Place");
  for (int32_t column : {-1, 2}) EXPECT_EQ(Text(send(LCMD_GET_RESULT_FIELD_TEXT, {I4(column), Ptr(item.get())})), "");
  EXPECT_EQ(Text(send(LCMD_GET_RESULT_FIELD_TEXT, {I4(0), Ptr(nullptr)})), "");
  EXPECT_EQ(host_->log, (std::vector<std::string>{"Text(0)", "Text(22)"}));
  set->Release();
}

// Only some hint and field pairs depend on a capability. Field 32 is answered 1 at once for hint
// 5, but for hint 13 it asks capability 5. The flag -1 of capability 1 must also come out as 1, so
// a nonzero flag counts as yes.
TEST_F(ResultFieldsTest, HintHasFieldAsksTheCapabilityOnlyForLimitedHintsAndFields) {
  host_->capabilities = {{5, 1}, {4, 0}, {1, -1}, {7, 0}, {8, 1}, {9, 0}};
  Connect();
  const struct {
    int32_t hint, field, answer;
    const char* asked;
  } rows[] = {
      {5, 32, 1, ""},           {13, 32, 1, "Cap(5)"},  {2, 4, 0, "Cap(4)"},   {3, 41, 1, "Cap(1)"},
      {14, 6, 0, "Cap(7)"},     {26, 45, 1, "Cap(8)"},  {25, 38, 0, "Cap(9)"}, {2, 7, 1, ""},
      {20, 27, 0, "Cap(4)"},    {1, 4, 1, ""},
  };
  for (const auto& r : rows) {
    // Clearing per row makes the first entry belong to this pair; an empty log is compared as "",
    // meaning the host was not asked.
    host_->log.clear();
    EXPECT_EQ(Int(send(LCMD_HINT_HAS_FIELD, {I4(r.hint), I4(r.field)})), r.answer) << r.hint << "/" << r.field;
    EXPECT_EQ(host_->log.empty() ? "" : host_->log[0], r.asked) << r.hint << "/" << r.field;
  }
  // An invalid hint or field answers nothing.
  for (auto [hint, field] : {std::pair{0, 4}, {27, 4}, {2, 73}, {2, -1}}) {
    // The values lie just outside hints 1..26 and fields 0..72. The answer is an empty VARIANT,
    // which a caller can tell from the 0 of a valid pair.
    VARIANT r = send(LCMD_HINT_HAS_FIELD, {I4(hint), I4(field)});
    EXPECT_EQ(r.vt, VT_EMPTY) << hint << "/" << field;
  }
  // A failed call answers 1.
  host_->capabilityResult = E_FAIL;
  // Hint 2 with field 4 gave 0 above, and capability 4 is still scripted as 0, so the 1 can come
  // only from the failed call.
  EXPECT_EQ(Int(send(LCMD_HINT_HAS_FIELD, {I4(2), I4(4)})), 1);
}

// Uses the pair that reads 0 when the service is there, so the 1 shows the fallback and not a
// capability.
TEST_F(ResultFieldsTest, HintHasFieldWithoutTheCapabilityServiceAnswersOne) {
  Connect({IID_IQuorvelFramework_HostService13});
  EXPECT_EQ(Int(send(LCMD_HINT_HAS_FIELD, {I4(2), I4(4)})), 1);
}

// Hint 1 has no request flags of its own, so the default 0x4170 is passed on, which the log shows
// as 16752. The second argument picks the side: 1 is QuickSearch and 0 is Advanced.
TEST_F(ResultFieldsTest, BrowsingStoresTheNewPageAndTheBrowseFlags) {
  Connect();
  CurrentSet(true, 5);
  s().m_DefaultRequestFlags = 0x4170;
  plat::ComObject<FakeCursor>* cursor = nullptr;
  plat::CreateObject(&cursor);
  c().SetPlaceCursor(kLumeraTabQuickSearch, cursor->GetControllingUnknown());
  // SetPlaceCursor takes its own reference, so the test's one can go at once and the cursor lives
  // on in the cache.
  cursor->GetControllingUnknown()->Release();
  const struct {
    int32_t step;
    int pageSize;
    SHORT forward, backward;
    int32_t count, canForward, canBackward;
  } rows[] = {{1, 3, -1, -1, 3, 1, 1}, {1, 2, 0, 1, 2, 0, 1}, {-1, 4, 1, 0, 4, 1, 0}, {-1, -1, 0, 0, 0, 0, 0}};
  // Each row replaces the page left by the row before. The last row delivers no page, so the count
  // of 4 must fall to 0 and the published set must go, not linger from the previous step.
  for (const auto& r : rows) {
    host_->pageSize = r.pageSize;
    host_->forward = r.forward;
    host_->backward = r.backward;
    host_->log.clear();
    send(LCMD_BROWSE_RESULTS, {I4(r.step), I4(1)});
    EXPECT_EQ(host_->log, (std::vector<std::string>{"Browse(" + std::to_string(r.step) + ",16752,1,sink)"}));
    EXPECT_EQ(s().m_CurResultCount, r.count) << r.step;
    EXPECT_EQ(s().pCurResults != nullptr, r.pageSize >= 0);
    EXPECT_EQ(s().m_bCanBrowsePlacenameForward, r.canForward);
    EXPECT_EQ(s().m_bCanBrowsePlacenameBackward, r.canBackward);
  }
  // The Advanced side has no cursor: results dropped, flags cleared, nothing asked.
  CurrentSet(true, 5);
  // Set to 1 first so that the 0 below proves the flag was cleared.
  s().m_bCanBrowsePlacenameForward = 1;
  host_->log.clear();
  send(LCMD_BROWSE_RESULTS, {I4(1), I4(0)});
  EXPECT_TRUE(host_->log.empty());
  EXPECT_EQ(s().pCurResults, nullptr);
  EXPECT_EQ(s().m_bCanBrowsePlacenameForward, 0);
}

// A hint's own request flags are handed over as they are, 0 included; only a hint without a value of its
// own takes the default.
TEST_F(ResultFieldsTest, BrowsingHandsOverTheHintsOwnRequestFlags) {
  Connect();
  CurrentSet(true, 5);
  s().m_DefaultRequestFlags = 0x4170;
  plat::ComObject<FakeCursor>* cursor = nullptr;
  plat::CreateObject(&cursor);
  c().SetPlaceCursor(kLumeraTabQuickSearch, cursor->GetControllingUnknown());
  cursor->GetControllingUnknown()->Release();
  // The test edits the component's own hint table in place, so entry 1 is put back to a default
  // entry at the end.
  auto& hints = const_cast<std::array<LumeraHintEntry, kHintCount>&>(c().hints());
  const struct {
    bool own;
    uint32_t value;
    const char* asked;
  } rows[] = {{false, 0, "Browse(1,16752,1,sink)"}, {true, 0, "Browse(1,0,1,sink)"}, {true, 0x20, "Browse(1,32,1,sink)"}};
  for (const auto& r : rows) {
    // Starting from a default entry keeps one row's value out of the next. The second row then
    // tells an explicit 0 (asked as 0) from no value at all (asked as 16752).
    hints[1] = LumeraHintEntry{};
    if (r.own) hints[1].requestFlags = r.value;
    host_->log.clear();
    send(LCMD_BROWSE_RESULTS, {I4(1), I4(1)});
    EXPECT_EQ(host_->log, (std::vector<std::string>{r.asked})) << r.own << " " << r.value;
  }
  hints[1] = LumeraHintEntry{};
}

// One match is enough for success, but the value 77 is reported only with two; with fewer it stays
// -1 even though the host has written it. The text comes from the end of the QuickSearch list on
// one side and from the option's history on the other.
TEST_F(ResultFieldsTest, QuickSearchTestAndValueOnBothTabs) {
  Connect();
  c().searchTexts().quickSearch = {CString("older"), CString("newest")};
  const struct {
    bool quickSearch;
    LONG matches;
    int32_t success, value;
    const char* asked;
  } rows[] = {
      {true, 0, 0, -1, "Match(newest,1,-1,-1,0)"}, {true, 1, 1, -1, "Match(newest,1,-1,-1,0)"},
      {true, 2, 1, 77, "Match(newest,1,-1,-1,0)"}, {false, 0, 0, -1, "Match(Adv text,4,0,-1,0)"},
      {false, 1, 1, -1, "Match(Adv text,4,0,-1,0)"}, {false, 2, 1, 77, "Match(Adv text,4,0,-1,0)"},
  };
  for (const auto& r : rows) {
    CurrentSet(r.quickSearch, 3);
    host_->matches = r.matches;
    host_->log.clear();
    // The 5 is a marker: the QuickSearch side must overwrite it with the result, and the Advanced
    // side must leave it alone.
    s().m_CurQS_SomeSuccess = 5;
    EXPECT_EQ(Int(send(LCMD_TEST_QUICKSEARCH_SUCCESS)), r.success) << r.matches;
    EXPECT_EQ(Int(send(LCMD_GET_QUICKSEARCH_VALUE)), r.value) << r.matches;
    EXPECT_EQ(s().m_CurQS_SomeSuccess, r.quickSearch ? r.success : 5);
    ASSERT_FALSE(host_->log.empty());
    EXPECT_EQ(host_->log[0], r.asked);
  }
  // A failed match and no current set.
  CurrentSet(true, 3);
  // Three matches would count as success with value 77, and the fake writes both outputs despite
  // E_FAIL. The answers 0 and -1 therefore depend on the HRESULT being checked.
  host_->matches = 3;
  host_->matchResult = E_FAIL;
  EXPECT_EQ(Int(send(LCMD_TEST_QUICKSEARCH_SUCCESS)), 0);
  EXPECT_EQ(Int(send(LCMD_GET_QUICKSEARCH_VALUE)), -1);
  c().ClearCurrentResults(true);
  host_->matchResult = S_OK;
  host_->log.clear();
  s().m_CurQS_SomeSuccess = 1;
  EXPECT_EQ(Int(send(LCMD_TEST_QUICKSEARCH_SUCCESS)), 0);
  EXPECT_EQ(Int(send(LCMD_GET_QUICKSEARCH_VALUE)), -1);
  EXPECT_EQ(s().m_CurQS_SomeSuccess, 0);
  EXPECT_TRUE(host_->log.empty());
}

// An object id holds the hint in the bits from 10 up and the item's index below them: (3 << 10) |
// 1 = 3073 is hint 3, second item. With 0x8000 set, the number names an Advanced option instead.
// Index 2 fails because the set for hint 3 has only two items.
TEST_F(ResultFieldsTest, ObjectTextsByMapObjectId) {
  host_->names = {{0, "Name"}, {22, "Type"}};
  Connect();
  // QuickSearch hint 3: two results; Advanced option number 5: one result.
  s().m_TabOfLastResults = kLumeraTabQuickSearch;
  s().m_CurrentSearchHintQS = 3;
  c().SetCurrentResultSet(FakeSet::Make({Fields({{0, "Springfield"}, {1, "IL"}}), Fields({{0, "Shelbyville"}})}));
  auto option = std::make_unique<LumeraAdvOption>();
  option->number = 5;
  s().m_TabOfLastResults = kLumeraTabAdvanced;
  s().m_CurrentSearchAdvOption = option.get();
  c().SetCurrentResultSet(FakeSet::Make({Fields({{0, "Cafe"}, {22, "Coffee"}})}));
  // Moving the pointer into the list does not move the option itself, so the current-option
  // pointer set above stays valid. Being in the list lets an id find the option by its number 5.
  c().advOptions().push_back(std::move(option));
  const struct {
    uint16_t id;
    HRESULT hr;
    const char* text;
  } rows[] = {
      {3 << 10, S_OK, "Springfield, IL"}, {(3 << 10) | 1, S_OK, "Shelbyville"}, {(3 << 10) | 2, E_FAIL, ""},
      {4 << 10, E_FAIL, ""},              {0, E_FAIL, ""},                      {27 << 10, E_FAIL, ""},
      {0x8000 | (5 << 10), S_OK, "Cafe"}, {0x8000 | (6 << 10), E_FAIL, ""},
  };
  for (const auto& r : rows) {
    BSTR text = nullptr;
    // Ids with the top bit become negative as a SHORT, for example 0x8000 | (5 << 10) = 37888
    // turns into -27648, so the number must be taken from the bits and not from the signed value.
    EXPECT_EQ(c().GetObjectText(static_cast<SHORT>(r.id), &text), r.hr) << r.id;
    EXPECT_EQ(S(text), r.text) << r.id;
    SysFreeString(text);
  }
  EXPECT_EQ(c().GetObjectText(0, nullptr), E_POINTER);
  // The information text of the current hint's fields (the Advanced option's hint 0 has none; hint 3 on
  // the QuickSearch tab lists name and type).
  s().m_TabOfLastResults = kLumeraTabQuickSearch;
  (*s().pHintToFieldMap)[3] = {0, 22, 5};
  // The pointer is borrowed from the cache, so it is not released here.
  IUnknown* set = c().GetCurrentResultSet();
  plat::ComPtr<IQuorvelFramework_ResultSet> results;
  set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void());
  plat::ComPtr<IUnknown> item;
  results->GetItem(0, item.put());
  plat::ComPtr<IQuorvelFramework_ResultItem> face;
  item->QueryInterface(IID_IQuorvelFramework_ResultItem, face.put_void());
  // The item had only fields 0 and 1 until now. Field 5 of the hint's list has no text, so it must
  // add no line to the information text.
  static_cast<FakeItem*>(face.get())->spec.fields[22] = "Town";
  std::string info, unused;
  c().ResultTexts(item.get(), 1, &info, &unused);
  EXPECT_EQ(info, "Name: Springfield\r\nType: Town");
  c().ClearCurrentResults(true);
}

}  // namespace
}  // namespace lumera::testing
