// The shared type store: ownership of the records and the indexes over them.
#include <ambrel/qvl_typemgr.h>

#include <atomic>

namespace {
// One sequence for every store of the process, so that a manager never mistakes a new store for the one
// its caches were built from.
uint64_t next_generation() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

void remove_from(CQVLTypeArray& array, const CQVLType* type) {
  for (int32_t i = array.GetSize() - 1; i >= 0; --i)
    if (array[i] == type) array.RemoveAt(i);
}
}  // namespace

QVTypeMgr::QVTypeMgr() : m_nGeneration(next_generation()) {
  m_codeMap.InitHashTable(QVL_TYPE_MAP_BUCKETS);
  m_fcMap.InitHashTable(QVL_TYPE_MAP_BUCKETS);
}

QVTypeMgr::~QVTypeMgr() { ClearTypes(); }

void QVTypeMgr::Touch() { m_nGeneration = next_generation(); }

void QVTypeMgr::ClearTypes() {
  DeleteKeywordDictionary();
  // The FC map holds every record exactly once: it is the owner.
  for (POSITION p = m_fcMap.GetStartPosition(); p;) {
    DWORD fc = 0;
    CQVLType* t = nullptr;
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

void QVTypeMgr::Unlink(CQVLType* type) {
  if (!type) return;
  const uint32_t fc = type->GetFC();
  CQVLType* found = nullptr;
  if (m_fcMap.Lookup(fc, found) && found == type) m_fcMap.RemoveKey(fc);
  if (m_codeMap.Lookup(type->GetTypeCode(), found) && found == type) m_codeMap.RemoveKey(type->GetTypeCode());
  if (!type->m_strID.IsEmpty() && m_idMap.Lookup(type->m_strID, found) && found == type) m_idMap.RemoveKey(type->m_strID);
  remove_from(m_roots, type);
  remove_from(m_alpha, type);
  remove_from(m_hier, type);
  if (CQVLType* parent = type->m_pParent) {
    remove_from(parent->m_children, type);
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
