// CQVLMgr: the location manager. This part holds the type system's members: loading "LocatorCodes.tab"
// into the shared store, the tree queries, the filter operations over the tree, the keyword search, the
// predefined filter sets, the point-to-vector type map, the type descriptions and images, the manager's
// image lists and the small operations on list and tree controls that show types.
//
// Conventions: an operation reports failure through a CString& error text (empty on success) and an int
// result; exceptions raised inside (CQVLException, CFileException, CArchiveException) become that text at
// the boundary and never leave the library. Single-threaded.
//
// Kind arguments are ints in the order place, spatial, 3D spatial, other; with all four set every type
// counts whatever its flags (the store's all-kinds switch, set for the duration of such a call).
#pragma once

#include <ambrel/qvl_codes.h>
#include <ambrel/qvl_exception.h>
#include <ambrel/qvl_export.h>
#include <ambrel/qvl_filter.h>
#include <ambrel/qvl_query.h>
#include <ambrel/qvl_result.h>
#include <ambrel/qvl_type.h>
#include <ambrel/qvl_typemgr.h>
#include <ambrel/qvl_util.h>
#include <plat/mfc/cmap.h>
#include <plat/mfc/collections.h>
#include <plat/mfc/cstring.h>
#include <plat/mfc/datetime.h>
#include <plat/win/list_wrappers.h>

#include <cstdint>
#include <memory>
#include <vector>

class QVISOMgr;
class CWnd;
class CComboBox;
class WDLObHistCache;
class CQVLPlace;
class CQVLSpatial;
class CQVLIDName;
class CDatabase;
class CUserEdits;
namespace ambrel::detail {
struct MgrReference;
}

// 0 spatial phrases ("SpWords.tab"), 1 place phrases ("PlWords.tab").
using QVLPhraseType = int32_t;
// 0: the place locator's warning; no other type has one.
using QVLWarningType = int32_t;
// 1 place query (place query A), 2 shift the name list, 3 ID-list query, 4 place query (place query B),
// 5 spatial query.
using QVLInternalOp = int32_t;
// A non-zero answer asks the running query to stop.
using QVLProgressCallback = int32_t (*)(CWnd* wnd, QVLInternalOp op, double fraction, const CString& text);

using CQVLTypeFilterArray = CTypedPtrArray<CObArray, CQVLTypeFilter*>;
using CQVLTypeSettingArray = CArray<CQVLTypeSetting, const CQVLTypeSetting&>;
using CQVLDuplicateMap = CMap<DWORD, DWORD, CString, const char*>;
// Icon or bitmap handle value -> its index in an image list.
using CQVLImageIndexMap = CMap<DWORD, DWORD, int32_t, int32_t>;

enum QVLTypeSortMethod : int32_t { QVL_SORT_FC = 0, QVL_SORT_NAME = 1, QVL_SORT_HIERARCHICAL = 2 };

class AMBREL_API CQVLMgr {
 public:
  enum RefDirError : int32_t { kRefDirOk = 0, kRefDirWarnings = 1, kRefDirErrors = 2 };

  CQVLMgr();
  virtual ~CQVLMgr();
  CQVLMgr(const CQVLMgr&) = delete;
  CQVLMgr& operator=(const CQVLMgr&) = delete;

  static int32_t m_nMgrRefCount;
  static QVTypeMgr* m_pTypeMgr;
  // The ISO country and subdivision store shared by every manager (the first creates it, the last
  // deletes it).
  static QVISOMgr* m_pISOMgr;

  // ---- Lifecycle and reference data ---------------------------------------------------------------------
  // Loads the reference folder: state FIPS, "area_code.tab" and the phrase tables of the present locators
  // (unless typesOnly), the type system, "vpmap.tab" and "ISOsub.tab". errors: the messages joined by
  // "\n"; the result grades them (errors: area codes, phrases, type system, ISO table; warnings: linking
  // warnings and the vpmap message).
  RefDirError SetRefDir(const CString& dir, CString& errors, int32_t typeOption = 0, int32_t typesOnly = 0);
  // The folder alone, for callers that need only the type-system files' location.
  void SetRefDirOnly(const char* folder) { m_strRefDir = folder ? folder : ""; }
  BOOL IsTypesOnly() const { return m_bTypesOnly; }
  // Releases the locators, results, caches, phrase and area-code tables, predefined filters, the
  // point-to-vector map and the image lists. Reset then makes fresh locators (and a fresh ISO store when
  // this is the only manager).
  void Clear();
  void Reset();
  void HidePlaces();
  void HideSpatial();
  void HideIDName();
  // Hides each locator whose argument is 0.
  void EstablishLocators(int32_t places, int32_t idName, int32_t spatial);
  // Hands the folders to the ID-name, place and spatial locators in that order; an empty path or a hidden
  // locator is skipped; the first error stops the hand-over. 1 when err stays empty.
  int32_t SetSources(const CString& placeSrc, const CString& idNameSrc, const CString& spatialSrc, CString& err);
  int32_t AddSource(const CString& src, CString& err);
  // Type 0: the place locator's warning (its result and text); else 0 and an empty text.
  int32_t GetWarning(QVLWarningType type, CString& text) const;
  BOOL HasPlaceLocator() const { return m_pPlace != nullptr; }
  BOOL HasSpatialLocator() const { return m_pSpatial != nullptr; }
  BOOL HasIDNameLocator() const { return m_pIDName != nullptr; }

