// CQVLType and the lookups and tree walks over type records.
#include <ambrel/qvl_type.h>

IMPLEMENT_DYNCREATE(CQVLType, CObject)

CQVLType::CQVLType() { Clear(); }
CQVLType::~CQVLType() = default;

// Also serves as the constructor's initialiser, so a new field needs its default here. The
// children are dropped from the list, not deleted; this record does not own them.
void CQVLType::Clear() {
  m_nLevel = QVL_LEVEL_SCOPE;
  m_nScope = m_nForm = m_nFormat = m_nClass = m_nGroup = m_nType = m_nSubtype = 0;
  m_strName.Empty();
  m_strText2.Empty();
  m_strText3.Empty();
  m_pParent = nullptr;
  m_children.RemoveAll();
  m_strIconFile.Empty();
  m_strBitmapFile.Empty();
  m_hIcon = m_hBitmap = m_hBitmap2 = 0;
  m_bFlagA = m_nNumberA = 0;
  m_strID.Empty();
  m_bPlace = m_bSpatial = m_b3DSpatial = m_bOther = m_bFlagB = 0;
  m_bDescPlace = m_bDescSpatial = m_bDesc3DSpatial = m_bDescOther = 0;
  m_nChildCount = 0;
  m_nSuggestedZoom = -1;
  m_strBitmapFile2.Empty();
  m_nPlaceChildren = m_nSpatialChildren = m_n3DSpatialChildren = m_nOtherChildren = 0;
  m_fFileVersion = 0.0f;
  m_keywords.RemoveAll();
  m_bTransient = 0;
  m_nTransientParentFC = 0;
}

BOOL CQVLType::Validate() const {
  // The limits allow 2, 3, 4, 7, 6, 6 and 4 bits, 32 in total, which is the width of an FC.
  if (m_nScope >= 4 || m_nForm >= 8 || m_nFormat >= 16 || m_nClass >= 128 || m_nGroup >= 64 || m_nType >= 64 ||
      m_nSubtype >= 16)
    return FALSE;
  if (m_strName.IsEmpty() || m_strID.IsEmpty()) return FALSE;
  if (m_pParent) return TRUE;
  // Only a record without a parent gets this far. It must sit at the top level of its file
  // version: scope from 9.0 on, group before that.
  int32_t rootLevel = m_fFileVersion >= 9.0f ? QVL_LEVEL_SCOPE : QVL_LEVEL_GROUP;
  return m_nLevel == rootLevel ? TRUE : FALSE;
}

CQVLType* QVLGetTypeForCode(const CQVLTypeCodeMap& map, uint16_t code) {
  CQVLType* t = nullptr;
  return map.Lookup(code, t) ? t : nullptr;
}

CQVLType* QVLGetTypeForFC(const CQVLTypeFCMap& map, uint32_t fc, BOOL walkUp) {
  CQVLType* t = nullptr;
  if (!walkUp) return map.Lookup(fc, t) ? t : nullptr;
  // Climbs from the code to its parent codes until one is in the map. FC 0 ends the climb and is
  // not looked up itself, unlike in the direct lookup above.
  while (fc != 0) {
    if (map.Lookup(fc, t)) return t;
    fc = QVLGetParentFC(fc);
  }
  return nullptr;
}

CQVLType* QVLGetTypeForID(const CQVLTypeIDMap& map, const char* id) {
  CString key(id);
  // The search key is upper-cased, so a record is found only if its ID was stored in upper case.
  key.MakeUpper();
  CQVLType* t = nullptr;
  return map.Lookup(key, t) ? t : nullptr;
}

CQVLType* QVLFindParentAtLevel(int32_t level, const CQVLType* type) {
  // The search begins at the parent, so asking for the record's own level gives null.
  if (!type || type->m_nLevel == QVL_LEVEL_SCOPE || type->m_nLevel == level) return nullptr;
  for (CQVLType* p = type->m_pParent; p; p = p->m_pParent)
    if (p->m_nLevel == level) return p;
  return nullptr;
}

CQVLType* QVLFindSelfOrParentAtLevel(int32_t level, CQVLType* type) {
  if (!type || type->m_nLevel == level) return type;
  return QVLFindParentAtLevel(level, type);
}

CQVLType* QVLFindCommonParent(const CQVLType* a, const CQVLType* b) {
  if (!a || !b) return nullptr;
  int32_t m = a->m_nLevel < b->m_nLevel ? a->m_nLevel : b->m_nLevel;
  if (m < 1) return nullptr;
  // Starts one level above the shallower record and moves towards level 0. For levels 3 and 5 it
  // tries 2, 1 and 0, so neither record is ever its own common parent.
  for (int32_t level = m - 1; level >= 0; --level) {
    CQVLType* pa = QVLFindParentAtLevel(level, a);
    CQVLType* pb = QVLFindParentAtLevel(level, b);
    if (!pa && !pb && level == m - 1) return nullptr;
    if (pa && pa == pb) return pa;
  }
  return nullptr;
}

// Returns 1 when b is an ancestor of a, -1 when a is an ancestor of b, and 0 otherwise. Siblings
// and pairs of roots share a parent pointer and leave at the first test.
int32_t QVLTypeParentage(const CQVLType* a, const CQVLType* b) {
  if (!a || !b || a->m_pParent == b->m_pParent) return 0;
  for (const CQVLType* p = a->m_pParent; p; p = p->m_pParent)
    if (p == b) return 1;
  for (const CQVLType* p = b->m_pParent; p; p = p->m_pParent)
    if (p == a) return -1;
  return 0;
}

void QVLFillFCArray(const CQVLTypeArray& types, CDWordArray& fcs) {
  fcs.RemoveAll();
  // Null entries are skipped, so positions in fcs need not match those in types.
  for (int32_t i = 0; i < types.GetSize(); ++i)
    if (types[i]) fcs.Add(types[i]->GetFC());
}
