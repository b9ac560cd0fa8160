// The process-wide sequence under threads: every number is handed out once, and each thread sees its own
// numbers rise.
#include <plat/sys/sequence.h>
#include <plat/sys/thread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SequenceThreads, NoNumberIsHandedOutTwice) {
  constexpr int kThreads = 4;
  constexpr int kEach = 20000;
  std::vector<std::vector<uint64_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.push_back(plat::StartNamedThread("seq" + std::to_string(t), [&got, t] {
      got[static_cast<size_t>(t)].reserve(kEach);
      for (int i = 0; i < kEach; ++i) got[static_cast<size_t>(t)].push_back(plat::NextSequence());
    }));
  for (std::thread& th : threads) th.join();

  std::vector<uint64_t> all;
  for (const auto& g : got) {
    EXPECT_TRUE(std::is_sorted(g.begin(), g.end()));
    EXPECT_EQ(std::adjacent_find(g.begin(), g.end()), g.end());
    all.insert(all.end(), g.begin(), g.end());
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a number handed out twice";
  ASSERT_EQ(all.size(), size_t{kThreads} * kEach);
  EXPECT_GE(all.front(), 1u);
  // After the threads, the next number lies beyond every number they got.
  EXPECT_GT(plat::NextSequence(), all.back());
}

}  // namespace
