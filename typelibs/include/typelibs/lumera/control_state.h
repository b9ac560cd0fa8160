// ControlState: the one record through which the find component, its control and the four panes share
// the state of the find feature, and the records its pointer fields address.
//
// The component owns the record and everything it points to; the control borrows the address from
// SetState until Disconnect. Pointer fields address members of the component, are set once when the
// component is constructed and never re-pointed, except parATWRouteShapePoints (null when the host has
// no route service), pCurResults (an uncounted pointer to the current host result set) and
// m_CurrentSearchAdvOption (the current Advanced option, or null).
//
// Layout of this build: every "long" and "int" of the type library is int32_t, "unsigned long" uint32_t,
// doubles stay, pointers are real, typed 64-bit pointers, fields in the type library's order. The record
// is therefore larger than the 648 bytes of the 32-bit type library; StructureSize keeps the type
// library's stamp 648, which nothing reads.
#pragma once

#include <plat/com/unknown.h>
#include <plat/mfc/cstring.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lumera {
// Lays out the shared find state as plain data: an aggregate of integers, doubles and pointers,
// plus the small records and containers those pointers reach. There are no methods, so a reader
// follows a pointer to a container and then goes by number: the option order yields an option
// number, that number indexes the option table, and the option's field lists yield numbers into
// the field table. Holders of the record see one another's changes because they follow the same
// pointers. The owner must fill the record before handing out its address. The assertions at the
// end hold the field order at compile time.
class PackedPointArray;
}

// The stamp is the 32-bit size: 140 four-byte fields (560) and 9 doubles (72) make 632, and four
// 4-byte gaps, before fields 19, 64 and 113 and at the tail, bring it to 648. It differs from
// sizeof(ControlState) with 64-bit pointers, so it must not serve as a length for copying or
// clearing the record.
inline constexpr int32_t kControlStateStructureSize = 648;
// The length of the input-text buffer behind m_strInputDisplayForLastResults, terminator included.
inline constexpr size_t kInputDisplayBufferSize = 2056;

using LumeraStringList = std::vector<CString>;

// The two search-text arrays behind pSearchForText: the QuickSearch list (history and examples as the
// QuickSearch pane offers them; its last entry is the latest input) and the Advanced texts.
struct LumeraSearchTexts {
  // Check for an empty list before taking the last entry, because back() on an empty vector is
  // undefined. Appending can move the strings, so a reference to an entry does not survive a
  // push_back.
  LumeraStringList quickSearch;
  LumeraStringList advanced;
};

// A rectangle in packed map coordinates.
struct LumeraRect {
  // The coordinates are unsigned, so a width taken as x2 - x1 wraps when the corners are the other
  // way round: 4 - 10 gives 4294967290. The type does not order the corners, and a default
  // rectangle is a zero-size one at 0,0 with no separate mark for "not set".
  uint32_t x1 = 0;
  uint32_t y1 = 0;
  uint32_t x2 = 0;
  uint32_t y2 = 0;
};

// Region code (CCAAA) to magnification.
using LumeraRegionMagMap = std::map<std::string, int32_t>;
// Search hint to the result fields it shows, in order.
using LumeraHintFieldMap = std::map<int32_t, std::vector<int32_t>>;

// Advanced field validation bits (AdvField%02ld_Validation).
inline constexpr uint32_t kFieldRequired = 0x1;
// The validation values are single bits, so one field can carry several: 0x12 asks for
// kFieldWholeNumber and kFieldDistance together. Test with &, since == fails as soon as a second
// bit is set.
inline constexpr uint32_t kFieldWholeNumber = 0x2;
inline constexpr uint32_t kFieldPartialZip = 0x4;
// A separate bit from kFieldPartialZip: 0x8 does not contain 0x4, so a test for one does not find
// the other.
inline constexpr uint32_t kFieldZip5 = 0x8;
inline constexpr uint32_t kFieldDistance = 0x10;
// This bit and kFieldRequired3 do not include kFieldRequired: 0x20 & 0x1 is 0. Code that wants to
// know whether one of the three is set needs the combined mask 0x61.
inline constexpr uint32_t kFieldRequired2 = 0x20;
inline constexpr uint32_t kFieldRequired3 = 0x40;

// One Advanced field (AdvField%02ld_*); pAdvFields is indexed by field number, entry 0 empty.
struct LumeraAdvField {
  // Zero is both the default and the number of the empty first entry, so an entry that was never
  // filled in also reads as 0.
  int32_t id = 0;
  CString name;
  CString tooltip;
  int32_t supplied = 0;  // non-zero: counts as filled in even when its text is empty
  int32_t reserved = 0;
  // An OR of the kField bits above; 0 means that none of them applies.
  uint32_t validation = 0;
  int32_t preferredCategory = 0;
  int32_t size = 0;  // 0 or 1
};

// Advanced option flag bits the panes test.
inline constexpr uint32_t kOptionJoinWithBlank = 0x40;
// Flags read from the profile may hold bits that have no constant here, such as 0x80 or 0x200.
// Change one with |= or &= ~ so that the rest survive.
inline constexpr uint32_t kOptionNeverOffered = 0x100;
// Independent of the other option bits: flags of 0x440 mean both this one and
// kOptionJoinWithBlank.
inline constexpr uint32_t kOptionNeedsRoute = 0x400;

