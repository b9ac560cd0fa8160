// The result-set cache: the host result sets of the searches per tab (QuickSearch 427, Advanced 428)
// and per search key (the QuickSearch hint, the Advanced option), their result types and parse codes,
// the place cursors by hint, and the publishing of the current state into ControlState.
//
// Ownership: the cache holds one reference per stored set and per stored cursor. SetCurrentResultSet
// always consumes the caller's reference: a set that is not kept (no side, a hint that fails the
// strict test, or the set already stored) is released there. A cached set that is released while it
// is the published current set (ControlState.pCurResults) is unpublished at once: the panes read that
// pointer at any time (a refresh, a selection), and until the next publish it would address a freed set.
#include <lumera/component/lumera_component.h>
#include <lumera/component/value_checks.h>

#include <plat/text/format.h>

namespace lumera {

namespace {

uintptr_t OptionKey(const LumeraAdvOption* option) { return reinterpret_cast<uintptr_t>(option); }

// Releases a cached set; when the control state publishes it, the state shows no current results.
void ReleaseCachedSet(ControlState& s, IUnknown* set) {
  if (!set) return;
  if (s.pCurResults == set) {
    s.pCurResults = nullptr;
    s.m_CurResultCount = 0;
  }
  set->Release();
}

template <typename Map>
auto ValueOr0(const Map& map, typename Map::key_type key) -> typename Map::mapped_type {
  auto it = map.find(key);
  return it == map.end() ? typename Map::mapped_type{} : it->second;
}

}  // namespace

CLumeraComponent::ResultCacheSide* CLumeraComponent::CacheSide(int32_t side) {
  if (side == kLumeraTabQuickSearch) return &m_cacheQS;
  if (side == kLumeraTabAdvanced) return &m_cacheAdv;
  return nullptr;
}

const CLumeraComponent::ResultCacheSide* CLumeraComponent::CacheSide(int32_t side) const {
  return const_cast<CLumeraComponent*>(this)->CacheSide(side);
}

int32_t CLumeraComponent::GetCurrentHint(bool strict) const {
  int32_t hint = 0;
  if (m_state.m_TabOfLastResults == kLumeraTabQuickSearch)
    hint = m_state.m_CurrentSearchHintQS;
  else if (m_state.m_TabOfLastResults == kLumeraTabAdvanced)
    hint = m_state.m_CurrentSearchHintAdv;
  return IsValidHintIndex(hint, strict) ? hint : 0;
}

IUnknown* CLumeraComponent::GetCurrentResultSet() const {
  const int32_t tab = m_state.m_TabOfLastResults;
  if (tab == kLumeraTabQuickSearch) return ValueOr0(m_cacheQS.sets, static_cast<uintptr_t>(GetCurrentHint(true)));
  if (tab == kLumeraTabAdvanced) return ValueOr0(m_cacheAdv.sets, OptionKey(GetCurrentAdvOption()));
  return nullptr;
}

int32_t CLumeraComponent::GetCurrentResultCount() const {
  IUnknown* set = GetCurrentResultSet();
  if (!set) return 0;
  plat::ComPtr<IQuorvelFramework_ResultSet> results;
  if (FAILED(set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void())) || !results) return 0;
  LONG count = 0;
  if (FAILED(results->GetCount(&count))) return 0;
  return count;
}

int32_t CLumeraComponent::GetCurrentResultType() const {
  const int32_t tab = m_state.m_TabOfLastResults;
  if (tab == kLumeraTabQuickSearch) return ValueOr0(m_cacheQS.types, static_cast<uintptr_t>(GetCurrentHint(true)));
  if (tab == kLumeraTabAdvanced) return ValueOr0(m_cacheAdv.types, OptionKey(GetCurrentAdvOption()));
  return 0;
}

int32_t CLumeraComponent::GetParseCode(int32_t side) const {
  if (side == 0) side = m_state.m_TabOfLastResults;
  if (side == kLumeraTabQuickSearch) {
    const int32_t hint = m_state.m_CurrentSearchHintQS;
    return IsValidHintIndex(hint, true) ? ValueOr0(m_cacheQS.parseCodes, static_cast<uintptr_t>(hint)) : 0;
  }
  if (side == kLumeraTabAdvanced) return ValueOr0(m_cacheAdv.parseCodes, OptionKey(GetCurrentAdvOption()));
  return 0;
}

