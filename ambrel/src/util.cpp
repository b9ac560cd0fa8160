// Coordinates, tiles, line splitting, sorted arrays, the tokenizer, separated lists, string
// intersections, version, place names, rooted paths, comparators and the trace hook.
#include <ambrel/qvl_exception.h>
#include <ambrel/qvl_type.h>
#include <ambrel/qvl_util.h>
#include <plat/text/ansi.h>
#include <plat/text/format.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// Trace hook.

namespace {
QVLTraceHook& trace_hook() {
  // A function-local static is built on first use, so a hook can be set even while other files'
  // globals are being initialised.
  static QVLTraceHook hook;
  return hook;
}
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

// Passing an empty hook turns tracing off; QVLTrace then drops its lines.
void QVLSetTraceHook(QVLTraceHook hook) { trace_hook() = std::move(hook); }
bool QVLTraceEnabled() { return static_cast<bool>(trace_hook()); }
void QVLTrace(const std::string& line) {
  if (trace_hook()) trace_hook()(line);
}

// ---------------------------------------------------------------------------------------------------
// Coordinates and tiles.

void QVLPackedToDegrees(uint32_t x, uint32_t y, double* latitude, double* longitude) {
  // One degree is 2^23 units. 0x80000000 is 256 degrees' worth, so it maps to 0 on both axes; x
  // 0x80800000 is longitude +1, while y 0x80800000 is latitude -1, because y grows southwards.
  constexpr double kUnit = 1.0 / 8388608.0;  // 2^-23
  if (latitude) *latitude = 256.0 - static_cast<double>(y) * kUnit;
  if (longitude) *longitude = static_cast<double>(x) * kUnit - 256.0;
}

BOOL QVLIsValidLatitude(uint32_t y, BOOL trace) {
  bool ok = y >= QVL_MIN_Y && y <= QVL_MAX_Y;
  if (!ok && trace) QVLTrace(plat::format("invalid packed latitude 0x%08X", y));
  return ok ? TRUE : FALSE;
}

BOOL QVLIsValidLongitude(uint32_t x, BOOL trace) {
  // The upper end is exclusive here, whereas the latitude test includes QVL_MAX_Y.
  bool ok = x >= QVL_MIN_X && x < QVL_END_X;
  if (!ok && trace) QVLTrace(plat::format("invalid packed longitude 0x%08X", x));
  return ok ? TRUE : FALSE;
}

// The equator itself counts as southern. The tile functions and QVLIsValidRect use the same >=
// test and must agree with it.
BOOL QVLIsSouthernY(uint32_t y) { return y >= QVL_EQUATOR_Y ? TRUE : FALSE; }
BOOL QVLIsSouthern(const QVLPackedPoint& point) { return QVLIsSouthernY(point.y); }

BOOL QVLIsValidRect(const QVLRect& r, BOOL* north, BOOL* south) {
  // Both flags are cleared first, so a rejected box reports neither half. A valid box that crosses
  // the equator sets both.
  if (north) *north = FALSE;
  if (south) *south = FALSE;
  if (!QVLIsValidLongitude(r.left) || !QVLIsValidLongitude(r.right) || !QVLIsValidLatitude(r.top) ||
      !QVLIsValidLatitude(r.bottom) || r.left > r.right || r.top > r.bottom)
    return FALSE;
  if (north) *north = r.top < QVL_EQUATOR_Y ? TRUE : FALSE;
  if (south) *south = r.bottom >= QVL_EQUATOR_Y ? TRUE : FALSE;
  return TRUE;
}

BOOL QVLPointInRects(const QVLPackedPoint& p, const QVLRect* rects, int32_t count) {
  for (int32_t i = 0; rects && i < count; ++i) {
    const QVLRect& r = rects[i];
    // Edges are inclusive, so a point on a border shared by two boxes lies in both.
    if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) return TRUE;
  }
  return FALSE;
}

