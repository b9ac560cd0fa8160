// Example texts of the QuickSearch box and of each Advanced option: the registry's, and those of the
// profile file (section "XFindSettings"), whose entries a companion list remembers so that a reload
// replaces them instead of piling them up.
#include <lumera/component/lumera_component.h>

#include <plat/sys/profile.h>
#include <plat/text/ansi.h>
#include <plat/text/format.h>

#include <algorithm>

namespace lumera {

namespace {

constexpr const char* kProfileSection = "XFindSettings";
constexpr DWORD kExampleBufferSize = 512;  // 511 characters and the terminator
constexpr int32_t kExampleSlots = 10;

bool SameText(const CString& a, const CString& b) { return plat::collate_no_case(a.view(), b.view()) == 0; }

bool Contains(const LumeraStringList& list, const CString& text) {
  return std::any_of(list.begin(), list.end(), [&](const CString& e) { return SameText(e, text); });
}

void RemoveAll(LumeraStringList& list, const LumeraStringList& gone) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const CString& e) { return Contains(gone, e); }), list.end());
}

CString ProfileExample(const std::string& file, const std::string& key) {
  char buffer[kExampleBufferSize] = {};
  GetPrivateProfileStringA(kProfileSection, key.c_str(), "", buffer, kExampleBufferSize, file.c_str());
  return CString(buffer);
}

// One list of offered texts and its companion list of profile entries. `onFirst` runs once, before the
// first profile value is taken. Answers the number of values the list already held.
template <typename KeyName, typename OnFirst>
int32_t MergeProfileExamples(const std::string& file, KeyName keyName, LumeraStringList& list,
                             LumeraStringList& companion, OnFirst onFirst) {
  int32_t duplicates = 0;
  bool first = true;
  for (int32_t k = 0; k < kExampleSlots; ++k) {
    CString value = ProfileExample(file, keyName(k));
    if (value.IsEmpty()) continue;
    if (first) {
      RemoveAll(list, companion);
      companion.clear();
      onFirst();
      first = false;
    }
    companion.erase(std::remove_if(companion.begin(), companion.end(), [&](const CString& e) { return SameText(e, value); }),
                    companion.end());
    companion.insert(companion.begin(), value);
    if (Contains(list, value))
      ++duplicates;
    else
      list.insert(list.begin(), value);
  }
  return duplicates;
}

}  // namespace

void CLumeraComponent::LoadFieldExamples(bool resetHistory) {
  if (m_profilePath.empty()) return;
  const CString prompt(LumeraString(kStrTypePlacePrompt));
  LumeraStringList& list = m_searchTexts.quickSearch;
  const size_t before = list.size();
  // Clearing the history removes the former examples and the prompt, never a text the user typed.
  auto clearHistory = [&] {
    if (!resetHistory) return;
    LumeraStringList former = m_qsExamples;
    former.push_back(prompt);
    RemoveAll(list, former);
  };
  const int32_t duplicates = MergeProfileExamples(
      m_profilePath, [](int32_t k) { return plat::format("QSEXAMPLE%02d", k); }, list, m_qsIniExamples, clearHistory);
  if (duplicates > 0 && static_cast<size_t>(duplicates) >= before && !prompt.IsEmpty()) list.push_back(prompt);
  for (size_t n = 1; n < m_advOptions.size(); ++n) {
    LumeraAdvOption* option = m_advOptions[n].get();
    if (!option) continue;
    MergeProfileExamples(
        m_profilePath, [&](int32_t k) { return plat::format("AdvOption%02d_Example%02d", option->number, k); },
        option->history, option->iniExamples, [] {});
  }
}

void CLumeraComponent::RestoreQuickSearchExamples() {
  m_searchTexts.quickSearch = m_qsExamples;
  m_qsIniExamples.clear();
}

void CLumeraComponent::RestoreOptionExamples() {
  for (std::unique_ptr<LumeraAdvOption>& option : m_advOptions) {
    if (!option) continue;
    option->currentExample.Empty();
    option->history = option->examples;
    option->iniExamples.clear();
  }
}

}  // namespace lumera
