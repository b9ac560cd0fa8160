// Small shared routines of the location library: packed coordinates and tile numbering, the ".tab" line
// splitter, sorted unique DWORD arrays, the delimiter tokenizer, separated-list splitting, sorted string
// intersections, the version, place-name splitting, the rooted-path test, qsort comparators and
// sort-unique helpers, and the library's trace hook.
//
// Packed coordinate: x = (longitude + 256) * 2^23, y = (256 - latitude) * 2^23, unsigned 32 bits.
// Valid y: 0x53000000 (90 N) .. 0xAD000000 (90 S) inclusive; valid x: 0x26000000 (180 W) up to but
// excluding 0xDA000000 (rectangles use 0xD9FFFFFF as the largest x). y >= 0x80000000 is the southern half.
//
// Text is Windows-1252. Every case-insensitive order here is the platform's one collation
// (plat::collate_no_case, the order of _mbsicoll), never the process locale.
#pragma once

#include <ambrel/qvl_export.h>
#include <plat/base/wintypes.h>
#include <plat/mfc/collections.h>
#include <plat/mfc/cstring.h>

#include <cstdint>
#include <functional>
#include <string>

class CQVLType;

// ---------------------------------------------------------------------------------------------------
// Coordinates and tiles.

inline constexpr uint32_t QVL_MIN_Y = 0x53000000u;
inline constexpr uint32_t QVL_MAX_Y = 0xAD000000u;
inline constexpr uint32_t QVL_MIN_X = 0x26000000u;
inline constexpr uint32_t QVL_END_X = 0xDA000000u;  // first invalid x
inline constexpr uint32_t QVL_MAX_RECT_X = 0xD9FFFFFFu;
inline constexpr uint32_t QVL_EQUATOR_Y = 0x80000000u;

struct QVLPackedPoint {
  uint32_t x;
  uint32_t y;
};

// left x, top y, right x, bottom y; top <= bottom since y grows southwards.
struct QVLRect {
  uint32_t left;
  uint32_t top;
  uint32_t right;
  uint32_t bottom;
};

// Degrees; either output may be null.
AMBREL_API void QVLPackedToDegrees(uint32_t x, uint32_t y, double* latitude, double* longitude);
AMBREL_API BOOL QVLIsValidLatitude(uint32_t y, BOOL trace = FALSE);
AMBREL_API BOOL QVLIsValidLongitude(uint32_t x, BOOL trace = FALSE);
AMBREL_API BOOL QVLIsSouthernY(uint32_t y);
AMBREL_API BOOL QVLIsSouthern(const QVLPackedPoint& point);
// False unless all four values are valid, left <= right and top <= bottom; then north is set when the
// rectangle reaches north of the equator, south when it reaches the equator or south of it.
AMBREL_API BOOL QVLIsValidRect(const QVLRect& rect, BOOL* north, BOOL* south);
// True when the point lies in any rectangle, borders included.
AMBREL_API BOOL QVLPointInRects(const QVLPackedPoint& point, const QVLRect* rects, int32_t count);

// Tile ID at level 1..16: high half the top L bits of x' (x - 0x80000000 when `shift`, else x), low half
// the top L bits of y' (y, or y - 0x80000000 in the southern half), each followed by 16 - L zero bits.
// Level 0 gives 0; a level above 16 or below 0 sets *bad and gives 0.
AMBREL_API uint32_t QVLGetTileID(uint32_t x, uint32_t y, int32_t level, BOOL* bad, BOOL shift);
// The rectangle of a (shifted) tile ID at level 1..31; any other level gives the whole world.
AMBREL_API void QVLGetTileRect(uint32_t id, int32_t level, BOOL southern, QVLRect& rect);
// Columns x rows of the tiles a rectangle touches at level 1..31, counted in 64 bits so that a caller can
// refuse a box before enumerating it; any other level gives 0 (and 0 columns and rows).
AMBREL_API uint64_t QVLGetTileCount(const QVLRect& rect, int32_t level, uint32_t* columns, uint32_t* rows);
// The IDs of the tiles whose corner lies in the wanted half, column by column. A corner in the other half
// ends the enumeration with an empty result when `stopOnOtherHalf`, else is passed over. Levels outside
// 1..16 give no tiles. Returns the number of IDs.
AMBREL_API int32_t QVLEnumerateTiles(const QVLRect& rect, int32_t level, CDWordArray& ids, BOOL shift,
                                     BOOL stopOnOtherHalf, BOOL southernWanted);

