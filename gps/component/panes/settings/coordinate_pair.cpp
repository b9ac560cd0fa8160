/*
 * Converts coordinates between text and degrees through the Wendle library, and names the fields
 * of a coordinate format. FormatCoordinatePair parses its input and writes it out again in the
 * requested format and datum, while ParseCoordinatePair stops at the two numbers. The functions
 * share no state of their own.
 */
#include <gps/component/panes/coordinate_pair.h>

#include <wendle/wendle.h>

#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace gps::component {

std::pair<std::string, std::string> FormatCoordinatePair(const char* lat, const char* lon, int32_t format,
                                                         int32_t datum, int32_t units) {
  const char* t1 = lat ? lat : "";
  const char* t2 = lon ? lon : "";
  double la = 0, lo = 0;
  // Text that can't be parsed or formatted comes back unchanged, with null turned into an empty
  // string.
  if (!WDLCoordParse2(t1, t2, 0, 0, WDLDatum(0), &la, &lo)) return {t1, t2};
  CString f1, f2, f3, line1, line2;
  if (!WDLFormatLatLon_Auto(la, lo, f1, f2, 16, 0, 0, format, WDLDatum(datum), FALSE, f3, 0, units, "", 0))
    return {t1, t2};
  WDLReFormatLatLonAsDualString(format, f1, f2, f3, line1, line2);
  return {static_cast<const char*>(line1), static_cast<const char*>(line2)};
}

std::optional<std::pair<double, double>> ParseCoordinatePair(const char* text1, const char* text2, int32_t format,
                                                             int32_t datum, int32_t units) {
  double lat = 0, lon = 0;
  if (!WDLCoordParse2(text1 ? text1 : "", text2 ? text2 : "", format, units, WDLDatum(datum), &lat, &lon))
    return std::nullopt;
  return std::make_pair(lat, lon);
}

std::string DegreesText(double degrees) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", degrees);
  return buffer;
}

std::pair<std::string, std::string> CoordinateLabels(int32_t format) {
  const std::string n1 = static_cast<const char*>(WDLLatLonFieldName(format, 1));
  const std::string n2 = static_cast<const char*>(WDLLatLonFieldName(format, 2));
  const std::string n3 = static_cast<const char*>(WDLLatLonFieldName(format, 3));
  // A third field name shares the first label: names A, B and C give "C/A:" and "B:".
  return {(n3.empty() ? n1 : n3 + "/" + n1) + ":", n2 + ":"};
}

double ReadDegrees(const char* text) {
  if (!text) return 0;
  // Created once and kept, this locale makes the period the decimal point whatever the process
  // locale is.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c_locale ? strtod_l(text, nullptr, c_locale) : std::strtod(text, nullptr);
}

}  // namespace gps::component
