// The feature-code level and ancestor rule, on the location library's own edge cases.
#include <qvfc/fc_hierarchy.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using qvfc::FcCutToLevel;
using qvfc::FcIsAncestor;
using qvfc::FcLevel;
using qvfc::FcParent;

// Each step up clears the innermost non-zero field: 0x08810834 loses its subtype 4 to give
// 0x08810830, then its type 3 to give 0x08810800.
TEST(FcHierarchy, ParentChainOfAFullCode) {
  // scope 0, form 1, format 1, class 1, group 2, type 3, subtype 4.
  const std::vector<std::pair<uint32_t, int32_t>> chain = {
      {0x08810834u, 6}, {0x08810830u, 5}, {0x08810800u, 4}, {0x08810000u, 3},
      {0x08800000u, 2}, {0x08000000u, 1}, {0x00000000u, 0}};
  for (size_t i = 0; i < chain.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FcLevel(chain[i].first), chain[i].second);
    // The last entry, code 0, has nothing above it and is expected to be its own parent.
    const uint32_t parent = i + 1 < chain.size() ? chain[i + 1].first : 0u;
    EXPECT_EQ(FcParent(chain[i].first), parent);
  }
}

// A code with only scope bits set is at level 0. Its parent reads 0, yet 0 is not its ancestor, so
// a parent value alone does not prove ancestry.
TEST(FcHierarchy, ScopeNeverRaisesTheLevel) {
  EXPECT_EQ(FcLevel(0x40000000u), 0);
  EXPECT_EQ(FcParent(0x40000000u), 0u);
  EXPECT_FALSE(FcIsAncestor(0x40000000u, 0u));
  EXPECT_EQ(FcLevel(0u), 0);
}

TEST(FcHierarchy, CutKeepsTheOuterFields) {
  EXPECT_EQ(FcCutToLevel(6, 0x12345678u), 0x12345678u);
  // A level beyond 6 leaves the code whole, as level 6 does.
  EXPECT_EQ(FcCutToLevel(9, 0x12345678u), 0x12345678u);
  EXPECT_EQ(FcCutToLevel(5, 0x1234567Fu), 0x12345670u);
  // Level 0 still keeps the two scope bits, which is why codes of different scopes never share a
  // root.
  EXPECT_EQ(FcCutToLevel(0, 0xFFFFFFFFu), 0xC0000000u);
  EXPECT_EQ(FcCutToLevel(3, 0xFFFFFFFFu), 0xFFFF0000u);
}

TEST(FcHierarchy, AncestorRule) {
  struct Case {
    uint32_t code, candidate;
    bool ancestor;
  };
  // In the scope-1 rows, cutting 0x40810000 to level 0 gives 0x40000000, so that is the root it
  // falls under, not 0.
  const Case cases[] = {
      {0x08810834u, 0x08810830u, true},  {0x08810834u, 0x08810000u, true},
      {0x08810834u, 0u, true},           {0x08810834u, 0x08810834u, false},  // not its own ancestor
      {0x08810834u, 0x08820000u, false}, {0x08810830u, 0x08810834u, false},  // a descendant is not
      {0x40810000u, 0u, false},          {0x40810000u, 0x40000000u, true},   // scope 1
      {0x08010834u, 0x08000000u, true},  // format 0: the class-level cut equals the form-level one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code << " " << c.candidate);
    EXPECT_EQ(FcIsAncestor(c.code, c.candidate), c.ancestor);
  }
}

TEST(FcHierarchy, VisitSeesSelfThenEachAncestorOnce) {
  std::vector<uint32_t> seen;
  // Returning false keeps the walk going, so the whole chain is recorded. With format 0, the cuts
  // to levels 2 and 1 both give 0x08000000, which must appear only once.
  qvfc::FcVisitSelfAndAncestors(0x08010834u, [&](uint32_t c) {
    seen.push_back(c);
    return false;
  });
  const std::vector<uint32_t> expected = {0x08010834u, 0x08010830u, 0x08010800u, 0x08010000u, 0x08000000u, 0u};
  EXPECT_EQ(seen, expected);
}

}  // namespace