// One Advanced option (AdvOption%02ld_*); pAdvOptions is indexed by option number, entry 0 and the
// numbers the option order does not name are null.
struct LumeraAdvOption {
  // The option's own index in pAdvOptions, so (*pAdvOptions)[number] leads back to this record.
  // Renumbering an option means moving its table entry too.
  int32_t number = 0;
  int32_t parentNumber = 0;             // _Parent as read (0: none)
  // A borrowed pointer to another entry of the option table. It must agree with parentNumber: for
  // an option whose parentNumber is 1, it addresses the record held in entry 1. Growing the table
  // moves only the unique_ptrs and leaves the records where they are, so the link survives that;
  // resetting the parent's entry leaves it dangling.
  LumeraAdvOption* parent = nullptr;    // null for a top-level option
  // Borrowed as well, since the table owns the sub-options. Before a sub-option is destroyed, its
  // pointer has to leave this list. Copying an option copies these addresses, and the children
  // still name the first record as their parent.
  std::vector<LumeraAdvOption*> children;      // sub-options, in option order
  CString name;                         // _Name
  int32_t hint = 0;                     // _Hint
  CString helpInfo;                     // _HelpInfo
  uint32_t flags = 0;                   // _Flags
  // These numbers are indexes into pAdvFields. Entry 0 there is empty, so 0 names no real field,
  // and operator[] makes no range check, so a number taken from a profile must be compared with
  // the table size first.
  std::vector<int32_t> fields;          // _Fields: Advanced field numbers
  std::vector<int32_t> optionalFields;  // _OptionalFields
  std::vector<int32_t> intlFields;      // _IntlFields
  // The values A and B give the entry "A,B". The vector has no limit of its own, and because the
  // newest entry is last, trimming has to erase from the front: with room for three, A, B, C, D
  // becomes B, C, D. Erasing from the back would drop the latest search instead.
  LumeraStringList history;             // entries (field values joined by ","), newest last
  CString inputDisplay;                 // the display text of the last search with this option
  // The two-digit suffix 00 to 09 allows at most ten entries from the registry.
  LumeraStringList examples;            // AdvOption%02ld_Example00..09 of the registry
  // Holds its own CString objects, not references into `history`. An entry erased there stays here
  // until it is erased here too, and the two lists can be matched only by text, not by index.
  LumeraStringList iniExamples;         // the entries of `history` that came from the profile file
  CString currentExample;
};
using LumeraAdvOptionTable = std::vector<std::unique_ptr<LumeraAdvOption>>;

// The Radar's destination list (typelibs/lumera/radar_destination.h); the list owns its records.
struct RadarDestination;
using LumeraItineraryList = std::vector<RadarDestination*>;

