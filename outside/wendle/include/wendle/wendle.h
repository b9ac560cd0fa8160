// Wendle: text formats and parsers for numbers, distances, compass directions and latitude/longitude,
// markup for rich text, sorted unique arrays, a collating sequence, an object history cache and region
// queries for points of interest.
//
// General conventions
// - Narrow text is Windows-1252 bytes (the degree sign is 0xB0). Numbers are printed and read in the C
//   locale whatever the process locale. Texts come back in CStrings, never in caller buffers.
// - Distances given to or taken from this library are kilometres; unit codes are Sarnex's
//   GEO_UNIT_DISTANCE and GEO_UNIT_VELOCITY; bearings are degrees clockwise from true north.
// - Every function is total: null pointers, unknown codes, NaN and infinities give the documented
//   failure, never a crash and never a NaN or infinite result. No exception leaves a function.
// - Every function may be called from any thread; none keeps state between calls except
//   WDLObHistCache, whose objects are not thread-safe.
#pragma once

#include <cstdint>

#include <plat/base/handles.h>
#include <plat/base/wintypes.h>
#include <plat/mfc/collections.h>
#include <plat/mfc/cstring.h>
#include <qvfc/qvfc.h>
#include <sarnex/sarnex.h>

#define WENDLE_API __attribute__((visibility("default")))

class CObject;

// ---------------------------------------------------------------------------------------------------
// Numbers, units, distances, compass directions
// ---------------------------------------------------------------------------------------------------

// Inserts "," every three digits of the integer part of a decimal number text, keeping a leading sign
// and the fraction. Accepted: an optional "+" or "-", then digits with an optional "." and fraction
// digits, or "." and at least one digit ("1234567.5" -> "1,234,567.5", "-1234" -> "-1,234",
// "+12345" -> "+12,345", ".5" -> ".5", "1234." -> "1,234."). Refused, `out` = the text unchanged and
// FALSE: empty text, blanks anywhere, exponents, a second sign or point, any other byte ("12a", "1e5",
// "--1", "nan"). A null `number` gives an empty `out` and FALSE.
WENDLE_API BOOL WendleFormatNumber(const char* number, CString& out);

// The unit's name: abbreviated when `abbreviated` is non-zero ("km", "m", "mi", "ft", "nm"; "km/h",
// "mph", "kn"), else full and plural ("kilometers", "meters", "miles", "feet", "nautical miles";
// "kilometers per hour", "miles per hour", "knots"). Unknown code: empty text and FALSE.
WENDLE_API BOOL WendleFormatUnit(GEO_UNIT_DISTANCE unit, int32_t abbreviated, CString& out);
WENDLE_API BOOL WendleFormatUnit(GEO_UNIT_VELOCITY unit, int32_t abbreviated, CString& out);

// Converts `km` into `unit` and returns that value; writes it into `out` with at least `minDecimals`
// and at most `maxDecimals` decimals (rounded at `maxDecimals`, trailing zeros beyond `minDecimals`
// dropped, the point dropped with the last decimal), "," thousands separators when `groupThousands` is
// non-zero, then, when `withUnit` is non-zero, a blank and the unit name (abbreviated or full as
// `abbreviated` asks; a full name is singular when the printed number is exactly "1": "1 mile",
// "1.5 miles"). Decimal counts are clamped to 0..9 and `maxDecimals` is raised to `minDecimals`. A value
// that prints as zero has no minus sign. Unknown unit, NaN or infinite `km`: empty `out`, returns 0.0.
// Examples: (1.609344, GEO_MILES, 0, 1, 1, out, 0, 1) -> 1.0 and "1.0 miles";
// (12.3456, GEO_KILOMETERS, 1, 2, 2, out, 0, 1) -> "12.35 km"; (1234.5, GEO_KILOMETERS, 1, 0, 1, out, 1, 0)
// -> "1,234.5".
WENDLE_API double WendleFormatDistance(double km, GEO_UNIT_DISTANCE unit, int32_t abbreviated,
                                       int32_t minDecimals, int32_t maxDecimals, CString& out,
                                       int32_t groupThousands, int32_t withUnit);

// Formats `km` in the default unit of `unitSystem` (GeoUnits_DefUnitFromSys), switching to metres
// (systems 0 and 2) or feet (systems 1 and 3) below 1 km, 0.1 mi or 0.1 nmi respectively. Large units
// take 0 to 2 decimals, metres and feet none; thousands are grouped; the unit follows after a blank.
// An unknown system formats in kilometres without switching. Examples: (0.25, 0, 1) -> "250 m",
// (1609.344, 1, 1) -> "1,000 mi", (0.1, 1, 0) -> "328 feet". NaN, infinite or negative `km`: empty text,
// FALSE.
WENDLE_API BOOL WendleFormatDistance_Auto(double km, int32_t unitSystem, int32_t abbreviated, CString& out);

