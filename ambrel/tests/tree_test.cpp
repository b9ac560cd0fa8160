// Tree queries, the standard filters and the filter operations over the type tree, on the fixture tree.
#include <ambrel/qvl_mgr.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

#include "tab_fixture.h"

using namespace ambrel_test;

namespace {

// Exercises the type tree of the shared fixture: child, sibling and level queries, sorting, the
// standard filters, and operations that derive, normalise, combine and convert filters. Each test
// runs on a manager freshly loaded with the same rows, so the expected codes can be read straight
// off the fixture table. The helpers turn type arrays into plain FC lists for comparison, with
// 0xFFFFFFFF standing for a null entry. The tests of random filters and shuffles use constant
// seeds, so a failing round can be repeated.
std::vector<uint32_t> fcs_of(const CQVLTypeArray& a) {
  std::vector<uint32_t> v;
  for (int i = 0; i < a.GetSize(); ++i) v.push_back(a[i] ? a[i]->GetFC() : 0xFFFFFFFFu);
  return v;
}

// Returns the 23 fixture codes plus five that have no type, so callers must expect type(fc) to be
// null for some of them.
std::vector<uint32_t> all_fcs() {
  std::vector<uint32_t> v;
  for (const Row& r : fixture_rows()) v.push_back(r.fc);
  // Codes without a type as well: beneath existing types and in other branches.
  for (uint32_t extra : {0x08810412u, 0x08810C00u, 0x08813011u, 0x11070410u, 0x40010000u}) v.push_back(extra);
  return v;
}

// GoogleTest builds a new fixture object for each test, so a transient type or filter change made
// in one test does not reach another. If the load fails, the fatal assertion in SetUp keeps the
// test body from running.
struct TreeTest : ::testing::Test {
  Loaded t;
  void SetUp() override { ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk) << t.linkErrors << t.linkWarnings; }
  CQVLType* type(uint32_t fc) { return t.type(fc); }
  CQVLMgr& mgr() { return *t.mgr; }
};

TEST_F(TreeTest, EdgeCases) {
  CDWordArray empty;
  EXPECT_EQ(CQVLMgr::FindOutermostLevel(empty), 6);
  EXPECT_EQ(CQVLMgr::FindInnermostLevel(empty), 0);
  CDWordArray in, out;
  // Three codes go in and one comes out: the repeat is dropped, and so is 0x08810412, which has no
  // type.
  in.Add(0x08810411);
  in.Add(0x08810411);
  in.Add(0x08810412);
  mgr().SortFCs(0, in, out);
  ASSERT_EQ(out.GetSize(), 1);
  EXPECT_EQ(out[0], 0x08810411u);
  CQVLTypeArray d;
  // A type is not its own descendant, so a leaf yields an empty array even with every kind
  // allowed.
  mgr().DescendentsLimited(type(0x08810411), d, 1, 1, 1, 1);
  EXPECT_EQ(d.GetSize(), 0);
  CDWordArray one, parents;
  one.Add(0x08810411);
  // The result runs from the outside in and ends with the code itself. Level 4 stops it at the
  // group 0x08810400, so 0x08810000 and the codes above it are left out.
  mgr().AddParentTypes(one, parents, 4);
  ASSERT_EQ(parents.GetSize(), 3);
  EXPECT_EQ(parents[0], 0x08810400u);
  EXPECT_EQ(parents[1], 0x08810410u);
  EXPECT_EQ(parents[2], 0x08810411u);
}