  // ---- Queries -------------------------------------------------------------------------------------------
  // The guard of every query: refused (0) on a types-only manager and while another operation runs (a
  // progress callback must not start one); ops 1, 3 and 4 answer 0 when the host interrupted, op 2 the
  // shift's result, op 5 and unknown codes 1. Failures of the run are in err.
  int32_t DoQuery(QVLInternalOp op, CString& err);
  // Pages the name list of place query A (positive forward, negative backward).
  int32_t ShiftCurrentQueryName(int32_t count, CString& err);
  void SetProgressCallbackPlace(QVLProgressCallback callback, CWnd* wnd) {
    m_pfnPlaceProgress = callback;
    m_pPlaceProgressWnd = wnd;
  }
  void GetProgressCallbackPlace(QVLProgressCallback& callback, CWnd*& wnd) const {
    callback = m_pfnPlaceProgress;
    wnd = m_pPlaceProgressWnd;
  }
  void SetProgressCallbackSpatial(QVLProgressCallback callback, CWnd* wnd) {
    m_pfnSpatialProgress = callback;
    m_pSpatialProgressWnd = wnd;
  }
  void GetProgressCallbackSpatial(QVLProgressCallback& callback, CWnd*& wnd) const {
    callback = m_pfnSpatialProgress;
    wnd = m_pSpatialProgressWnd;
  }
  // fresh non-zero clears the interrupted flag first; an answered interrupt stays set.
  int32_t bInterruptProgressPlaceOrID(int32_t fresh);
  int32_t bInterruptProgressSpatial() const;
  QVLInternalOp GetRunningOp() const { return m_nRunningOp; }

  CQVLResultArray& GetNameResults() { return m_nameResults; }
  CQVLResultArray& GetIDResults() { return m_idResults; }
  CQVLResultArray& GetSpatialResults() { return m_spatialResults; }
  int32_t GetNameResultCount() const { return m_nameResults.GetSize(); }
  int32_t GetIDResultCount() const { return m_idResults.GetSize(); }
  int32_t GetSpatialResultCount() const { return m_spatialResults.GetSize(); }
  // What the last spatial query found: the number of records in the searched tiles for result type 4
  // (which adds no results), else the number of spatial results; 0 after a stopped or failed run.
  int32_t GetSpatialFoundCount() const { return m_nSpatialFound; }
  CQVLResult& GetUnambiguousNameResult() { return m_unambiguous; }
  int32_t GetCurrentNameResultIndex() const { return m_nCurrentName; }
  // Sets the index when it lies within the name results and answers it; otherwise sets and answers -1.
  int32_t SetCurrentNameResultIndex(int32_t index) {
    m_nCurrentName = index >= 0 && index < m_nameResults.GetSize() ? index : -1;
    return m_nCurrentName;
  }
  CQVLResult* GetCurrentNameResult() const {
    return m_nCurrentName >= 0 && m_nCurrentName < m_nameResults.GetSize() ? m_nameResults[m_nCurrentName] : nullptr;
  }
  void ClearNameResults();
  void ClearIDResults();
  void ClearSpatialResults();
  // Appends the current name result's text; 0 on a types-only manager or without a current result.
  int32_t FormatCurrentNameResult(CString& out, QVLResultItemFormat format) const;
  CQVLResult* FindNameResultByID(uint32_t id) const;
  BOOL bCanShiftPlacenameForward() const;
  BOOL bCanShiftPlacenameBackward() const;
  uint32_t GetPlacenameRecordCount() const;
  // Over the place sources' processor versions (major + minor x 0.01); 0 and 0 without any.
  void GetPlaceProcessorVersion(float& oldest, float& newest) const;
  int32_t TestPlaceTable();
  int32_t GetPlacenameBlockCount() const;
  BOOL GetPlacenameBlockInfo(int32_t index, CString& firstName, CString& state, CString& country) const;
  int32_t GetPlacenameBlockNumberCurrent() const;
  // Place blocks decoded from the data files since the place locator was made (0 without one): a
  // diagnostic of what the block cache and the grouped ID reads save.
  uint64_t GetDecodedPlaceBlockCount() const;
  // The query's filter test of a result, then of its region's parent region.
  BOOL bPassFilter(const CQVLQuery& query, const CQVLResult& result) const;
  BOOL bStopNow(const CString& name, const CQVLQueryPlace& query, int32_t forward) const;
  void AssignPlacenameStopChars(CQVLQueryPlace& query) const;

  // ---- ID-list and spatial queries ----------------------------------------------------------------------
  // The spatial locator's useful magnifications (low 8 bits); -1 without a spatial locator.
  int32_t GetMaxUsefulSpatialMag() const;
  int32_t GetMinUsefulSpatialMag() const;
  // The spatial query's north tile boxes, then its south ones.
  void GetCurrentSpatialQueryTileMBRs(CQVLGeoRectArray& out) const;
  // The merged extent of the spatial sources (a box across the date line split in two); true when valid.
  BOOL GetCurrentSpatialExtent(geoRect& out) const;
  // Two or more results: by nearest route segment, then by distance from that segment's start.
  void SortSpatialResultsByRouteOrder(const CQVLGeoPointArray& route);

