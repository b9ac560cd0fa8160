/*
 * Stores search records and ranks the open ones. A caller sizes the cache for its keys, allocates
 * a record, fills it and hands it to Offer; PopBest closes the best one and returns it. Arrays
 * hold the state of ordinary keys, a map that of split keys. When a record changes, its old heap
 * entry stays behind: each entry carries a sequence number, and one that no longer matches its
 * record is dropped on reaching the top. Prune gives records back but leaves their key marks set.
 */
#include <kelvarn/record_cache.h>

#include <algorithm>

#include <plat/base/assert.h>

namespace kelvarn {

CNetworkRecordCache::CNetworkRecordCache(uint32_t poolLimit) : poolLimit_(poolLimit) {}

bool CNetworkRecordCache::SizeForKeys(uint32_t n) {
  // The same key count only clears the arrays, while another count frees them and allocates
  // afresh. Either way, records handed out before are gone.
  if (sized_ && n == keyCount_) {
    Clear();
    return true;
  }
  FreeAll();
  try {
    openBits_.assign(n / 8 + 1, 0);
    closedBits_.assign(n / 8 + 1, 0);
    openOfKey_.assign(n, kNoRecord);
  } catch (const std::bad_alloc&) {
    FreeAll();
    return false;
  }
  keyCount_ = n;
  sized_ = true;
  return true;
}

uint32_t CNetworkRecordCache::AllocRecord() {
  uint32_t r;
  if (!free_.empty()) {
    r = free_.back();
    free_.pop_back();
  } else {
    if (poolUsed_ >= poolLimit_) return kNoRecord;
    if (pool_.size() <= poolUsed_) pool_.emplace_back();
    r = poolUsed_++;
  }
  pool_[r] = Slot{};
  pool_[r].state = State::Loose;
  return r;
}

void CNetworkRecordCache::PushFree(uint32_t r) {
  pool_[r].state = State::Free;
  pool_[r].marked = false;
  free_.push_back(r);
}

// Only a loose record can be given back here. An open or closed one is left alone, and a second
// free of the same record does nothing.
void CNetworkRecordCache::FreeRecord(uint32_t r) {
  if (r < poolUsed_ && pool_[r].state == State::Loose) PushFree(r);
}

CNetworkRecordCache::SplitMarks* CNetworkRecordCache::FindSplit(uint32_t key) {
  auto it = split_.find(key);
  return it == split_.end() ? nullptr : &it->second;
}

const CNetworkRecordCache::SplitMarks* CNetworkRecordCache::FindSplit(uint32_t key) const {
  auto it = split_.find(key);
  return it == split_.end() ? nullptr : &it->second;
}

void CNetworkRecordCache::MarkOpen(uint32_t key) {
  if (IsSplit(key)) {
    split_[key].opened = true;
    return;
  }
  if (!InRange(key)) {
    ++outOfRange_;
    return;
  }
  openBits_[key / 8] |= static_cast<uint8_t>(1u << (key % 8));
}

void CNetworkRecordCache::UnmarkOpen(uint32_t key) {
  if (IsSplit(key)) {
    if (SplitMarks* m = FindSplit(key)) m->opened = false;
    return;
  }
  if (InRange(key)) openBits_[key / 8] &= static_cast<uint8_t>(~(1u << (key % 8)));
}

bool CNetworkRecordCache::IsOpen(uint32_t key) const {
  if (IsSplit(key)) {
    const SplitMarks* m = FindSplit(key);
    return m != nullptr && m->opened;
  }
  return InRange(key) && (openBits_[key / 8] >> (key % 8) & 1) != 0;
}

void CNetworkRecordCache::MarkClosed(uint32_t key) {
  if (IsSplit(key)) {
    split_[key].closed = true;
    return;
  }
  if (!InRange(key)) {
    ++outOfRange_;
    return;
  }
  closedBits_[key / 8] |= static_cast<uint8_t>(1u << (key % 8));
}

bool CNetworkRecordCache::IsClosed(uint32_t key) const {
  if (IsSplit(key)) {
    const SplitMarks* m = FindSplit(key);
    return m != nullptr && m->closed;
  }
  return !InRange(key) || (closedBits_[key / 8] >> (key % 8) & 1) != 0;
}

uint32_t CNetworkRecordCache::OpenRecordOf(uint32_t key) const {
  if (IsSplit(key)) {
    const SplitMarks* m = FindSplit(key);
    return m == nullptr ? kNoRecord : m->open;
  }
  return InRange(key) ? openOfKey_[key] : kNoRecord;
}

void CNetworkRecordCache::InsertOpen(uint32_t r) {
  Slot& s = pool_[r];
  s.state = State::Open;
  s.seq = nextSeq_++;
  heap_.push_back({s.node.priority, s.seq, r});
  std::push_heap(heap_.begin(), heap_.end(), Later);
  ++openCount_;
  uint32_t k = s.node.key;
  if (IsSplit(k)) {
    SplitMarks& m = split_[k];
    m.opened = true;
    m.open = r;
    return;
  }
  MarkOpen(k);
  // Offer must have checked the key's range, because the array is indexed without a test.
  openOfKey_[k] = r;
}

// Leaves the open mark set. PopBest clears it afterwards, and Prune relies on it staying.
void CNetworkRecordCache::RemoveOpen(uint32_t r) {
  Slot& s = pool_[r];
  s.seq = 0;  // its heap entry is stale now
  --openCount_;
  uint32_t k = s.node.key;
  if (IsSplit(k)) {
    SplitMarks* m = FindSplit(k);
    if (m != nullptr && m->open == r) m->open = kNoRecord;
    return;
  }
  if (openOfKey_[k] == r) openOfKey_[k] = kNoRecord;
}

void CNetworkRecordCache::DropStaleTop() {
  while (!heap_.empty()) {
    const HeapEntry& top = heap_.front();
    const Slot& s = pool_[top.record];
    if (s.state == State::Open && s.seq == top.seq) return;
    std::pop_heap(heap_.begin(), heap_.end(), Later);
    heap_.pop_back();
  }
}

// Takes over a loose record, which the caller must not use afterwards, as it may already be freed.
// A key marked open but without a record was pruned, so the newcomer is dropped. On equal cost the
// older record stays.
void CNetworkRecordCache::Offer(uint32_t r) {
  PLAT_ASSERT(r < poolUsed_ && pool_[r].state == State::Loose);
  uint32_t k = pool_[r].node.key;
  if (!IsSplit(k) && !InRange(k)) {
    ++outOfRange_;
    PushFree(r);
    return;
  }
  if (!IsOpen(k)) {
    if (IsClosed(k)) {
      PushFree(r);
    } else {
      InsertOpen(r);
    }
    return;
  }
  uint32_t o = OpenRecordOf(k);
  if (o != kNoRecord && pool_[r].node.cost < pool_[o].node.cost) {
    SearchNode& on = pool_[o].node;
    const SearchNode& rn = pool_[r].node;
    // The cheaper way is copied into the record already open, which keeps its index. Taking it out
    // and putting it back gives it a new heap entry; changing the priority in place would leave it
    // ranked by the old one.
    RemoveOpen(o);
    on.cost = rn.cost;
    on.priority = rn.priority;
    on.parent = rn.parent;
    on.tag = rn.tag;
    pool_[o].state = State::Loose;
    InsertOpen(o);
  }
  PushFree(r);
}

uint32_t CNetworkRecordCache::PopBest() {
  DropStaleTop();
  if (heap_.empty()) return kNoRecord;
  uint32_t r = heap_.front().record;
  std::pop_heap(heap_.begin(), heap_.end(), Later);
  heap_.pop_back();
  RemoveOpen(r);
  uint32_t k = pool_[r].node.key;
  UnmarkOpen(k);
  pool_[r].state = State::Closed;
  // Closed records stay allocated because later records name them as parents, and the path is read
  // back along those links.
  closed_.push_back(r);
  MarkClosed(k);
  return r;
}

void CNetworkRecordCache::Clear() {
  std::fill(openBits_.begin(), openBits_.end(), 0);
  std::fill(closedBits_.begin(), closedBits_.end(), 0);
  std::fill(openOfKey_.begin(), openOfKey_.end(), kNoRecord);
  split_.clear();
  pool_.clear();
  pool_.shrink_to_fit();
  poolUsed_ = 0;
  free_.clear();
  heap_.clear();
  closed_.clear();
  openCount_ = 0;
}

void CNetworkRecordCache::FreeAll() {
  Clear();
  openBits_.clear();
  closedBits_.clear();
  openOfKey_.clear();
  keyCount_ = 0;
  sized_ = false;
  pruneCount_ = 0;
}

// Returns the open records best first and, on the way, rebuilds the heap without its stale
// entries.
std::vector<uint32_t> CNetworkRecordCache::OpenInOrder() {
  std::vector<HeapEntry> live;
  live.reserve(openCount_);
  for (const HeapEntry& e : heap_) {
    const Slot& s = pool_[e.record];
    if (s.state == State::Open && s.seq == e.seq) live.push_back(e);
  }
  std::sort(live.begin(), live.end(), [](const HeapEntry& a, const HeapEntry& b) { return Later(b, a); });
  heap_ = live;
  std::make_heap(heap_.begin(), heap_.end(), Later);
  std::vector<uint32_t> order;
  order.reserve(live.size());
  for (const HeapEntry& e : live) order.push_back(e.record);
  return order;
}

// Starts at the parent, so the caller marks r itself. It can stop at a marked record, since that
// one's ancestors were marked along with it.
void CNetworkRecordCache::MarkChain(uint32_t r) {
  for (uint32_t p = pool_[r].node.parent; p != kNoRecord && p < poolUsed_ && !pool_[p].marked; p = pool_[p].node.parent)
    pool_[p].marked = true;
}

void CNetworkRecordCache::UnmarkChain(uint32_t r) {
  for (uint32_t p = r; p != kNoRecord && p < poolUsed_ && pool_[p].marked; p = pool_[p].node.parent) pool_[p].marked = false;
}

// Every tenth pruning, the first included, is full: a single round that also frees closed records
// on no surviving chain. Only then does keep matter. True means that pruning ran, not that
// anything was freed.
bool CNetworkRecordCache::Prune(const std::vector<uint32_t>& keep) {
  if (pruneCount_ >= 100) return false;
  std::vector<uint32_t> open = OpenInOrder();
  uint32_t count = static_cast<uint32_t>(open.size());
  uint32_t m = 0;
  for (uint32_t r : open) m = std::max(m, pool_[r].node.cost);
  if (count == 0 || m == 0) return false;
  bool full = pruneCount_ % 10 == 0;
  // With a highest open cost of 1000 the threshold starts at 200 the first time and at 400 later.
  // The 64-bit product keeps the doubled cost from wrapping.
  uint32_t t = pruneCount_ == 0 ? m / 5 : static_cast<uint32_t>(uint64_t{2} * m / 5);
  uint32_t removed = 0;
  // The division is in integers: of 200 open records, removing 19 is enough, since 200 / 19 gives
  // 10, while 18 gives 11.
  auto enough = [&]() { return removed > 0 && count / removed <= 10; };
  std::vector<char> gone(open.size(), 0);
  for (;;) {
    for (size_t i = 0; i < open.size(); ++i) {
      if (gone[i]) continue;
      uint32_t r = open[i];
      if (!enough() && pool_[r].node.cost < t) {
        RemoveOpen(r);  // the open bit stays set: the key is never opened again
        PushFree(r);
        gone[i] = 1;
        ++removed;
      } else if (full) {
        pool_[r].marked = true;
        MarkChain(r);
      }
    }
    if (full) {
      // The chains the caller still needs survive too.
      for (uint32_t r : keep) {
        if (r < poolUsed_ && pool_[r].state != State::Free) {
          pool_[r].marked = true;
          MarkChain(r);
        }
      }
      std::vector<uint32_t> kept;
      for (uint32_t r : closed_) {
        if (pool_[r].marked) {
          kept.push_back(r);
        } else {
          PushFree(r);  // the closed bit stays set
        }
      }
      closed_ = std::move(kept);
      for (size_t i = 0; i < open.size(); ++i)
        if (!gone[i]) UnmarkChain(open[i]);
      for (uint32_t r : keep)
        if (r < poolUsed_) UnmarkChain(r);
      for (uint32_t r : closed_) pool_[r].marked = false;
      break;
    }
    if (enough()) break;
    // Grow the threshold by at least 1 each round, so that small costs cannot loop for ever.
    uint32_t grown = static_cast<uint32_t>(uint64_t{t} * 5 / 4);
    t = std::max(grown, t + 1);
    // With a highest cost of 1000, rounds run at 400, 500, 625 and 781; the next step, 976, passes
    // 900 and ends the loop.
    if (uint64_t{t} >= uint64_t{m} * 9 / 10) break;
  }
  ++pruneCount_;
  return true;
}

}  // namespace kelvarn