// Builds the ID from the top 16 bits of each coordinate, column in the high half and row in the
// low half, keeping only the leading level bits of each. Level 8 with shift, x 0x81230000 and y
// 0x7ABC0000 gives 0x0100 and 0x7A00, so 0x01007A00. Level 0 is one tile with ID 0; levels outside
// 0 to 16 set bad.
uint32_t QVLGetTileID(uint32_t x, uint32_t y, int32_t level, BOOL* bad, BOOL shift) {
  if (bad) *bad = FALSE;
  if (level > 16 || level < 0) {
    if (bad) *bad = TRUE;
    return 0;
  }
  if (level == 0) return 0;
  uint32_t xs = shift ? x - 0x80000000u : x;
  // Southern rows are rebased to start from 0 again, so the ID alone does not tell the halves
  // apart. That is why QVLGetTileRect has to be told which half is meant.
  uint32_t ys = y >= QVL_EQUATOR_Y ? y - 0x80000000u : y;
  uint32_t mask = (0xFFFFu << (16 - level)) & 0xFFFFu;
  uint32_t high = (xs >> 16) & mask;
  uint32_t low = (ys >> 16) & mask;
  return (high << 16) | low;
}

// Reverses QVLGetTileID for IDs made with shift. At level 8, 0x01007A00 gives left 0x81000000, top
// 0x7A000000 and size 0x00FFFFFF, so right is 0x81FFFFFF. Right and bottom belong to the tile.
// Levels outside 1 to 31 yield the full valid range.
void QVLGetTileRect(uint32_t id, int32_t level, BOOL southern, QVLRect& rect) {
  if (level < 1 || level > 31) {
    rect = QVLRect{QVL_MIN_X, QVL_MIN_Y, QVL_MAX_RECT_X, QVL_MAX_Y};
    return;
  }
  uint32_t size = static_cast<uint32_t>((uint64_t{1} << (32 - level)) - 1);
  // Unsigned wrap-around is intended: subtracting 0x80000000 flips the top bit, which undoes the
  // shift in either direction. The southern row below relies on the same effect.
  rect.left = (id & 0xFFFF0000u) - 0x80000000u;
  rect.top = id << 16;
  if (southern) rect.top -= 0x80000000u;
  rect.right = rect.left + size;
  rect.bottom = rect.top + size;
}

uint64_t QVLGetTileCount(const QVLRect& r, int32_t level, uint32_t* columns, uint32_t* rows) {
  if (columns) *columns = 0;
  if (rows) *rows = 0;
  if (level < 1 || level > 31 || r.left > r.right || r.top > r.bottom) return 0;
  int32_t shift = 32 - level;
  // Counts the columns touched, not the box's width divided by the tile's. At level 8, left
  // 0x81FFFFFF and right 0x83000000 touch 0x81, 0x82 and 0x83, so 3.
  uint32_t c = (r.right >> shift) - (r.left >> shift) + 1;
  uint32_t w = (r.bottom >> shift) - (r.top >> shift) + 1;
  if (columns) *columns = c;
  if (rows) *rows = w;
  // Widened before multiplying, since at fine levels the product can exceed 32 bits.
  return uint64_t{c} * w;
}

int32_t QVLEnumerateTiles(const QVLRect& r, int32_t level, CDWordArray& ids, BOOL shift, BOOL stopOnOtherHalf,
                          BOOL southernWanted) {
  ids.RemoveAll();
  if (level < 1 || level > 16 || r.left > r.right || r.top > r.bottom) return 0;
  // Room for the tiles at once (the array would otherwise grow by at most 1,024 a time, copying itself
  // over and over); the hint is capped, so no allocation follows the box's size alone.
  ids.SetSize(0, static_cast<int>(std::min<uint64_t>(QVLGetTileCount(r, level, nullptr, nullptr), 1u << 20)));
  const uint64_t step = uint64_t{1} << (32 - level);
  const uint64_t mask = ~(step - 1);
  // The counters are 64-bit so that a step past 0xFFFFFFFF ends the loop; a 32-bit counter would
  // wrap to 0 and never finish. The start is rounded down to a tile edge, so the tile holding
  // r.left is included.
  for (uint64_t x = r.left & mask; x <= r.right; x += step) {
    for (uint64_t y = r.top & mask; y <= r.bottom; y += step) {
      bool southern = y >= QVL_EQUATOR_Y;
      if (southern != (southernWanted != FALSE)) {
        // Depending on the caller, a tile in the unwanted half either empties the whole result or
        // is just left out.
        if (stopOnOtherHalf) {
          ids.RemoveAll();
          return 0;
        }
        continue;
      }
      BOOL bad = FALSE;
      uint32_t id = QVLGetTileID(static_cast<uint32_t>(x), static_cast<uint32_t>(y), level, &bad, shift);
      if (!bad) ids.Add(id);
    }
  }
  return ids.GetSize();
}

// ---------------------------------------------------------------------------------------------------
// Lines and sorted arrays.