  // ---- User-edit database ------------------------------------------------------------------------------
  // Points users added, moved, renamed, retyped or deleted live in a small database (table "[Points]",
  // SQLite through the ODBC layer) that corrects and completes ID and spatial answers of queries whose
  // use-user-edits flag is set. One connection per manager; Clear closes it.
  //
  // Opens the working copy `path`, first copying `templatePath` there when it is missing (or empty); the
  // copy is made whole beside it and moved into place without replacing a file that appeared meanwhile.
  // 0 (with `err` empty) when `a` is not 0, `enable` is 0 or a path is empty; 0 with a message naming the
  // path and the reason when the open fails (the database then stays closed); else 1. An open database
  // is closed first. `ignored` is not read.
  int32_t SetExceptionDatabase(int32_t a, const CString& templatePath, const CString& path, int32_t ignored,
                               int32_t enable, CString& err);
  void CloseSpatialExceptionDatabase();
  BOOL IsExceptionDatabaseOpen() const { return m_pExceptionDB != nullptr; }
  const CString& GetExceptionDatabasePath() const { return m_strExceptionDBPath; }
  // Writes one edit (id not 0, a valid point, fc 0x08810000 or a descendant of it, a name): a new record,
  // or the changed fields of the existing one (its magnification range only widened). The read and the
  // save run in one transaction that must change exactly one row; true once committed (also when
  // nothing changed), false on bad arguments or any failure (nothing written, GetLastUserEditError says
  // why). After the commit the cached result of the ID is corrected, or dropped when it carries route
  // data. `text` is not read.
  bool UpdateObject(uint32_t id, const char* name, const geoPoint& pt, uint32_t fc, uint32_t changeBits,
                    int16_t minMag, int16_t maxMag, const char* text);
  // The database path and the driver's text of the last failed save ("" after a success).
  const CString& GetLastUserEditError() const { return m_strLastSaveError; }
  // Whether the record the last successful UpdateObject wrote is marked deleted ([Alive] false): the edit
  // is kept but stays invisible (a deletion is never revived here).
  BOOL LastUserEditIsDeleted() const { return m_bLastEditDeleted ? TRUE : FALSE; }
  int32_t GetMBRrsCount() const { return static_cast<int32_t>(m_MBRrs.size()); }
  CUserEdits* GetMBRrs(int32_t i) const;
  // "ODBC;DBQ=<path>;Driver={Microsoft Access Driver (*.mdb)};DriverId=25;EXCLUSIVE=0", the path quoted
  // when it needs it; the ODBC layer translates it to the SQLite driver on the same file.
  static CString BuildUserEditConnect(const CString& path);

  // ---- Name-result cache ---------------------------------------------------------------------------------
  // Size or bucket size below 1 turns the cache off.
  void SetNameResultCacheSize(int32_t size);
  void SetNameResultBucketSize(int32_t buckets);
  void SetNameCacheParameters(int32_t size, int32_t buckets);
  void CacheResult(const CQVLResult& result);
  CQVLResult* FindCachedIDResult(uint32_t id);
  void DeleteCachedResult(uint32_t id);
  void DeleteObCache();

  // The query objects the host fills before DoQuery.
  CQVLQueryPlace m_queryPlaceA;
  CQVLQueryPlace m_queryPlaceB;
  CQVLQuerySpatial m_querySpatial;
  CQVLQueryIDList m_queryIDList;

  // ---- Phrase tables ---------------------------------------------------------------------------------------
  // Expands phrase-coded bytes (the block's m_nFlag is the phrase type) into its buffer, always
  // terminated; 1 when a phrase was used.
  int32_t ExpandName(QVLExpandNameParam* p) const;
  int32_t GetSpatialTimestamp() const;
  int32_t GetPlacesTimestamp() const;

  // ---- Phone numbers and state FIPS ----------------------------------------------------------------------
  int16_t LookupAreaCode(uint32_t index) const;
  uint32_t IndexForAreaCode(int16_t code) const;
  int32_t PhoneNumberFromID(uint32_t id, CString& out) const;
  int32_t IDFromPhoneNumber(const CString& text, uint32_t& id) const;
  // The FIPS code of a US state (any case); 0 for other countries and unknown states.
  uint32_t GetStateFIPS(const CString& country, const CString& state) const;

  // ---- ZIP, place and county names ------------------------------------------------------------------------
  // The ID-name locator's names of ZIP codes (ID = ZIP), places (ID + 200,000) and US counties (100,000 +
  // 1,000 x state FIPS + county FIPS), each kept in a small first-in-first-out cache. A ZIP name
  // "Town, ST" gives the town and a valid US state.
  void FormatZIPTownAndState(uint32_t zip, CString& town, CString& state, CString& err);
  void FormatZIPTown(CString& town, uint32_t zip, CString& err);
  void FormatPlacename(CString& name, uint32_t placeID, CString& err);
  void FormatPlacenameAndMaybeStateAbbrev(uint32_t placeID, CString& name, CString& state, CString& err);
  // 1 found, 0 not found (or not a US county), -1 when the sources are not usable.
  int32_t FormatCountyFIPS(CString& name, const CString& country, const CString& state, int16_t countyFIPS,
                           CString& err);
  // The box of a US ZIP code (0-99,999) from an unambiguous ZIP place query on place query B.
  int32_t FindUSZIPCodeMBR(int32_t zip, geoRect& box, CString& err);