void CLumeraComponent::SetCurrentResultSet(IUnknown* set) {
  const int32_t tab = m_state.m_TabOfLastResults;
  bool kept = false;
  ResultCacheSide* side = nullptr;
  uintptr_t key = 0;
  if (tab == kLumeraTabQuickSearch && GetCurrentHint(true) != 0) {
    side = &m_cacheQS;
    key = static_cast<uintptr_t>(GetCurrentHint(true));
  } else if (tab == kLumeraTabAdvanced) {
    side = &m_cacheAdv;
    key = OptionKey(GetCurrentAdvOption());
  }
  if (side) {
    IUnknown*& slot = side->sets[key];
    if (slot != set) {
      ReleaseCachedSet(m_state, slot);
      slot = set;
      kept = true;
    }
  }
  // 2. The result type of the first item.
  int32_t type = 0;
  if (set) {
    plat::ComPtr<IQuorvelFramework_ResultSet> results;
    LONG count = 0;
    if (SUCCEEDED(set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void())) && results &&
        SUCCEEDED(results->GetCount(&count)) && count >= 1) {
      plat::ComPtr<IUnknown> item;
      plat::ComPtr<IQuorvelFramework_ResultItem> first;
      LONG value = 0;
      if (SUCCEEDED(results->GetItem(0, item.put())) && item &&
          SUCCEEDED(item->QueryInterface(IID_IQuorvelFramework_ResultItem, first.put_void())) && first &&
          SUCCEEDED(first->GetResultType(&value)))
        type = value;
    }
  }
  SetCurrentResultType(type);
  // 3. The side's sort field and field order text.
  int32_t* sortField = tab == kLumeraTabQuickSearch ? &m_state.m_nCurrentSortFieldQS : &m_state.m_nCurrentSortFieldAdv;
  CString* order = tab == kLumeraTabQuickSearch ? &m_resultFieldOrderQS : &m_resultFieldOrderAdv;
  *sortField = -1;
  order->Empty();
  // 4. The set's own field order.
  if (set) {
    plat::ComPtr<IQuorvelFramework_ItemSet> itemSet;
    Bstr text;
    if (SUCCEEDED(set->QueryInterface(IID_IQuorvelFramework_ItemSet, itemSet.put_void())) && itemSet &&
        SUCCEEDED(itemSet->GetFieldOrder(text.put()))) {
      *order = text.ToCString();
      const int comma = order->Find(',');
      const CString first = comma < 0 ? *order : order->Left(comma);
      const plat::ScanLong32 field = plat::scan_long32(first.view());
      if (field.any_digits) *sortField = field.value;
    }
  }
  if (!kept && set) set->Release();
}

void CLumeraComponent::SetCurrentResultType(int32_t type) {
  if (GetCurrentHint(true) == 0) return;
  if (m_state.m_TabOfLastResults == kLumeraTabQuickSearch)
    m_cacheQS.types[static_cast<uintptr_t>(GetCurrentHint(true))] = type;
  else if (m_state.m_TabOfLastResults == kLumeraTabAdvanced)
    m_cacheAdv.types[OptionKey(GetCurrentAdvOption())] = type;
}

void CLumeraComponent::SetCurrentParseCode(int32_t code) {
  if (GetCurrentHint(true) == 0) return;
  if (m_state.m_TabOfLastResults == kLumeraTabQuickSearch)
    m_cacheQS.parseCodes[static_cast<uintptr_t>(GetCurrentHint(true))] = code;
  else if (m_state.m_TabOfLastResults == kLumeraTabAdvanced && GetCurrentAdvOption())
    m_cacheAdv.parseCodes[OptionKey(GetCurrentAdvOption())] = code;
}

void CLumeraComponent::SetPlaceCursor(int32_t side, IUnknown* cursor) {
  ResultCacheSide* cache = CacheSide(side);
  if (!cache) return;
  IUnknown*& slot = cache->cursors[GetCurrentHint(true)];
  if (slot == cursor) return;
  if (cursor) cursor->AddRef();
  if (slot) slot->Release();
  slot = cursor;
}

IUnknown* CLumeraComponent::PlaceCursor(int32_t side, int32_t hint) const {
  const ResultCacheSide* cache = CacheSide(side);
  return cache ? ValueOr0(cache->cursors, hint) : nullptr;
}

void CLumeraComponent::ReleasePlaceCursors() {
  for (ResultCacheSide* side : {&m_cacheQS, &m_cacheAdv}) {
    for (auto& [hint, cursor] : side->cursors)
      if (cursor) cursor->Release();
    side->cursors.clear();
  }
}

void CLumeraComponent::ClearQuickSearchResults(int32_t hint) {
  const auto key = static_cast<uintptr_t>(hint);
  if (auto it = m_cacheQS.sets.find(key); it != m_cacheQS.sets.end() && it->second) {
    ReleaseCachedSet(m_state, it->second);
    it->second = nullptr;
  }
  m_cacheQS.types[key] = 0;
  m_cacheQS.parseCodes[key] = 0;
}

void CLumeraComponent::ClearAdvancedResults(LumeraAdvOption* option) {
  if (!option) return;
  const uintptr_t key = OptionKey(option);
  if (auto it = m_cacheAdv.sets.find(key); it != m_cacheAdv.sets.end() && it->second) {
    ReleaseCachedSet(m_state, it->second);
    it->second = nullptr;
  }
  m_cacheAdv.types[key] = 0;
  m_cacheAdv.parseCodes[key] = 0;
}

void CLumeraComponent::ResetSortFlags() { std::fill(m_sortFlags.begin(), m_sortFlags.end(), uint8_t{0}); }

// all: every cached set of both sides (FinalRelease, host data changes); the place cursors stay.
void CLumeraComponent::ClearCurrentResults(bool all) {
  ResetSortFlags();
  if (!all) {
    if (m_state.m_TabOfLastResults == kLumeraTabQuickSearch)
      ClearQuickSearchResults(GetCurrentHint(true));
    else if (m_state.m_TabOfLastResults == kLumeraTabAdvanced)
      ClearAdvancedResults(GetCurrentAdvOption());
    return;
  }
  for (ResultCacheSide* side : {&m_cacheQS, &m_cacheAdv}) {
    for (auto& [key, set] : side->sets) ReleaseCachedSet(m_state, set);
    side->sets.clear();
    side->types.clear();
    side->parseCodes.clear();
  }
}

void CLumeraComponent::PublishResultState() {
  ControlState& s = m_state;
  s.pCurResults = GetCurrentResultSet();
  s.m_CurResultType = GetCurrentResultType();
  s.m_CurResultCount = GetCurrentResultCount();
  s.m_CurParseResultCodeQS = GetParseCode(kLumeraTabQuickSearch);
  s.m_CurParseResultCodeAdv = GetParseCode(kLumeraTabAdvanced);
  s.m_CurParseResultCode = GetParseCode(0);
}

}  // namespace lumera