// Reads a distance typed by a user: blanks, one decimal number (digits with an optional fraction and an
// optional exponent, an optional leading "+"), blanks, an optional unit, blanks. Units, any case: "km",
// "kilometer(s)", "kilometre(s)", "m", "meter(s)", "metre(s)", "mi", "mile(s)", "ft", "foot", "feet",
// "nm", "nmi", "nautical mile(s)". A bare number is in `bareUnit`.
// Accepted: "2.5 mi", "3km", " 500 FT ", "0.5", ".5 nm", "1e3 m", "2 nautical miles".
// Refused (FALSE, *km untouched): null or empty text, "-1 km" (any minus sign), "2.5 mi 3", "3 km x",
// "km", "1e400" (not finite), "nan", "inf", "0x10", "1,5", "2..5", an unknown `bareUnit`, a null `km`.
WENDLE_API BOOL WendleParseDistanceExpression(const char* text, double* km,
                                              GEO_UNIT_DISTANCE bareUnit = GEO_KILOMETERS);

// Sector 0..15 (0 = north, clockwise in steps of 22.5 degrees) -> "N", "NNE", "NE", "ENE", "E", "ESE",
// "SE", "SSE", "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW". Any other sector: empty text, FALSE.
WENDLE_API BOOL WendleFormatCompassDirection(int32_t sector, CString& out);
// The same sectors as "north", "north-northeast", "northeast", "east-northeast", "east",
// "east-southeast", "southeast", "south-southeast", "south", "south-southwest", "southwest",
// "west-southwest", "west", "west-northwest", "northwest", "north-northwest".
WENDLE_API BOOL WendleFormatCompassDirectionFull(int32_t sector, CString& out);

// ---------------------------------------------------------------------------------------------------
// Latitude/longitude formats ("llf")
// ---------------------------------------------------------------------------------------------------
//
// llf | format                                   | field 1            | field 2           | field 3
// ----+------------------------------------------+--------------------+-------------------+--------
//  0  | signed decimal degrees, 6 decimals       | "42.358333"        | "-71.060000"      | ""
//  1  | degrees, decimal minutes (3), hemisphere | "42\xB0 21.500' N" | "71\xB0 03.600' W" | ""
//  2  | degrees, minutes, seconds (1), hemisph.  | "42\xB0 21' 30.0\" N" | "71\xB0 03' 36.0\" W" | ""
//  3  | decimal degrees (6), hemisphere          | "42.358333\xB0 N"  | "71.060000\xB0 W"  | ""
//  5  | UTM/UPS through GeographicLib, metres    | easting "330353"   | northing "4691618" | zone+band "19T"
//  7  | MGRS through GeographicLib, 1 m (5 digit)| "19TCG3035291618"  | ""                | ""
//
// - Format 4 does not exist; 6 (state plane) needs zone tables that this library does not have:
//   WDLValidLatLonFormat answers FALSE for both, and formatting with them (or any other invalid llf)
//   falls back to format 0 and answers FALSE.
// - Minutes and seconds are zero-padded to two digits; the hemisphere letter is N or S for latitude and
//   E or W for longitude; a value that rounds to zero is N or E and never carries a minus sign. Values
//   are rounded once at the last decimal shown, so 59.99996' carries into the next degree.
// - `subFormat` 1..9 sets the number of decimals of the last part (degrees, minutes, seconds or metres);
//   for MGRS 1..5 sets the digits per coordinate. 0 (or any other value) keeps the defaults above
//   (UTM: 0 decimals).
// - UTM zone texts are zone number and latitude band: "19T"; the polar (UPS) zones are the band alone:
//   "A", "B" (south), "Y", "Z" (north). The band letter decides the hemisphere (N..X north, C..M south).
// - Datums: this library has no datum tables; every datum is computed as WGS 84 and only carried.
// - Accuracy: UTM and MGRS come from GeographicLib (about 5 nm within a zone).
struct WENDLE_API WDLDatum {
  GEO_DATUM code = 0;
  CString name;
  WDLDatum(GEO_DATUM c = 0);  // NOLINT(google-explicit-constructor): the modules pass a GEO_DATUM
  WDLDatum(const char* n);    // NOLINT(google-explicit-constructor): and a datum name
};

