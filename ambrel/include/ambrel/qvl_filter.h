// Type filters: an ordered list of type settings (FC, value), evaluated over the FC hierarchy.
//
// Values: 0 hidden, 1 visible, 2 maybe (mixed: the setting decides nothing by itself). A code that no
// setting names takes its answer from its ancestors' settings; a code without a named ancestor passes.
// The list is kept in ascending unsigned FC order, one setting per FC; operations that do not validate may
// leave empty (null) entries that every reader skips.
//
// Archive layout (the framework's object archive, little-endian): class "CQVLTypeSetting" schema 3 with
// body u32 FC + u16 value (schemas 1 and 2: u16 type code read as the legacy FC, + u16 value); class
// "CQVLTypeFilter" schema 4 with body name, description (not for schemas 0-3 of a record), u32 count and
// that many setting records. Only new setting objects are accepted in a settings list: a back-reference,
// another class, a value outside 0-2 or a count beyond the bytes left is a corrupt archive.
#pragma once

#include <ambrel/qvl_codes.h>
#include <ambrel/qvl_export.h>
#include <plat/mfc/archive.h>
#include <plat/mfc/cobject.h>
#include <plat/mfc/collections.h>
#include <plat/mfc/cstring.h>
#include <plat/mfc/datetime.h>
#include <qvfc/qvfc.h>

#include <cstdint>

enum QVLTypeFilterValue : int32_t {
  QVL_FILTER_HIDDEN = 0,
  QVL_FILTER_VISIBLE = 1,
  QVL_FILTER_MAYBE = 2,
};

// "hid", "vis", "may"; "???" for another value.
AMBREL_API const char* QVLFilterValueShortText(int32_t value);

class AMBREL_API CQVLTypeSetting : public CObject {
  DECLARE_SERIAL(CQVLTypeSetting)

 public:
  CQVLTypeSetting() = default;
  CQVLTypeSetting(uint32_t fc, QVLTypeFilterValue value) : m_nFC(fc), m_nValue(value) {}
  CQVLTypeSetting(const CQVLTypeSetting& other) : CObject(), m_nFC(other.m_nFC), m_nValue(other.m_nValue) {}
  CQVLTypeSetting& operator=(const CQVLTypeSetting& other) {
    m_nFC = other.m_nFC;
    m_nValue = other.m_nValue;
    return *this;
  }
  ~CQVLTypeSetting() override;

  void Serialize(CArchive& ar) override;
  // Empty unless `all` or the value is hidden; else the setting's fields, FC and value, "\n" if asked.
  void StringDescribe(BOOL all, BOOL newline, CString& text, int32_t unused = 0) const;
  void TraceDescribe(int32_t, int32_t) const {}

  uint32_t m_nFC = 0;
  QVLTypeFilterValue m_nValue = QVL_FILTER_VISIBLE;
};

using CQVLTypeSettingList = CTypedPtrList<CObList, CQVLTypeSetting*>;

class AMBREL_API CQVLTypeFilter : public CObject {
  DECLARE_SERIAL(CQVLTypeFilter)

 public:
  CQVLTypeFilter();
  CQVLTypeFilter(const CQVLTypeFilter& other);
  CQVLTypeFilter& operator=(const CQVLTypeFilter& other);
  ~CQVLTypeFilter() override;

  void Clear(BOOL clearNames);
  BOOL bIsEmpty() const { return m_settings.IsEmpty(); }
  void CopyFromFilter(const CQVLTypeFilter& other);
  // Sets or inserts the setting of `fc` and cascades; 1 when the FC had a setting, 0 when inserted.
  int32_t AddFilter(uint32_t fc, QVLTypeFilterValue value, BOOL removeDescendants, BOOL markAncestors,
                    BOOL stopIfUnchanged, BOOL validate);
  void RemoveSetting(uint32_t fc);
  QVLTypeFilterValue GetSetting(uint32_t fc, BOOL inherit, int32_t unused, int32_t& found) const;
  int32_t bPass(uint32_t fc) const;
  void ExtractSettings(const CDWordArray& fcs, CQVLTypeFilter& out) const;
  void MergeFromFilter(const CQVLTypeFilter& other, BOOL removeDescendants, BOOL markAncestors);
  void OrMaybesOrVisiblesWithFilter(const CQVLTypeFilter& other, BOOL validate);
  void OrVisiblesWithFilter(const CQVLTypeFilter& other, BOOL validate);
  // Drops empty entries; the order stays.
  void ValidateSettings();
  void CreateExclusionArray(CDWordArray& out) const;
  void CreateFromExclusionArray(const CDWordArray& codes);
  void Simplify();
  // A new kind-2 qvFC handle of the hidden codes (the caller frees it with FilterDestroy); 0 on failure.
  HFILTER CreateHFILTER() const;
  void CopyFromHFILTER(HFILTER handle, const char* name, const char* description);
  void Serialize(CArchive& ar) override;
  void SerializeSettings(CArchive& ar);
  void StringDescribe(CString& text, BOOL all) const;
  void TraceDescribe(int32_t) const;

  // The settings in list order (empty entries skipped), for readers.
  template <class F>
  void ForEachSetting(F&& f) const {
    for (POSITION p = m_settings.GetHeadPosition(); p;) {
      CQVLTypeSetting* s = m_settings.GetNext(p);
      if (s) f(*s);
    }
  }
  int32_t GetSettingCount() const;

  CQVLTypeSettingList m_settings;
  CString m_strName;
  CString m_strDescription;
  int32_t m_bTypeCodeOnly = 0;
  COleDateTime m_timeStamp;
  int32_t m_bPredefined = 0;

 private:
  // Rebuilds from hidden codes processed in the given order (largest first after sorting).
  void BuildFromSortedExclusions(const CDWordArray& sortedCodes);
};

// Cuts a trailing ".dft"/".df2" (any case) from a filter name.
AMBREL_API void QVLCutFilterExtension(CString& name);
