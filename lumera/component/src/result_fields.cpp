// The result list's side of the component: field names (code 31), field texts (code 9), which fields a
// search hint can fill (code 17), paging of place results (code 18) and the QuickSearch pre-test (codes
// 23 and 24). Names are asked of the host's result-field service once per field and kept for as long as
// the component lives.
#include <lumera/component/lumera_component.h>
#include <lumera/component/value_checks.h>

#include <plat/com/bstr.h>

namespace lumera {

namespace {

// The capability a hint of the limited set needs for a field; 0 when the field needs none.
LONG FieldCapability(int32_t field) {
  switch (field) {
    case 4: case 25: case 27: case 28: case 39: case 40: return 4;
    case 5: case 26: case 41: return 1;
    case 6: return 7;
    case 32: return 5;
    case 33: case 45: return 8;
    case 38: return 9;
    default: return 0;
  }
}

bool HintWithLimitedFields(int32_t hint) {
  switch (hint) {
    case 2: case 3: case 13: case 14: case 15: case 16: case 20: case 21: case 22: case 23: case 25: case 26:
      return true;
    default: return false;
  }
}

}  // namespace

CString CLumeraComponent::GetResultFieldName(int32_t field) {
  if (!IsValidResultField(field)) return CString();
  CString& name = m_fieldNames[static_cast<size_t>(field)];
  if (!name.IsEmpty()) return name;
  // One request fills every entry still empty.
  if (auto* fields = svc<IQuorvelFramework_HostService13>(kSvcHostService13)) {
    for (int32_t f = 0; f <= kMaxResultField; ++f) {
      CString& entry = m_fieldNames[static_cast<size_t>(f)];
      if (!entry.IsEmpty()) continue;
      Bstr answer;
      if (SUCCEEDED(fields->GetFieldName(f, answer.put()))) entry = answer.ToCString();
    }
  }
  return name;
}

BSTR CLumeraComponent::GetResultFieldText(int32_t column, IUnknown* item) {
  if (column < 0 || static_cast<size_t>(column) >= m_fieldTypes.size() || !item) return nullptr;
  auto* results = svc<IQuorvelFramework_HostService9>(kSvcHostService9);
  if (!results) return nullptr;
  Bstr text;
  if (FAILED(results->GetFieldText(m_fieldTypes[static_cast<size_t>(column)], item, text.put()))) return nullptr;
  return text.Detach();
}

int32_t CLumeraComponent::HintHasField(int32_t hint, int32_t field) {
  if (!HintWithLimitedFields(hint)) return 1;
  const LONG capability = FieldCapability(field);
  if (capability == 0) return 1;
  auto* places = svc<IQuorvelFramework_HostService10>(kSvcHostService10);
  if (!places) return 1;
  SHORT flag = 0;
  if (FAILED(places->QueryCapability(capability, &flag))) return 1;
  return flag != 0 ? 1 : 0;
}

uint32_t CLumeraComponent::HintRequestFlags(int32_t hint) const {
  if (hint >= 0 && hint < kHintCount) {
    if (const std::optional<uint32_t>& own = m_hints[static_cast<size_t>(hint)].requestFlags) return *own;
  }
  return static_cast<uint32_t>(m_state.m_DefaultRequestFlags);
}

void CLumeraComponent::BrowseResults(int32_t step, bool quickSearch) {
  ControlState& s = m_state;
  // 1.
  ClearCurrentResults(false);
  s.m_bCanBrowsePlacenameForward = 0;
  s.m_bCanBrowsePlacenameBackward = 0;
  // 2.
  const int32_t hint = GetCurrentHint(true);
  const uint32_t flags = HintRequestFlags(hint);
  // 3.
  IUnknown* cursor = PlaceCursor(quickSearch ? kLumeraTabQuickSearch : kLumeraTabAdvanced, hint);
  if (cursor) {
    plat::ComPtr<IUnknown> keep(cursor);
    // 4. The next page is a new result set: it becomes the side's current set (the host's answer would
    // otherwise be dropped, and the browse would show nothing).
    if (auto* results = svc<IQuorvelFramework_HostService9>(kSvcHostService9)) {
      IUnknown* page = nullptr;
      results->BrowsePlaces(cursor, step, &page, static_cast<LONG>(flags),
                            static_cast<IQuorvelFramework_ProgressSink*>(this), hint);
      if (page) SetCurrentResultSet(page);
    }
    // 5.
    SetBrowseFlags(cursor);
  }
  // 6.
  PublishResultState();
}

bool CLumeraComponent::MatchQuickSearchText(LONG* value, LONG* count) {
  ControlState& s = m_state;
  const bool quickSearch = s.m_TabOfLastResults == kLumeraTabQuickSearch;
  *value = -1;
  *count = 0;
  IUnknown* set = GetCurrentResultSet();
  if (!set) return false;
  CString text;
  if (quickSearch) {
    if (!m_searchTexts.quickSearch.empty()) text = m_searchTexts.quickSearch.back();
  } else if (LumeraAdvOption* option = GetCurrentAdvOption(); option && !option->history.empty()) {
    text = option->history.back();
  }
  auto* fields = svc<IQuorvelFramework_HostService13>(kSvcHostService13);
  if (!fields) return false;
  Bstr input(text);
  return SUCCEEDED(fields->MatchText(input, set, GetCurrentHint(true), quickSearch ? -1 : 0, value, count));
}

int32_t CLumeraComponent::TestQuickSearchText() {
  LONG value = -1, count = 0;
  const int32_t found = MatchQuickSearchText(&value, &count) && count > 0 ? 1 : 0;
  if (m_state.m_TabOfLastResults == kLumeraTabQuickSearch) m_state.m_CurQS_SomeSuccess = found;
  return found;
}

int32_t CLumeraComponent::GetQuickSearchValue() {
  LONG value = -1, count = 0;
  return MatchQuickSearchText(&value, &count) && count >= 2 ? static_cast<int32_t>(value) : -1;
}

}  // namespace lumera
