#include <kelvarn/record_cache.h>

#include <list>

#include <gtest/gtest.h>

namespace kelvarn {
namespace {

uint32_t Offer(CNetworkRecordCache& c, uint32_t key, uint32_t cost, uint32_t priority, uint32_t parent = kNoRecord,
               uint16_t tag = 0) {
  uint32_t r = c.AllocRecord();
  EXPECT_NE(r, kNoRecord);
  SearchNode& n = c.Record(r);
  n.key = key;
  n.cost = cost;
  n.priority = priority;
  n.parent = parent;
  n.tag = tag;
  c.Offer(r);
  return r;
}

TEST(RecordCache, OfferTable) {
  CNetworkRecordCache c(100);
  ASSERT_TRUE(c.SizeForKeys(50));
  Offer(c, 1, 10, 10);
  Offer(c, 2, 20, 20);
  uint32_t popped = c.PopBest();
  EXPECT_EQ(c.Record(popped).key, 1u);
  EXPECT_TRUE(c.IsClosed(1));
  // A closed key: the offered record is recycled, nothing changes.
  Offer(c, 1, 1, 1);
  EXPECT_EQ(c.OpenCount(), 1u);
  EXPECT_EQ(c.OpenRecordOf(1), kNoRecord);
  // A cheaper offer for an open key moves the open record; an equal one leaves it.
  Offer(c, 3, 15, 15);
  Offer(c, 2, 5, 5, popped, 7);
  uint32_t o2 = c.OpenRecordOf(2);
  EXPECT_EQ(c.Record(o2).cost, 5u);
  EXPECT_EQ(c.Record(o2).parent, popped);
  EXPECT_EQ(c.Record(o2).tag, 7);
  Offer(c, 3, 15, 1);  // equal cost: the better priority is not taken
  EXPECT_EQ(c.Record(c.OpenRecordOf(3)).priority, 15u);
  EXPECT_EQ(c.Record(c.PopBest()).key, 2u);
  EXPECT_EQ(c.Record(c.PopBest()).key, 3u);
  EXPECT_EQ(c.PopBest(), kNoRecord);
}

// A split key has its own open and closed marks, apart from the plain key of the same node, beyond the
// count the store was sized for; Clear forgets them.
TEST(RecordCache, SplitKeysKeepTheirOwnMarks) {
  CNetworkRecordCache c(100);
  ASSERT_TRUE(c.SizeForKeys(4));
  const uint32_t split = kSplitKeyBit | 3;
  Offer(c, 3, 10, 10);
  EXPECT_EQ(c.Record(c.PopBest()).key, 3u);
  EXPECT_TRUE(c.IsClosed(3));
  EXPECT_FALSE(c.IsClosed(split));
  Offer(c, split, 30, 30);
  Offer(c, split, 20, 20);  // improves the open split record
  EXPECT_EQ(c.OpenCount(), 1u);
  EXPECT_EQ(c.Record(c.OpenRecordOf(split)).cost, 20u);
  EXPECT_EQ(c.Record(c.PopBest()).key, split);
  EXPECT_TRUE(c.IsClosed(split));
  Offer(c, split, 1, 1);  // closed: refused
  EXPECT_EQ(c.OpenCount(), 0u);
  EXPECT_EQ(c.OutOfRangeKeys(), 0u);
  c.Clear();
  EXPECT_FALSE(c.IsClosed(split));
  EXPECT_FALSE(c.IsOpen(split));
}

TEST(RecordCache, NewestFirstAmongEqualPriorities) {
  CNetworkRecordCache c(100);
  c.SizeForKeys(10);
  Offer(c, 1, 9, 50);
  Offer(c, 2, 9, 50);
  Offer(c, 3, 9, 50);
  Offer(c, 1, 8, 50);  // improved last: newest
  EXPECT_EQ(c.Record(c.PopBest()).key, 1u);
  EXPECT_EQ(c.Record(c.PopBest()).key, 3u);
  EXPECT_EQ(c.Record(c.PopBest()).key, 2u);
}

TEST(RecordCache, OutOfRangeKeysRefused) {
  CNetworkRecordCache c(10);
  c.SizeForKeys(8);
  Offer(c, 8, 1, 1);
  Offer(c, 1000000, 1, 1);
  EXPECT_EQ(c.OpenCount(), 0u);
  EXPECT_TRUE(c.IsClosed(8));
  EXPECT_FALSE(c.IsOpen(8));
  EXPECT_EQ(c.OutOfRangeKeys(), 2u);
  EXPECT_EQ(c.PoolUsed(), 1u);  // the refused records were recycled
}

TEST(RecordCache, PruneRules) {
  CNetworkRecordCache c(1000);
  c.SizeForKeys(1000);
  uint32_t root = Offer(c, 0, 0, 0);
  ASSERT_EQ(c.PopBest(), root);
  uint32_t lone = Offer(c, 999, 1, 1, kNoRecord);
  ASSERT_EQ(c.PopBest(), lone);  // closed, on no chain
  for (uint32_t k = 1; k <= 100; ++k) Offer(c, k, k, k, root);
  // First prune: t = 100 / 5 = 20; removes until count / removed <= 10, i.e. 10 records.
  ASSERT_TRUE(c.Prune({}));
  EXPECT_EQ(c.OpenCount(), 90u);
  // The closed record on the open records' chains survives; the lone one was freed.
  EXPECT_EQ(c.ClosedCount(), 1u);
  // A pruned key is neither reopened nor relaxed.
  Offer(c, 1, 0, 0, root);
  EXPECT_EQ(c.OpenRecordOf(1), kNoRecord);
  EXPECT_TRUE(c.IsOpen(1));
  EXPECT_EQ(c.OpenCount(), 90u);
  for (int i = 1; i < 100; ++i) c.Prune({});
  EXPECT_EQ(c.PruneCount(), 100u);
  EXPECT_FALSE(c.Prune({}));  // the 101st
}

TEST(RecordCache, SmallCostPruneFinishes) {
  CNetworkRecordCache c(100);
  c.SizeForKeys(100);
  for (uint32_t k = 0; k < 20; ++k) Offer(c, k, 4, 4);
  ASSERT_TRUE(c.Prune({}));  // t = 0: nothing below it
  ASSERT_TRUE(c.Prune({}));  // t = 1 and M = 4: grows by at least 1 each round, and ends
  EXPECT_EQ(c.OpenCount(), 20u);
}

TEST(RecordCache, KeptChainsSurviveFullPrune) {
  CNetworkRecordCache c(100);
  c.SizeForKeys(100);
  uint32_t a = Offer(c, 1, 1, 1);
  c.PopBest();
  uint32_t b = Offer(c, 2, 2, 2, a);
  c.PopBest();
  uint32_t other = Offer(c, 3, 3, 3);
  c.PopBest();
  Offer(c, 4, 50, 50);
  ASSERT_TRUE(c.Prune({b}));  // the first prune is a full one: `other` goes, b's chain stays
  EXPECT_EQ(c.ClosedCount(), 2u);
  EXPECT_NE(c.AllocRecord(), kNoRecord);  // hands out a freed record (other's, or one of the open list)
  (void)other;
  for (int i = 1; i < 10; ++i) c.Prune({b});  // counters 1 ... 9
  ASSERT_EQ(c.PruneCount(), 10u);
  Offer(c, 5, 60, 60);
  ASSERT_TRUE(c.Prune({b}));  // the tenth prune from the first: full; b and its parent stay
  EXPECT_EQ(c.Record(b).key, 2u);
  EXPECT_EQ(c.Record(b).parent, a);
  EXPECT_EQ(c.Record(a).key, 1u);
  EXPECT_EQ(c.ClosedCount(), 2u);
}

// The open list as the plain sorted list it stands for: insert before the first record of equal or
// greater priority.
struct Reference {
  struct R {
    uint32_t key, cost, priority;
  };
  std::list<R> open;
  std::vector<char> closed;
  explicit Reference(uint32_t n) : closed(n, 0) {}
  void Offer(uint32_t key, uint32_t cost, uint32_t priority) {
    if (closed[key]) return;
    for (auto it = open.begin(); it != open.end(); ++it) {
      if (it->key == key) {
        if (cost >= it->cost) return;
        open.erase(it);
        break;
      }
    }
    auto at = open.begin();
    while (at != open.end() && at->priority < priority) ++at;
    open.insert(at, {key, cost, priority});
  }
  bool Pop(R* out) {
    if (open.empty()) return false;
    *out = open.front();
    open.pop_front();
    closed[out->key] = 1;
    return true;
  }
};

TEST(RecordCache, HeapEqualsSortedList) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    uint64_t s = seed;
    auto next = [&]() {
      s = s * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<uint32_t>(s >> 33);
    };
    CNetworkRecordCache c(100000);
    c.SizeForKeys(200);
    Reference ref(200);
    for (int step = 0; step < 3000; ++step) {
      if (next() % 3 != 0) {
        uint32_t key = next() % 200, cost = next() % 50, pri = cost + next() % 8;
        Offer(c, key, cost, pri);
        ref.Offer(key, cost, pri);
      } else {
        Reference::R want{};
        bool has = ref.Pop(&want);
        uint32_t got = c.PopBest();
        ASSERT_EQ(got != kNoRecord, has) << seed << ":" << step;
        if (!has) continue;
        ASSERT_EQ(c.Record(got).key, want.key) << seed << ":" << step;
        ASSERT_EQ(c.Record(got).cost, want.cost);
        ASSERT_EQ(c.Record(got).priority, want.priority);
      }
    }
  }
}

}  // namespace
}  // namespace kelvarn