TEST_F(TreeTest, QueriesInLinkAndNameOrder) {
  CQVLTypeArray a;
  mgr().Descendents(type(0x08810400), a);
  EXPECT_EQ(fcs_of(a), (std::vector<uint32_t>{0x08810410, 0x08810411, 0x08810420, 0x08810430}));
  // The array still holds four types from the previous query. Each query replaces the contents
  // instead of appending to them.
  mgr().DescendentsLimited(type(0x08810800), a, 0, 1, 0, 0);
  EXPECT_EQ(fcs_of(a), (std::vector<uint32_t>{0x08810820}));
  mgr().DirectChildren(type(0x08810400), a, TRUE);
  EXPECT_EQ(fcs_of(a), (std::vector<uint32_t>{0x08810420, 0x08810410, 0x08810430}));  // Coffee, Restaurant, Tea
  // The third kind flag selects 3D types and the fourth the other kind, the reverse of their order
  // in Row. Monument has spatial3d 1 and other 0, so it matches here, while Movie Theater does
  // not.
  mgr().DirectChildrenLimited(type(0x08811000), a, FALSE, 0, 0, 1, 0);
  EXPECT_EQ(fcs_of(a), (std::vector<uint32_t>{0x08811020}));
  mgr().SiblingsLimited(type(0x08810410), a, 1, 0, 0, 0);
  std::vector<uint32_t> sib = fcs_of(a);
  // Sorted because this check does not depend on the order in which siblings are returned.
  // Restaurant itself must not be among them.
  std::sort(sib.begin(), sib.end());
  EXPECT_EQ(sib, (std::vector<uint32_t>{0x08810420, 0x08810430}));
  mgr().SiblingsLimited(type(0), a, 1, 1, 1, 1);
  EXPECT_EQ(a.GetSize(), 0);
  mgr().GetAllTypesForLevel(QVL_LEVEL_SUBTYPE, a);
  EXPECT_EQ(fcs_of(a), (std::vector<uint32_t>{0x08810411, 0x08815011}));
  CQVLTypeArray dup;
  dup.Add(type(0x08810420));
  dup.Add(nullptr);
  dup.Add(type(0x08810410));
  dup.Add(type(0x08810420));
  // Besides the repeated type, the null entry goes too, and what remains is in ascending code
  // order.
  CQVLMgr::RemoveDuplicates(dup);
  EXPECT_EQ(fcs_of(dup), (std::vector<uint32_t>{0x08810410, 0x08810420}));
}

TEST_F(TreeTest, StringDuplicatesSeparatedByACaseVariant) {
  CStringArray s;
  // An order that ignores case alone could leave b, B, b, where the two equal strings are not
  // neighbours and a comparison of adjacent items would miss them. Case variants must survive, so
  // six strings shrink to four.
  for (const char* x : {"b", "a", "B", "b", "A", "a"}) s.Add(x);
  CQVLMgr::SortAndRemoveStringArrayDuplicates(s);
  ASSERT_EQ(s.GetSize(), 4);
  EXPECT_EQ(s[0], "A");
  EXPECT_EQ(s[1], "a");
  EXPECT_EQ(s[2], "B");
  EXPECT_EQ(s[3], "b");
}

// The hierarchical order is a strict weak ordering (std::sort with checked comparators accepts it): roots
// first by name, then each tree in pre-order with siblings by name.
TEST_F(TreeTest, HierarchicalOrder) {
  CDWordArray in, out;
  for (uint32_t fc : all_fcs()) in.Add(fc);
  mgr().SortFCs(QVL_SORT_HIERARCHICAL, in, out);
  std::vector<uint32_t> got(out.GetData(), out.GetData() + out.GetSize());
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], 0x00000000u);  // All
  EXPECT_EQ(got[1], 0x40000000u);  // Run-time
  EXPECT_EQ(got[2], 0x08000000u);
  // Every ancestor comes before its descendants; siblings by name.
  for (size_t i = 0; i < got.size(); ++i)
    for (size_t j = i + 1; j < got.size(); ++j) EXPECT_FALSE(QVLIsParentCode(got[i], got[j]));
  auto pos = [&](uint32_t fc) { return std::find(got.begin(), got.end(), fc) - got.begin(); };
  EXPECT_LT(pos(0x08810420), pos(0x08810410));  // Coffee before Restaurant
  EXPECT_LT(pos(0x08810410), pos(0x08810411));
  EXPECT_LT(pos(0x08810411), pos(0x08810430));  // Restaurant's subtree, then Tea House
  std::vector<CQVLType*> types;
  // Codes without a type were dropped by SortFCs, so each lookup gives a real type; the loop below
  // dereferences them unchecked.
  for (uint32_t fc : got) types.push_back(type(fc));
  std::mt19937 rng(9);
  for (int i = 0; i < 50; ++i) {
    std::shuffle(types.begin(), types.end(), rng);
    std::sort(types.begin(), types.end(), [](const CQVLType* a, const CQVLType* b) { return QVLTypeTreeOrder(a, b) < 0; });
    // std::sort may leave tied elements in any order, so matching every position after each of the
    // 50 shuffles also shows that no two of these types tie.
    for (size_t k = 0; k < types.size(); ++k) ASSERT_EQ(types[k]->GetFC(), got[k]);
  }
  const CQVLType* none = nullptr;
  EXPECT_LT(QVLTypeTreeOrder(none, type(0)), 0);
}

