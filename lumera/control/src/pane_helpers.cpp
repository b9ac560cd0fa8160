// CLumeraControl: the small helpers the panes call (texts of the last search, sort flags, region
// magnifications, the texts of a result object).
#include <lumera/control/lumera_control.h>

#include <plat/com/bstr.h>
#include <typelibs/host/framework.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace lumera {

namespace {
// Supplies the panes with texts and magnification limits, mostly drawn from the borrowed
// ControlState. The methods that use the state test it, and the pointers they follow in it, before
// reading; without them a text comes back empty and a magnification stays unchanged.
// GetObjectTexts needs no state: it builds the region key from a result item, and the two region
// methods look such a key up in their tables.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

// The tab that produced the last results decides the source; any other tab gives empty text.
// Trailing blanks and commas are cut in both cases.
CString CLumeraControl::GetLastSearchText() {
  std::string text;
  if (state_) {
    if (state_->m_TabOfLastResults == kLumeraTabQuickSearch && state_->m_strInputDisplayForLastResults) {
      const char* buffer = state_->m_strInputDisplayForLastResults;
      // The bounded length keeps the read inside the buffer even if no null character ends it.
      text.assign(buffer, strnlen(buffer, kInputDisplayBufferSize));
    } else if (state_->m_TabOfLastResults == kLumeraTabAdvanced && state_->m_CurrentSearchAdvOption) {
      text = static_cast<const char*>(state_->m_CurrentSearchAdvOption->inputDisplay);
      // Drops the separators left in front when leading parts are empty: ", Main St" becomes "Main
      // St".
      size_t start = 0;
      while (start < text.size() && IsSpace(text[start])) ++start;
      while (start < text.size() && text[start] == ',') ++start;
      while (start < text.size() && IsSpace(text[start])) ++start;
      text.erase(0, start);
    }
  }
  while (!text.empty() && (IsBlank(text.back()) || text.back() == ',')) text.pop_back();
  return CString(text.c_str(), static_cast<int>(text.size()));
}

CString CLumeraControl::GetLastResultsTabText() {
  if (!state_ || !InPlaceActive()) return CString();
  // The tab number doubles as the id of its button, so 428 fetches the caption of the Advanced
  // tab.
  HWND button = GetDlgItem(m_hWnd, state_->m_TabOfLastResults);
  if (!button) return CString();
  char buffer[1000] = {};
  GetWindowTextA(button, buffer, static_cast<int>(sizeof(buffer)));
  return CString(buffer);
}

void CLumeraControl::ClearSortFlags() {
  // Overwrites the entries but keeps their number.
  if (state_ && state_->parSort) std::fill(state_->parSort->begin(), state_->parSort->end(), uint8_t{0});
}

void CLumeraControl::ApplyRegionMinMag(int32_t* magnification, const std::string& region) {
  if (!magnification || !state_ || !state_->pMapCCAAAtoMinMag) return;
  const auto it = state_->pMapCCAAAtoMinMag->find(region);
  // Only ever raises the value: with 8 in the table, 5 becomes 8 and 10 stays. An unknown region
  // or an entry outside 0 to 31 changes nothing.
  if (it != state_->pMapCCAAAtoMinMag->end() && it->second >= 0 && it->second <= 31 && it->second > *magnification)
    *magnification = it->second;
}

void CLumeraControl::ApplyRegionMaxMag(int32_t* magnification, const std::string& region) {
  if (!magnification || !state_ || !state_->pMapCCAAAtoMaxMag) return;
  const auto it = state_->pMapCCAAAtoMaxMag->find(region);
  // The mirror image, which only lowers: with 12 in the table, 15 becomes 12 and 9 stays.
  if (it != state_->pMapCCAAAtoMaxMag->end() && it->second >= 0 && it->second <= 31 && it->second < *magnification)
    *magnification = it->second;
}

CString CLumeraControl::GetObjectTexts(IUnknown* object) {
  if (!object) return CString();
  plat::ComPtr<IQuorvelFramework_ResultItem> item;
  if (FAILED(object->QueryInterface(IID_IQuorvelFramework_ResultItem, item.put_void())) || !item) return CString();
  BSTR name = nullptr, detail = nullptr;
  // A failed call may still have left a string behind, so it is freed and the pointer nulled;
  // otherwise the SysFreeString at the end would free it twice.
  if (FAILED(item->GetCountryCode(&name))) {
    SysFreeString(name);
    name = nullptr;
  }
  if (FAILED(item->GetRegionCode(&detail))) {
    SysFreeString(detail);
    detail = nullptr;
  }
  std::string out;
  // Without a country code the region is dropped too, and the answer is empty.
  if (name && SysStringLen(name) > 0) out = plat::bstr_to_cp1252(name) + plat::bstr_to_cp1252(detail);
  SysFreeString(name);
  SysFreeString(detail);
  return CString(out.c_str(), static_cast<int>(out.size()));
}

}  // namespace lumera
