// The texts of a result for the map, the speech and the route: its name and detail text from the host's
// result service, the information text of the current hint's fields, and the text of a result that the
// component shows on the map, asked by its 16-bit map-object id.
#include <lumera/component/lumera_component.h>
#include <lumera/component/value_checks.h>

#include <plat/com/bstr.h>

namespace lumera {

// Mode 1 builds one text from the fields listed for the current hint and leaves detail empty;
// other modes ask the host for item texts 0 and 1. Both outputs are cleared first, so a null item,
// a missing service or a failed call leaves empty strings.
void CLumeraComponent::ResultTexts(IUnknown* item, int32_t mode, std::string* name, std::string* detail) {
  name->clear();
  detail->clear();
  if (!item) return;
  if (mode == 1) {
    const int32_t hint = GetCurrentHint(true);
    auto it = m_hintFields.find(hint);
    if (it == m_hintFields.end()) return;
    std::string info;
    auto* results = svc<IQuorvelFramework_HostService9>(kSvcHostService9);
    for (int32_t field : it->second) {
      if (!IsValidResultField(field) || !results) continue;
      const CString fieldName = GetResultFieldName(field);
      Bstr text;
      if (fieldName.IsEmpty() || FAILED(results->GetFieldText(field, item, text.put())) || text.empty()) continue;
      // The break goes in before a line, not after it, so skipped fields leave no blank lines and
      // the text has no trailing break.
      if (!info.empty()) info += "\r\n";
      info += std::string(static_cast<const char*>(fieldName)) + ": " + text.ToString();
    }
    *name = info;
    return;
  }
  auto* results = svc<IQuorvelFramework_HostService9>(kSvcHostService9);
  if (!results) return;
  Bstr first, second;
  if (SUCCEEDED(results->GetItemText(item, 0, first.put()))) *name = first.ToString();
  if (SUCCEEDED(results->GetItemText(item, 1, second.put()))) *detail = second.ToString();
}

std::string CLumeraComponent::ResultText(IUnknown* item) {
  std::string name, detail;
  ResultTexts(item, 0, &name, &detail);
  // "A" and "B" give "A, B"; a detail without a name stands alone, with no leading comma.
  if (!detail.empty()) name += (name.empty() ? "" : ", ") + detail;
  return name;
}

// The id packs three parts: bit 15 picks the Advanced side, bits 10-14 hold the hint or option
// number, bits 0-9 the item index. So 0x8C05 means Advanced option 3, item 5.
HRESULT CLumeraComponent::GetObjectText(SHORT id, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  return plat::com_guard([&]() -> HRESULT {
    const uint16_t bits = static_cast<uint16_t>(id);
    const bool advanced = (bits & 0x8000) != 0;
    const int32_t key = (bits >> 10) & 0x1F;
    const LONG index = bits & 0x3FF;
    IUnknown* set = nullptr;
    if (!advanced) {
      if (!IsValidHintIndex(key, true)) return E_FAIL;
      auto it = m_cacheQS.sets.find(static_cast<uintptr_t>(key));
      if (it != m_cacheQS.sets.end()) set = it->second;
    } else {
      // Advanced sets are keyed by the option object's address, so the number must first be
      // resolved to its option; the first match decides, even when it has no set.
      for (const auto& option : m_advOptions) {
        if (!option || option->number != key) continue;
        auto it = m_cacheAdv.sets.find(reinterpret_cast<uintptr_t>(option.get()));
        if (it != m_cacheAdv.sets.end()) set = it->second;
        break;
      }
    }
    if (!set) return E_FAIL;
    plat::ComPtr<IQuorvelFramework_ResultSet> results;
    plat::ComPtr<IUnknown> item;
    if (FAILED(set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void())) || !results ||
        FAILED(results->GetItem(index, item.put())) || !item)
      return E_FAIL;
    *text = Bstr(ResultText(item.get())).Detach();
    return S_OK;
  });
}

}  // namespace lumera
