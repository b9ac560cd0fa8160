// Category filters: membership by the hierarchy, code lists, handles that outlive their filter.
#include <qvfc/fc_hierarchy.h>
#include <qvfc/qvfc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

std::vector<uint32_t> Codes(HFILTER h) {
  std::vector<uint32_t> codes(static_cast<size_t>(FilterGetSize(h)));
  const int32_t n = FilterFillCodeArray(h, codes.data(), static_cast<int32_t>(codes.size()));
  codes.resize(static_cast<size_t>(std::max(n, 0)));
  return codes;
}

TEST(Qvfc, CreateRefusesUnknownKinds) {
  for (int32_t kind : {-1, 0, 3, 100}) EXPECT_EQ(FilterCreate(kind), 0) << kind;
  for (int32_t kind : {1, 2}) {
    const HFILTER h = FilterCreate(kind);
    ASSERT_NE(h, 0);
    EXPECT_EQ(FilterGetType(h), kind);
    EXPECT_EQ(FilterGetSize(h), 0);
    EXPECT_EQ(FilterCompare(h, 0x08810834u), 0) << "an empty filter holds nothing";
    EXPECT_EQ(FilterDestroy(h), 0);
  }
}

// The membership table: codes held, then the code asked and the answer. The answer does not depend on
// the kind.
TEST(Qvfc, CompareFollowsTheHierarchyForBothKinds) {
  struct Case {
    std::vector<uint32_t> held;
    uint32_t asked;
    bool under;
  };
  const Case cases[] = {
      {{0x08810834u}, 0x08810834u, true},                 // equal
      {{0x08810000u}, 0x08810834u, true},                 // class-level ancestor
      {{0x08810000u}, 0x08820834u, false},                // another class
      {{0x08810830u}, 0x08810834u, true},                 // type-level ancestor
      {{0x08810834u}, 0x08810830u, false},                // a descendant does not cover its parent
      {{0u}, 0x08810834u, true},                          // FC 0 covers scope-0 codes of level >= 1
      {{0u}, 0x40810000u, false},                         // but not scope 1
      {{0u}, 0x40000000u, false},                         // nor a level-0 code of scope 1
      {{0u}, 0u, true},                                   // equality still holds for FC 0
      {{0x40000000u}, 0x40810834u, true},                 // scope-1 root
      {{0x40000000u}, 0x40000000u, true},
      {{0x08000000u, 0x11070000u}, 0x11070005u, true},    // the road filter
      {{0x08000000u, 0x11070000u}, 0x11080005u, false},
      {{0x08810000u}, 0x08810000u, true},
  };
  for (int32_t kind : {QVFC_KIND_INCLUDE, QVFC_KIND_EXCLUDE}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " asked 0x" << std::hex << c.asked);
      const HFILTER h = FilterCreate(kind);
      for (uint32_t code : c.held) ASSERT_EQ(FilterAdd(h, code), 0);
      EXPECT_EQ(FilterCompare(h, c.asked) != 0, c.under);
      FilterDestroy(h);
    }
  }
}

TEST(Qvfc, CompareAgreesWithTheAncestorRuleOnRandomCodes) {
  std::mt19937 rng(7);
  // Codes drawn from a small tree so that ancestors are common.
  auto bit = [&rng]() { return static_cast<uint32_t>(rng() % 2); };
  auto random_code = [&rng, &bit]() {
    uint32_t fc = bit() << 30;
    const int level = static_cast<int>(rng() % 7);
    const uint32_t fields[6] = {(bit() + 1) << 27, (bit() + 1) << 23, (bit() + 1) << 16,
                                (bit() + 1) << 10, (bit() + 1) << 4, bit() + 1};
    for (int l = 0; l < level; ++l) fc |= fields[l];
    return fc;
  };
  for (int round = 0; round < 200; ++round) {
    const HFILTER h = FilterCreate(1 + round % 2);
    std::vector<uint32_t> held;
    for (int i = 0; i < 4; ++i) {
      held.push_back(random_code());
      FilterAdd(h, held.back());
    }
    for (int i = 0; i < 20; ++i) {
      const uint32_t asked = random_code();
      const bool expected = std::any_of(held.begin(), held.end(), [asked](uint32_t c) {
        return c == asked || qvfc::FcIsAncestor(asked, c);
      });
      ASSERT_EQ(FilterCompare(h, asked) != 0, expected) << std::hex << asked;
    }
    FilterDestroy(h);
  }
}