void QVLAppendIfMissing(CString& text, char ch) {
  // Empty text stays empty, so an empty folder name does not turn into a lone separator.
  if (text.IsEmpty() || text[text.GetLength() - 1] == ch) return;
  text += ch;
}

int32_t QVLSplitLine(CStringArray& fields, const char* line, char separator, int32_t firstIndex, BOOL trim,
                     BOOL keepCommented, BOOL keepEmpty) {
  if (firstIndex < 0) firstIndex = 0;
  std::string_view text = line ? std::string_view(line) : std::string_view();
  // Fields below firstIndex are kept, with blanks added if there are too few, and everything from
  // there on is replaced. The returned count covers only the fields added by this call.
  fields.SetSize(firstIndex);
  if (text.empty()) return 0;
  size_t first = 0;
  while (first < text.size() && is_blank(text[first])) ++first;
  std::string work(text);
  // A semicolon as the first non-blank character marks a commented line. If such lines are kept,
  // just that character is removed: " ;a,b" is split as " a,b".
  if (first < work.size() && work[first] == ';') {
    if (!keepCommented) return 0;
    work.erase(first, 1);
  }
  int32_t count = 0;
  size_t start = 0;
  for (;;) {
    size_t sep = work.find(separator, start);
    if (sep == std::string::npos) {
      // The rest after the last separator is added as it stands; trim and keepEmpty apply to the
      // fields before it.
      fields.Add(CString(std::string(work.substr(start))));
      ++count;
      break;
    }
    CString field(std::string(work.substr(start, sep - start)));
    if (trim) field.Trim();
    if (keepEmpty || !field.IsEmpty()) {
      fields.Add(field);
      ++count;
    }
    start = sep + 1;
  }
  return count;
}

// Keeps the array ascending and free of duplicates, provided it was so before. QVLSortedFind needs
// that order, because it gives up at the first larger value.
void QVLSortedInsert(CDWordArray& array, uint32_t value) {
  int32_t n = array.GetSize();
  for (int32_t i = 0; i < n; ++i) {
    uint32_t v = array[i];
    if (v == value) return;
    if (v > value) {
      array.InsertAt(i, value);
      return;
    }
  }
  array.Add(value);
}