  // ---- Countries and regions -----------------------------------------------------------------------------
  // Without an ISO table holding a country every code is valid.
  int32_t bValidCountryCode(const CString& code) const;
  int32_t bValidStateCode(const CString& state, const CString& country) const;
  void ValidateOrClearCountryCode(CString& code) const;
  void ValidateOrClearStateCode(CString& state, const CString& country) const;
  void FormatCountry(CString& out, const CString& code, int32_t nonAlpha) const;
  void FormatRegion(CString& name, CString& parent, const CString& country, const CString& state,
                    int32_t nonAlpha) const;
  BOOL bAdmHasChild(const CString& country, const CString& region) const;
  void ScanForPotentialCountriesFromAdm(const CString& name, int32_t exact, CStringArray& out) const;
  void ScanForPotentialCountriesFromCountryPattern(const CString& pattern, int32_t exact, int32_t prefix,
                                                   CStringArray& codes, CStringArray& names) const;
  // Regions of the country whose name (or a word of it) equals the pattern ignoring case and accents (its
  // first pattern-length characters unless wholeWord): code, name and parent code.
  void FindAdmNamePattern(const CString& country, const CString& pattern, int32_t wholeWord, CStringArray& codes,
                          CStringArray& names, CStringArray& parents) const;
  // Comma-separated country codes; empty = all. Acts for every manager; a loaded store is read again.
  void SetISOCountryRestrictions(const CString& list);
  void SetPlacenameRegionRestrictions(const CString& list);
  // Adds "code (name)" (codeFirst) or "name (code)" for the place locator's fixed country, or else for
  // every named country of the ISO table in its order.
  void AddCountryCodes(CComboBox* combo, int32_t codeFirst) const;
  void GetFixedCountry(CString& code) const;
  BOOL bPlaceIsFixedCountry() const;
  BOOL AssertValidateResultCodes(const CQVLResult&) const { return TRUE; }
  void EnumerateCountryCodes(CStringArray& codes, CStringArray& names) const;
  void EnumerateAdmForCountryCode(const CString& country, CStringArray& codes, CStringArray& names,
                                  CStringArray& parents) const;
  BOOL IsISOCodeSystemValid() const;
  void ClearISOCodeSystem();

  // ---- Collation ----------------------------------------------------------------------------------------
  void FillCollatingSequence();
  // The 255 bytes 1..255 in collating order.
  CString GetCollSequence() const;
  uint8_t GetCharOrder(char c) const;
  char NextASCIICharAfterNoCase(char c) const;
  char NextASCIICharBeforeNoCase(char c) const;
  // The first position of part in text ignoring case and accents; -1 when none.
  int32_t FindSubstringNoCaseNoDiacriticals(const CString& text, const CString& part) const;
  void SetCurUnitSystem(int32_t units);
  int32_t GetCurUnitSystem() const { return m_nUnitSystem; }
  const CString& GetRefDir() const { return m_strRefDir; }
  // The link flags handed to EstablishFCParentage (0 at construction).
  void SetTypeSystemOption(int32_t linkFlags) { m_nTypeLinkFlags = linkFlags; }
  int32_t GetTypeSystemOption() const { return m_nTypeLinkFlags; }

  // ---- Type-system file and store -------------------------------------------------------------------
  // Loads the type system from `folder` (the reference folder when empty) unless one is loaded and the
  // file is not newer. loadError: the text of a failed load (file error or the version text; the store is
  // left empty); linkErrors / linkWarnings: the linking messages when linking answered 2 / 1.
  RefDirError InitializeTypeSystemIfNecessary(const char* folder, CString& loadError, CString& linkErrors,
                                              CString& linkWarnings);
  // The first positive version of a key row of folder\LocatorCodes.tab; 0 when none or no folder.
  static float ReadTypesFileVersion(const char* folder);
  // Loads folder\LocatorCodes.tab into the store. Raises CFileException or CQVLException (4407).
  void CacheFileTypes(const char* folder);
  float GetTypesVersion() const;
  BOOL bNewFCSystem() const;
  BOOL IsTypeSystemValid() const;
  void ReconstructTypeLists();
  void EstablishTypeParentage() {}
  RefDirError EstablishFCParentage(int32_t linkFlags, CString& messages, BOOL transientOnly);
  void MarkChildFlagRecurseUp(CQVLType* type, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other);
  int32_t AddOrModifyTransientType(uint32_t fc, const char* id, const char* name, uint32_t parentFC,
                                   int32_t flagAZero, int32_t place, int32_t spatial, int32_t spatial3D,
                                   int32_t other, int32_t flagB, int16_t suggestedZoom, const char* extraKeywords,
                                   const char* iconFile, const char* bitmapFile, const char* bitmapFile2,
                                   const char* text3, const char* text2, int32_t noRelink);
  void ClearTransientTypes(BOOL all, uint32_t fc, BOOL includeSelf);
  CQVLType* GetTypeForCode(uint16_t code) const;
  CQVLType* GetTypeForFC(uint32_t fc, BOOL walkUp) const;
  CQVLType* GetTypeForStringID(const char* id) const;
  BOOL bIsRootType(uint32_t fc) const;
  CQVLTypeCodeMap* GetTypeMap() const;
  CQVLTypeFCMap* GetFCMap() const;
  CQVLTypeArray* GetRootTypes() const;
  CQVLTypeArray* GetTypesAlpha() const;
  CQVLTypeArray* GetTypesHierarchical() const;

