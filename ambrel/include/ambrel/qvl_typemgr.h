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
#include <plat/win/gdi.h>
#include <plat/win/icon.h>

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
  // Destroy every cached icon (bitmap) handle and forget them, in the path caches and in the records.
  void ClearIcons();
  void ClearBitmaps();
  // The icon (bitmap) of an image file, loaded once per path (a file that cannot be loaded is remembered
  // as null until the cache is cleared); null for an empty path. The store owns the handles.
  HICON FindOrLoadIconFile(const CString& path);
  HBITMAP FindOrLoadBitmapFile(const CString& path);
  void DeleteKeywordDictionary();
  // Removes the record from every index, list, root list, children array and keyword record (the record
  // itself is not deleted).
  void Unlink(CQVLType* type);
  // Changes to the set of types; managers rebuild their caches when it moved on.
  void Touch();
  uint64_t GetGeneration() const { return m_nGeneration; }
  // Moves on whenever cached image handles are destroyed; managers then forget their image indexes.
  uint64_t GetImageGeneration() const { return m_nImageGeneration; }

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
  // File path -> handle value of the loaded icons and bitmaps (0: the file could not be loaded).
  CMap<CString, const char*, uint32_t, uint32_t> m_iconFiles;
  CMap<CString, const char*, uint32_t, uint32_t> m_bitmapFiles;

 private:
  // Clears the records' cached icons (or bitmaps) and moves the image generation on.
  void ForgetImageHandles(bool icons);

  uint64_t m_nGeneration = 0;
  uint64_t m_nImageGeneration = 0;
};