// ---------------------------------------------------------------------------------------------------
// Text lines and sorted arrays.

// Appends ch unless the text is empty or already ends with it (folder paths end with "\").
AMBREL_API void QVLAppendIfMissing(CString& text, char ch);
// Splits a line at `separator`. An empty line gives 0; a line whose first character after leading white
// space is ';' is a comment: 0 unless keepCommented, which removes the ';'. Each field before the last is
// trimmed when `trim` and stored when keepEmpty or not empty; the text after the last separator is always
// stored, untrimmed. Fields are stored from index firstIndex on; the array ends after the last one.
// Returns the number of fields stored.
AMBREL_API int32_t QVLSplitLine(CStringArray& fields, const char* line, char separator, int32_t firstIndex,
                                BOOL trim, BOOL keepCommented, BOOL keepEmpty);
// Inserts before the first larger element; nothing when present.
AMBREL_API void QVLSortedInsert(CDWordArray& array, uint32_t value);
// The index of the value, or -1; scans from the start and stops at the first larger element.
AMBREL_API int32_t QVLSortedFind(const CDWordArray& array, uint32_t value);

// Delimiter tokenizer over one text line (the ISO code reader's). The caller keeps the text alive.
class AMBREL_API CQVLTokenizer {
 public:
  enum State : int32_t { kOk = 0, kEndOfLine = 1, kEmptyToken = 2, kTokenTooLong = 3 };

  CQVLTokenizer() = default;
  CQVLTokenizer(const char* line, const char* delimiters, int32_t defaultLength);
  // Stores the delimiter set when it holds 1 to 128 characters (else keeps the old one), switches
  // white-space skipping on and clears the state.
  void Init(const char* delimiters, int32_t defaultLength);
  void SetText(const char* line) { m_pos = line ? line : ""; }
  // Copies the next token into buffer (length 0: the default length), at most length - 1 characters and a
  // NUL. Returns its length, or 0 when the state is not (or no longer) kOk.
  int32_t NextToken(char* buffer, int32_t length);

  int32_t GetState() const { return m_state; }
  char GetLastDelimiter() const { return m_last; }
  char GetPreviousDelimiter() const { return m_previous; }
  const char* GetPosition() const { return m_pos; }
  void SetSkipWhiteSpace(BOOL skip) { m_skipWhite = skip != FALSE; }

 private:
  bool IsDelimiter(char ch) const;

  std::string m_delimiters;
  const char* m_pos = "";
  int32_t m_defaultLength = 0;
  bool m_skipWhite = true;
  char m_last = 0;
  char m_previous = 0;
  int32_t m_state = kOk;
};

// ---------------------------------------------------------------------------------------------------
// Separated lists and sorted string arrays.

// Cuts `text` at every character of `separators`; parts are trimmed; empty parts kept only when asked.
// Returns whether any separator occurred.
AMBREL_API BOOL QVL_ParseSeparatedStrings(const char* text, CStringArray& out, const char* separators,
                                          BOOL keepEmpty);
AMBREL_API BOOL QVL_ParseCommaSeparatedStrings(const char* text, CStringArray& out, BOOL keepEmpty);
// Both arrays sorted by the collation without case. For each element of `first`, `second` is scanned from
// its start until an element sorts after it; an equal element (byte for byte, or without case) is appended
// to `result` as the second array holds it.
AMBREL_API void QVLSortedStringArrayExactIntersection(const CStringArray& first, const CStringArray& second,
                                                      CStringArray& result);