  // ---- Keywords -------------------------------------------------------------------------------------
  void CacheFileIgnoreKeys(const char* folder);
  void InitTypeKeywords();
  void AddKeyToTypeDictionary(const char* keyword, CQVLType* type);
  static int32_t CheckKey(const char* key, const char* candidate, BOOL substring, int32_t& past);
  void FindTypesForKeywords(const CStringArray& words, CQVLTypeArray& types, CStringArray& keywords,
                            BOOL anyWord, BOOL substring, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other,
                            const CQVLTypeFilter* filter, BOOL orGroups);
  // The six ints: place, spatial, 3D spatial, other, any word, substring (or-groups off).
  void FilterSettingsForKeywords(const CStringArray& words, const CQVLTypeFilter* filter,
                                 CQVLTypeSettingArray& settings, CStringArray& keywords, BOOL place,
                                 BOOL spatial, BOOL spatial3D, BOOL other, BOOL anyWord, BOOL substring);
  void FilterHiddenTypes(CQVLTypeArray& types, const CQVLTypeFilter* filter) const;
  void AssureSettings(CQVLTypeArray& types, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other) const;
  void DumpTraceKeywordDictionary();
  void DumpStringKeywordDictionary(CString& out);
  bool IsIgnoreWord(const char* word) const;

  // ---- Tree queries and standard filters --------------------------------------------------------------
  void DirectChildren(const CQVLType* type, CQVLTypeArray& out, BOOL sort) const;
  void Descendents(const CQVLType* type, CQVLTypeArray& out) const;
  void DescendentsLimited(const CQVLType* type, CQVLTypeArray& out, BOOL place, BOOL spatial, BOOL spatial3D,
                          BOOL other) const;
  void DirectChildrenLimited(const CQVLType* type, CQVLTypeArray& out, BOOL sort, BOOL place, BOOL spatial,
                             BOOL spatial3D, BOOL other) const;
  void SiblingsLimited(const CQVLType* type, CQVLTypeArray& out, BOOL place, BOOL spatial, BOOL spatial3D,
                       BOOL other) const;
  void GetAllTypesForLevel(int32_t level, CQVLTypeArray& out) const;
  static void RemoveDuplicates(CQVLTypeArray& types);
  static void SortAndRemoveStringArrayDuplicates(CStringArray& strings);
  void AddParentTypes(const CDWordArray& fcs, CDWordArray& out, int32_t level) const;
  int32_t SortFCs(int32_t method, const CDWordArray& in, CDWordArray& out) const;
  static int32_t FindOutermostLevel(const CDWordArray& fcs);
  static int32_t FindInnermostLevel(const CDWordArray& fcs);
  void GetDescriptionForLevel(int32_t level, CString& out) const;
  CQVLTypeFilter* GetStdZIPFilter();
  CQVLTypeFilter* GetStdPhoneRegionFilter();
  CQVLTypeFilter* GetStdPointFilter();
  CQVLTypeFilter* GetStdCityFilter();
  BOOL IsSomeZIPTypeAvailable() const;
  BOOL IsSomePhoneTypeAvailable() const;
  // Whether the type carries the asked kinds (every type while the all-kinds switch is set).
  bool CarriesKinds(const CQVLType* type, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other) const;

  // ---- Filter operations over the tree --------------------------------------------------------------------
  void FilterSetAll(CQVLTypeFilter& filter, QVLTypeFilterValue value, BOOL place, BOOL spatial, BOOL spatial3D,
                    BOOL other);
  void FilterHideAll(CQVLTypeFilter& filter, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other);
  void SetExplicitMembers(CQVLTypeFilter& filter, int32_t level, uint32_t fc, QVLTypeFilterValue value);
  void ExtractChildFilter(const CQVLTypeFilter& filter, const CQVLType* type, CQVLTypeFilter& out) const;
  static QVLTypeFilterValue DeriveParent(const CQVLTypeArray& types, const CQVLTypeFilter& filter);
  void CanonicalizeFilter(CQVLTypeFilter& filter, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other);
  void FilterOR(CQVLTypeFilter& out, const CQVLTypeFilterArray& filters, BOOL place, BOOL spatial,
                BOOL spatial3D, BOOL other);
  void ExclusionStringsFromFilter(const CQVLTypeFilter& filter, CStringArray& out) const;
  void DefineFilterFromExclusionStrings(const CStringArray& ids, CQVLTypeFilter& out) const;
  void StringDescribeFilter(const CQVLTypeFilter& filter, CString& text, BOOL all) const;
  // Consistency checks for tracing; they change nothing. Answer whether the filter passed.
  BOOL AssertAllExplicitSettings(const CQVLTypeFilter& filter, BOOL place, BOOL spatial, BOOL spatial3D,
                                 BOOL other);
  BOOL VerifyFilterContents(const CQVLTypeFilter& filter) const;
  void SimplifyFilter(CQVLTypeFilter& filter, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other);

