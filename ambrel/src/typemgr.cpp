// The shared type store: ownership of the records and the indexes over them.
#include <ambrel/qvl_typemgr.h>
#include <plat/win/controls.h>
#include <plat/win/image_files.h>

#include <atomic>

namespace {
// One sequence for every store of the process, so that a manager never mistakes a new store for the one
// its caches were built from.
uint64_t next_generation() {
  static std::atomic<uint64_t> counter{0};
  // The increment comes first, so the first number issued is 1, not 0.
  return ++counter;
}

void remove_from(CQVLTypeArray& array, const CQVLType* type) {
  // Runs from the end because RemoveAt shifts the later elements down; a forward loop would step
  // over the neighbour of a removed entry.
  for (int32_t i = array.GetSize() - 1; i >= 0; --i)
    if (array[i] == type) array.RemoveAt(i);
}
}  // namespace

QVTypeMgr::QVTypeMgr() : m_nGeneration(next_generation()), m_nImageGeneration(next_generation()) {
  m_codeMap.InitHashTable(QVL_TYPE_MAP_BUCKETS);
  m_fcMap.InitHashTable(QVL_TYPE_MAP_BUCKETS);
}

QVTypeMgr::~QVTypeMgr() {
  // Records go first, so the two image clears below walk an empty FC map and touch no deleted
  // record.
  ClearTypes();
  ClearIcons();
  ClearBitmaps();
}

void QVTypeMgr::Touch() { m_nGeneration = next_generation(); }

void QVTypeMgr::ClearTypes() {
  // Keyword records hold pointers to type records, so they are dropped before the types are
  // deleted.
  DeleteKeywordDictionary();
  // The FC map holds every record exactly once: it is the owner.
  for (POSITION p = m_fcMap.GetStartPosition(); p;) {
    DWORD fc = 0;
    CQVLType* t = nullptr;
    // GetNextAssoc moves p on before the record is deleted. The map holds dangling pointers from
    // then until RemoveAll, so nothing in between may look a type up.
    m_fcMap.GetNextAssoc(p, fc, t);
    delete t;
  }
  m_fcMap.RemoveAll();
  m_codeMap.RemoveAll();
  m_idMap.RemoveAll();
  m_fcMap.InitHashTable(QVL_TYPE_MAP_BUCKETS);
  m_codeMap.InitHashTable(QVL_TYPE_MAP_BUCKETS);
  m_roots.RemoveAll();
  m_alpha.RemoveAll();
  m_hier.RemoveAll();
  m_fTypesVersion = 0.0f;
  for (CString& title : m_levelTitles) title.Empty();
  Touch();
}

void QVTypeMgr::DeleteKeywordDictionary() {
  for (int32_t i = 0; i < m_keywords.GetSize(); ++i) delete m_keywords[i];
  m_keywords.RemoveAll();
  m_bKeywordsBuilt = false;
}

// Takes a record out of the indexes, its parent, its children and the keywords, but does not
// delete it. Once it has left the FC map, ClearTypes no longer frees it, so the caller has to.
void QVTypeMgr::Unlink(CQVLType* type) {
  if (!type) return;
  const uint32_t fc = type->GetFC();
  CQVLType* found = nullptr;
  // An entry goes only if it points at this very record; another record registered under the same
  // key keeps its place. The two lookups below follow the same rule.
  if (m_fcMap.Lookup(fc, found) && found == type) m_fcMap.RemoveKey(fc);
  if (m_codeMap.Lookup(type->GetTypeCode(), found) && found == type) m_codeMap.RemoveKey(type->GetTypeCode());
  if (!type->m_strID.IsEmpty() && m_idMap.Lookup(type->m_strID, found) && found == type) m_idMap.RemoveKey(type->m_strID);
  remove_from(m_roots, type);
  remove_from(m_alpha, type);
  remove_from(m_hier, type);
  if (CQVLType* parent = type->m_pParent) {
    remove_from(parent->m_children, type);
    // The child count is taken afresh from the array, while the four counters by kind are lowered
    // according to the record's own flags.
    parent->m_nChildCount = parent->m_children.GetSize();
    if (type->m_bPlace) --parent->m_nPlaceChildren;
    if (type->m_bSpatial) --parent->m_nSpatialChildren;
    if (type->m_b3DSpatial) --parent->m_n3DSpatialChildren;
    if (type->m_bOther) --parent->m_nOtherChildren;
  }
  for (int32_t i = 0; i < type->m_children.GetSize(); ++i)
    if (type->m_children[i]->m_pParent == type) type->m_children[i]->m_pParent = nullptr;
  type->m_children.RemoveAll();
  type->m_pParent = nullptr;
  CQVLTypeArray one;
  one.Add(type);
  for (int32_t i = 0; i < m_keywords.GetSize(); ++i) m_keywords[i]->RemoveTypes(one);
  Touch();
}

