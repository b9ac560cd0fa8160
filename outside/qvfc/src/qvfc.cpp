// Category filters behind generation-counted handles in one process-wide table.
#include <qvfc/fc_hierarchy.h>
#include <qvfc/qvfc.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <vector>

namespace {

// Handle layout: bits 0-15 slot index + 1 (so 0 is never a handle), bits 16-30 the slot's generation
// (1..32767). Freed slots are reused first-in first-out, so a slot's generation turns over slowly.
constexpr uint32_t kIndexBits = 16;
// Serves both as the mask for the low 16 bits and as the slot limit: the largest index + 1 is
// 65535, which still fits the field.
constexpr uint32_t kMaxSlots = (1u << kIndexBits) - 1;
constexpr uint32_t kGenerationMask = 0x7FFF;

// A slot outlives the filters placed in it. Its generation must survive destruction, because that
// number is what tells an old handle from the current one.
struct Slot {
  uint32_t generation = 1;
  bool used = false;
  int32_t kind = 0;
  std::vector<uint32_t> codes;  // ascending, unique
};

class FilterTable {
 public:
  // Reuses the slot that has been free longest and grows the table only when none is free. For
  // example, slot 0 at generation 1 gives 0x00010001; after a destroy and reuse it gives
  // 0x00020001.
  HFILTER Create(int32_t kind) {
    std::unique_lock lock(mutex_);
    uint32_t index;
    if (!free_.empty()) {
      index = free_.front();
      free_.pop_front();
    } else {
      if (slots_.size() >= kMaxSlots) return 0;
      slots_.emplace_back();
      index = static_cast<uint32_t>(slots_.size() - 1);
    }
    Slot& s = slots_[index];
    s.used = true;
    s.kind = kind;
    s.codes.clear();
    return static_cast<HFILTER>(((s.generation & kGenerationMask) << kIndexBits) | (index + 1));
  }

  int32_t Destroy(HFILTER h) {
    std::unique_lock lock(mutex_);
    Slot* s = Find(h);
    if (!s) return QVFC_E_HANDLE;
    s->used = false;
    s->kind = 0;
    // Swapping with an empty vector releases the storage, which clear() would keep for as long as
    // the slot sits unused.
    std::vector<uint32_t>().swap(s->codes);
    // The step makes handles already given out stale. At 32767 the remainder is 0, so the next
    // generation is 1.
    s->generation = (s->generation % kGenerationMask) + 1;  // 1..32767, never 0
    free_.push_back(static_cast<uint32_t>(s - slots_.data()));
    return 0;
  }

  int32_t Add(HFILTER h, uint32_t fc) {
    std::unique_lock lock(mutex_);
    Slot* s = Find(h);
    if (!s) return QVFC_E_HANDLE;
    // Inserting at the lower bound keeps the codes sorted and unique, which the binary search in
    // Compare and the ordered copy in Fill depend on.
    auto it = std::lower_bound(s->codes.begin(), s->codes.end(), fc);
    if (it != s->codes.end() && *it == fc) return 0;
    try {
      s->codes.insert(it, fc);
    } catch (const std::bad_alloc&) {
      return QVFC_E_MEMORY;
    }
    return 0;
  }

  // Takes the lock shared, so lookups can run side by side. Each code visited on the way up from
  // fc costs one binary search in the filter's codes.
  int32_t Compare(HFILTER h, uint32_t fc) const {
    std::shared_lock lock(mutex_);
    const Slot* s = Find(h);
    if (!s || s->codes.empty()) return 0;
    const std::vector<uint32_t>& codes = s->codes;
    return qvfc::FcVisitSelfAndAncestors(fc, [&codes](uint32_t c) {
             return std::binary_search(codes.begin(), codes.end(), c);
           })
               ? 1
               : 0;
  }

  int32_t Kind(HFILTER h) const {
    std::shared_lock lock(mutex_);
    const Slot* s = Find(h);
    return s ? s->kind : 0;
  }

  int32_t Size(HFILTER h) const {
    std::shared_lock lock(mutex_);
    const Slot* s = Find(h);
    return s ? static_cast<int32_t>(s->codes.size()) : 0;
  }

  int32_t Fill(HFILTER h, uint32_t* out, int32_t capacity) const {
    if (!out || capacity <= 0) return 0;
    // Held through the copy, since a concurrent Add could reallocate the codes being read.
    std::shared_lock lock(mutex_);
    const Slot* s = Find(h);
    if (!s) return 0;
    const size_t n = std::min(s->codes.size(), static_cast<size_t>(capacity));
    std::copy_n(s->codes.begin(), n, out);
    return static_cast<int32_t>(n);
  }

 private:
  // The caller must hold mutex_, and must not use the returned pointer after releasing it: Create
  // may grow slots_ and move every slot.
  const Slot* Find(HFILTER h) const {
    const uint32_t v = static_cast<uint32_t>(h);
    const uint32_t index = v & kMaxSlots;
    if (index == 0 || index > slots_.size()) return nullptr;
    const Slot& s = slots_[index - 1];
    // Bit 31 lies outside the generation mask, so it needs its own test; without it 0x80010001
    // would pass for 0x00010001.
    if (!s.used || ((v >> kIndexBits) & kGenerationMask) != s.generation || (v >> 31) != 0) return nullptr;
    return &s;
  }
  Slot* Find(HFILTER h) { return const_cast<Slot*>(static_cast<const FilterTable*>(this)->Find(h)); }

  mutable std::shared_mutex mutex_;
  std::vector<Slot> slots_;
  // Zero-based indexes of unused slots, oldest first; Destroy appends and Create takes from the
  // front.
  std::deque<uint32_t> free_;
};

FilterTable& Table() {
  static FilterTable* table = new FilterTable;  // never destroyed: handles may be used during exit
  return *table;
}

}  // namespace

HFILTER FilterCreate(int32_t kind) {
  if (kind != QVFC_KIND_INCLUDE && kind != QVFC_KIND_EXCLUDE) return 0;
  // Turns a failed allocation while the table is created or grows into the null handle, so this
  // exception does not reach the caller.
  try {
    return Table().Create(kind);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int32_t FilterAdd(HFILTER h, uint32_t fc) { return Table().Add(h, fc); }
int32_t FilterCompare(HFILTER h, uint32_t fc) { return Table().Compare(h, fc); }
int32_t FilterGetType(HFILTER h) { return Table().Kind(h); }
int32_t FilterGetSize(HFILTER h) { return Table().Size(h); }
int32_t FilterFillCodeArray(HFILTER h, uint32_t* codes, int32_t capacity) {
  return Table().Fill(h, codes, capacity);
}
int32_t FilterDestroy(HFILTER h) { return Table().Destroy(h); }
