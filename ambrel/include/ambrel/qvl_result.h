// CQVLResult: one located thing found by the locators (a place name, a point of interest, an ID) with its
// ID, name, region codes, type code and a box in packed coordinates; and QVLPlaceRecord, one record of the
// place-name files, with the comparator that orders them (name, country, state, each by the collation
// without case) so that writers and readers share one order.
#pragma once

#include <ambrel/qvl_codes.h>
#include <ambrel/qvl_export.h>
#include <plat/mfc/cobject.h>
#include <plat/mfc/collections.h>
#include <plat/mfc/cstring.h>

#include <cstdint>

struct QVLPackedPoint;
struct QVLRect;

enum QVLResultItemFormat : int32_t { QVL_FORMAT_NAME = 0, QVL_FORMAT_DEBUG = 1, QVL_FORMAT_DISPLAY = 2 };

class AMBREL_API CQVLResult : public CObject {
  DECLARE_DYNAMIC(CQVLResult)

 public:
  CQVLResult();
  CQVLResult(const CQVLResult& other);
  CQVLResult& operator=(const CQVLResult& other);
  ~CQVLResult() override;

  void CopyFrom(const CQVLResult& other);
  // Appends to out: the display name (formats 0 and 2) or the debug text (format 1).
  virtual void FormatSelf(CString& out, QVLResultItemFormat format) const;
  virtual void Clear();
  // False when the ID is 0, the name is empty, the country is not 2 characters, the state longer than 3,
  // a corner is not a valid coordinate or the ZIP is above 99999.
  virtual BOOL Validate() const;

  // "name, state (CC)".
  CString GetDisplayName() const;
  // All four corner values are valid coordinates.
  BOOL bHasLoc() const;
  // Per axis the corner value when both agree, else their mean rounded half up.
  void GetCenter(QVLPackedPoint& center) const;
  // (Lon1, Lat1, Lon2, Lat2).
  void GetGeoRect(QVLRect& rect) const;

  // fcOld non-zero: the feature code of scope 0, form 1, format 1, class 1 and the type code's parts;
  // 0: the type code OR 0x10000.
  uint32_t GetFC(BOOL newSystem) const {
    return newSystem ? QVLMakeFC(0, 1, 1, 1, QVLExtractGroup(m_nTypeCode), QVLExtractType(m_nTypeCode),
                                 QVLExtractSubtype(m_nTypeCode))
                     : (static_cast<uint32_t>(m_nTypeCode) | 0x10000u);
  }
  uint16_t GetTypeCode() const { return m_nTypeCode; }
  uint16_t GetTypecodeGroup() const { return QVLExtractGroup(m_nTypeCode); }
  uint16_t GetTypecodeType() const { return QVLExtractType(m_nTypeCode); }
  uint16_t GetTypecodeSubtype() const { return QVLExtractSubtype(m_nTypeCode); }
  // Both corners share the latitude, and the longitude or a latitude at either end of the valid range.
  BOOL bIsPoint() const;

  CString m_strName;
  CString m_strState;
  CString m_strCountry;
  uint32_t m_nID = 0;
  uint32_t m_nLat1 = 0;
  uint32_t m_nLon1 = 0;
  uint32_t m_nLat2 = 0;
  uint32_t m_nLon2 = 0;
  uint32_t m_nZIP = 0;
  uint16_t m_nFIPS = 0;
  uint16_t m_nTypeCode = 0;
  // Route data of a spatial result: distance (km), nearest segment (-1 none), nearest point.
  double m_dRouteDistance = 0.0;
  int32_t m_nRouteSegment = -1;
  uint32_t m_nRouteX = 0;
  uint32_t m_nRouteY = 0;
  uint32_t m_nRouteExtra1 = 0;
  uint32_t m_nRouteExtra2 = 0;
  uint32_t m_nEditChanges = 0;
  uint16_t m_nMinMag = 0;
  uint16_t m_nMaxMag = 31;
  // Where the place locator stood when the name was read: (block index in the source's block list,
  // record index); record -1 = none.
  int32_t m_nScanBlock = 0;
  int32_t m_nScanRecord = -1;
};

// Results made by the locators; the array's owner deletes them (QVLDeleteResults).
using CQVLResultArray = CTypedPtrArray<CObArray, CQVLResult*>;
AMBREL_API void QVLDeleteResults(CQVLResultArray& results);

// One decoded record of "Place.dat".
struct AMBREL_API QVLPlaceRecord {
  CString m_strName;     // expanded
  CString m_strState;    // 1 to 4 characters (up to the first NUL of the field)
  CString m_strCountry;  // 2 characters
  uint32_t m_nID = 0;
  uint32_t m_nLat1 = 0;
  uint32_t m_nLon1 = 0;
  uint32_t m_nLat2 = 0;
  uint32_t m_nLon2 = 0;
  uint16_t m_nFIPS = 0;
  uint32_t m_nZIP = 0;  // 17 bits
  uint16_t m_nTypeCode = 0;
};

// The place-record order: name, then country, then state, each by _mbsicoll. Negative, 0 or positive.
AMBREL_API int QVLPlaceRecordOrder(const QVLPlaceRecord& a, const QVLPlaceRecord& b);
// qsort form: pointers to QVLPlaceRecord* elements; a null pointer sorts first.
AMBREL_API int QVLComparePlaceRecords(const void* a, const void* b);
// Place names of data processor 2.26 and later carry abbreviated saint, fort and mount prefixes in one
// canonical form ("St. Louis", "St.-Louis" and "St-Louis" are stored and looked up as "St Louis"); the
// place query and the place writer normalise with the same rule.
AMBREL_API BOOL QVLVersionNormalizesAbbreviations(float version);  // version = major + minor x 0.01
AMBREL_API void QVLNormalizeAbbreviation(CString& name);
