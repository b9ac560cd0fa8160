// The order-table matcher on its own: an ordered subsequence with other lines between, optional rows,
// prefixes, and the side-by-side listing of a mismatch.
#include "order_table.h"

#include <gtest/gtest.h>

namespace {

using plat::testing::SequencedLine;

const std::vector<SequencedLine> kLog = {
    {1, "life", "A Connect"}, {2, "spy", "WM_CHAR 'a'"}, {3, "life", "B Connect"},
    {4, "life", "A Start"},   {5, "life", "B Start"},    {6, "calls", "AddStop(1, 2, 0)"},
};

TEST(OrderTable, MatchesAnOrderedSubsequenceAndRefusesAnotherOrder) {
  struct Case {
    std::vector<e2e::Expected> table;
    bool matches;
  };
  const Case cases[] = {
      {{{"life", "A Connect"}, {"life", "B Connect"}, {"life", "B Start"}}, true},
      {{{"life", "A Connect"}, {"calls", "AddStop(*"}}, true},
      {{{"life", "B Connect"}, {"life", "A Connect"}}, false},
      {{{"spy", "A Connect"}}, false},  // the right text from another log
      {{{"life", "A Connect"}, {"life", "C Connect", "a component that may be absent"}, {"life", "A Start"}}, true},
      {{{"life", "A Start", "may come before"}, {"life", "A Connect"}, {"life", "B Start"}}, true},
      {{{"life", "A Start"}, {"life", "A Start"}}, false},  // one line matches one row
  };
  for (const Case& c : cases) EXPECT_EQ(e2e::MatchInOrder(c.table, kLog).empty(), c.matches) << e2e::MatchInOrder(c.table, kLog);
}

TEST(OrderTable, AMismatchShowsTheTableBesideTheLog) {
  const std::string shown = e2e::MatchInOrder({{"life", "A Connect"}, {"life", "Z Stop"}, {"life", "B Start"}}, kLog);
  EXPECT_NE(shown.find("#0      life: A Connect"), std::string::npos) << shown;
  EXPECT_NE(shown.find("MISSING life: Z Stop"), std::string::npos) << shown;
  EXPECT_NE(shown.find("| #5 calls: AddStop(1, 2, 0)"), std::string::npos) << shown;
  EXPECT_EQ(e2e::CountMatching(kLog, "life", "* Start"), 0u);
  EXPECT_EQ(e2e::CountMatching(kLog, "life", "B *"), 2u);
  EXPECT_EQ(e2e::Between(kLog, 2, 4).size(), 2u);
}

}  // namespace
