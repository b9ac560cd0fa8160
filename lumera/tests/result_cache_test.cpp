// The result-set cache: keys per side, what reads 0, the field order and sort field, and the reference
// counts of sets and place cursors through store, replace, clear and release.
#include "component_fixture.h"
#include "search_fakes.h"

#include <functional>
#include <memory>

namespace lumera::testing {
namespace {

ULONG Refs(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

class ResultCacheTest : public ComponentTest {
 protected:
  void TearDown() override {
    component_->Release();
    component_ = nullptr;
    ComponentTest::TearDown();
    EXPECT_EQ(live_search_objects(), 0);
  }
};

TEST_F(ResultCacheTest, StoresPerSideAndKey) {
  ControlState& st = s();
  st.m_TabOfLastResults = kLumeraTabQuickSearch;
  st.m_CurrentSearchHintQS = 3;
  IUnknown* set = FakeSet::Make({ItemSpec{{}, {}, {}, {}, 42}}, "7,0", true);
  set->AddRef();  // the test's own look
  c().SetCurrentResultSet(set);
  c().SetCurrentParseCode(1);
  c().PublishResultState();
  EXPECT_EQ(st.pCurResults, set);
  EXPECT_EQ(st.m_CurResultType, 42);
  EXPECT_EQ(st.m_CurResultCount, 1);
  EXPECT_EQ(st.m_CurParseResultCodeQS, 1);
  EXPECT_EQ(st.m_nCurrentSortFieldQS, 7);
  EXPECT_EQ(Refs(set), 2u);
  // Storing the same set again consumes the reference handed over and keeps one.
  set->AddRef();
  c().SetCurrentResultSet(set);
  EXPECT_EQ(Refs(set), 2u);
  // Another tab: nothing current, but the QuickSearch code still shows.
  st.m_TabOfLastResults = 0;
  c().PublishResultState();
  EXPECT_EQ(st.pCurResults, nullptr);
  EXPECT_EQ(st.m_CurResultCount, 0);
  EXPECT_EQ(st.m_CurParseResultCode, 0);
  EXPECT_EQ(st.m_CurParseResultCodeQS, 1);
  // A set handed over with no side is released at once.
  IUnknown* other = FakeSet::Make({});
  other->AddRef();
  c().SetCurrentResultSet(other);
  EXPECT_EQ(Refs(other), 1u);
  other->Release();
  // Hints outside 1..26 store nothing.
  st.m_TabOfLastResults = kLumeraTabQuickSearch;
  for (int32_t hint : {0, 27}) {
    st.m_CurrentSearchHintQS = hint;
    IUnknown* stray = FakeSet::Make({});
    c().SetCurrentResultSet(stray);
    c().SetCurrentParseCode(1);
    EXPECT_EQ(c().GetCurrentResultSet(), nullptr);
    EXPECT_EQ(c().GetParseCode(kLumeraTabQuickSearch), 0);
  }
  // Clearing hint 3 releases its set; the entries read 0.
  st.m_CurrentSearchHintQS = 3;
  c().ClearCurrentResults(false);
  EXPECT_EQ(Refs(set), 1u);
  EXPECT_EQ(c().GetParseCode(0), 0);
  set->Release();
}

TEST_F(ResultCacheTest, FieldOrderWithoutANumberLeavesTheSortField) {
  s().m_TabOfLastResults = kLumeraTabAdvanced;
  auto option = std::make_unique<LumeraAdvOption>();
  s().m_CurrentSearchAdvOption = option.get();
  s().m_CurrentSearchHintAdv = 1;
  c().SetCurrentResultSet(FakeSet::Make({}, "name,7", true));
  EXPECT_EQ(s().m_nCurrentSortFieldAdv, -1);
  EXPECT_EQ(*s().pstrCurrentResultFieldOrderAdv, "name,7");
  // No current option: clearing touches only the sort flags.
  s().m_CurrentSearchAdvOption = nullptr;
  c().ClearCurrentResults(false);
  s().m_CurrentSearchAdvOption = option.get();
  EXPECT_NE(c().GetCurrentResultSet(), nullptr);
  c().ClearCurrentResults(true);
  EXPECT_EQ(c().GetCurrentResultSet(), nullptr);
}

// A published set released by the cache leaves the control state without current results, so that a
// pane reading pCurResults before the next publish finds no freed set; dropping another key's set
// leaves the published one.
TEST_F(ResultCacheTest, ADroppedPublishedSetIsUnpublished) {
  LumeraAdvOption option;
  const struct {
    const char* name;
    int32_t tab;
    std::function<void(CLumeraComponent&)> drop;
    bool unpublished;
  } rows[] = {
      {"code 2 on QuickSearch", kLumeraTabQuickSearch, [this](CLumeraComponent&) { send(LCMD_CLEAR_RESULTS); }, true},
      {"code 2 on Advanced", kLumeraTabAdvanced, [this](CLumeraComponent&) { send(LCMD_CLEAR_RESULTS); }, true},
      {"every set", kLumeraTabQuickSearch, [](CLumeraComponent& c) { c.ClearCurrentResults(true); }, true},
      {"replaced", kLumeraTabQuickSearch, [](CLumeraComponent& c) { c.SetCurrentResultSet(FakeSet::Make({})); }, true},
      {"another hint", kLumeraTabQuickSearch, [](CLumeraComponent& c) { c.ClearQuickSearchResults(4); }, false},
  };
  for (const auto& r : rows) {
    s().m_TabOfLastResults = r.tab;
    s().m_CurrentSearchHintQS = 3;
    s().m_CurrentSearchHintAdv = 1;
    s().m_CurrentSearchAdvOption = &option;
    c().SetCurrentResultSet(FakeSet::Make({ItemSpec{}}));
    c().PublishResultState();
    ASSERT_NE(s().pCurResults, nullptr) << r.name;
    ASSERT_EQ(s().m_CurResultCount, 1) << r.name;
    r.drop(c());
    EXPECT_EQ(s().pCurResults == nullptr, r.unpublished) << r.name;
    EXPECT_EQ(s().m_CurResultCount, r.unpublished ? 0 : 1) << r.name;
    c().ClearCurrentResults(true);
    EXPECT_EQ(s().pCurResults, nullptr) << r.name;
  }
}

TEST_F(ResultCacheTest, PlaceCursorsAreHeldUntilReplacedOrReleased) {
  s().m_TabOfLastResults = kLumeraTabQuickSearch;
  s().m_CurrentSearchHintQS = 1;
  plat::ComObject<FakeCursor>*first = nullptr, *second = nullptr;
  plat::CreateObject(&first);
  plat::CreateObject(&second);
  c().SetPlaceCursor(kLumeraTabQuickSearch, first->GetControllingUnknown());
  EXPECT_EQ(Refs(first->GetControllingUnknown()), 2u);
  c().SetPlaceCursor(kLumeraTabQuickSearch, second->GetControllingUnknown());
  EXPECT_EQ(Refs(first->GetControllingUnknown()), 1u);
  // ClearCurrentResults(true) leaves the cursors; FinalRelease releases them.
  c().ClearCurrentResults(true);
  EXPECT_EQ(c().PlaceCursor(kLumeraTabQuickSearch, 1), second->GetControllingUnknown());
  first->GetControllingUnknown()->Release();
  second->GetControllingUnknown()->Release();
  EXPECT_EQ(live_search_objects(), 1);
}

}  // namespace
}  // namespace lumera::testing
