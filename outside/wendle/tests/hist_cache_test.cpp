// The object history cache: least-recently-used eviction and ownership of the objects.
#include <wendle/wendle.h>

#include <plat/mfc/cobject.h>

#include <gtest/gtest.h>

#include <set>

namespace {

// An object that reports its deletion.
class Tracked : public CObject {
 public:
  Tracked(int id, std::set<int>& deleted) : id_(id), deleted_(deleted) {}
  ~Tracked() override { deleted_.insert(id_); }
  int id() const { return id_; }

 private:
  int id_;
  std::set<int>& deleted_;
};

int IdOf(CObject* o) { return o ? static_cast<Tracked*>(o)->id() : -1; }

TEST(WDLObHistCache, EvictsTheLeastRecentlyUsedAndDeletesWhatItOwns) {
  std::set<int> deleted;
  {
    WDLObHistCache cache(3, 17, 1);
    for (int i = 1; i <= 3; ++i) cache.SetAssoc(static_cast<uint32_t>(i), new Tracked(i, deleted));
    EXPECT_EQ(cache.GetCount(), 3);
    EXPECT_EQ(IdOf(cache.Lookup(1)), 1);                 // 1 becomes the most recent: order 1, 3, 2
    cache.SetAssoc(4, new Tracked(4, deleted));           // evicts 2
    EXPECT_EQ(deleted, (std::set<int>{2}));
    EXPECT_EQ(cache.Lookup(2), nullptr);
    cache.SetAssoc(3, new Tracked(30, deleted));          // replaces 3: the old object goes
    EXPECT_EQ(deleted, (std::set<int>{2, 3}));
    cache.SetAssoc(5, new Tracked(5, deleted));           // order was 3, 4, 1: evicts 1
    EXPECT_EQ(deleted, (std::set<int>{1, 2, 3}));
    CObject* four = cache.Lookup(4);
    cache.SetAssoc(4, four);                              // the same object again stays alive
    EXPECT_EQ(deleted, (std::set<int>{1, 2, 3}));
    cache.SetAssoc(4, nullptr);                           // null removes and deletes
    EXPECT_EQ(deleted, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(cache.GetCount(), 2);
    cache.SetAssoc(99, nullptr);                          // removing an absent key does nothing
    EXPECT_EQ(cache.GetCount(), 2);
  }
  EXPECT_EQ(deleted, (std::set<int>{1, 2, 3, 4, 5, 30}));  // the cache's death frees the rest
}

TEST(WDLObHistCache, WithoutOwnershipLeavesObjectsAlone) {
  std::set<int> deleted;
  Tracked a(1, deleted), b(2, deleted);
  {
    WDLObHistCache cache(1, 7, 0);
    cache.SetAssoc(1, &a);
    cache.SetAssoc(2, &b);  // evicts a without deleting it
    EXPECT_EQ(cache.Lookup(1), nullptr);
    EXPECT_EQ(cache.Lookup(2), &b);
    cache.RemoveAll();
    EXPECT_EQ(cache.GetCount(), 0);
  }
  EXPECT_TRUE(deleted.empty());
}

TEST(WDLObHistCache, RemoveAllAndRebuildTest) {
  std::set<int> deleted;
  WDLObHistCache cache(0, 17, 1);  // at least one entry
  EXPECT_EQ(cache.GetMaxHist(), 1);
  cache.SetAssoc(1, new Tracked(1, deleted));
  cache.RemoveAll();
  EXPECT_EQ(deleted, (std::set<int>{1}));
  EXPECT_FALSE(cache.NeedsRebuild(0, 17));
  EXPECT_TRUE(cache.NeedsRebuild(1, 17));
  EXPECT_TRUE(cache.NeedsRebuild(0, 19));
}

}  // namespace
