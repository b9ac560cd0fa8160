// A bounded key-to-object cache that evicts the least recently used entry.
#include <wendle/wendle.h>

#include <plat/mfc/cobject.h>

#include <list>
#include <unordered_map>
#include <utility>

// Each list node holds a key and its object, and the map leads from the key to the node. Both must
// hold the same keys. Moving a node with splice keeps its iterator valid, so reordering leaves the
// map untouched.
struct WDLObHistCache::Impl {
  int32_t maxHist = 1;        // effective bound, at least 1
  int32_t askedMaxHist = 0;   // as given, for NeedsRebuild
  int32_t askedBuckets = 0;
  bool owns = false;
  // Most recently used at the front.
  std::list<std::pair<uint32_t, CObject*>> order;
  std::unordered_map<uint32_t, std::list<std::pair<uint32_t, CObject*>>::iterator> index;

  void Release(CObject* value) const {
    if (owns) delete value;
  }
};

WDLObHistCache::WDLObHistCache(int32_t maxHist, int32_t buckets, int32_t ownsObjects) : m_impl(new Impl) {
  // A bound below 1 is raised to 1, but NeedsRebuild compares the numbers as asked. A cache made
  // with 0 therefore does not report a rebuild when 0 is asked again.
  m_impl->maxHist = maxHist < 1 ? 1 : maxHist;
  m_impl->askedMaxHist = maxHist;
  m_impl->askedBuckets = buckets;
  m_impl->owns = ownsObjects != 0;
}

WDLObHistCache::~WDLObHistCache() {
  RemoveAll();
  delete m_impl;
}

void WDLObHistCache::SetAssoc(uint32_t key, CObject* value) {
  Impl& d = *m_impl;
  const auto found = d.index.find(key);
  if (found != d.index.end()) {
    CObject* old = found->second->second;
    // Setting null removes the key, and for an absent key it does nothing.
    if (!value) {
      d.order.erase(found->second);
      d.index.erase(found);
      d.Release(old);
      return;
    }
    found->second->second = value;
    d.order.splice(d.order.begin(), d.order, found->second);
    if (old != value) d.Release(old);  // the same object set again stays alive
    return;
  }
  if (!value) return;
  // Room is made before the insertion, so the count does not exceed maxHist.
  if (static_cast<int32_t>(d.order.size()) >= d.maxHist) {
    const auto victim = std::prev(d.order.end());
    CObject* evicted = victim->second;
    d.index.erase(victim->first);
    d.order.erase(victim);
    d.Release(evicted);
  }
  d.order.emplace_front(key, value);
  d.index.emplace(key, d.order.begin());
}

CObject* WDLObHistCache::Lookup(uint32_t key) {
  Impl& d = *m_impl;
  const auto found = d.index.find(key);
  if (found == d.index.end()) return nullptr;
  // A lookup counts as a use and moves the entry to the front, away from eviction.
  d.order.splice(d.order.begin(), d.order, found->second);
  return found->second->second;
}

int32_t WDLObHistCache::GetMaxHist() const { return m_impl->maxHist; }

int32_t WDLObHistCache::GetCount() const { return static_cast<int32_t>(m_impl->order.size()); }

void WDLObHistCache::RemoveAll() {
  Impl& d = *m_impl;
  // The entries leave the cache before any object is deleted, so a destructor that calls back
  // finds it empty.
  auto entries = std::move(d.order);
  d.order.clear();
  d.index.clear();
  for (const auto& e : entries) d.Release(e.second);
}

BOOL WDLObHistCache::NeedsRebuild(int32_t maxHist, int32_t buckets) const {
  return (maxHist != m_impl->askedMaxHist || buckets != m_impl->askedBuckets) ? TRUE : FALSE;
}