  // ---- Predefined filters -----------------------------------------------------------------------------
  void SetPredefFilterDir(const char* folder, int32_t set, CString& error);
  const CString& GetPredefFilterDir(int32_t set) const { return m_predef[set ? 1 : 0].folder; }
  CQVLTypeFilterArray& GetPredefFilters(int32_t set) { return m_predef[set ? 1 : 0].filters; }
  const COleDateTime& GetPredefLatestModTime(int32_t set) const { return m_predef[set ? 1 : 0].latest; }
  void AddPredefFilter(CQVLTypeFilter* filter, int32_t set);
  static void LoadPredefFilters(const char* folder, CQVLTypeFilterArray& filters, COleDateTime& latest,
                                CString& error, int32_t unused = 0);
  static int32_t LoadFilterFromFile(const char* path, CQVLTypeFilter& filter, COleDateTime& modified,
                                    CString& error);
  int32_t bIsPredefFilterName(int32_t set, const char* name) const;
  void CanonicalizePredefFilterNameList(int32_t set, const char* list, CString& out) const;
  static void DeleteAndClearFilterArray(CQVLTypeFilterArray& filters);
  int32_t FindMissingAndDuplicateTypes(const char* folder, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other,
                                       CQVLTypeArray& missing, int32_t& count, CQVLDuplicateMap& duplicates,
                                       CStringArray& names, CString& error);

  // ---- Point-to-vector type map ------------------------------------------------------------------------
  // message: one line naming "vpmap.tab" when it is missing or unreadable (the map stays unloaded).
  void LoadVectorFCToPointFCMapping(const char* folder, CString& message);
  void ClearPVMap();
  int32_t PVMap_PointFCtoVectorFCs(uint32_t pointFC, CDWordArray& out) const;
  int32_t PVMap_VectorMatchPossible(uint32_t pointFC) const;
  int32_t PVMap_IsIDMatchPossible(uint32_t pointFC) const;

  // ---- Descriptions and image paths ---------------------------------------------------------------------
  int32_t GetTypeDescriptionForCode(CString& out, uint16_t code) const;
  int32_t GetTypeDescriptionForFC(CString& out, uint32_t fc, BOOL walkUp) const;
  int32_t GetTypeDescriptionsForFC(CString& name, CString& parentName, uint32_t fc, BOOL walkUp) const;
  // Without byFC the name of the result's type code; with it the name for its legacy FC (0x08810000 +
  // type code), walking up when asked.
  int32_t GetTypeDescriptionForResult(const CQVLResult& result, CString& out, BOOL byFC, BOOL walkUp) const;
  int32_t GetHierDescriptionsForFC(uint32_t fc, CString& scope, CString& form, CString& format, CString& cls,
                                   CString& group, CString& type, CString& subtype) const;
  // The names of the types (group, 0, 0), (group, type, 0) and (group, type, subtype) of the result's
  // type code; the type name stays empty when its type field is 0, the subtype name when its subtype field
  // is 0. 1 when any of them was found.
  int32_t GetAllTypeDescriptionsForResult(const CQVLResult& result, CString& group, CString& type,
                                          CString& subtype) const;
  // GetHierDescriptionsForFC of the result's legacy FC (0x08810000 + type code).
  int32_t GetNewHierDescriptionsForResult(const CQVLResult& result, CString& scope, CString& form, CString& format,
                                          CString& cls, CString& group, CString& type, CString& subtype) const;
  // The suggested zoom of the result's type; -1 when there is no such type.
  int16_t GetSuggestedMagForResult(const CQVLResult& result) const;
  // The result is not a point (both its corner latitudes and its corner longitudes differ) and its type
  // exists with flag A clear.
  int32_t bResultHasAreaNode(const CQVLResult& result) const;
  int32_t GetIconPathForFC(uint32_t fc, CString& path, BOOL walkUp) const;
  int32_t GetBitmapPathForFC(uint32_t fc, CString& path, BOOL second, BOOL walkUp) const;
  // A diagnostic for the trace (nothing happens while tracing is off): lists "icons\*.ico" and
  // "bitmaps\*.bmp" of the image folder and traces each file that no type names and each image name of a
  // type that has no file. Answers the number of remarks.
  int32_t ValidateImageFiles() const;