// Codes added in any order come back ascending and unique, so that a reader walking them from the last
// to the first meets every descendant before its ancestors.
TEST(Qvfc, FillGivesAscendingUniqueCodes) {
  const std::vector<std::vector<uint32_t>> sets = {
      {0x08810834u, 0x08810000u},
      {0x08810000u, 0x08810834u},
      {0x08810834u, 0x08810834u, 0x08810000u, 0u},
      {0xC0000000u, 0x40000000u, 0x80000000u, 0x08810834u},  // unsigned order, not signed
      {0x0000000Fu},
  };
  for (const auto& set : sets) {
    const HFILTER h = FilterCreate(QVFC_KIND_EXCLUDE);
    for (uint32_t code : set) ASSERT_EQ(FilterAdd(h, code), 0);
    std::vector<uint32_t> expected(set);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(Codes(h), expected);
    FilterDestroy(h);
  }
}

TEST(Qvfc, FillStopsAtCapacity) {
  const HFILTER h = FilterCreate(QVFC_KIND_INCLUDE);
  for (uint32_t code : {5u, 3u, 9u, 1u}) FilterAdd(h, code);
  uint32_t two[3] = {0, 0, 77};
  EXPECT_EQ(FilterFillCodeArray(h, two, 2), 2);
  EXPECT_EQ(two[0], 1u);
  EXPECT_EQ(two[1], 3u);
  EXPECT_EQ(two[2], 77u) << "nothing written past the capacity";
  EXPECT_EQ(FilterFillCodeArray(h, two, 0), 0);
  EXPECT_EQ(FilterFillCodeArray(h, nullptr, 4), 0);
  FilterDestroy(h);
}

TEST(Qvfc, DuplicateAddKeepsOneCode) {
  const HFILTER h = FilterCreate(QVFC_KIND_INCLUDE);
  EXPECT_EQ(FilterAdd(h, 0x8813DFAu), 0);
  EXPECT_EQ(FilterAdd(h, 0x8813DFAu), 0);
  EXPECT_EQ(FilterGetSize(h), 1);
  FilterDestroy(h);
}

TEST(Qvfc, NullAndStaleHandlesAreRefusedWithoutEffect) {
  EXPECT_EQ(FilterCompare(0, 0x08810834u), 0);
  EXPECT_EQ(FilterGetType(0), 0);
  EXPECT_EQ(FilterGetSize(0), 0);
  EXPECT_LT(FilterAdd(0, 1u), 0);
  EXPECT_LT(FilterDestroy(0), 0);
  for (HFILTER junk : {-1, 0x7FFFFFFF, static_cast<HFILTER>(0x80010001u), 0x00010000}) {
    EXPECT_LT(FilterDestroy(junk), 0) << junk;
    EXPECT_EQ(FilterCompare(junk, 0u), 0) << junk;
  }

  const HFILTER old = FilterCreate(QVFC_KIND_INCLUDE);
  FilterAdd(old, 0u);
  ASSERT_EQ(FilterDestroy(old), 0);
  EXPECT_LT(FilterDestroy(old), 0) << "destroying twice does nothing";
  EXPECT_EQ(FilterCompare(old, 0x08810834u), 0);
  EXPECT_EQ(FilterGetType(old), 0);
  EXPECT_LT(FilterAdd(old, 1u), 0);

  // The freed slot comes back under a new generation; the old handle still refers to nothing.
  std::vector<HFILTER> fresh;
  for (int i = 0; i < 8; ++i) fresh.push_back(FilterCreate(QVFC_KIND_EXCLUDE));
  for (HFILTER h : fresh) {
    EXPECT_NE(h, 0);
    EXPECT_NE(h, old);
  }
  EXPECT_EQ(FilterGetType(old), 0);
  EXPECT_LT(FilterDestroy(old), 0);
  for (HFILTER h : fresh) EXPECT_EQ(FilterGetType(h), QVFC_KIND_EXCLUDE) << "a stale destroy freed a live filter";
  for (HFILTER h : fresh) FilterDestroy(h);
}

TEST(Qvfc, HandlesAreDistinctWhileAlive) {
  std::set<HFILTER> handles;
  for (int i = 0; i < 1000; ++i) handles.insert(FilterCreate(QVFC_KIND_INCLUDE));
  EXPECT_EQ(handles.size(), 1000u);
  EXPECT_EQ(handles.count(0), 0u);
  for (HFILTER h : handles) EXPECT_EQ(FilterDestroy(h), 0);
}

}  // namespace