TEST_F(TreeTest, StandardFilters) {
  CQVLTypeFilter* point = mgr().GetStdPointFilter();
  EXPECT_EQ(point->m_strName, "Standard Point");
  EXPECT_TRUE(point->bPass(0x08810411));
  EXPECT_FALSE(point->bPass(0x08815011));  // flag A
  EXPECT_TRUE(point->bPass(0x08815010));
  EXPECT_EQ(point->m_bTypeCodeOnly, 0);
  CQVLTypeFilter* city = mgr().GetStdCityFilter();
  EXPECT_EQ(city->m_strName, "Standard City/Town");
  EXPECT_TRUE(city->bPass(0x08815010));
  EXPECT_FALSE(city->bPass(0x08815011));
  EXPECT_FALSE(city->bPass(0x08810410));
  CQVLTypeFilter* phone = mgr().GetStdPhoneRegionFilter();
  EXPECT_EQ(phone->m_strName, "Standard Area Code and Exchange");
  EXPECT_TRUE(phone->bPass(0x08814010));
  EXPECT_FALSE(phone->bPass(0x08810410));
  CQVLTypeFilter* zip = mgr().GetStdZIPFilter();
  EXPECT_EQ(zip->m_strName, "ZIP Code");
  EXPECT_FALSE(zip->bPass(0x08810410));  // no ZIP type here: everything hidden
  EXPECT_FALSE(mgr().IsSomeZIPTypeAvailable());
  EXPECT_TRUE(mgr().IsSomePhoneTypeAvailable());
  // A transient type added later is part of a rebuilt filter.
  ASSERT_EQ(mgr().AddOrModifyTransientType(0x40010000, "MINE", "Mine", 0x40000000, 1, 1, 0, 0, 0, 0, -1, "", "", "",
                                           "", "", "", 0),
            1);
  // bPass could not show the change, since this filter hides everything anyway. The found flag
  // tells whether the filter holds a setting for this very code.
  int32_t found = 0;
  mgr().GetStdZIPFilter()->GetSetting(0x40010000, FALSE, 0, found);
  EXPECT_TRUE(found);
  CQVLTypeFilter all;
  mgr().FilterHideAll(all, 1, 1, 1, 1);
  all.GetSetting(0x40010000, FALSE, 0, found);
  EXPECT_TRUE(found);
}

TEST_F(TreeTest, DeriveParentTable) {
  CQVLTypeFilter f;
  f.AddFilter(0x08810410, QVL_FILTER_HIDDEN, 0, 0, 1, 1);
  f.AddFilter(0x08810420, QVL_FILTER_HIDDEN, 0, 0, 1, 1);
  f.AddFilter(0x08810810, QVL_FILTER_VISIBLE, 0, 0, 1, 1);
  auto derive = [&](std::vector<uint32_t> fcs) {
    CQVLTypeArray a;
    // Zero stands for a null entry here, so the root type, whose FC is 0, cannot be passed through
    // this helper.
    for (uint32_t fc : fcs) a.Add(fc ? type(fc) : nullptr);
    return CQVLMgr::DeriveParent(a, f);
  };
  // With no types to judge, whether the list is empty or holds only null, the answer is visible.
  EXPECT_EQ(derive({}), QVL_FILTER_VISIBLE);
  EXPECT_EQ(derive({0}), QVL_FILTER_VISIBLE);
  EXPECT_EQ(derive({0x08810410, 0x08810420}), QVL_FILTER_HIDDEN);
  // One hidden and one visible child give maybe; a definite value needs agreement, as in the lines
  // around it.
  EXPECT_EQ(derive({0x08810410, 0x08810810}), QVL_FILTER_MAYBE);
  // Tea House has no setting of its own. It does not count as visible, so next to a visible type
  // it turns the answer into maybe.
  EXPECT_EQ(derive({0x08810810, 0x08810430}), QVL_FILTER_MAYBE);
  EXPECT_EQ(derive({0x08810810}), QVL_FILTER_VISIBLE);
}

