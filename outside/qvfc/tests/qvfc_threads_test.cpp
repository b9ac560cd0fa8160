// The process-wide filter table under concurrent use: each thread's filters keep their own codes.
#include <qvfc/qvfc.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(QvfcThreads, ConcurrentFiltersStayApart) {
  constexpr int kThreads = 6, kRounds = 300;
  std::atomic<int> wrong{0};
  // One filter shared by every thread for reading.
  const HFILTER shared = FilterCreate(QVFC_KIND_INCLUDE);
  FilterAdd(shared, 0x08810000u);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, shared, &wrong] {
      for (int r = 0; r < kRounds; ++r) {
        const HFILTER h = FilterCreate(1 + (t % 2));
        const uint32_t own = 0x08800000u | (static_cast<uint32_t>(t + 1) << 16);
        FilterAdd(h, own);
        if (!FilterCompare(h, own | 0x0834u)) ++wrong;
        if (FilterCompare(h, 0x08FF0834u)) ++wrong;
        if (FilterGetSize(h) != 1 || FilterGetType(h) != 1 + (t % 2)) ++wrong;
        if (!FilterCompare(shared, 0x08810834u)) ++wrong;
        if (FilterDestroy(h) != 0 || FilterDestroy(h) == 0) ++wrong;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(FilterDestroy(shared), 0);
}

}  // namespace
