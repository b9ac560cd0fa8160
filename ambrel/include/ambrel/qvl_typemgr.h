// QVTypeMgr: the shared type store of the process (one instance, created by the first location manager
// and deleted with the last; CQVLMgr::m_pTypeMgr). It owns the type records (each exactly once, through
// the FC map), the keyword records, and the indexes over them.
//
// Single-threaded as the library is: the store and its all-kinds switch are read and changed on the
// caller's thread without locks.
#pragma once

#include <ambrel/qvl_export.h>
#include <ambrel/qvl_type.h>
#include <ambrel/qvl_util.h>
#include <plat/mfc/cmap.h>
#include <plat/mfc/collections.h>
#include <plat/mfc/cstring.h>

#include <cstdint>

inline constexpr UINT QVL_TYPE_MAP_BUCKETS = 1423;

class AMBREL_API QVTypeMgr {
 public:
  QVTypeMgr();
  ~QVTypeMgr();
  QVTypeMgr(const QVTypeMgr&) = delete;
  QVTypeMgr& operator=(const QVTypeMgr&) = delete;

  // Deletes every type record once and empties every index, list, root list and the keyword dictionary;
  // the maps are sized to 1423 buckets again. The ignore words stay.
  void ClearTypes();
  void ClearIcons() {}
  void ClearBitmaps() {}
  void DeleteKeywordDictionary();
  // Removes the record from every index, list, root list, children array and keyword record (the record
  // itself is not deleted).
  void Unlink(CQVLType* type);
  // Changes to the set of types; managers rebuild their caches when it moved on.
  void Touch();
  uint64_t GetGeneration() const { return m_nGeneration; }

  CQVLTypeCodeMap m_codeMap;
  CQVLTypeFCMap m_fcMap;
  CQVLTypeArray m_roots;
  CQVLTypeArray m_alpha;
  CQVLTypeArray m_hier;
  CQVLTypeIDMap m_idMap;
  CTypedPtrArray<CPtrArray, QVLKeywordRec*> m_keywords;
  bool m_bKeywordsBuilt = false;
  CStringArray m_ignoreWords;
  bool m_bIgnoreWordsLoaded = false;
  float m_fTypesVersion = 0.0f;
  CString m_levelTitles[7];
  int32_t m_bAllKinds = 0;
  CString m_strImageDir;

 private:
  uint64_t m_nGeneration = 0;
};