// No field has a default initializer, so a plain local "ControlState s;" starts with indeterminate
// numbers and pointers, while "ControlState s{};" starts with zeros and nulls. Copying the record
// copies addresses only, so both copies share the same strings and lists. It has no locking, so
// use from several threads needs synchronisation outside it.
struct ControlState {
  int32_t StructureSize;  // 0
  int32_t SelectedSubtab;  // 1
  int32_t AutoMapTagsState;  // 2
  int32_t MapTagEditMode;  // 3
  int32_t MapTagCount;  // 4
  int32_t MapTagSelectedCount;  // 5
  int32_t m_nMaptagType;  // 6
  // The first place where pointer width shows: the seven integers before it take 28 bytes, and an
  // 8-byte aligned pointer then starts at 32, after a 4-byte gap. Code that assumes the 32-bit
  // offset 28 would read padding.
  LumeraSearchTexts* pSearchForText;  // 7
  // Flags in this record are 32-bit integers, not bool. Test them for non-zero; a comparison with
  // true matches only the value 1.
  int32_t m_CurQS_SomeSuccess;  // 8
  int32_t m_nCurrentSortFieldQS;  // 9
  // Change the text with an assignment through the pointer, *pstrCurrentResultFieldOrderQS = text.
  // Assigning to the field itself would cut the record off from the component's string, and other
  // holders of that string would no longer see the change. The same goes for the other CString
  // pointers.
  CString* pstrCurrentResultFieldOrderQS;  // 10
  LumeraRect* pMBRofCurrentQuicksearchResults;  // 11
  // Addresses the vector object, not its elements. Growing the vector through one holder of the
  // record is therefore seen by the others without a new pointer, but addresses and iterators of
  // elements taken earlier become invalid.
  std::vector<uint32_t>* parSuppressedOptions;  // 12
  int32_t SelectedFilterBits;  // 13
  int32_t EnableRadar;  // 14
  // The value sits in the component and is reached through this pointer, unlike
  // SelectedFilterBits, which is stored in the record. Reading the field without * yields an
  // address.
  int32_t* pRadarHFILTER; /* HFILTER* */  // 15
  int32_t RadarOptions;  // 16
  CString* pstrRadarRadiusDistance;  // 17
  int32_t* pRadarRadiusDistanceUnit;  // 18
  // The next three doubles are stored side by side and nothing here derives one from another. Code
  // that changes one leaves the other two at their old values unless it sets them as well.
  double MaxDistMI;  // 19
  double MaxDistKM;  // 20
  double MaxDistNM;  // 21
  int32_t LastRadarSearchType;  // 22
  int32_t LastRadarSearchGPSStatus;  // 23
  double LastRadarSearchRadius;  // 24
  int32_t LastRadarSearchStartGeolat;  // 25
  int32_t LastRadarSearchStartGeolon;  // 26
  int32_t LastRadarSearchStartTimeT;  // 27
  // The vector holds raw pointers, so erase() and clear() drop the addresses without destroying
  // the records; whoever removes an entry must delete it as well. RadarDestination is only
  // declared here, so include its header before deleting one, or the destructor is not known at
  // that point.
  LumeraItineraryList* pItins;  // 28
  int32_t ItinSelectionParam;  // 29
  int32_t RadarInfoMode;  // 30
  int32_t RadarTimerMS;  // 31
  int32_t RadarTimerEnabled;  // 32
  int32_t RadarInProgress;  // 33
  int32_t TimerInterrupt;  // 34
  int32_t RadarSingleOption;  // 35
  int32_t NumResultsPerPage;  // 36
  // Kept apart from m_nCurrentSortFieldQS, and the field order has two strings in the same way, so
  // a sort chosen for one kind of search does not overwrite the other.
  int32_t m_nCurrentSortFieldAdv;  // 37
  CString* pstrCurrentResultFieldOrderAdv;  // 38
  std::vector<uint8_t>* parSort;  // 39
  std::vector<int32_t>* pFieldType;  // 40
  int32_t m_nCumulativeResultCount;  // 41
  // Because no reference is counted for this field, clearing or replacing it must not call
  // Release. Code that keeps the pointer beyond the life of the current result set needs its own
  // AddRef. An interface obtained from it by QueryInterface does carry a reference and has to be
  // released, even though this pointer does not.
  IUnknown* pCurResults;  // 42
  int32_t m_CurResultType;  // 43
  int32_t m_CurParseResultCodeQS;  // 44
  int32_t m_CurParseResultCodeAdv;  // 45
  // A separate slot from the two codes before it. Writing one of the three leaves the others as
  // they were, so code that reads this one depends on it having been set for the current search.
  int32_t m_CurParseResultCode;  // 46
  int32_t m_CurResultCount;  // 47
  int32_t m_bHaveFoundResultsAtLeastOnce;  // 48
  std::vector<uint32_t>* parSelectedItemsForRefresh;  // 49
  // A vector of raw interface pointers neither calls AddRef when one is added nor Release when one
  // is removed. If the entries carry references, each must be released before clear(), because the
  // addresses are gone afterwards.
  std::vector<IUnknown*>* pSelections;  // 50
  // A different rectangle from pMBRofCurrentQuicksearchResults; updating one through its pointer
  // does not touch the other.
  LumeraRect* pMBRofCurrentResults;  // 51
  // The limits from here on come as minimum and maximum, and the record does not check their
  // order. With a minimum of 10 and a maximum of 5, no value passes a test against both.
  int32_t m_nMinFindMag;  // 52
  int32_t m_nMaxFindMag;  // 53
  int32_t m_nMinFindMagForGCode;  // 54
  int32_t m_nMinScoreForGCode;  // 55
  int32_t m_nMinScoreForGCodeSingle;  // 56
  int32_t m_nMaxPSResults;  // 57
  int32_t m_blankSortOrder;  // 58
  int32_t m_nMaxResultsDisplayed;  // 59
  int32_t m_nMaxZIPsNotify;  // 60
  int32_t m_nMinFindMagForMapTags;  // 61
  int32_t m_nMaxFindMagForMapTags;  // 62
  // Signed, so when bit 31 is set the value is negative and a right shift fills with ones. Convert
  // it to uint32_t before shifting.
  int32_t m_DefaultRequestFlags;  // 63
  double m_fMinRadiusKM;  // 64
  double m_fMaxRadiusKM;  // 65
  double m_fMinATWDistKM;  // 66
  double m_fMaxATWDistKM;  // 67
  int32_t m_bShowIconInList;  // 68
  int32_t m_bShowMoreButton;  // 69
  int32_t m_bSuppressInitExamplesInEdit;  // 70
  int32_t m_nMaxTypesChoice;  // 71
  int32_t m_bSaveCurrentHint;  // 72
  int32_t m_bATWOnlyIfCalculated;  // 73
  // The strings that go with these four flags are reached through pointers set once at
  // construction, so a null pointer cannot say that a value is absent. The flags carry that
  // separately, and a writer has to keep flag and string in step.
  int32_t m_bAdminRegions_Default_Supplied;  // 74
  int32_t m_bAdminRegions_Override_Supplied;  // 75
  int32_t m_bAdminRegionsProduct_Default_Supplied;  // 76
  int32_t m_bAdminRegionsProduct_Override_Supplied;  // 77
  int32_t m_bUSOnly;  // 78
  int32_t m_bSuppressWarningMessages;  // 79
  int32_t m_bSuppressCopyButton;  // 80
  int32_t m_bHiliteSelections;  // 81
  // Unsigned among mostly signed neighbours. In a comparison with an int32_t the signed side is
  // converted, so -1 counts as 4294967295.
  uint32_t m_nFrameFC;  // 82
  int32_t m_nMinHighlightMag;  // 83
  int32_t m_nMaxHighlightMag;  // 84
  int32_t m_nMaxSelHilites;  // 85
  int32_t m_ExpressMode;  // 86
  int32_t m_InitialSearchHint;  // 87
  int32_t m_gcLevelDefault;  // 88
  int32_t m_bForceVolumeChangeUpdate;  // 89
  int32_t m_nShowZIPForGoTo;  // 90
  int32_t m_nStandardControlHeight;  // 91
  int32_t m_nStandardMenuFontSize;  // 92
  // The four region strings are separate objects; writing a default does not alter the override,
  // or the other way round.
  CString* pstrAdminRegions_Default;  // 93
  CString* pstrAdminRegionsProduct_Default;  // 94
  CString* pstrAdminRegions_Override;  // 95
  CString* pstrAdminRegionsProduct_Override;  // 96
  CString* pstrNavTabName;  // 97
  // Look regions up with find(): operator[] adds a missing key with magnification 0, and everyone
  // who shares the map would then see that entry. Keys compare byte by byte, so letter case
  // matters.
  LumeraRegionMagMap* pMapCCAAAtoMinMag;  // 98
  // Filled independently of the minimum map, so a region can be in one and missing from the other;
  // look it up in both.
  LumeraRegionMagMap* pMapCCAAAtoMaxMag;  // 99
  // Gives the sequence of options, while pAdvOptions is arranged by number. With an order of 3, 1
  // the table needs at least four entries, 0 and 2 are null, and a walk in this order visits
  // option 3 first. Adding a number here without a record in the table leads such a walk to a null
  // entry.
  std::vector<int32_t>* pAdvOptionOrder;  // 100
  // Walking the table directly meets null entries, so test each one before use. The unique_ptrs
  // own the options: take get() to borrow one, since release() or a move would leave the entry
  // empty while other options may still point to the record.
  LumeraAdvOptionTable* pAdvOptions;  // 101
  // Holds the fields by value, unlike the option table. Growing this vector can move the records,
  // so keep a field number rather than the address of a LumeraAdvField.
  std::vector<LumeraAdvField>* pAdvFields;  // 102
  // The six lists of doubles from here on are separate vectors with lengths of their own. An index
  // that is valid in one may lie past the end of another, so check it against the list actually
  // read.
  std::vector<double>* parFindPOIsUS;  // 103
  std::vector<double>* parFindPOIsMetric;  // 104
  std::vector<double>* parFindPOIsNautical;  // 105
  std::vector<double>* parATWPOIsUS;  // 106
  std::vector<double>* parATWPOIsMetric;  // 107
  std::vector<double>* parATWPOIsNautical;  // 108
  CString* pstrFindPOIsCategory;  // 109
  CString* pstrATWPOIsCategory;  // 110
  // A plain integer, whereas m_CurrentSearchAdvOption holds the address of a record, so the two
  // cannot be compared directly.
  int32_t m_AdvOptionDefault;  // 111
  int32_t m_pixels_for_field_static;  // 112
  double m_percent_fields_vs_info;  // 113
  int32_t m_bSpeak;  // 114
  int32_t m_bFIELDEXAMPLES_FROM_CD;  // 115
  int32_t m_bFIELDS_INIT_TO_BLANK;  // 116
  int32_t m_MAX_SAVED_HIST_QS;  // 117
  int32_t m_MAX_SAVED_HIST_ADV;  // 118
  int32_t m_DelTagInEditModeOnlyIfSelected;  // 119
  uint32_t m_PtGoTo_Alg;  // 120
  int32_t m_PtGoTo_Alg_Mag;  // 121
  CString* pstrCDAdminRegions;  // 122
  CString* pstrCDAdminRegionsProduct;  // 123
  int32_t m_bDisableAll;  // 124
  int32_t m_nCurrentAppRouteID;  // 125
  int32_t m_nATWRouteID;  // 126
  int32_t m_bActiveRtIsCalculated;  // 127
  CString* pstrATWRouteName;  // 128
  CString* pstrActiveRouteName;  // 129
  // Test for null before each use. The type is only declared in this header, which is enough for
  // holding the pointer; code that calls into the array must include the full definition.
  lumera::PackedPointArray* parATWRouteShapePoints;  // 130
  int32_t m_CurrentSearchHintQS;  // 131
  int32_t m_CurrentSearchHintQSReliable;  // 132
  int32_t m_CurrentQSSearchAttempted;  // 133
  // A pointer despite the m_ prefix: the text is in the component, so read and write it through *.
  CString* m_CurrentSearchQSDiscriminants;  // 134
  int32_t m_CurrentSearchHintAdv;  // 135
  // Borrowed from the option table and never to be deleted through this field. Set it to null
  // before the option it addresses is destroyed, or later readers follow a dangling address.
  LumeraAdvOption* m_CurrentSearchAdvOption;  // 136
  int32_t m_TabOfLastResults;  // 137
  // The buffer holds kInputDisplayBufferSize bytes, so at most 2055 characters fit before the
  // terminator. sizeof on this field gives the size of a pointer, 8 here, not 2056; pass the
  // constant as the limit to copying functions.
  char* m_strInputDisplayForLastResults;  // 138
  CString* pCurrentSearchName;  // 139
  CString* pCurrentFCListCSV;  // 140
  CString* pCurrentKeyListCSV;  // 141
  // As with the region maps, use find(): operator[] would insert an empty field list for an
  // unknown hint. The map sorts by hint, but the vector inside keeps its own order, which is the
  // display order, so do not sort it.
  LumeraHintFieldMap* pHintToFieldMap;  // 142
  int32_t m_bCanBrowsePlacenameForward;  // 143
  int32_t m_bCanBrowsePlacenameBackward;  // 144
  int32_t m_bSuppressNamePreview;  // 145
  int32_t m_current_system;  // 146
  int32_t m_current_llf;  // 147
  // With 8-byte pointers and doubles aligned to 8, the record ends here at byte 848: 95 integers
  // take 380 bytes, 45 pointers and 9 doubles take 432, and nine 4-byte gaps take 36.
  int32_t m_bTrueBearings;  // 148
};

