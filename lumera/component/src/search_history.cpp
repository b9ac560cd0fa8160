// The search history: the QuickSearch list (SAVED_QS_PATTERN_%02d) and each Advanced option's history
// (SAVED_ADV_PATTERN_OPT%02d_%02d, numbered by option number) in SavedSettings.
//
// Saving numbers the entries from 00 without gaps and deletes what an earlier, longer history left
// after them; loading stops at the first missing value, so a stored maximum of any size costs at most
// one read more than there are entries.
#include <lumera/component/lumera_component.h>

#include <plat/text/ansi.h>
#include <plat/text/format.h>

#include <algorithm>

namespace lumera {

namespace {

void RemoveEqual(LumeraStringList& list, const CString& text) {
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const CString& e) { return plat::collate_no_case(e.view(), text.view()) == 0; }),
             list.end());
}

// Entries are written from index max(count - keep, 0), computed without overflow.
size_t FirstKept(size_t count, int64_t keep) {
  int64_t start = static_cast<int64_t>(count) - keep;
  return start <= 0 ? 0 : static_cast<size_t>(start);
}

std::string QsName(int64_t i) { return plat::format("SAVED_QS_PATTERN_%02d", static_cast<int32_t>(i)); }
std::string AdvName(int32_t option, int64_t i) {
  return plat::format("SAVED_ADV_PATTERN_OPT%02d_%02d", option, static_cast<int32_t>(i));
}

// Deletes name(n), name(n + 1), ... up to the first value that is missing.
template <typename Name>
void DeleteFrom(toolkit::CRegistryKey& key, int64_t n, Name name) {
  while (n <= INT32_MAX && key.DeleteValue(name(n).c_str())) ++n;
}

}  // namespace

void CLumeraComponent::LoadSearchHistory(const std::string& keyPath) {
  toolkit::CRegistryKey key;
  const CString prompt(LumeraString(kStrTypePlacePrompt));
  bool anyNew = false;
  const bool exists = key.Exists(HKEY_LOCAL_MACHINE, keyPath.c_str()) && key.Open(HKEY_LOCAL_MACHINE, keyPath.c_str());
  LumeraStringList& list = m_searchTexts.quickSearch;
  if (exists) {
    for (int64_t i = 0; i < m_state.m_MAX_SAVED_HIST_QS; ++i) {
      CString value;
      if (!key.GetString(QsName(i).c_str(), value)) break;
      if (value.IsEmpty()) continue;
      size_t before = list.size();
      RemoveEqual(list, value);
      if (list.size() == before) anyNew = true;
      list.push_back(value);
    }
  }
  if ((m_state.m_MAX_SAVED_HIST_QS <= 0 || !anyNew) && !prompt.IsEmpty()) list.push_back(prompt);
  if (!exists) return;
  for (size_t n = 1; n < m_advOptions.size(); ++n) {
    LumeraAdvOption* option = m_advOptions[n].get();
    if (!option) continue;
    for (int64_t j = 0; j < m_state.m_MAX_SAVED_HIST_ADV; ++j) {
      CString value;
      if (!key.GetString(AdvName(option->number, j).c_str(), value)) break;
      RemoveEqual(option->history, value);
      option->history.push_back(value);
    }
  }
}

void CLumeraComponent::SaveSearchHistory(const std::string& keyPath) {
  toolkit::CRegistryKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, keyPath.c_str())) return;
  const CString prompt(LumeraString(kStrTypePlacePrompt));
  const LumeraStringList& list = m_searchTexts.quickSearch;
  const int64_t prompts = std::count(list.begin(), list.end(), prompt);
  int64_t written = 0;
  for (size_t i = FirstKept(list.size(), int64_t{m_state.m_MAX_SAVED_HIST_QS} + prompts); i < list.size(); ++i) {
    if (list[i].IsEmpty() || list[i] == prompt) continue;
    key.SetString(QsName(written++).c_str(), list[i]);
  }
  DeleteFrom(key, written, QsName);
  for (size_t n = 1; n < m_advOptions.size(); ++n) {
    const LumeraAdvOption* option = m_advOptions[n].get();
    if (!option) continue;
    int64_t j = 0;
    for (size_t i = FirstKept(option->history.size(), m_state.m_MAX_SAVED_HIST_ADV); i < option->history.size(); ++i)
      key.SetString(AdvName(option->number, j++).c_str(), option->history[i]);
    DeleteFrom(key, j, [&](int64_t k) { return AdvName(option->number, k); });
  }
}

}  // namespace lumera