int32_t QVLSortedFind(const CDWordArray& array, uint32_t value) {
  int32_t n = array.GetSize();
  for (int32_t i = 0; i < n; ++i) {
    uint32_t v = array[i];
    if (v == value) return i;
    if (v > value) return -1;
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------------
// Tokenizer.

CQVLTokenizer::CQVLTokenizer(const char* line, const char* delimiters, int32_t defaultLength) {
  Init(delimiters, defaultLength);
  SetText(line);
}

void CQVLTokenizer::Init(const char* delimiters, int32_t defaultLength) {
  size_t n = delimiters ? std::strlen(delimiters) : 0;
  // A null, empty or over-long delimiter string leaves the earlier set in force.
  if (n >= 1 && n <= 128) m_delimiters.assign(delimiters, n);
  m_defaultLength = defaultLength;
  m_skipWhite = true;
  m_state = kOk;
  m_last = m_previous = 0;
}

bool CQVLTokenizer::IsDelimiter(char ch) const { return ch != 0 && m_delimiters.find(ch) != std::string::npos; }

int32_t CQVLTokenizer::NextToken(char* buffer, int32_t length) {
  if (length <= 0) length = m_defaultLength;
  if (buffer && length > 0) buffer[0] = '\0';
  // Any state other than kOk is sticky: later calls return 0 until the state is reset. A return of
  // 0 therefore has to be read together with the state.
  if (m_state != kOk || !buffer || length <= 0) return 0;
  auto at_end = [](char c) { return c == '\0' || c == '\n' || c == '\r'; };
  const char* p = m_pos;
  if (at_end(*p)) {
    m_state = kEndOfLine;
    return 0;
  }
  // A tab that is a delimiter is not skipped as a blank; otherwise empty fields in tab-separated
  // lines would vanish.
  if (m_skipWhite)
    while (*p == ' ' || (*p == '\t' && !IsDelimiter('\t'))) ++p;
  if (at_end(*p)) {
    m_pos = p;
    m_state = kEndOfLine;
    return 0;
  }
  int32_t n = 0;
  while (!at_end(*p) && !IsDelimiter(*p) && n < length - 1) buffer[n++] = *p++;
  buffer[n] = '\0';
  // The token did not fit. With length 4, "abcde" leaves "abc" in the buffer and the position at
  // "d", and returns 0 instead of a length.
  if (!at_end(*p) && !IsDelimiter(*p)) {
    m_pos = p;
    m_state = kTokenTooLong;
    return 0;
  }
  // The delimiter is consumed along with its token, but a line end is not, so the next call finds
  // it and reports kEndOfLine.
  if (IsDelimiter(*p)) {
    m_previous = m_last;
    m_last = *p;
    ++p;
  }
  m_pos = p;
  // The position is already past the delimiter, so reading can go on once the state is reset. In
  // "a,,b" the second call reports an empty token; in "a," it reports the end of the line.
  if (n == 0) {
    m_state = kEmptyToken;
    return 0;
  }
  return n;
}

// ---------------------------------------------------------------------------------------------------
// Separated lists and intersections.

BOOL QVL_ParseSeparatedStrings(const char* text, CStringArray& out, const char* separators, BOOL keepEmpty) {
  out.RemoveAll();
  std::string_view t = text ? std::string_view(text) : std::string_view();
  std::string_view seps = separators ? std::string_view(separators) : std::string_view();
  bool any = false;
  size_t start = 0;
  // Each character in separators cuts on its own. The result tells whether a separator was found,
  // not whether anything was added: "abc" adds one part and returns FALSE. Null text counts as
  // empty and, with keepEmpty, adds one empty part.
  for (;;) {
    size_t cut = seps.empty() ? std::string_view::npos : t.find_first_of(seps, start);
    CString part(std::string(t.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start)));
    part.Trim();
    if (keepEmpty || !part.IsEmpty()) out.Add(part);
    if (cut == std::string_view::npos) break;
    any = true;
    start = cut + 1;
  }
  return any ? TRUE : FALSE;
}

BOOL QVL_ParseCommaSeparatedStrings(const char* text, CStringArray& out, BOOL keepEmpty) {
  return QVL_ParseSeparatedStrings(text, out, ",", keepEmpty);
}


// ---------------------------------------------------------------------------------------------------
// Keyword record and name-expansion parameters.

QVLKeywordRec::QVLKeywordRec() = default;
QVLKeywordRec::~QVLKeywordRec() = default;

void QVLKeywordRec::AddType(CQVLType* type) {
  if (!type) return;
  for (int32_t i = 0; i < m_types.GetSize(); ++i)
    if (m_types[i] == type) return;
  m_types.Add(type);
}

// Collects the survivors in their old order and replaces m_types only at the end, so passing the
// record's own list is fine. The type records themselves are not deleted.
void QVLKeywordRec::RemoveTypes(const CQVLTypeArray& types) {
  if (types.GetSize() == 0) return;
  CQVLTypeArray kept;
  for (int32_t i = 0; i < m_types.GetSize(); ++i) {
    CQVLType* t = m_types[i];
    bool drop = false;
    for (int32_t j = 0; j < types.GetSize() && !drop; ++j) drop = types[j] == t;
    if (!drop) kept.Add(t);
  }
  m_types.Copy(kept);
}

// Copies the pointers, not the text, so both objects then refer to the same source and target
// buffers.
QVLExpandNameParam& QVLExpandNameParam::operator=(const QVLExpandNameParam& other) {
  m_pszSource = other.m_pszSource;
  m_nSourceLength = other.m_nSourceLength;
  m_pszTarget = other.m_pszTarget;
  m_nTargetSize = other.m_nTargetSize;
  m_nFlag = other.m_nFlag;
  return *this;
}

// ---------------------------------------------------------------------------------------------------
// Version, place names, paths, rectangles.

void QVLGetVersion(int16_t* major, int16_t* minor, int32_t* build) {
  // The same numbers are written out again in QVLGetVersionString; change both together.
  if (major) *major = 25;
  if (minor) *minor = 34;
  if (build) *build = 0;
}

void QVLGetVersionString(CString& text) { text.Format(QVLLoadString(IDS_QVL_VERSION), 25, 34); }

void QVLParsePlacename(const char* text, CString& name, CString& state, CString& country) {
  // The text is copied before the outputs are cleared, so it may point into one of them.
  // "Springfield, il, usa" gives "Springfield", "IL" and "USA"; the name is neither trimmed nor
  // upper-cased, and any third comma stays in the country.
  CString all(text);
  state.Empty();
  country.Empty();
  int comma = all.Find(',');
  if (comma < 0) {
    name = all;
    return;
  }
  name = all.Left(comma);
  CString rest = all.Mid(comma + 1);
  int second = rest.Find(',');
  if (second < 0) {
    state = rest;
  } else {
    state = rest.Left(second);
    country = rest.Mid(second + 1);
  }
  state.Trim();
  state.MakeUpper();
  country.Trim();
  country.MakeUpper();
}

bool IsRootedPath(const char* path) {
  if (!path) return false;
  std::string p(path);
  auto is_sep = [](char c) { return c == '\\' || c == '/'; };
  // Cuts the last component off until a root form appears or no separator is left. "\a\b" becomes
  // "\a", then "\", which is rooted; "a\b" becomes "a", which is not. "C:a" is not rooted either,
  // as the drive needs a separator after its colon.
  while (!p.empty()) {
    if (p.size() >= 3 && p[1] == ':' && is_sep(p[2])) return true;
    if (p.size() == 1 && is_sep(p[0])) return true;
    if (p[0] == '/') return true;  // a POSIX absolute path
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
      // Counts the separators after the leading pair: "\\srv\share" has one and is a root, while
      // "\\srv\share\dir" has two and is shortened first.
      size_t more = std::count_if(p.begin() + 2, p.end(), is_sep);
      if (more <= 1) return true;
    }
    size_t last = p.find_last_of("\\/");
    if (last == std::string::npos) return false;
    p.erase(last == 0 ? 1 : last);  // a leading separator stays, so a path under the root ends as the root itself
  }
  return false;
}