// The order of the type library, pinned.
static_assert(offsetof(ControlState, StructureSize) < offsetof(ControlState, SelectedSubtab));
// Each assertion compares one pair of neighbours, and since the right side of one is the left side
// of the next, the chain covers the whole record. offsetof relies on the record staying
// standard-layout, so adding a virtual function or a private field would undermine these checks.
static_assert(offsetof(ControlState, SelectedSubtab) < offsetof(ControlState, AutoMapTagsState));
static_assert(offsetof(ControlState, AutoMapTagsState) < offsetof(ControlState, MapTagEditMode));
static_assert(offsetof(ControlState, MapTagEditMode) < offsetof(ControlState, MapTagCount));
static_assert(offsetof(ControlState, MapTagCount) < offsetof(ControlState, MapTagSelectedCount));
static_assert(offsetof(ControlState, MapTagSelectedCount) < offsetof(ControlState, m_nMaptagType));
static_assert(offsetof(ControlState, m_nMaptagType) < offsetof(ControlState, pSearchForText));
// Holds for either pointer width, because only the order is compared and not the distance: here 32
// < 40 with 64-bit pointers and 28 < 32 with 32-bit ones.
static_assert(offsetof(ControlState, pSearchForText) < offsetof(ControlState, m_CurQS_SomeSuccess));
static_assert(offsetof(ControlState, m_CurQS_SomeSuccess) < offsetof(ControlState, m_nCurrentSortFieldQS));
static_assert(offsetof(ControlState, m_nCurrentSortFieldQS) < offsetof(ControlState, pstrCurrentResultFieldOrderQS));
static_assert(offsetof(ControlState, pstrCurrentResultFieldOrderQS) < offsetof(ControlState, pMBRofCurrentQuicksearchResults));
static_assert(offsetof(ControlState, pMBRofCurrentQuicksearchResults) < offsetof(ControlState, parSuppressedOptions));
static_assert(offsetof(ControlState, parSuppressedOptions) < offsetof(ControlState, SelectedFilterBits));
static_assert(offsetof(ControlState, SelectedFilterBits) < offsetof(ControlState, EnableRadar));
static_assert(offsetof(ControlState, EnableRadar) < offsetof(ControlState, pRadarHFILTER));
static_assert(offsetof(ControlState, pRadarHFILTER) < offsetof(ControlState, RadarOptions));
static_assert(offsetof(ControlState, RadarOptions) < offsetof(ControlState, pstrRadarRadiusDistance));
static_assert(offsetof(ControlState, pstrRadarRadiusDistance) < offsetof(ControlState, pRadarRadiusDistanceUnit));
static_assert(offsetof(ControlState, pRadarRadiusDistanceUnit) < offsetof(ControlState, MaxDistMI));
static_assert(offsetof(ControlState, MaxDistMI) < offsetof(ControlState, MaxDistKM));
static_assert(offsetof(ControlState, MaxDistKM) < offsetof(ControlState, MaxDistNM));
static_assert(offsetof(ControlState, MaxDistNM) < offsetof(ControlState, LastRadarSearchType));
static_assert(offsetof(ControlState, LastRadarSearchType) < offsetof(ControlState, LastRadarSearchGPSStatus));
static_assert(offsetof(ControlState, LastRadarSearchGPSStatus) < offsetof(ControlState, LastRadarSearchRadius));
static_assert(offsetof(ControlState, LastRadarSearchRadius) < offsetof(ControlState, LastRadarSearchStartGeolat));
static_assert(offsetof(ControlState, LastRadarSearchStartGeolat) < offsetof(ControlState, LastRadarSearchStartGeolon));
static_assert(offsetof(ControlState, LastRadarSearchStartGeolon) < offsetof(ControlState, LastRadarSearchStartTimeT));
static_assert(offsetof(ControlState, LastRadarSearchStartTimeT) < offsetof(ControlState, pItins));
static_assert(offsetof(ControlState, pItins) < offsetof(ControlState, ItinSelectionParam));
static_assert(offsetof(ControlState, ItinSelectionParam) < offsetof(ControlState, RadarInfoMode));
static_assert(offsetof(ControlState, RadarInfoMode) < offsetof(ControlState, RadarTimerMS));
static_assert(offsetof(ControlState, RadarTimerMS) < offsetof(ControlState, RadarTimerEnabled));
static_assert(offsetof(ControlState, RadarTimerEnabled) < offsetof(ControlState, RadarInProgress));
static_assert(offsetof(ControlState, RadarInProgress) < offsetof(ControlState, TimerInterrupt));
static_assert(offsetof(ControlState, TimerInterrupt) < offsetof(ControlState, RadarSingleOption));
static_assert(offsetof(ControlState, RadarSingleOption) < offsetof(ControlState, NumResultsPerPage));
static_assert(offsetof(ControlState, NumResultsPerPage) < offsetof(ControlState, m_nCurrentSortFieldAdv));
static_assert(offsetof(ControlState, m_nCurrentSortFieldAdv) < offsetof(ControlState, pstrCurrentResultFieldOrderAdv));
static_assert(offsetof(ControlState, pstrCurrentResultFieldOrderAdv) < offsetof(ControlState, parSort));
static_assert(offsetof(ControlState, parSort) < offsetof(ControlState, pFieldType));
static_assert(offsetof(ControlState, pFieldType) < offsetof(ControlState, m_nCumulativeResultCount));
// Changing a field's type goes unnoticed here: a wider counter would move the later fields and
// still satisfy the comparison.
static_assert(offsetof(ControlState, m_nCumulativeResultCount) < offsetof(ControlState, pCurResults));
static_assert(offsetof(ControlState, pCurResults) < offsetof(ControlState, m_CurResultType));
static_assert(offsetof(ControlState, m_CurResultType) < offsetof(ControlState, m_CurParseResultCodeQS));
static_assert(offsetof(ControlState, m_CurParseResultCodeQS) < offsetof(ControlState, m_CurParseResultCodeAdv));
static_assert(offsetof(ControlState, m_CurParseResultCodeAdv) < offsetof(ControlState, m_CurParseResultCode));
static_assert(offsetof(ControlState, m_CurParseResultCode) < offsetof(ControlState, m_CurResultCount));
static_assert(offsetof(ControlState, m_CurResultCount) < offsetof(ControlState, m_bHaveFoundResultsAtLeastOnce));
static_assert(offsetof(ControlState, m_bHaveFoundResultsAtLeastOnce) < offsetof(ControlState, parSelectedItemsForRefresh));
static_assert(offsetof(ControlState, parSelectedItemsForRefresh) < offsetof(ControlState, pSelections));
static_assert(offsetof(ControlState, pSelections) < offsetof(ControlState, pMBRofCurrentResults));
static_assert(offsetof(ControlState, pMBRofCurrentResults) < offsetof(ControlState, m_nMinFindMag));
static_assert(offsetof(ControlState, m_nMinFindMag) < offsetof(ControlState, m_nMaxFindMag));
static_assert(offsetof(ControlState, m_nMaxFindMag) < offsetof(ControlState, m_nMinFindMagForGCode));
static_assert(offsetof(ControlState, m_nMinFindMagForGCode) < offsetof(ControlState, m_nMinScoreForGCode));
static_assert(offsetof(ControlState, m_nMinScoreForGCode) < offsetof(ControlState, m_nMinScoreForGCodeSingle));
static_assert(offsetof(ControlState, m_nMinScoreForGCodeSingle) < offsetof(ControlState, m_nMaxPSResults));
static_assert(offsetof(ControlState, m_nMaxPSResults) < offsetof(ControlState, m_blankSortOrder));
static_assert(offsetof(ControlState, m_blankSortOrder) < offsetof(ControlState, m_nMaxResultsDisplayed));
static_assert(offsetof(ControlState, m_nMaxResultsDisplayed) < offsetof(ControlState, m_nMaxZIPsNotify));
static_assert(offsetof(ControlState, m_nMaxZIPsNotify) < offsetof(ControlState, m_nMinFindMagForMapTags));
static_assert(offsetof(ControlState, m_nMinFindMagForMapTags) < offsetof(ControlState, m_nMaxFindMagForMapTags));
static_assert(offsetof(ControlState, m_nMaxFindMagForMapTags) < offsetof(ControlState, m_DefaultRequestFlags));
static_assert(offsetof(ControlState, m_DefaultRequestFlags) < offsetof(ControlState, m_fMinRadiusKM));
static_assert(offsetof(ControlState, m_fMinRadiusKM) < offsetof(ControlState, m_fMaxRadiusKM));
static_assert(offsetof(ControlState, m_fMaxRadiusKM) < offsetof(ControlState, m_fMinATWDistKM));
static_assert(offsetof(ControlState, m_fMinATWDistKM) < offsetof(ControlState, m_fMaxATWDistKM));
static_assert(offsetof(ControlState, m_fMaxATWDistKM) < offsetof(ControlState, m_bShowIconInList));
static_assert(offsetof(ControlState, m_bShowIconInList) < offsetof(ControlState, m_bShowMoreButton));
static_assert(offsetof(ControlState, m_bShowMoreButton) < offsetof(ControlState, m_bSuppressInitExamplesInEdit));
static_assert(offsetof(ControlState, m_bSuppressInitExamplesInEdit) < offsetof(ControlState, m_nMaxTypesChoice));
static_assert(offsetof(ControlState, m_nMaxTypesChoice) < offsetof(ControlState, m_bSaveCurrentHint));
static_assert(offsetof(ControlState, m_bSaveCurrentHint) < offsetof(ControlState, m_bATWOnlyIfCalculated));
static_assert(offsetof(ControlState, m_bATWOnlyIfCalculated) < offsetof(ControlState, m_bAdminRegions_Default_Supplied));
static_assert(offsetof(ControlState, m_bAdminRegions_Default_Supplied) < offsetof(ControlState, m_bAdminRegions_Override_Supplied));
static_assert(offsetof(ControlState, m_bAdminRegions_Override_Supplied) < offsetof(ControlState, m_bAdminRegionsProduct_Default_Supplied));
static_assert(offsetof(ControlState, m_bAdminRegionsProduct_Default_Supplied) < offsetof(ControlState, m_bAdminRegionsProduct_Override_Supplied));
static_assert(offsetof(ControlState, m_bAdminRegionsProduct_Override_Supplied) < offsetof(ControlState, m_bUSOnly));
static_assert(offsetof(ControlState, m_bUSOnly) < offsetof(ControlState, m_bSuppressWarningMessages));
static_assert(offsetof(ControlState, m_bSuppressWarningMessages) < offsetof(ControlState, m_bSuppressCopyButton));
static_assert(offsetof(ControlState, m_bSuppressCopyButton) < offsetof(ControlState, m_bHiliteSelections));
static_assert(offsetof(ControlState, m_bHiliteSelections) < offsetof(ControlState, m_nFrameFC));
static_assert(offsetof(ControlState, m_nFrameFC) < offsetof(ControlState, m_nMinHighlightMag));
static_assert(offsetof(ControlState, m_nMinHighlightMag) < offsetof(ControlState, m_nMaxHighlightMag));
static_assert(offsetof(ControlState, m_nMaxHighlightMag) < offsetof(ControlState, m_nMaxSelHilites));
static_assert(offsetof(ControlState, m_nMaxSelHilites) < offsetof(ControlState, m_ExpressMode));
static_assert(offsetof(ControlState, m_ExpressMode) < offsetof(ControlState, m_InitialSearchHint));
static_assert(offsetof(ControlState, m_InitialSearchHint) < offsetof(ControlState, m_gcLevelDefault));
static_assert(offsetof(ControlState, m_gcLevelDefault) < offsetof(ControlState, m_bForceVolumeChangeUpdate));
static_assert(offsetof(ControlState, m_bForceVolumeChangeUpdate) < offsetof(ControlState, m_nShowZIPForGoTo));
static_assert(offsetof(ControlState, m_nShowZIPForGoTo) < offsetof(ControlState, m_nStandardControlHeight));
static_assert(offsetof(ControlState, m_nStandardControlHeight) < offsetof(ControlState, m_nStandardMenuFontSize));
static_assert(offsetof(ControlState, m_nStandardMenuFontSize) < offsetof(ControlState, pstrAdminRegions_Default));
static_assert(offsetof(ControlState, pstrAdminRegions_Default) < offsetof(ControlState, pstrAdminRegionsProduct_Default));
static_assert(offsetof(ControlState, pstrAdminRegionsProduct_Default) < offsetof(ControlState, pstrAdminRegions_Override));
static_assert(offsetof(ControlState, pstrAdminRegions_Override) < offsetof(ControlState, pstrAdminRegionsProduct_Override));
static_assert(offsetof(ControlState, pstrAdminRegionsProduct_Override) < offsetof(ControlState, pstrNavTabName));
static_assert(offsetof(ControlState, pstrNavTabName) < offsetof(ControlState, pMapCCAAAtoMinMag));
static_assert(offsetof(ControlState, pMapCCAAAtoMinMag) < offsetof(ControlState, pMapCCAAAtoMaxMag));
// Swapping two fields in the record breaks the assertion that names both, and the build stops.
// Removing or renaming one also stops it, because offsetof no longer finds the name.
static_assert(offsetof(ControlState, pMapCCAAAtoMaxMag) < offsetof(ControlState, pAdvOptionOrder));
static_assert(offsetof(ControlState, pAdvOptionOrder) < offsetof(ControlState, pAdvOptions));
static_assert(offsetof(ControlState, pAdvOptions) < offsetof(ControlState, pAdvFields));
static_assert(offsetof(ControlState, pAdvFields) < offsetof(ControlState, parFindPOIsUS));
static_assert(offsetof(ControlState, parFindPOIsUS) < offsetof(ControlState, parFindPOIsMetric));
static_assert(offsetof(ControlState, parFindPOIsMetric) < offsetof(ControlState, parFindPOIsNautical));
static_assert(offsetof(ControlState, parFindPOIsNautical) < offsetof(ControlState, parATWPOIsUS));
static_assert(offsetof(ControlState, parATWPOIsUS) < offsetof(ControlState, parATWPOIsMetric));
static_assert(offsetof(ControlState, parATWPOIsMetric) < offsetof(ControlState, parATWPOIsNautical));
static_assert(offsetof(ControlState, parATWPOIsNautical) < offsetof(ControlState, pstrFindPOIsCategory));
static_assert(offsetof(ControlState, pstrFindPOIsCategory) < offsetof(ControlState, pstrATWPOIsCategory));
static_assert(offsetof(ControlState, pstrATWPOIsCategory) < offsetof(ControlState, m_AdvOptionDefault));
static_assert(offsetof(ControlState, m_AdvOptionDefault) < offsetof(ControlState, m_pixels_for_field_static));
static_assert(offsetof(ControlState, m_pixels_for_field_static) < offsetof(ControlState, m_percent_fields_vs_info));
static_assert(offsetof(ControlState, m_percent_fields_vs_info) < offsetof(ControlState, m_bSpeak));
static_assert(offsetof(ControlState, m_bSpeak) < offsetof(ControlState, m_bFIELDEXAMPLES_FROM_CD));
static_assert(offsetof(ControlState, m_bFIELDEXAMPLES_FROM_CD) < offsetof(ControlState, m_bFIELDS_INIT_TO_BLANK));
static_assert(offsetof(ControlState, m_bFIELDS_INIT_TO_BLANK) < offsetof(ControlState, m_MAX_SAVED_HIST_QS));
static_assert(offsetof(ControlState, m_MAX_SAVED_HIST_QS) < offsetof(ControlState, m_MAX_SAVED_HIST_ADV));
static_assert(offsetof(ControlState, m_MAX_SAVED_HIST_ADV) < offsetof(ControlState, m_DelTagInEditModeOnlyIfSelected));
static_assert(offsetof(ControlState, m_DelTagInEditModeOnlyIfSelected) < offsetof(ControlState, m_PtGoTo_Alg));
static_assert(offsetof(ControlState, m_PtGoTo_Alg) < offsetof(ControlState, m_PtGoTo_Alg_Mag));
static_assert(offsetof(ControlState, m_PtGoTo_Alg_Mag) < offsetof(ControlState, pstrCDAdminRegions));
static_assert(offsetof(ControlState, pstrCDAdminRegions) < offsetof(ControlState, pstrCDAdminRegionsProduct));
static_assert(offsetof(ControlState, pstrCDAdminRegionsProduct) < offsetof(ControlState, m_bDisableAll));
static_assert(offsetof(ControlState, m_bDisableAll) < offsetof(ControlState, m_nCurrentAppRouteID));
static_assert(offsetof(ControlState, m_nCurrentAppRouteID) < offsetof(ControlState, m_nATWRouteID));
static_assert(offsetof(ControlState, m_nATWRouteID) < offsetof(ControlState, m_bActiveRtIsCalculated));
static_assert(offsetof(ControlState, m_bActiveRtIsCalculated) < offsetof(ControlState, pstrATWRouteName));
static_assert(offsetof(ControlState, pstrATWRouteName) < offsetof(ControlState, pstrActiveRouteName));
static_assert(offsetof(ControlState, pstrActiveRouteName) < offsetof(ControlState, parATWRouteShapePoints));
static_assert(offsetof(ControlState, parATWRouteShapePoints) < offsetof(ControlState, m_CurrentSearchHintQS));
static_assert(offsetof(ControlState, m_CurrentSearchHintQS) < offsetof(ControlState, m_CurrentSearchHintQSReliable));
static_assert(offsetof(ControlState, m_CurrentSearchHintQSReliable) < offsetof(ControlState, m_CurrentQSSearchAttempted));
static_assert(offsetof(ControlState, m_CurrentQSSearchAttempted) < offsetof(ControlState, m_CurrentSearchQSDiscriminants));
static_assert(offsetof(ControlState, m_CurrentSearchQSDiscriminants) < offsetof(ControlState, m_CurrentSearchHintAdv));
static_assert(offsetof(ControlState, m_CurrentSearchHintAdv) < offsetof(ControlState, m_CurrentSearchAdvOption));
static_assert(offsetof(ControlState, m_CurrentSearchAdvOption) < offsetof(ControlState, m_TabOfLastResults));
static_assert(offsetof(ControlState, m_TabOfLastResults) < offsetof(ControlState, m_strInputDisplayForLastResults));
static_assert(offsetof(ControlState, m_strInputDisplayForLastResults) < offsetof(ControlState, pCurrentSearchName));
static_assert(offsetof(ControlState, pCurrentSearchName) < offsetof(ControlState, pCurrentFCListCSV));
static_assert(offsetof(ControlState, pCurrentFCListCSV) < offsetof(ControlState, pCurrentKeyListCSV));
static_assert(offsetof(ControlState, pCurrentKeyListCSV) < offsetof(ControlState, pHintToFieldMap));
static_assert(offsetof(ControlState, pHintToFieldMap) < offsetof(ControlState, m_bCanBrowsePlacenameForward));
static_assert(offsetof(ControlState, m_bCanBrowsePlacenameForward) < offsetof(ControlState, m_bCanBrowsePlacenameBackward));
static_assert(offsetof(ControlState, m_bCanBrowsePlacenameBackward) < offsetof(ControlState, m_bSuppressNamePreview));
static_assert(offsetof(ControlState, m_bSuppressNamePreview) < offsetof(ControlState, m_current_system));
static_assert(offsetof(ControlState, m_current_system) < offsetof(ControlState, m_current_llf));
// The last of 148 assertions for 149 fields. A field inserted between two others passes unnoticed,
// since the old pair is still in order. Replace that pair with two assertions, one for each side
// of the new field, and after a field added at the end extend the chain by one.
static_assert(offsetof(ControlState, m_current_llf) < offsetof(ControlState, m_bTrueBearings));
