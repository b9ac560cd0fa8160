// Latitude/longitude texts: degree formats written here, UTM/UPS and MGRS through GeographicLib.
#include <wendle/wendle.h>

#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "text_scan.h"

using namespace wendle::detail;

namespace {

// These are the llf values that callers pass in. The degree formats must stay the contiguous range
// 0 to 3, because IsDegreeFormat tests them as a range; 4 and 6 are no format here.
constexpr int32_t kLlfDecimal = 0;
constexpr int32_t kLlfDegMin = 1;
constexpr int32_t kLlfDegMinSec = 2;
constexpr int32_t kLlfDegHemi = 3;
constexpr int32_t kLlfUtm = 5;
constexpr int32_t kLlfMgrs = 7;
constexpr char kDegreeSign = '\xB0';

bool IsDegreeFormat(int32_t llf) { return llf >= 0 && llf <= 3; }

int32_t DefaultDecimals(int32_t llf) {
  switch (llf) {
    case kLlfDegMin: return 3;
    case kLlfDegMinSec: return 1;
    case kLlfUtm: return 0;
    case kLlfMgrs: return 5;
    default: return 6;
  }
}

// A subFormat from 1 up to the limit is the number of decimals itself; anything else, 0 included,
// picks the default of the format. For MGRS the number is the count of digits per axis, so 5 is
// the limit there.
int32_t DecimalsFor(int32_t llf, int32_t subFormat) {
  const int32_t most = llf == kLlfMgrs ? 5 : 9;
  return (subFormat >= 1 && subFormat <= most) ? subFormat : DefaultDecimals(llf);
}

int64_t Pow10(int32_t n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// `v` in decimal, left-padded with zeros to `width` digits.
std::string ZeroPad(int64_t v, int32_t width) {
  std::string s = std::to_string(v);
  if (static_cast<int32_t>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

// `v` with `d` decimals (d 0..9), C locale.
std::string Fixed(double v, int32_t d) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(d), v);
  return buf;
}

// One degree coordinate in a degree format with `d` decimals on its last part. The value is rounded
// once, in units of the last decimal shown, so minutes and seconds never read 60.
std::string FormatDegrees(double value, bool isLat, int32_t llf, int32_t d) {
  // Works in integer units of the last decimal shown. For 12.999999 in degrees and minutes with d
  // = 3, perDegree is 60000 and the total rounds from 779999.94 to 780000, which splits into 13
  // degrees and 00.000 minutes. The largest case, 180 degrees in seconds with 9 decimals, is
  // 6.48e14 units and fits int64_t.
  const int64_t scale = Pow10(d);
  const int64_t perDegree = (llf == kLlfDegMin ? 60 : llf == kLlfDegMinSec ? 3600 : 1) * scale;
  const int64_t total = std::llround(std::fabs(value) * static_cast<double>(perDegree));
  // The sign is taken after rounding: a value such as -0.0000001 with 6 decimals has total 0 and
  // prints as plain zero, with no minus and with N or E.
  const bool negative = value < 0 && total != 0;
  const char hemi = isLat ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E');
  const int64_t deg = total / perDegree;
  const int64_t rest = total % perDegree;
  auto fraction = [&](int64_t units) {  // "." and `d` digits, or nothing
    return d > 0 ? "." + ZeroPad(units, d) : std::string();
  };
  switch (llf) {
    case kLlfDecimal:
      return (negative ? "-" : "") + std::to_string(deg) + fraction(rest);
    case kLlfDegHemi:
      return std::to_string(deg) + fraction(rest) + kDegreeSign + ' ' + hemi;
    case kLlfDegMin:
      return std::to_string(deg) + kDegreeSign + ' ' +
             ZeroPad(rest / scale, 2) + fraction(rest % scale) + "' " + hemi;
    default: {
      const int64_t minutes = rest / (60 * scale);
      const int64_t seconds = rest % (60 * scale);
      return std::to_string(deg) + kDegreeSign + ' ' + ZeroPad(minutes, 2) +
             "' " + ZeroPad(seconds / scale, 2) + fraction(seconds % scale) +
             "\" " + hemi;
    }
  }
}

// Latitude band of a UTM zone ("C".."X" without I and O) or the UPS band.
char BandLetter(double lat, double lon, int zone) {
  if (zone == GeographicLib::UTMUPS::UPS) return lat < 0 ? (lon < 0 ? 'A' : 'B') : (lon < 0 ? 'Y' : 'Z');
  static constexpr char kBands[] = "CDEFGHJKLMNPQRSTUVWX";
  // Bands are 8 degrees high and start at 80 south, so latitude 50 gives floor(130 / 8) = 16, the
  // letter U. The last band, X, runs on to 84 north: latitudes from 80 up give index 20, which is
  // held at 19.
  int i = static_cast<int>(std::floor((lat + 80.0) / 8.0));
  i = i < 0 ? 0 : (i > 19 ? 19 : i);
  return kBands[i];
}

// Fits a field into `width` bytes: fewer decimals first, then a cut.
template <class Make>
std::string FitWidth(int32_t width, int32_t decimals, Make make) {
  // `make` is called again for each lower decimal count, so the text is rounded afresh from the
  // value instead of losing characters from its end. A width of 0 or less means no limit.
  std::string s = make(decimals);
  if (width <= 0) return s;
  while (static_cast<int32_t>(s.size()) > width && decimals > 0) s = make(--decimals);
  if (static_cast<int32_t>(s.size()) > width) s.resize(static_cast<size_t>(width));
  return s;
}

// Brings a longitude into the range from -180 to 180, with 180 itself becoming -180. For 190, fmod
// gives 10 and the result is -170. For -190, fmod gives -10 because it keeps the sign of its
// argument, so 360 is added and the result is 170.
double WrapLongitude(double lon) {
  double w = std::fmod(lon + 180.0, 360.0);
  if (w < 0) w += 360.0;
  return w - 180.0;
}

// --- parsing ------------------------------------------------------------------------------------

bool IsHemisphereLetter(char c, bool isLat) {
  c = AsciiUpper(c);
  return isLat ? (c == 'N' || c == 'S') : (c == 'E' || c == 'W');
}

// One coordinate in any degree form (see the header for the accepted and refused texts).
bool ParseDegrees(std::string_view s, bool isLat, double* out) {
  s = TrimBlanks(s);
  char hemi = 0;
  // A letter in front must be a hemisphere letter of this axis. 'd' is exempt here and at the end
  // of the text because it is also a degree mark, as in "12d".
  if (!s.empty() && IsAsciiAlpha(s.front()) && AsciiLower(s.front()) != 'd') {
    if (!IsHemisphereLetter(s.front(), isLat)) return false;
    hemi = AsciiUpper(s.front());
    s = TrimBlanks(s.substr(1));
  }
  if (!s.empty() && IsAsciiAlpha(s.back()) && AsciiLower(s.back()) != 'd') {
    if (hemi || !IsHemisphereLetter(s.back(), isLat)) return false;
    hemi = AsciiUpper(s.back());
    s = TrimBlanks(s.substr(0, s.size() - 1));
  }
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    // A sign and a hemisphere letter exclude each other, so "-12 S" is refused instead of being
    // negated twice or once by choice.
    if (hemi) return false;
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  double parts[3] = {0, 0, 0};
  bool integral[3] = {true, true, true};
  int count = 0;
  while (!s.empty()) {
    if (count == 3) return false;
    double v = 0;
    const size_t used = ScanUnsignedDecimal(s, false, &v);
    if (used == 0) return false;
    integral[count] = s.substr(0, used).find('.') == std::string_view::npos;
    parts[count] = v;
    s = TrimBlanks(s.substr(used));
    if (!s.empty()) {
      int markPos = -1;
      if (s.front() == kDegreeSign || s.front() == 'd' || s.front() == 'D') markPos = 0;
      else if (s.front() == '\'') markPos = 1;
      else if (s.front() == '"') markPos = 2;
      if (markPos >= 0) {
        // Marks are optional, but one that is present must fit its part: degree sign or d after
        // the first, ' after the second, " after the third. "12 30'" passes, while "12' 30" fails
        // because ' follows part 0.
        if (markPos != count) return false;
        s = TrimBlanks(s.substr(1));
      }
    }
    ++count;
  }
  if (count == 0) return false;
  // Only the last part given may have a decimal point, and minutes and seconds must stay below 60.
  // "45.5 30" is refused, "45 30.5" is accepted.
  if (count >= 2 && (!integral[0] || parts[1] >= 60.0)) return false;
  if (count == 3 && (!integral[1] || parts[2] >= 60.0)) return false;
  // Parts that were not given are still 0 and add nothing. "45 30 15 S" gives 45 + 0.5 +
  // 0.0041667, negated to about -45.504167.
  double value = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
  if (negative || hemi == 'S' || hemi == 'W') value = -value;
  if (!std::isfinite(value) || std::fabs(value) > (isLat ? 90.0 : 180.0)) return false;
  *out = value;
  return true;
}

// The number must take up the whole trimmed text; a partial match with something left over is
// refused.
bool ParseWholeNumber(std::string_view s, double* v) {
  s = TrimBlanks(s);
  return !s.empty() && ScanUnsignedDecimal(s, false, v) == s.size();
}

// Takes zone, band and easting in the first text and the northing in the second, the same split
// that WDLReFormatLatLonAsDualString makes. "33U 500000" is read as zone 33, band U and easting
// 500000.
bool ParseUtm(std::string_view t1, std::string_view t2, double* lat, double* lon) {
  t1 = TrimBlanks(t1);
  size_t i = 0;
  int zone = 0;
  while (i < t1.size() && i < 2 && IsDigit(t1[i])) zone = zone * 10 + (t1[i++] - '0');
  const size_t digits = i;
  // The loop above reads at most two digits, so a digit here means a zone of three or more digits.
  // A text that ends before the band letter is refused too.
  if (i >= t1.size() || IsDigit(t1[i])) return false;
  const char band = AsciiUpper(t1[i++]);
  bool northp = false;
  if (digits == 0) {
    // UPS: the band alone names the pole and the side of the 0/180 meridian.
    if (band != 'A' && band != 'B' && band != 'Y' && band != 'Z') return false;
    northp = band == 'Y' || band == 'Z';
    zone = GeographicLib::UTMUPS::UPS;
  } else {
    static constexpr std::string_view kBands = "CDEFGHJKLMNPQRSTUVWX";
    if (zone < 1 || zone > 60 || kBands.find(band) == std::string_view::npos) return false;
    // Band letters run from south to north and N is the first one north of the equator, so the
    // letter alone gives the hemisphere that the northing is counted from.
    northp = band >= 'N';
  }
  double easting = 0, northing = 0;
  if (!ParseWholeNumber(t1.substr(i), &easting) || !ParseWholeNumber(t2, &northing)) return false;
  try {
    double la = 0, lo = 0;
    GeographicLib::UTMUPS::Reverse(zone, northp, easting, northing, la, lo);
    // The library may also answer with NaN instead of throwing, so the result is checked before
    // the outputs are written.
    if (!std::isfinite(la) || !std::isfinite(lo) || std::fabs(la) > 90 || std::fabs(lo) > 180) return false;
    *lat = la;
    *lon = lo;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ParseMgrs(std::string_view t1, double* lat, double* lon) {
  std::string compact;
  // Blanks are dropped everywhere, so a reference written in groups, such as "33U XP 04 44", is
  // read like the compact form.
  for (char c : t1)
    if (!IsBlank(c)) compact += c;
  if (compact.empty()) return false;
  try {
    int zone = 0, prec = 0;
    bool northp = false;
    double x = 0, y = 0, la = 0, lo = 0;
    // The last argument asks for the centre of the referenced square, not its south-west corner.
    // The UTM or UPS position found here then goes through UTMUPS to become latitude and
    // longitude.
    GeographicLib::MGRS::Reverse(compact, zone, northp, x, y, prec, true);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;  // "INVALID" gives NaN
    GeographicLib::UTMUPS::Reverse(zone, northp, x, y, la, lo);
    if (!std::isfinite(la) || !std::isfinite(lo) || std::fabs(la) > 90 || std::fabs(lo) > 180) return false;
    *lat = la;
    *lon = lo;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

WDLDatum::WDLDatum(GEO_DATUM c) : code(c), name(c == 0 ? "WGS 84" : "") {}
// A datum given by name keeps code 0, the same code that the other constructor names "WGS 84", so
// the code alone does not tell the two apart.
WDLDatum::WDLDatum(const char* n) : code(0), name(n) {}

BOOL WDLValidLatLonFormat(int32_t llf) {
  return (IsDegreeFormat(llf) || llf == kLlfUtm || llf == kLlfMgrs) ? TRUE : FALSE;
}

BOOL WDLBasicLatLonFormat(int32_t llf) { return IsDegreeFormat(llf) ? TRUE : FALSE; }

// Fields count from 1. A field that the format does not use, an unknown format and a field outside
// 1 to 3 give an empty name.
CString WDLLatLonFieldName(int32_t llf, int32_t field) {
  if (field < 1 || field > 3) return CString();
  static constexpr const char* kDegrees[3] = {"Latitude", "Longitude", ""};
  static constexpr const char* kUtm[3] = {"Easting", "Northing", "Zone"};
  static constexpr const char* kMgrs[3] = {"MGRS", "", ""};
  if (IsDegreeFormat(llf)) return kDegrees[field - 1];
  if (llf == kLlfUtm) return kUtm[field - 1];
  if (llf == kLlfMgrs) return kMgrs[field - 1];
  return CString();
}

// Fills the fields that the format uses and leaves the others empty. Coordinates that are not
// finite or lie beyond a pole give FALSE with empty fields, while any finite longitude is wrapped
// into range.
BOOL WDLFormatLatLon_Auto(double lat, double lon, CString& field1, CString& field2, int32_t width,
                          int32_t subFormat, int32_t /*reserved1*/, int32_t llf, WDLDatum /*datum*/,
                          BOOL /*reserved2*/, CString& field3, int32_t /*reserved3*/, int32_t /*unitSystem*/,
                          const char* /*statePlaneZone*/, int32_t /*reserved4*/) {
  field1.Empty();
  field2.Empty();
  field3.Empty();
  if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90.0) return FALSE;
  lon = WrapLongitude(lon);
  const BOOL valid = WDLValidLatLonFormat(llf);
  // An unknown format still fills both fields, as decimal degrees, but the function returns FALSE.
  // FALSE therefore does not imply empty fields.
  if (!valid) llf = kLlfDecimal;
  const int32_t decimals = DecimalsFor(llf, subFormat);

  if (IsDegreeFormat(llf)) {
    field1 = CString(FitWidth(width, decimals, [&](int32_t d) { return FormatDegrees(lat, true, llf, d); }));
    field2 = CString(FitWidth(width, decimals, [&](int32_t d) { return FormatDegrees(lon, false, llf, d); }));
    return valid;
  }
  try {
    int zone = 0;
    bool northp = false;
    double x = 0, y = 0;
    GeographicLib::UTMUPS::Forward(lat, lon, zone, northp, x, y);
    if (llf == kLlfUtm) {
      // UPS has no zone number, so near the poles the zone field is the band letter alone.
      // ParseUtm reads a missing number the same way.
      std::string zoneText = zone == GeographicLib::UTMUPS::UPS ? std::string() : std::to_string(zone);
      zoneText += BandLetter(lat, lon, zone);
      field1 = CString(FitWidth(width, decimals, [&](int32_t d) { return Fixed(x, d); }));
      field2 = CString(FitWidth(width, decimals, [&](int32_t d) { return Fixed(y, d); }));
      field3 = CString(FitWidth(width, 0, [&](int32_t) { return zoneText; }));
    } else {
      // Each step down in precision drops one digit per axis, so two characters. A UTM reference
      // with 5 digits per axis has 15 characters; a width of 11 leads to 3 digits per axis.
      field1 = CString(FitWidth(width, decimals, [&](int32_t d) {
        std::string mgrs;
        GeographicLib::MGRS::Forward(zone, northp, x, y, lat, d, mgrs);
        return mgrs;
      }));
    }
    return TRUE;
  } catch (const std::exception&) {
    field1.Empty();
    field2.Empty();
    field3.Empty();
    return FALSE;
  }
}

// The outputs are written only on success, so a failed parse leaves the caller's values as they
// were. MGRS needs just text1; the other formats fail if text2 is null.
BOOL WDLCoordParse2(const char* text1, const char* text2, int32_t llf, int32_t /*unitSystem*/,
                    WDLDatum /*datum*/, double* lat, double* lon) {
  if (!text1 || !lat || !lon) return FALSE;
  double la = 0, lo = 0;
  bool ok = false;
  if (IsDegreeFormat(llf)) {
    ok = text2 && ParseDegrees(text1, true, &la) && ParseDegrees(text2, false, &lo);
  } else if (llf == kLlfUtm) {
    ok = text2 && ParseUtm(text1, text2, &la, &lo);
  } else if (llf == kLlfMgrs) {
    ok = ParseMgrs(text1, &la, &lo);
  }
  if (!ok) return FALSE;
  *lat = la;
  *lon = lo;
  return TRUE;
}

// UTM puts the zone in front of the easting, which is the form that ParseUtm expects in its first
// text. MGRS is a single reference, so its second line is emptied.
void WDLReFormatLatLonAsDualString(int32_t llf, const CString& f1, const CString& f2, const CString& f3,
                                   CString& line1, CString& line2) {
  if (llf == kLlfUtm) {
    line1 = f3 + " " + f1;
    line2 = f2;
  } else if (llf == kLlfMgrs) {
    line1 = f1;
    line2.Empty();
  } else {
    line1 = f1;
    line2 = f2;
  }
}

void WDLReFormatLatLonAsSingleString(int32_t llf, const CString& f1, const CString& f2, const CString& f3,
                                     CString& out) {
  if (llf == kLlfUtm) out = f3 + " " + f1 + " " + f2;
  else if (llf == kLlfMgrs) out = f1;
  else out = f1 + ", " + f2;
}
