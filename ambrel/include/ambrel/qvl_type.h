// CQVLType: one category of the type system (a row of "LocatorCodes.tab" or a run-time "transient" type),
// with its codes, names, flags, image names and keywords, linked into the type tree by its FC; and the
// free functions that look records up in the store's maps and walk the tree.
#pragma once

#include <ambrel/qvl_codes.h>
#include <ambrel/qvl_export.h>
#include <ambrel/qvl_util.h>
#include <plat/mfc/cmap.h>
#include <plat/mfc/cobject.h>
#include <plat/mfc/collections.h>
#include <plat/mfc/cstring.h>

#include <cstdint>

class CQVLType;

using CQVLTypeCodeMap = CMap<WORD, WORD, CQVLType*, CQVLType*>;
using CQVLTypeFCMap = CMap<DWORD, DWORD, CQVLType*, CQVLType*>;
using CQVLTypeIDMap = CMap<CString, const char*, CQVLType*, CQVLType*>;

class AMBREL_API CQVLType : public CObject {
  DECLARE_DYNCREATE(CQVLType)

 public:
  CQVLType();
  ~CQVLType() override;

  // Every field zero or empty, the suggested zoom -1, no children, no keywords.
  void Clear();
  // Fields in range, name and string ID not empty, and a parent or a root of its file's system (level 0
  // from types-file version 9.0 on, group level before).
  BOOL Validate() const;

  uint16_t GetTypeCode() const { return QVLMakeTypeCode(m_nGroup, m_nType, m_nSubtype); }
  uint32_t GetFC() const { return QVLMakeFC(m_nScope, m_nForm, m_nFormat, m_nClass, m_nGroup, m_nType, m_nSubtype); }
  CQVLType* GetParentType() const { return m_pParent; }
  BOOL bIsGroup() const { return m_nType == 0 && m_nSubtype == 0; }
  BOOL bIsType() const { return m_nSubtype == 0 && m_nType != 0; }
  BOOL bIsVisible() const { return m_bPlace || m_bSpatial || m_b3DSpatial || m_bOther; }
  BOOL bHasDescendents(BOOL place, BOOL spatial, BOOL spatial3D, BOOL other) const {
    return (place && m_bDescPlace) || (spatial && m_bDescSpatial) || (spatial3D && m_bDesc3DSpatial) ||
           (other && m_bDescOther);
  }
  BOOL bHasDescendentsOverride() const { return m_nChildCount > 0; }
  // Whether any of the asked kind flags is set on the record itself.
  bool HasAnyKind(BOOL place, BOOL spatial, BOOL spatial3D, BOOL other) const {
    return (place && m_bPlace) || (spatial && m_bSpatial) || (spatial3D && m_b3DSpatial) || (other && m_bOther);
  }

  QVLTypeLevel m_nLevel = QVL_LEVEL_SCOPE;
  uint16_t m_nScope = 0;
  uint16_t m_nForm = 0;
  uint16_t m_nFormat = 0;
  uint16_t m_nClass = 0;
  uint16_t m_nGroup = 0;
  uint16_t m_nType = 0;
  uint16_t m_nSubtype = 0;
  CString m_strName;
  CString m_strText2;
  CString m_strText3;
  CQVLType* m_pParent = nullptr;
  CQVLTypeArray m_children;
  CString m_strIconFile;
  CString m_strBitmapFile;
  uint32_t m_hIcon = 0;    // image-layer handles, loaded on first use (0: not loaded)
  uint32_t m_hBitmap = 0;
  int32_t m_bFlagA = 0;
  int32_t m_nNumberA = 0;
  CString m_strID;
  int32_t m_bPlace = 0;
  int32_t m_bSpatial = 0;
  int32_t m_b3DSpatial = 0;
  int32_t m_bOther = 0;
  int32_t m_bFlagB = 0;
  int32_t m_bDescPlace = 0;
  int32_t m_bDescSpatial = 0;
  int32_t m_bDesc3DSpatial = 0;
  int32_t m_bDescOther = 0;
  int32_t m_nChildCount = 0;
  int16_t m_nSuggestedZoom = -1;
  CString m_strBitmapFile2;
  uint32_t m_hBitmap2 = 0;
  int32_t m_nPlaceChildren = 0;
  int32_t m_nSpatialChildren = 0;
  int32_t m_n3DSpatialChildren = 0;
  int32_t m_nOtherChildren = 0;
  float m_fFileVersion = 0.0f;
  CStringArray m_keywords;
  int32_t m_bTransient = 0;
  // Transient types: the parent FC they were added under (they are always relinked under it).
  uint32_t m_nTransientParentFC = 0;
};

AMBREL_API CQVLType* QVLGetTypeForCode(const CQVLTypeCodeMap& map, uint16_t code);
// Without walk-up the exact FC (0 included); with it FC 0 gives null at once, else the FC and each parent
// FC are tried until one is found or the code reaches 0.
AMBREL_API CQVLType* QVLGetTypeForFC(const CQVLTypeFCMap& map, uint32_t fc, BOOL walkUp);
// The ID upper-cased.
AMBREL_API CQVLType* QVLGetTypeForID(const CQVLTypeIDMap& map, const char* id);
AMBREL_API CQVLType* QVLFindParentAtLevel(int32_t level, const CQVLType* type);
AMBREL_API CQVLType* QVLFindSelfOrParentAtLevel(int32_t level, CQVLType* type);
AMBREL_API CQVLType* QVLFindCommonParent(const CQVLType* a, const CQVLType* b);
// 0 either null or same parent; 1 when b is an ancestor of a; -1 when a is an ancestor of b; else 0.
AMBREL_API int32_t QVLTypeParentage(const CQVLType* a, const CQVLType* b);
AMBREL_API void QVLFillFCArray(const CQVLTypeArray& types, CDWordArray& fcs);