  // ---- Images and image lists --------------------------------------------------------------------------
  // The type's own icon, bitmap or second bitmap, loaded on first use (once per file, by the store) and
  // kept in the record; null when the type or its image name is missing, the manager's default when the
  // file cannot be loaded.
  // The image of a file (a path that is not a full path is taken from the type store's image folder),
  // loaded once per file by the shared store; null for an empty path. A file that cannot be loaded gives
  // this manager's default image (icon resource 4503, loaded only when the process registered an
  // application; bitmap resource 4507), which never enters the shared store.
  HICON FindOrLoadIcon(const CString& path);
  HBITMAP FindOrLoadBitmap(const CString& path);
  HICON GetDefaultIcon() const { return m_hDefaultIcon; }
  HBITMAP GetDefaultBitmap() const { return m_hDefaultBitmap; }
  HICON GetIconForCode(uint16_t code);
  HICON GetIconForFC(uint32_t fc);
  HBITMAP GetBitmapForCode(uint16_t code, BOOL second);
  HBITMAP GetBitmapForFC(uint32_t fc, BOOL second);
  // Builds the state list (check images: resources 4506, 4507, 4508, 4506) and the type list (resource
  // 4503, the image of a type without its own icon, at index 0) unless they exist; small-icon size,
  // 4-bit colour with mask. False when a list cannot be made.
  static BOOL EstablishImageListsDirect(CImageList& stateList, CImageList& typeList, HIMAGELIST& stateHandle,
                                        HIMAGELIST& typeHandle);
  // The manager's two lists, built once, attached to a list control (the state list as its state image
  // list, with `withTypes` the type list as its small image list) or to a tree control (state and normal
  // image lists). The control is made to share the lists: the manager owns them.
  BOOL EstablishImageLists(CListCtrl* list, BOOL withTypes);
  BOOL EstablishImageListsList(CListCtrl* list, BOOL withTypes);
  BOOL EstablishImageListsTree(CTreeCtrl* tree, BOOL withTypes);
  // Type-list indexes: an image is appended on first use and found in the map after that; a null image
  // (or one the list refuses) gives 0, the default image.
  int32_t ObtainIconIndexForTypecode(uint16_t code);
  int32_t ObtainIconIndexForFC(uint32_t fc);
  int32_t ObtainIconIndexForFCDirect(uint32_t fc, CImageList& list, CQVLImageIndexMap& map);
  int32_t ObtainIndexForIcon(HICON icon);
  static int32_t ObtainIndexForIconDirect(HICON icon, CImageList& list, CQVLImageIndexMap& map);
  int32_t ObtainIndexForBitmap(HBITMAP bitmap);
  int32_t ObtainBitmapIndexForTypecode(uint16_t code);
  int32_t ObtainBitmapIndexForFC(uint32_t fc);
  // The width of the state images and of the type images (the system's small icon width).
  static int32_t GetStandardStateIconWidth();
  static int32_t GetStandardTypeIconWidth();

  // ---- List and tree controls ----------------------------------------------------------------------------
  // The visible item (top index through one page, partly shown last row included) whose bounds hold the
  // client point; -1 when none.
  static int32_t ListCtrlPointToItem(CListCtrl* list, POINT point);
  // Scrolls the item into view (partly shown is enough when `partialOK`) and selects and focuses it.
  static BOOL SelectNthItem(CListCtrl* list, int32_t index, BOOL partialOK);
  // Selects the item unless the index is negative or it is already the first selected item.
  static void SelectImmedIfNeeded(CListCtrl* list, int32_t index);
  // Selects the item whose item data is `param`; false when there is none.
  static BOOL SelectItemByParam(CListCtrl* list, DWORD_PTR param, BOOL partialOK);
  // Filter values as state images: a list item shows 1 hidden, 2 visible, 3 maybe; a tree item 3 hidden,
  // 1 visible, 2 maybe. A get on a missing item (or one without such an image) answers visible and 0.
  static BOOL SetListItemState(CListCtrl* list, int32_t index, QVLTypeFilterValue value, BOOL redraw);
  static int32_t GetListItemState(CListCtrl* list, int32_t index, QVLTypeFilterValue& value);
  static BOOL SetTreeItemState(CTreeCtrl* tree, HTREEITEM item, QVLTypeFilterValue value);
  static int32_t GetTreeItemState(CTreeCtrl* tree, HTREEITEM item, QVLTypeFilterValue& value);

 protected:
  int32_t DoCriticalOp(QVLInternalOp op, int32_t shift, CString& err);
  void RunPlaceQuery(CQVLQueryPlace& query, CString& err);
  int32_t FillNameResults(const CQVLResult& match, CQVLQueryPlace& query, CString& err);
  int32_t ShiftCurrentNameQueryInternal(int32_t count, CQVLQueryPlace& query, CString& err);
  void BuildNameCacheIfNecessary();
  void RunIDQuery(CQVLQueryIDList& query, CString& err);
  void RunSpatialQuery(CQVLQuerySpatial& query, CString& err);
  // Fills `results` parallel to `ids` (null where not found). Result type 6 raises CQVLException 4405.
  void DoIDQuery(const CUIntArray& ids, CQVLResultArray& results, QVLResultType type, int32_t missingNamesOnly,
                 int32_t cacheResults, int32_t nameExits, int32_t useUserEdits, int16_t mag, CString& err);
  void CacheFileAreaCodes(CString& err);
  // The user-edit database's parts. The three query functions raise the ODBC layer's CDBException;
  // the query runs turn it into their `err`.
  int32_t OpenSpatialExceptionDatabase(const CString& templatePath, const CString& path, CString& err);
  int32_t OpenSpatialExceptionDatabaseInternal(CString& err);
  // Makes box record sets until boxCount / 10 + 1 exist; that number, 0 for a negative count, or -1 with
  // `err` set when one cannot be made.
  int32_t BuildNeededRecordsets(int32_t boxCount, CString& err);
  CUserEdits* BuildMBR_recordset(CString& err);
  static void CloseDeleteRecordset(CUserEdits*& rs);
  // Adds the live user edits inside the boxes (or the route corridor) to `results`, replacing results of
  // the same ID, and empties the slots of results whose record is deleted. A database failure puts its
  // text into `err`.
  void CreateAndUpdateMBRResultsFromSpatialExceptionDatabase(CQVLResultArray& results, const CQVLTypeFilter& filter,
                                                             const CQVLGeoRectArray& boxes,
                                                             const CQVLGeoPointArray& route, double width,
                                                             int16_t mag, CString& err);
  // The change bits (2 location, 4 name, 8 type) the live record of r's ID brings into r; 0 when none.
  uint32_t UpdateResultFromSpatialExceptionDatabase(CQVLResult* r, int16_t mag);
  // A new result from the live record of the ID, or null.
  CQVLResult* CreateResultFromSpatialExceptionDatabase(uint32_t id, int16_t mag);
  void CreatePhraseTable(QVLPhraseType type, CString& err);
  void StoreStateFIPS();