AMBREL_API void QVLSortedStringArrayNoCaseIntersection(const CStringArray& first, const CStringArray& second,
                                                       CStringArray& result);

using CQVLTypeArray = CTypedPtrArray<CPtrArray, CQVLType*>;

// One keyword of the keyword dictionary and the types whose names hold it (not owned).
struct AMBREL_API QVLKeywordRec {
  QVLKeywordRec();
  ~QVLKeywordRec();
  QVLKeywordRec(const QVLKeywordRec&) = delete;
  QVLKeywordRec& operator=(const QVLKeywordRec&) = delete;

  // Appends unless null or already present.
  void AddType(CQVLType* type);
  // Drops every type of `types`, keeping the order of the others.
  void RemoveTypes(const CQVLTypeArray& types);

  CString m_strKeyword;
  CQVLTypeArray m_types;
};

// The parameter block of the manager's name expansion.
struct AMBREL_API QVLExpandNameParam {
  QVLExpandNameParam& operator=(const QVLExpandNameParam& other);

  const char* m_pszSource = nullptr;
  int32_t m_nSourceLength = 0;
  char* m_pszTarget = nullptr;
  int32_t m_nTargetSize = 0;
  int32_t m_nFlag = 0;
};

// ---------------------------------------------------------------------------------------------------
// Version, place names, paths, rectangles.

AMBREL_API void QVLGetVersion(int16_t* major, int16_t* minor, int32_t* build);
AMBREL_API void QVLGetVersionString(CString& text);
// "name, state, country": name before the first comma (untrimmed), state and country trimmed and upper
// case; no comma: the whole text is the name.
AMBREL_API void QVLParsePlacename(const char* text, CString& name, CString& state, CString& country);
// A drive path ("x:\"), "\" alone, a "\\server" or "\\server\share" path, and, on this system, any path
// starting with "/" (either separator counts) is rooted; examined with its last component removed
// repeatedly.
AMBREL_API bool IsRootedPath(const char* path);
// True when two different rectangles overlap, edges included.
AMBREL_API int32_t AnyRectsOverlap(const QVLRect* rects, int32_t count);

// ---------------------------------------------------------------------------------------------------
// qsort comparators (pointers to two elements) and sort-unique helpers.

AMBREL_API int QVLCompareDWords(const void* a, const void* b);
AMBREL_API int QVLCompareLongs(const void* a, const void* b);
// Elements are const char*; null first.
AMBREL_API int QVLCompareTexts(const void* a, const void* b);
AMBREL_API int QVLCompareTextsChecked(const void* a, const void* b);
// Elements are CQVLType*; null first.
AMBREL_API int QVLCompareTypesByName(const void* a, const void* b);
AMBREL_API int QVLCompareTypesByCode(const void* a, const void* b);
AMBREL_API int QVLCompareTypesInTree(const void* a, const void* b);
// The same orders on the records themselves (null first), for std::sort.
AMBREL_API int QVLTypeNameOrder(const CQVLType* a, const CQVLType* b);
AMBREL_API int QVLTypeTreeOrder(const CQVLType* a, const CQVLType* b);

AMBREL_API void SortUniqueDWords(CDWordArray& array);
AMBREL_API void SortUniqueStrings(CStringArray& array);
AMBREL_API void SortUniqueStringsChecked(CStringArray& array, BOOL* changed);

// ---------------------------------------------------------------------------------------------------
// Trace hook: the library's diagnostic lines go here (never to stdout or stderr); off by default.
using QVLTraceHook = std::function<void(const std::string& line)>;
AMBREL_API void QVLSetTraceHook(QVLTraceHook hook);
AMBREL_API bool QVLTraceEnabled();
AMBREL_API void QVLTrace(const std::string& line);

// Typed element range of a type array (the pointer array stores void*), for the standard algorithms.
inline CQVLType** QVLTypesBegin(CQVLTypeArray& a) { return reinterpret_cast<CQVLType**>(a.GetData()); }
inline CQVLType** QVLTypesEnd(CQVLTypeArray& a) { return QVLTypesBegin(a) + a.GetSize(); }
