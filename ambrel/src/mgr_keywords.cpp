// Ignore words, the keyword dictionary and the keyword search over types.
#include <ambrel/qvl_mgr.h>
#include <plat/text/ansi.h>
#include <plat/text/format.h>

#include <algorithm>

#include "mgr_internal.h"

namespace {

// Builds a sorted dictionary from keyword to types and answers keyword searches over it. The
// dictionary and the ignore words live in the type store, which the managers share, so each is
// loaded once per store under its own flag. A search makes sure the dictionary exists, cuts the
// words into or-groups, collects and intersects the types of each group, and then filters, sorts
// and reports them with the keywords that led to them. Ignore words have to be loaded before the
// dictionary is built, because they are left out at that moment. The binary searches and the early
// stop of the prefix walk rest on both lists staying in the no-case collation order of this
// helper.
int coll(const CString& a, const CString& b) { return plat::collate_no_case(a.view(), b.view()); }

// Index of the first ignore word that does not sort before `word`.
int32_t lower_bound_words(const CStringArray& words, const CString& word) {
  // Halves the range [lo, hi) until it is empty. With "and", "of", "the" and the word "of": mid 1
  // is not less, so hi = 1; mid 0 is less, so lo = 1, the index returned. A word after the last
  // one yields GetSize(), so callers test the index before reading there.
  int32_t lo = 0, hi = words.GetSize();
  while (lo < hi) {
    int32_t mid = (lo + hi) / 2;
    if (coll(words[mid], word) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

void CQVLMgr::CacheFileIgnoreKeys(const char* folder) {
  // An empty folder returns before the flag is set, so a later call with a real folder can still
  // load the list.
  if (!m_pTypeMgr || m_pTypeMgr->m_bIgnoreWordsLoaded) return;
  if (!folder || !*folder) return;
  QVTypeMgr& store = *m_pTypeMgr;
  // Set before the file is opened: a folder without the file counts as loaded with no ignore
  // words, and it is not tried again.
  store.m_bIgnoreWordsLoaded = true;
  CString path(folder);
  ambrel::detail::append_separator(path);
  path += "ignorekeys.tab";
  CStdioFile file;
  if (!ambrel::detail::open_text_file(path, file)) return;
  CString line;
  while (file.ReadString(line)) {
    line.Trim();
    // Blank lines and lines starting with ";" hold no word.
    if (line.IsEmpty() || line[0] == ';') continue;
    // Inserting at the lower bound keeps the list sorted while it grows, and the same position
    // shows a duplicate, whatever its case.
    int32_t at = lower_bound_words(store.m_ignoreWords, line);
    if (at < store.m_ignoreWords.GetSize() && coll(store.m_ignoreWords[at], line) == 0) continue;
    store.m_ignoreWords.InsertAt(at, line);
  }
}

bool CQVLMgr::IsIgnoreWord(const char* word) const {
  if (!m_pTypeMgr || !word) return false;
  const CStringArray& words = m_pTypeMgr->m_ignoreWords;
  CString w(word);
  int32_t at = lower_bound_words(words, w);
  return at < words.GetSize() && coll(words[at], w) == 0;
}

void CQVLMgr::InitTypeKeywords() {
  if (!m_pTypeMgr || m_pTypeMgr->m_bKeywordsBuilt) return;
  QVTypeMgr& store = *m_pTypeMgr;
  // Keywords of types that join the hierarchy after this point are not picked up here while the
  // flag stays set.
  store.m_bKeywordsBuilt = true;
  for (int32_t i = 0; i < store.m_hier.GetSize(); ++i) {
    CQVLType* t = store.m_hier[i];
    if (!t) continue;
    for (int32_t k = 0; k < t->m_keywords.GetSize(); ++k) AddKeyToTypeDictionary(t->m_keywords[k], t);
  }
}

void CQVLMgr::AddKeyToTypeDictionary(const char* keyword, CQVLType* type) {
  // Ignore words are refused here, which is why searches have to skip them too: with all words
  // required, a word that can have no record would empty the result.
  if (!m_pTypeMgr || !type || !keyword || !*keyword || IsIgnoreWord(keyword)) return;
  auto& dict = m_pTypeMgr->m_keywords;
  CString key(keyword);
  int32_t lo = 0, hi = dict.GetSize();
  while (lo < hi) {
    int32_t mid = (lo + hi) / 2;
    if (coll(dict[mid]->m_strKeyword, key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  // One record per keyword, compared without case: "Park" and "PARK" share a record, which keeps
  // the spelling that came first.
  if (lo < dict.GetSize() && coll(dict[lo]->m_strKeyword, key) == 0) {
    dict[lo]->AddType(type);
    return;
  }
  auto* rec = new QVLKeywordRec;
  rec->m_strKeyword = key;
  rec->AddType(type);
  dict.InsertAt(lo, rec);
}

int32_t CQVLMgr::CheckKey(const char* key, const char* candidate, BOOL substring, int32_t& past) {
  if (!key || !*key || !candidate) return 0;
  std::string_view k(key), c(candidate);
  // Prefix test: the key is compared with as many leading characters of the candidate. "park"
  // matches "PARKING" through "PARK". A key that sorts after the candidate, such as "school"
  // against "PARK", sets `past`, telling the caller that a match may still follow in the sorted
  // dictionary.
  if (!substring) {
    int r = plat::collate_no_case(k, c.substr(0, k.size()));
    past = r > 0 ? 1 : 0;
    return r == 0 ? 1 : 0;
  }
  // The substring test folds both sides byte by byte instead of collating, and leaves `past` as it
  // was, since the order of the dictionary says nothing about where a substring turns up.
  std::string lk, lc;
  for (char ch : k) lk += static_cast<char>(plat::ansi_lower(static_cast<unsigned char>(ch)));
  for (char ch : c) lc += static_cast<char>(plat::ansi_lower(static_cast<unsigned char>(ch)));
  return lc.find(lk) != std::string::npos ? 1 : 0;
}

void CQVLMgr::FilterHiddenTypes(CQVLTypeArray& types, const CQVLTypeFilter* filter) const {
  if (!filter) return;
  // Runs from the end because RemoveAt moves the later entries down; a forward loop would skip the
  // one after each removal. Types for which the filter has no setting stay.
  for (int32_t i = types.GetSize() - 1; i >= 0; --i) {
    CQVLType* t = types[i];
    if (!t) continue;
    int32_t found = 0;
    QVLTypeFilterValue v = filter->GetSetting(t->GetFC(), FALSE, 0, found);
    if (found && v != QVL_FILTER_VISIBLE) types.RemoveAt(i);
  }
}

void CQVLMgr::AssureSettings(CQVLTypeArray& types, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other) const {
  for (int32_t i = types.GetSize() - 1; i >= 0; --i)
    if (!CarriesKinds(types[i], place, spatial, spatial3D, other)) types.RemoveAt(i);
}

// One search without or-groups. Ignore words are dropped first: they are not in the dictionary, and a
// prefix walk would otherwise match an unrelated keyword ("the" finding THEATER).
void CQVLMgr::FindTypesForOneGroup(const CStringArray& wordsIn, CQVLTypeArray& types, CStringArray& keywords,
                                   BOOL anyWord, BOOL substring, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other,
                                   const CQVLTypeFilter* filter) {
  types.RemoveAll();
  keywords.RemoveAll();
  if (!m_pTypeMgr) return;
  const auto& dict = m_pTypeMgr->m_keywords;
  CStringArray noted;
  CQVLTypeArray result;
  // Marks that no word has counted yet. The first word that counts supplies the starting set;
  // intersecting with the still empty result would lose everything.
  bool first = true;
  for (int32_t w = 0; w < wordsIn.GetSize(); ++w) {
    const CString& word = wordsIn[w];
    if (word.IsEmpty() || IsIgnoreWord(word)) continue;
    CQVLTypeArray wordTypes;
    for (int32_t i = 0; i < dict.GetSize(); ++i) {
      int32_t past = 0;
      int32_t match = CheckKey(word, dict[i]->m_strKeyword, substring, past);
      if (match) {
        noted.Add(dict[i]->m_strKeyword);
        for (int32_t k = 0; k < dict[i]->m_types.GetSize(); ++k) wordTypes.Add(dict[i]->m_types[k]);
        // A prefix search takes the first matching record alone, while a substring search goes
        // through the whole dictionary.
        if (!substring) break;
        continue;
      }
      // No match and the key does not sort after this keyword: the sorted dictionary has passed
      // the place where a match could be.
      if (!substring && !past) break;
    }
    if (anyWord) {
      result.Append(wordTypes);
      continue;
    }
    if (first) {
      result.Copy(wordTypes);
      first = false;
    } else {
      // Keeps the types found for every word so far. If "city" gives A and B and "park" gives B
      // and C, only B remains; with anyWord the result would be A, B and C.
      CQVLTypeArray kept;
      for (int32_t i = 0; i < result.GetSize(); ++i) {
        bool in = false;
        for (int32_t k = 0; k < wordTypes.GetSize() && !in; ++k) in = wordTypes[k] == result[i];
        if (in) kept.Add(result[i]);
      }
      result.Copy(kept);
    }
    // No later word can add to an empty intersection. Both outputs were emptied at the start, so
    // they are returned empty.
    if (result.GetSize() == 0) return;
  }
  // Appending word by word, or matching several keywords of one type by substring, can list a type
  // more than once.
  RemoveDuplicates(result);
  FilterHiddenTypes(result, filter);
  AssureSettings(result, place, spatial, spatial3D, other);
  std::stable_sort(QVLTypesBegin(result), QVLTypesEnd(result),
                   [](const CQVLType* a, const CQVLType* b) { return QVLTypeNameOrder(a, b) < 0; });
  types.Copy(result);
  // Sorted because the intersection below walks two sorted lists. It keeps just those noted
  // keywords that belong to a type which survived the filters.
  SortUniqueStrings(noted);
  for (int32_t i = 0; i < types.GetSize(); ++i) {
    CStringArray common;
    QVLSortedStringArrayNoCaseIntersection(types[i]->m_keywords, noted, common);
    keywords.Append(common);
  }
  SortAndRemoveStringArrayDuplicates(keywords);
}

void CQVLMgr::FindTypesForKeywords(const CStringArray& words, CQVLTypeArray& types, CStringArray& keywords,
                                   BOOL anyWord, BOOL substring, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other,
                                   const CQVLTypeFilter* filter, BOOL orGroups) {
  types.RemoveAll();
  keywords.RemoveAll();
  if (words.GetSize() == 0 || !m_pTypeMgr) return;
  InitTypeKeywords();
  ambrel::detail::AllKindsScope kinds(m_pTypeMgr, place, spatial, spatial3D, other);
  // With anyWord the groups would make no difference, so "or" and "|" go through as ordinary
  // words.
  if (!orGroups || anyWord) {
    FindTypesForOneGroup(words, types, keywords, anyWord, substring, place, spatial, spatial3D, other, filter);
    return;
  }
  CStringArray group;
  auto flush = [&] {
    // The group search empties its outputs first, so each group needs its own arrays, or it would
    // wipe what earlier groups found.
    CQVLTypeArray t;
    CStringArray k;
    FindTypesForOneGroup(group, t, k, FALSE, substring, place, spatial, spatial3D, other, filter);
    types.Append(t);
    keywords.Append(k);
    group.RemoveAll();
  };
  for (int32_t i = 0; i < words.GetSize(); ++i) {
    const CString& w = words[i];
    if (w.CompareNoCase("or") == 0 || w == "|") {
      flush();
      continue;
    }
    group.Add(w);
  }
  // The last group has no separator after it. For "city park or school" the loop flushes "city
  // park", and this call searches "school". An empty group finds nothing.
  flush();
  // Groups are sorted one by one and may share types, so the joined list is made unique and sorted
  // again.
  RemoveDuplicates(types);
  std::stable_sort(QVLTypesBegin(types), QVLTypesEnd(types),
                   [](const CQVLType* a, const CQVLType* b) { return QVLTypeNameOrder(a, b) < 0; });
  SortAndRemoveStringArrayDuplicates(keywords);
}

void CQVLMgr::FilterSettingsForKeywords(const CStringArray& words, const CQVLTypeFilter* filter,
                                        CQVLTypeSettingArray& settings, CStringArray& keywords, BOOL place,
                                        BOOL spatial, BOOL spatial3D, BOOL other, BOOL anyWord, BOOL substring) {
  settings.RemoveAll();
  CQVLTypeArray types;
  // Searches without the filter, so that hidden types stay in the list and are reported with their
  // setting instead of being dropped.
  FindTypesForKeywords(words, types, keywords, anyWord, substring, place, spatial, spatial3D, other, nullptr, FALSE);
  for (int32_t i = 0; i < types.GetSize(); ++i) {
    const uint32_t fc = types[i]->GetFC();
    int32_t found = 0;
    QVLTypeFilterValue v = filter ? filter->GetSetting(fc, TRUE, 0, found) : QVL_FILTER_VISIBLE;
    settings.Add(CQVLTypeSetting(fc, v));
  }
}

void CQVLMgr::DumpStringKeywordDictionary(CString& out) {
  out.Empty();
  // Builds the dictionary if no search has done so yet; each line is then a keyword followed by
  // its type names, separated by tabs.
  InitTypeKeywords();
  if (!m_pTypeMgr) return;
  const auto& dict = m_pTypeMgr->m_keywords;
  for (int32_t i = 0; i < dict.GetSize(); ++i) {
    out += dict[i]->m_strKeyword;
    for (int32_t k = 0; k < dict[i]->m_types.GetSize(); ++k) {
      out += "\t";
      out += dict[i]->m_types[k]->m_strName;
    }
    out += "\n";
  }
}

void CQVLMgr::DumpTraceKeywordDictionary() {
  // Tested first, so that a disabled trace does not cause the dictionary to be built.
  if (!QVLTraceEnabled()) return;
  CString text;
  DumpStringKeywordDictionary(text);
  QVLTrace(text.str());
}