 private:
  // The elevation in a name taken from the user-edit database, rewritten into the user's units as the
  // locators rewrite their own names (under the new feature-code system).
  void ConvertEditedName(CQVLResult& r) const;
  struct PredefSet {
    CString folder;
    CQVLTypeFilterArray filters;
    COleDateTime latest;
  };
  // Forgets the standard filters and the hide-all cache when the store changed since they were built.
  void RefreshCaches();
  int32_t GetImagePathForFC(uint32_t fc, CString& path, int32_t which, BOOL walkUp) const;
  // The full path of the record's own image (0 icon, 1 bitmap, 2 second bitmap); empty when it names none.
  CString ImagePathOf(const CQVLType* type, int32_t which) const;
  // The image of a record, loaded through the store on first use.
  HICON IconOf(CQVLType* type);
  // The default icon and bitmap of construction, and their release.
  void LoadDefaultImages();
  void FreeDefaultImages();
  HBITMAP BitmapOf(CQVLType* type, BOOL second);
  // Builds the manager's lists when needed and forgets the image indexes when the store destroyed its
  // image handles (or was replaced); false when the lists cannot be made.
  BOOL PrepareImageLists();
  void FindTypesForOneGroup(const CStringArray& words, CQVLTypeArray& types, CStringArray& keywords,
                            BOOL anyWord, BOOL substring, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other,
                            const CQVLTypeFilter* filter);

  // Creates the three locators (place, spatial, ID-name) where missing.
  void CreateLocators();
  void DeleteLocators();

  // min(before + 1 + after, maximum); a negative maximum is no limit.
  static int32_t TotalNames(const CQVLQueryPlace& query);
  void SetProgress(int32_t done, int32_t total);
  // The current place record as a result carrying its scan position; false when there is none.
  BOOL CurrentPlaceResult(CQVLResult& result) const;
  BOOL PlaceRegionMatches(const CQVLResult& result, const CQVLQueryPlace& query) const;

  CQVLPlace* m_pPlace = nullptr;
  CQVLSpatial* m_pSpatial = nullptr;
  CQVLIDName* m_pIDName = nullptr;
  // Phrase and area-code tables, state FIPS and the locators' host.
  std::unique_ptr<ambrel::detail::MgrReference> m_ref;
  uint8_t m_collOrders[256] = {};
  char m_collChars[256] = {};
  int32_t m_nUnitSystem = -1;
  BOOL m_bTypesOnly = FALSE;

  CString m_strExceptionDBPath;
  CDatabase* m_pExceptionDB = nullptr;
  CUserEdits* m_pIDrs = nullptr;
  std::vector<CUserEdits*> m_MBRrs;
  CUserEdits* m_pUpdateRs = nullptr;
  CString m_strLastSaveError;
  bool m_bLastEditDeleted = false;

  CQVLResultArray m_nameResults;
  int32_t m_nCurrentName = -1;
  CQVLResult m_unambiguous;
  CQVLResultArray m_idResults;
  CQVLResultArray m_spatialResults;
  int32_t m_nSpatialFound = 0;
  WDLObHistCache* m_pNameCache = nullptr;
  int32_t m_nNameCacheSize = 400;
  int32_t m_nNameCacheBuckets = 50;
  QVLProgressCallback m_pfnPlaceProgress = nullptr;
  CWnd* m_pPlaceProgressWnd = nullptr;
  QVLProgressCallback m_pfnSpatialProgress = nullptr;
  CWnd* m_pSpatialProgressWnd = nullptr;
  QVLInternalOp m_nRunningOp = 0;
  double m_dProgress = 0.0;
  CString m_strProgress;
  BOOL m_bInterrupted = FALSE;

  CString m_strRefDir;
  int32_t m_nTypeLinkFlags = 0;

  uint64_t m_nCacheGeneration = 0;
  CQVLTypeFilter m_stdZIP;
  CQVLTypeFilter m_stdPhone;
  CQVLTypeFilter m_stdPoint;
  CQVLTypeFilter m_stdCity;
  bool m_bStdZIPBuilt = false;
  bool m_bStdPhoneBuilt = false;
  bool m_bStdPointBuilt = false;
  bool m_bStdCityBuilt = false;
  CQVLTypeFilter m_hideAll;
  bool m_bHideAllBuilt = false;

  PredefSet m_predef[2];

  CMap<DWORD, DWORD, CDWordArray*, CDWordArray*> m_pvMap;
  CDWordArray m_pvVectorMatch;
  CDWordArray m_pvIDMatch;
  bool m_bPVMapLoaded = false;

  HICON m_hDefaultIcon{};
  HBITMAP m_hDefaultBitmap{};
  CImageList m_stateImages;
  CImageList m_typeImages;
  HIMAGELIST m_hStateImages{};
  HIMAGELIST m_hTypeImages{};
  CQVLImageIndexMap m_iconIndexes;
  CQVLImageIndexMap m_bitmapIndexes;
  uint64_t m_nImageGeneration = 0;
};
