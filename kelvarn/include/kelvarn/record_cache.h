// Search record store: the labels of a route search. A pool of search records (u32 indexes, not
// pointers), an open list ordered by priority (least first; among equal priorities the record inserted
// or improved last comes first), a key -> open record map, a closed list (most recently closed first),
// a free list, and two bit sets saying for every key whether it was ever opened and whether it is
// closed. When the pool runs out, the searcher prunes the store.
//
// The open list is a binary heap keyed by (priority, newest first) with lazy removal; the map is a
// dense array over the keys. The pop order is exactly that of a sorted list.
//
// Keys at or above the count the store was sized for are refused: such a key counts as closed, is never
// opened, and OutOfRangeKeys() counts it. Split keys (kSplitKeyBit set) are the exception: a searcher
// gives one to a state it keeps apart from the plain key of its node or link (an arrival at a junction
// where a turn was refused); they are few, and the store keeps their marks in a hash map.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kelvarn {

inline constexpr uint32_t kNoRecord = 0xFFFFFFFFu;
inline constexpr uint32_t kDefaultPoolRecords = 96 * 3200;
inline constexpr uint32_t kSplitKeyBit = 0x80000000u;

struct SearchNode {
  uint32_t key = 0;
  uint16_t tag = 0;  // 1 forward seed, 2 backward seed, else what the network writes
  uint32_t cost = 0;
  uint32_t priority = 0;
  uint32_t parent = kNoRecord;
};

class CNetworkRecordCache {
 public:
  explicit CNetworkRecordCache(uint32_t poolLimit = kDefaultPoolRecords);

  // Sized for n keys already: Clear. Otherwise FreeAll and size both bit sets for n keys.
  bool SizeForKeys(uint32_t n);
  uint32_t KeyCount() const { return keyCount_; }

  // A zeroed record, or kNoRecord when the pool is exhausted.
  uint32_t AllocRecord();
  void FreeRecord(uint32_t r);
  SearchNode& Record(uint32_t r) { return pool_[r].node; }
  const SearchNode& Record(uint32_t r) const { return pool_[r].node; }

  // Hands a filled record to the store, which keeps or recycles it.
  void Offer(uint32_t r);
  // The open record of least priority (newest among equals), now closed; kNoRecord when none is open.
  uint32_t PopBest();
  // The open record of a key, or kNoRecord.
  uint32_t OpenRecordOf(uint32_t key) const;

  void Clear();
  void FreeAll();
  void ResetPruneCount() { pruneCount_ = 0; }
  uint32_t PruneCount() const { return pruneCount_; }

  void MarkOpen(uint32_t key);
  void UnmarkOpen(uint32_t key);
  bool IsOpen(uint32_t key) const;
  void MarkClosed(uint32_t key);
  bool IsClosed(uint32_t key) const;
  bool KeysEqual(uint32_t a, uint32_t b) const { return Record(a).key == Record(b).key; }

  // Frees part of the open list (and, on every tenth prune from the first, the closed records on no
  // open record's parent chain and on no chain of `keep`). False after 100 prunes or with nothing to
  // prune.
  bool Prune(const std::vector<uint32_t>& keep = {});

  uint32_t OpenCount() const { return openCount_; }
  uint32_t ClosedCount() const { return static_cast<uint32_t>(closed_.size()); }
  uint32_t PoolUsed() const { return poolUsed_; }
  uint64_t OutOfRangeKeys() const { return outOfRange_; }

 private:
  enum class State : uint8_t { Free, Loose, Open, Closed };
  struct Slot {
    SearchNode node;
    State state = State::Free;
    bool marked = false;
    uint64_t seq = 0;  // insertion stamp of the record's live heap entry
  };
  struct HeapEntry {
    uint32_t priority;
    uint64_t seq;
    uint32_t record;
  };
  static bool Later(const HeapEntry& a, const HeapEntry& b) {
    // std::push_heap keeps the "largest" on top: make the least priority, newest stamp the largest.
    if (a.priority != b.priority) return a.priority > b.priority;
    return a.seq < b.seq;
  }
  bool InRange(uint32_t key) const { return key < keyCount_; }
  static bool IsSplit(uint32_t key) { return (key & kSplitKeyBit) != 0; }
  struct SplitMarks {
    uint32_t open = kNoRecord;
    bool opened = false, closed = false;
  };
  SplitMarks* FindSplit(uint32_t key);
  const SplitMarks* FindSplit(uint32_t key) const;
  void InsertOpen(uint32_t r);
  void RemoveOpen(uint32_t r);  // takes an open record out of the heap (lazily) and the map
  void PushFree(uint32_t r);
  void DropStaleTop();
  std::vector<uint32_t> OpenInOrder();
  void MarkChain(uint32_t r);
  void UnmarkChain(uint32_t r);

  uint32_t poolLimit_;
  std::vector<Slot> pool_;
  uint32_t poolUsed_ = 0;
  std::vector<uint32_t> free_;
  std::vector<HeapEntry> heap_;
  uint64_t nextSeq_ = 1;
  uint32_t openCount_ = 0;
  std::vector<uint32_t> openOfKey_;
  std::vector<uint32_t> closed_;  // most recently closed last
  std::vector<uint8_t> openBits_, closedBits_;
  std::unordered_map<uint32_t, SplitMarks> split_;
  uint32_t keyCount_ = 0;
  bool sized_ = false;
  uint32_t pruneCount_ = 0;
  uint64_t outOfRange_ = 0;
};

}  // namespace kelvarn
