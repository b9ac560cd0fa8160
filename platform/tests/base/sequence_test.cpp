// The process-wide sequence and the numbered log that reads like a vector.
#include <plat/sys/sequence.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using plat::SequencedLog;
using ::testing::ElementsAre;

// Equality with a + 1 holds only while no other thread takes a number between the two calls.
TEST(Sequence, NumbersRiseByOneFromCallToCall) {
  const uint64_t a = plat::NextSequence();
  const uint64_t b = plat::NextSequence();
  EXPECT_GE(a, 1u);
  EXPECT_EQ(b, a + 1);
}

TEST(SequencedLog, ReadsLikeTheVectorItReplaces) {
  SequencedLog<std::string> log;
  EXPECT_TRUE(log.empty());
  log.push_back("first");
  const std::string second = "second";
  log.push_back(second);
  // The arguments go to the string's constructor, so this entry is three times 'x'.
  log.emplace_back(3, 'x');
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "first");
  EXPECT_EQ(log.at(1), "second");
  EXPECT_EQ(log.back(), "xxx");
  // The comparison is checked with the log on either side, since each order may need its own
  // operator.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "xxx"}));
  EXPECT_EQ((std::vector<std::string>{"first", "second", "xxx"}), log);
  EXPECT_NE(log, (std::vector<std::string>{"first"}));
  EXPECT_THAT(log, ElementsAre("first", "second", "xxx"));
  EXPECT_NE(std::find(log.begin(), log.end(), "second"), log.end());
  std::string joined;
  for (const std::string& s : log) joined += s;
  EXPECT_EQ(joined, "firstsecondxxx");
  EXPECT_EQ(*log.rbegin(), "xxx");
  // Code that takes a const vector reference must accept the log unchanged.
  const std::vector<std::string>& plain = log;
  EXPECT_EQ(plain.size(), 3u);
  log.clear();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(log.seqs().empty());
}

TEST(SequencedLog, NumbersEachEntryInTheOrderEntriesWereMadeAcrossLogs) {
  SequencedLog<std::string> a;
  SequencedLog<int> b;
  a.push_back("a1");
  b.push_back(1);
  a.push_back("a2");
  b.emplace_back(2);
  // The entries were made in the order a1, 1, a2, 2, so the numbers have to alternate between the
  // two logs. Separate counters per log would break this chain.
  EXPECT_LT(a.seq(0), b.seq(0));
  EXPECT_LT(b.seq(0), a.seq(1));
  EXPECT_LT(a.seq(1), b.seq(1));
  // Logs of the same entries compare equal whatever their numbers.
  SequencedLog<int> c{1, 2};
  EXPECT_EQ(b, c);
  // c was built after the last entry of b, so even its first number is higher.
  EXPECT_LT(b.seq(1), c.seq(0));
}

TEST(SequencedLog, KeepsEachNumberWithItsEntryWhenEntriesGo) {
  SequencedLog<std::string> log{"a", "b", "c", "d"};
  const std::vector<uint64_t> seqs = log.seqs();
  // Removing index 1 must take the second number along with "b". The remaining entries keep
  // numbers 0, 2 and 3 of the saved list and are not renumbered.
  log.erase(log.begin() + 1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(log.seqs(), (std::vector<uint64_t>{seqs[0], seqs[2], seqs[3]}));
  // This removes "a" and "c", which leaves "d" for pop_back.
  log.erase(log.begin(), log.begin() + 2);
  log.pop_back();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(log.seqs().empty());
  EXPECT_THROW(log.seq(0), std::out_of_range);
}

}  // namespace