// Random filters built with AddFilter (mark ancestors): canonical and simplified forms let the same
// leaf types through (an inner type without its own setting takes the value derived from its children in
// canonical form, so a group whose children are all hidden becomes hidden), and the OR of filters passes
// exactly what one of them passes.
TEST_F(TreeTest, CanonicalSimplifyAndOrKeepPassing) {
  std::mt19937 rng(21);
  std::vector<uint32_t> fcs = all_fcs();
  auto random_filter = [&] {
    CQVLTypeFilter f;
    // Between 0 and 5 settings, so the empty filter is covered, and the same type may be drawn
    // more than once.
    int n = static_cast<int>(rng() % 6);
    for (int i = 0; i < n; ++i)
      f.AddFilter(fixture_rows()[rng() % fixture_rows().size()].fc,
                  rng() % 2 ? QVL_FILTER_HIDDEN : QVL_FILTER_VISIBLE, 1, 1, 1, 1);
    return f;
  };
  for (int round = 0; round < 60; ++round) {
    CQVLTypeFilter f = random_filter();
    // Both operations change the filter in place, so they work on copies and f stays as the
    // reference.
    CQVLTypeFilter canonical(f), simplified(f);
    mgr().CanonicalizeFilter(canonical, 1, 1, 1, 1);
    EXPECT_TRUE(mgr().AssertAllExplicitSettings(canonical, 1, 1, 1, 1));
    mgr().SimplifyFilter(simplified, 1, 1, 1, 1);
    for (uint32_t fc : fcs) {
      // The null test comes first because the second half dereferences the type.
      if (!type(fc) || type(fc)->m_children.GetSize() > 0) continue;
      CString before, after;
      f.StringDescribe(before, TRUE);
      canonical.StringDescribe(after, TRUE);
      ASSERT_EQ(canonical.bPass(fc), f.bPass(fc)) << std::hex << fc << " round " << round << "\n" << before << "--\n" << after;
      ASSERT_EQ(simplified.bPass(fc), f.bPass(fc)) << std::hex << fc << " round " << round;
    }
    CQVLTypeFilter g = random_filter(), h = random_filter();
    // The inputs are made canonical before they are combined. The comparison after FilterOR then
    // covers inner types as well as leaves, unlike the loop above.
    mgr().CanonicalizeFilter(g, 1, 1, 1, 1);
    mgr().CanonicalizeFilter(h, 1, 1, 1, 1);
    CQVLTypeFilterArray inputs;
    inputs.Add(&g);
    // A null entry must be skipped without affecting the result. The array holds plain pointers to
    // g and h, which have to outlive the call.
    inputs.Add(nullptr);
    inputs.Add(&h);
    CQVLTypeFilter combined;
    mgr().FilterOR(combined, inputs, 1, 1, 1, 1);
    for (uint32_t fc : fcs)
      if (type(fc)) { ASSERT_EQ(combined.bPass(fc) != 0, g.bPass(fc) || h.bPass(fc)) << std::hex << fc; }
  }
  CQVLTypeFilterArray none;
  CQVLTypeFilter nothing;
  // An OR over no filters passes nothing, in contrast to a filter without settings, which lets
  // types through.
  mgr().FilterOR(nothing, none, 1, 1, 1, 1);
  for (const Row& r : fixture_rows()) EXPECT_FALSE(nothing.bPass(r.fc));
  CQVLTypeFilter empty;
  // Only the first kind flag is set, so explicit settings go to place types alone. Restaurant gets
  // one with the default value, visible.
  mgr().CanonicalizeFilter(empty, 1, 0, 0, 0);
  int32_t found = 0;
  EXPECT_EQ(empty.GetSetting(0x08810410, FALSE, 0, found), QVL_FILTER_VISIBLE);
  EXPECT_TRUE(found);
  empty.GetSetting(0x08813010, FALSE, 0, found);  // a Spatial-only type is not named
  EXPECT_FALSE(found);
}