WENDLE_API BOOL WDLValidLatLonFormat(int32_t llf);  // 0, 1, 2, 3, 5, 7
WENDLE_API BOOL WDLBasicLatLonFormat(int32_t llf);  // 0..3
// Field names: degree formats "Latitude", "Longitude", ""; UTM "Easting", "Northing", "Zone";
// MGRS "MGRS", "", ""; invalid format or field: "".
WENDLE_API CString WDLLatLonFieldName(int32_t llf, int32_t field);

// Formats `lat`, `lon` (degrees; |lat| <= 90, lon wrapped into [-180, 180)) in format `llf`. `width` is
// the most bytes a field may take (0 or less: no limit): decimals are dropped one at a time until the
// field fits, and only then is the text cut. `unitSystem` and `statePlaneZone` belong to the state-plane
// format and are ignored; the reserved arguments are ignored. NaN, infinite or |lat| > 90: every field
// empty, FALSE. Returns TRUE when formatted in `llf`.
WENDLE_API BOOL WDLFormatLatLon_Auto(double lat, double lon, CString& field1, CString& field2, int32_t width,
                                     int32_t subFormat, int32_t reserved1, int32_t llf, WDLDatum datum,
                                     BOOL reserved2, CString& field3, int32_t reserved3, int32_t unitSystem,
                                     const char* statePlaneZone, int32_t reserved4);

// Reads the two field texts of format `llf` (as shown by WDLReFormatLatLonAsDualString).
// Degree formats 0..3 all read the same forms, whatever `llf`: one coordinate per text, blanks around
// and between parts allowed:
//   "42.358333", "-71.06", "+42.5", "42.5 N", "N 42.5", "71.06W", "42\xB0 21.5' N", "42d 21' 30\" N",
//   "42 21 30 N", "W 71\xB0 3' 36.0\"", "42\xB0N".
// Refused: a sign together with a hemisphere letter ("-42 N"), the wrong letter for the coordinate
// ("42 E" for latitude), letters on both sides, fractional degrees followed by minutes ("42.5 30'"),
// minutes or seconds of 60 or more, parts out of order ("21' 42\xB0"), exponents, empty text, anything
// else.
// UTM (5): text 1 "zone+band easting" ("19T 330353", "19t330353.5"; UPS "Z 2000000"), text 2 the
// northing. MGRS (7): text 1 the reference, blanks allowed ("19T CG 30352 91618"); text 2 ignored; the
// result is the centre of the square the reference names.
// |lat| > 90, |lon| > 180, format 6, an invalid llf or unreadable text: FALSE, both outputs untouched.
WENDLE_API BOOL WDLCoordParse2(const char* text1, const char* text2, int32_t llf, int32_t unitSystem,
                               WDLDatum datum, double* lat, double* lon);

// The two lines shown for a formatted pair: degree formats (and any other llf) line 1 = field 1,
// line 2 = field 2; UTM line 1 = zone, blank, easting, line 2 = northing; MGRS line 1 = the reference,
// line 2 empty. WDLCoordParse2 reads back every pair these produce.
WENDLE_API void WDLReFormatLatLonAsDualString(int32_t llf, const CString& f1, const CString& f2, const CString& f3,
                                              CString& line1, CString& line2);
// The same pieces on one line: "lat, lon"; "zone easting northing"; the MGRS reference.
WENDLE_API void WDLReFormatLatLonAsSingleString(int32_t llf, const CString& f1, const CString& f2, const CString& f3,
                                                CString& out);

// ---------------------------------------------------------------------------------------------------
// Text utilities
// ---------------------------------------------------------------------------------------------------