// ---------------------------------------------------------------------------------------------------
// Image files.

namespace {

// The path key: "/" read as "\" and case folded, as the file system of the image names does.
CString path_key(const CString& path) {
  CString key = path;
  key.Replace('/', '\\');
  key.MakeLower();
  return key;
}

uint32_t find_or_load(CMap<CString, const char*, uint32_t, uint32_t>& cache, const CString& path, UINT type) {
  if (path.IsEmpty()) return 0;
  const CString key = path_key(path);
  uint32_t handle = 0;
  // A failed load is cached as 0 as well, so a missing file is tried once and not again until the
  // cache is cleared.
  if (cache.Lookup(key, handle)) return handle;
  // With width and height 0, LR_DEFAULTSIZE gives an icon the system's icon size; a bitmap keeps
  // the size it has in the file.
  const UINT flags = LR_LOADFROMFILE | (type == IMAGE_ICON ? LR_DEFAULTSIZE : 0);
  handle = LoadImageA(HINSTANCE{}, static_cast<const char*>(path), type, 0, 0, flags).value;
  cache.SetAt(key, handle);
  return handle;
}

}  // namespace

HICON QVTypeMgr::FindOrLoadIconFile(const CString& path) {
  return HICON::from_u32(find_or_load(m_iconFiles, path, IMAGE_ICON));
}

HBITMAP QVTypeMgr::FindOrLoadBitmapFile(const CString& path) {
  return HBITMAP::from_u32(find_or_load(m_bitmapFiles, path, IMAGE_BITMAP));
}

namespace {

// Destroys every handle of a path cache and empties it.
template <typename Destroy>
void destroy_all(CMap<CString, const char*, uint32_t, uint32_t>& cache, Destroy destroy) {
  for (POSITION p = cache.GetStartPosition(); p;) {
    CString key;
    uint32_t handle = 0;
    cache.GetNextAssoc(p, key, handle);
    // Failed loads sit in the cache as 0 and have nothing to destroy.
    if (handle) destroy(handle);
  }
  cache.RemoveAll();
}

}  // namespace

void QVTypeMgr::ClearIcons() {
  destroy_all(m_iconFiles, [](uint32_t h) { DestroyIcon(HICON::from_u32(h)); });
  // The records keep copies of the handles just destroyed, so these must be zeroed in the same
  // step. ClearBitmaps does the same for both bitmap fields.
  ForgetImageHandles(true);
}

void QVTypeMgr::ClearBitmaps() {
  destroy_all(m_bitmapFiles, [](uint32_t h) { DeleteObject(HBITMAP::from_u32(h)); });
  ForgetImageHandles(false);
}

void QVTypeMgr::ForgetImageHandles(bool icons) {
  for (POSITION p = m_fcMap.GetStartPosition(); p;) {
    DWORD fc = 0;
    CQVLType* t = nullptr;
    m_fcMap.GetNextAssoc(p, fc, t);
    if (!t) continue;
    if (icons)
      t->m_hIcon = 0;
    else
      t->m_hBitmap = t->m_hBitmap2 = 0;
  }
  // Only the image number moves; the type generation stays, since the records and indexes are
  // unchanged.
  m_nImageGeneration = next_generation();
}