TEST_F(TreeTest, ExclusionStringsRoundTrip) {
  CQVLTypeFilter f;
  f.AddFilter(0x08810410, QVL_FILTER_HIDDEN, 1, 1, 1, 1);
  f.AddFilter(0x08813010, QVL_FILTER_HIDDEN, 1, 1, 1, 1);
  f.AddFilter(0x08810412, QVL_FILTER_HIDDEN, 1, 1, 1, 1);  // no type: dropped
  CStringArray ids;
  mgr().ExclusionStringsFromFilter(f, ids);
  ASSERT_EQ(ids.GetSize(), 2);
  EXPECT_EQ(ids[0], "RESTAURANT");
  CQVLTypeFilter back;
  // A name set beforehand shows that defining the filter resets it completely instead of adding to
  // it.
  back.m_strName = "gone";
  // An unknown identifier is ignored: three strings go in and two hidden types come out.
  ids.Add("NOSUCHID");
  mgr().DefineFilterFromExclusionStrings(ids, back);
  EXPECT_EQ(back.m_strName, "");
  CDWordArray hidden;
  back.CreateExclusionArray(hidden);
  ASSERT_EQ(hidden.GetSize(), 2);
  EXPECT_EQ(hidden[0], 0x08810410u);
  EXPECT_EQ(hidden[1], 0x08813010u);
  int32_t found = 0;
  // Restaurant is hidden while its siblings Coffee and Tea are not, so their group is marked maybe
  // even though the strings never named it.
  EXPECT_EQ(back.GetSetting(0x08810400, FALSE, 0, found), QVL_FILTER_MAYBE);
  CString text;
  mgr().StringDescribeFilter(back, text, FALSE);
  // The fixture name is "Restaurant;dining"; the description shows only the part before the
  // semicolon.
  EXPECT_NE(std::string(text).find("(val 0=hid)\tRestaurant\n"), std::string::npos) << text;
}

TEST_F(TreeTest, AllKindsSwitchRestoredAfterAThrow) {
  ASSERT_EQ(CQVLMgr::m_pTypeMgr->m_bAllKinds, 0);
  // The trace hook throws from inside AssertAllExplicitSettings, which holds the switch.
  int seen = -1;
  // The hook is global and captures a local by reference, so it must be removed before this test
  // returns.
  QVLSetTraceHook([&](const std::string&) {
    seen = CQVLMgr::m_pTypeMgr->m_bAllKinds;
    throw std::runtime_error("injected");
  });
  // A filter without settings fails the check, which makes it write a trace line and so reach the
  // throwing hook.
  CQVLTypeFilter empty;
  EXPECT_THROW(mgr().AssertAllExplicitSettings(empty, 1, 1, 1, 1), std::runtime_error);
  QVLSetTraceHook(nullptr);
  // A value of 1 proves that the exception left while the switch was on; otherwise the final check
  // for 0 would show nothing about restoring it.
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(CQVLMgr::m_pTypeMgr->m_bAllKinds, 0);
}

// Irreflexive, asymmetric, transitive, with transitive equivalence, over every pair and triple of types.
TEST_F(TreeTest, HierarchicalOrderIsAStrictWeakOrdering) {
  // Null is included because the order places it before real types. With the 23 fixture types that
  // makes 24 entries and 13,824 triples, few enough to check them all.
  std::vector<const CQVLType*> types = {nullptr};
  for (const Row& r : fixture_rows()) types.push_back(type(r.fc));
  auto less = [](const CQVLType* a, const CQVLType* b) { return QVLTypeTreeOrder(a, b) < 0; };
  // Two types are equivalent when neither sorts before the other, which is how std::sort sees a
  // tie.
  auto equiv = [&](const CQVLType* a, const CQVLType* b) { return !less(a, b) && !less(b, a); };
  for (auto a : types) {
    ASSERT_FALSE(less(a, a));
    for (auto b : types) {
      ASSERT_FALSE(less(a, b) && less(b, a));
      for (auto c : types) {
        if (less(a, b) && less(b, c)) { ASSERT_TRUE(less(a, c)); }
        if (equiv(a, b) && equiv(b, c)) { ASSERT_TRUE(equiv(a, c)); }
      }
    }
  }
}

TEST_F(TreeTest, ChildFilterAndExplicitMembers) {
  CQVLTypeFilter f;
  f.AddFilter(0x08810410, QVL_FILTER_HIDDEN, 1, 1, 1, 1);
  f.AddFilter(0x08810411, QVL_FILTER_VISIBLE, 1, 1, 1, 1);
  CQVLTypeFilter child;
  mgr().ExtractChildFilter(f, type(0x08810400), child);
  // Only direct children of the group are taken over: Restaurant has a setting, Coffee and Tea
  // have none, and Pizza lies one level deeper.
  ASSERT_EQ(child.GetSettingCount(), 1);
  CQVLTypeFilter members;
  mgr().SetExplicitMembers(members, QVL_LEVEL_GROUP, 0x08810400, QVL_FILTER_HIDDEN);
  EXPECT_EQ(members.GetSettingCount(), 5);  // the group and each of its four members
  // Pizza is a subtype two levels below the group, so the members reach beyond direct children.
  EXPECT_FALSE(members.bPass(0x08810411));
  EXPECT_TRUE(mgr().VerifyFilterContents(members));
}

}  // namespace