// Splits at every comma, trims blanks and tabs around each part and keeps empty parts, so positions stay
// stable: "a, b,,c " -> "a", "b", "", "c". `out` is emptied first; an empty or null text gives no part.
// Returns the count.
WENDLE_API int32_t WDLParseCommaSeparatedStrings(const char* text, CStringArray& out);
// Appends `c` unless the text already ends with it; an empty text stays empty; `c` 0 does nothing.
WENDLE_API void WDLEnsureFinalChar(CString& text, char c);
// Stable sort by the platform's collation (CollateNoCase when `caseSensitive` is 0, Collate otherwise),
// then removes duplicates (equal ignoring case, or equal bytes), keeping the first. Returns the size.
WENDLE_API int32_t WDLSortAndMakeUniqueStringArray(CStringArray& a, int32_t caseSensitive);
// Ascending unsigned, duplicates removed; returns the size.
WENDLE_API int32_t WDLSortAndMakeUniqueUINTArray(CUIntArray& a);
// Every "\n" not already preceded by "\r" becomes "\r\n"; returns the number replaced.
WENDLE_API int32_t WDLReplaceLFWithCRLF(CString& text);
// Replaces every non-overlapping occurrence of `find`, left to right; an empty or null `find` changes
// nothing; a null `replace` is the empty text. Returns the number replaced.
WENDLE_API int32_t WDLSubstituteSubstrings(CString& text, const char* find, const char* replace);
// "A, B" (exactly one comma, both sides non-empty after trimming) becomes "B A":
// "Korea, Republic of" -> "Republic of Korea". Other names unchanged, FALSE.
WENDLE_API BOOL WendleMakeNonAlphaOrderCountryName(CString& name);
// Rewrites the last "number unit" pair of a feature name (number: digits with an optional fraction,
// "," thousands separators allowed; unit after optional blanks, any case, ending at a word boundary:
// "m", "meter(s)", "metre(s)", "ft", "foot", "feet") into the height unit of `unitSystem` (metres for 0
// and 2, feet for 1 and 3), rounded to whole units, keeping the abbreviated or full form of the unit:
// ("Mount Hood 3429 m", 1) -> "Mount Hood 11250 ft". TRUE only when it rewrote; a pair already in the
// system's unit, no pair, or an invalid system leaves the name unchanged and answers FALSE.
WENDLE_API BOOL WendleConvertNamedElevation(CString& name, int32_t unitSystem);

// ---------------------------------------------------------------------------------------------------
// Collating sequence
// ---------------------------------------------------------------------------------------------------
// orders[c] is the position of byte c in the platform's collation order of the 256 bytes (full order:
// primary, accent and case levels, ties broken by byte value; byte 0 first); chars is its inverse
// (chars[orders[c]] == c).
WENDLE_API void WDLFillCollatingSequence(uint8_t orders[256], char chars[256]);
WENDLE_API uint8_t WDLGetCharOrder(const uint8_t orders[256], char c);
// The first printable ASCII character (0x20..0x7E) in collation order that sorts after `c` and after
// every case variant of `c`; 0 when none does ('a' -> 'b': lower case sorts before upper, and 'b'
// follows 'a', 'A' and their accented forms).
WENDLE_API char WDLNextASCIICharAfterNoCase(const uint8_t orders[256], const char chars[256], char c);
// The last printable ASCII character in collation order that sorts before `c` and before every case
// variant of `c`; 0 when none does.
WENDLE_API char WDLNextASCIICharBeforeNoCase(const uint8_t orders[256], const char chars[256], char c);
// Compares at the primary level of the platform's collation (letters by their base letter whatever the
// accent or case): negative, 0 or positive. `count` limits the bytes compared (-1: whole texts); a null
// text is the empty text. `orders` is accepted for the callers' signature; the primary weights come
// from the platform's table.
WENDLE_API int32_t WDLCompareNoCaseNoDiacriticals(const uint8_t orders[256], const char* a, const char* b,
                                                  int32_t count);

// ---------------------------------------------------------------------------------------------------
// Rich text from markup
// ---------------------------------------------------------------------------------------------------
// Grammar (tag names any case): "<b>" "</b>", "<i>" "</i>", "<color=0xNNNNNNNN>" "</color>" (a COLORREF
// 0x00BBGGRR of 1 to 8 hex digits after "0x" or "0X"). Bold and italic are counters (an opener adds
// one, a closer takes one, never below 0; a run is bold while the count is above 0), so mis-nested
// closers work ("<b><i>x</b></i>"). Colours are a stack; "</color>" on an empty stack does nothing.
// "\n" and "\r\n" are line breaks and come out as "\r\n". Any other "<...>", and a "<" that starts no
// tag, is literal text: nothing is lost.
struct WDLTextStyle {
  BOOL bold = FALSE;
  BOOL italic = FALSE;
  BOOL hasColor = FALSE;      // FALSE: the control's default colour
  COLORREF color = 0;         // valid when hasColor
  bool operator==(const WDLTextStyle& o) const = default;
};
// Receives the runs in order; adjacent runs never share a style.
struct WDLMarkupSink {
  virtual void AddRun(const char* text, int32_t length, const WDLTextStyle& style) = 0;
 protected:
  ~WDLMarkupSink() = default;
};
// Parses `markup` into `sink`; FALSE for a null text (nothing sent).
WENDLE_API BOOL WDLParseMarkup(const char* markup, WDLMarkupSink& sink);

// The rich-edit control's content from markup. It needs the platform's window layer and its rich-edit
// model and comes with them; it is not part of this build.
// BOOL WDLSetRichTextFromMarkup(HWND richEdit, const char* markup);