int32_t AnyRectsOverlap(const QVLRect* rects, int32_t count) {
  for (int32_t i = 0; rects && i < count; ++i)
    for (int32_t j = i + 1; j < count; ++j) {
      const QVLRect& a = rects[i];
      const QVLRect& b = rects[j];
      // Comparisons are inclusive, so boxes that merely share an edge or a corner count as
      // overlapping.
      if (a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom) return 1;
    }
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// Comparators.

int QVLCompareDWords(const void* a, const void* b) {
  uint32_t x = *static_cast<const uint32_t*>(a), y = *static_cast<const uint32_t*>(b);
  // Compared, not subtracted: 0 - 0xFFFFFFFF would wrap to 1 and give the wrong sign.
  return x < y ? -1 : (x > y ? 1 : 0);
}

int QVLCompareLongs(const void* a, const void* b) {
  int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

namespace {
// Nulls sort first, and equal pointers, including two nulls, count as equal. The 2 lies outside
// the -1, 0, 1 results and tells the caller to compare the contents; it must not be returned from
// a comparator.
int null_first(const void* x, const void* y) {
  if (x == y) return 0;
  if (!x) return -1;
  if (!y) return 1;
  return 2;  // both present
}
}  // namespace

int QVLCompareTexts(const void* a, const void* b) {
  // The arguments point at array elements, as qsort passes them, hence the extra dereference.
  const char* x = *static_cast<const char* const*>(a);
  const char* y = *static_cast<const char* const*>(b);
  int n = null_first(x, y);
  if (n != 2) return n;
  return plat::collate_no_case(x, y);
}

int QVLCompareTextsChecked(const void* a, const void* b) {
  const char* x = *static_cast<const char* const*>(a);
  const char* y = *static_cast<const char* const*>(b);
  int n = null_first(x, y);
  if (n != 2) return n;
  int r = _mbsicoll(x, y);
  // The error code is a large positive number that would read as "greater" whichever way round the
  // pair is given, so a failed comparison counts as equal.
  return r == _NLSCMPERROR ? 0 : r;
}

int QVLTypeNameOrder(const CQVLType* a, const CQVLType* b) {
  int n = null_first(a, b);
  if (n != 2) return n;
  return plat::collate_no_case(a->m_strName.view(), b->m_strName.view());
}

int QVLCompareTypesByName(const void* a, const void* b) {
  return QVLTypeNameOrder(*static_cast<CQVLType* const*>(a), *static_cast<CQVLType* const*>(b));
}

int QVLCompareTypesByCode(const void* a, const void* b) {
  const CQVLType* x = *static_cast<CQVLType* const*>(a);
  const CQVLType* y = *static_cast<CQVLType* const*>(b);
  int n = null_first(x, y);
  if (n != 2) return n;
  uint32_t fx = x->GetFC(), fy = y->GetFC();
  return fx < fy ? -1 : (fx > fy ? 1 : 0);
}

// Hierarchical order by name: roots first (by name), then the other types as a pre-order walk of their
// trees, siblings by name, trees in the order of their roots. Equal names fall back to the FC so that the
// order is strict and total.
int QVLTypeTreeOrder(const CQVLType* a, const CQVLType* b) {
  int n = null_first(a, b);
  if (n != 2) return n;
  bool ra = a->m_pParent == nullptr, rb = b->m_pParent == nullptr;
  if (ra != rb) return ra ? -1 : 1;
  auto chain = [](const CQVLType* t) {
    std::vector<const CQVLType*> c;
    // The cap of 64 ends the climb even if the parent links form a loop. The chain is then
    // reversed to run from the root down.
    for (; t && c.size() < 64; t = t->m_pParent) c.push_back(t);
    std::reverse(c.begin(), c.end());
    return c;
  };
  auto sibling_order = [](const CQVLType* x, const CQVLType* y) {
    int r = plat::collate_no_case(x->m_strName.view(), y->m_strName.view());
    if (r != 0) return r;
    uint32_t fx = x->GetFC(), fy = y->GetFC();
    if (fx != fy) return fx < fy ? -1 : 1;
    // The address decides only when both name and FC are equal, so two distinct records never
    // compare as equal here.
    return x < y ? -1 : (x > y ? 1 : 0);
  };
  std::vector<const CQVLType*> ca = chain(a), cb = chain(b);
  size_t i = 0;
  while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
  if (i == ca.size() && i == cb.size()) return 0;
  if (i == ca.size()) return -1;  // a is an ancestor of b
  if (i == cb.size()) return 1;
  // The first differing ancestors decide. For R > A > X against R > B the chains part at A and B,
  // so X sorts by A's name, not its own.
  return sibling_order(ca[i], cb[i]);
}

int QVLCompareTypesInTree(const void* a, const void* b) {
  return QVLTypeTreeOrder(*static_cast<CQVLType* const*>(a), *static_cast<CQVLType* const*>(b));
}

void SortUniqueDWords(CDWordArray& array) {
  if (array.GetSize() < 2) return;
  DWORD* d = array.GetData();
  std::sort(d, d + array.GetSize());
  // unique removes only adjacent repeats, so it depends on the sort before it: 5, 2, 5 becomes 2,
  // 5, 5 and then 2, 5.
  int32_t n = static_cast<int32_t>(std::unique(d, d + array.GetSize()) - d);
  array.SetSize(n);
}

namespace {
// Sorts in place with cmp, drops neighbours that are equal byte for byte, and returns whether the
// content or order changed. Strings that cmp merely finds equal, such as "ab" and "AB" when case
// is ignored, both stay, and the stable sort keeps their order.
template <class Cmp>
bool sort_unique_strings(CStringArray& array, Cmp cmp) {
  if (array.GetSize() < 2) return false;
  std::vector<std::string> before;
  // The copy is taken before sorting because the array is changed in place and the old order is
  // needed for the final comparison.
  for (int32_t i = 0; i < array.GetSize(); ++i) before.push_back(array[i].str());
  CString* d = array.GetData();
  std::stable_sort(d, d + array.GetSize(), [&](const CString& x, const CString& y) { return cmp(x, y) < 0; });
  int32_t n = static_cast<int32_t>(
      std::unique(d, d + array.GetSize(), [](const CString& x, const CString& y) { return x.str() == y.str(); }) - d);
  array.SetSize(n);
  // A different count already proves a change; with equal counts only the order can differ, which
  // the loop checks.
  if (static_cast<size_t>(n) != before.size()) return true;
  for (int32_t i = 0; i < n; ++i)
    if (array[i].str() != before[static_cast<size_t>(i)]) return true;
  return false;
}
}  // namespace

void SortUniqueStrings(CStringArray& array) {
  sort_unique_strings(array, [](const CString& x, const CString& y) { return plat::collate_no_case(x.view(), y.view()); });
}

void SortUniqueStringsChecked(CStringArray& array, BOOL* changed) {
  bool c = sort_unique_strings(array, [](const CString& x, const CString& y) {
    int r = _mbsicoll(static_cast<const char*>(x), static_cast<const char*>(y));
    return r == _NLSCMPERROR ? 0 : r;
  });
  if (changed) *changed = c ? TRUE : FALSE;
}