// ---------------------------------------------------------------------------------------------------
// Object history cache
// ---------------------------------------------------------------------------------------------------
// Keys to objects, at most `maxHist` of them (at least 1), least recently used evicted first. With
// `ownsObjects` non-zero the cache deletes a value when it is replaced by another value, removed,
// evicted, by RemoveAll and when the cache dies; setting a key to the value it already holds only makes
// it the most recently used. `buckets` is carried for NeedsRebuild. An owning cache must not hold one
// object under two keys (it would be deleted twice).
class WENDLE_API WDLObHistCache {
 public:
  WDLObHistCache(int32_t maxHist, int32_t buckets, int32_t ownsObjects);
  ~WDLObHistCache();
  WDLObHistCache(const WDLObHistCache&) = delete;
  WDLObHistCache& operator=(const WDLObHistCache&) = delete;

  // Null removes the key; a new key when full evicts the least recently used; the key set becomes the
  // most recently used.
  void SetAssoc(uint32_t key, CObject* value);
  // Null when absent; a hit becomes the most recently used.
  CObject* Lookup(uint32_t key);
  int32_t GetMaxHist() const;
  int32_t GetCount() const;
  void RemoveAll();
  // TRUE when the cache was made with other parameters than these (as given to the constructor).
  BOOL NeedsRebuild(int32_t maxHist, int32_t buckets) const;

 private:
  struct Impl;
  Impl* m_impl;
};

// ---------------------------------------------------------------------------------------------------
// Points of interest and region queries
// ---------------------------------------------------------------------------------------------------
struct WDLPOIInfo {
  uint32_t id = 0;
  uint32_t featureCode = 0;
  CString name;
  geoRect rect{};            // a point has equal corners
  double distance = 0.0;     // km from the nearest origin, filled by WendleRegionQuery
  double bearing = 0.0;      // degrees from that origin, clockwise from north, [0, 360)
  CString info[4];           // second name, first address part, second address part, phone
  CString description;
};

// Implemented by the host's data connections. QueryRegion appends the records whose rectangle meets
// `box` (an ordered rectangle inside the world range) and that fall under `include` when it is not 0;
// it answers 0, or a negative status with a text in `error`.
struct WDLRegionSource {
  virtual int32_t QueryRegion(const geoRect& box, HFILTER include, CArray<WDLPOIInfo, WDLPOIInfo&>& found,
                              CString& error) = 0;
 protected:
  ~WDLRegionSource() = default;
};

// Asked after each source query with the number done and the total; non-zero asks to stop.
typedef int32_t (*WDLRegionProgress)(void* data, int32_t done, int32_t total);

// The centre of a record's rectangle, per axis: the first corner when both are equal, else
// trunc(a * 0.5 + b * 0.5 + 0.5).
WENDLE_API geoPoint WDLRectCentre(const geoRect& r);

// Points of interest within `radiusKm` of the origins.
// 1. Empties `searchRects`, `candidates` and `error`.
// 2. Refuses (error text, -1): a radius that is not finite and above 0, `maxCandidates` below 1, no
//    origin whose rectangle centre lies in the world range, an empty source list, a non-null corridor.
// 3. For each valid origin: geoPointMBR(centre, radius, clip 0), split at +-180 degrees into ordered
//    pieces inside the world range, each appended to `searchRects` and asked of every source (a null
//    source counts as a failed one). After each source query `progress` (when given) is asked; a stop
//    keeps what was found so far.
// 4. Each record's rectangle centre gets `distance` (geoDistance, km) and `bearing` (geoBearing,
//    degrees) from the nearest origin. Dropped: a centre outside the world range, a distance above the
//    radius, a record not under `include` (when not 0), a record under `exclude` (when not 0).
// 5. With `unique`, one record per id (the nearer kept, the first found on a tie). With
//    `sortByDistance`, ascending distance, then name (bytes), then id; otherwise the order found. Cut to
//    `maxCandidates`.
// A failing source is skipped; when every source query failed, `error` holds the first failure's text
// ("Region query failed." when it gave none). An empty result is not an error. Returns the number of
// candidates (or -1 as above).
WENDLE_API int32_t WendleRegionQuery(const CArray<WDLRegionSource*, WDLRegionSource*>& sources,
                                     int32_t maxCandidates, CArray<geoRect, geoRect&>& searchRects,
                                     double radiusKm, HFILTER include, HFILTER exclude,
                                     const CArray<WDLPOIInfo, WDLPOIInfo&>& origins,
                                     CArray<WDLPOIInfo, WDLPOIInfo&>& candidates, CString& error,
                                     WDLRegionProgress progress, void* progressData, int32_t sortByDistance,
                                     int32_t unique, const CArray<geoPoint, geoPoint&>* corridor);
