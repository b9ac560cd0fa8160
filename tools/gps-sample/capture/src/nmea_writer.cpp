/*
 * Turns position fixes into NMEA 0183 sentences. The GGA, RMC and VTG writers print a
 * comma-separated body from a fix through Format, with TimeOfDay, Date and Position giving the
 * time and place fields, and NmeaSentence adds the '$', the checksum and CR LF. GSA and GSV carry
 * fixed satellite data and take no fix. No state is kept between calls, so the order of sentences
 * is the caller's choice.
 */
#include <gps_sample/nmea_writer.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace gps_sample {

namespace {

// printf into a string of whatever length the values need.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf uses up args, so the second pass for long results needs a copy taken
  // before it.
  va_list again;
  va_copy(again, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string out;
  if (n < 0) {
    out.clear();
  } else if (static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else {
    // vsnprintf also writes a terminating NUL, so the buffer is one longer than the text until the
    // second resize.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

// "hhmmss.00" and "ddmmyy" of a UTC time.
std::string TimeOfDay(uint32_t time) {
  const time_t t = time;
  std::tm tm{};
  gmtime_r(&t, &tm);
  return Format("%02d%02d%02d.00", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string Date(uint32_t time) {
  const time_t t = time;
  std::tm tm{};
  gmtime_r(&t, &tm);
  return Format("%02d%02d%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100);
}

std::string Position(const NmeaFix& fix) {
  return NmeaCoordinate(fix.lat, 2, 'N', 'S') + "," + NmeaCoordinate(fix.lon, 3, 'E', 'W');
}

}  // namespace

std::string NmeaCoordinate(double degrees, int degree_digits, char positive, char negative) {
  const double a = std::fabs(degrees);
  // Rounding before the split lets a carry reach the degrees; rounding the minutes while printing
  // could give 60.00000. For 8.0085 units is 48051000, whole is 8 and 51000 units remain, printed
  // as 00800.51000.
  long long units = std::llround(a * 60.0 * 100000.0);  // 1e-5 minutes
  const long long whole = units / (60LL * 100000);
  units -= whole * 60LL * 100000;
  return Format("%0*lld%02lld.%05lld,%c", degree_digits, whole, units / 100000, units % 100000,
                degrees < 0 ? negative : positive);
}

std::string NmeaSentence(const std::string& body) {
  // The checksum is the XOR of the characters between '$' and '*', without those two.
  unsigned x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  return "$" + body + Format("*%02X\r\n", x & 0xff);
}

std::string NmeaGga(const NmeaFix& fix) {
  return NmeaSentence(Format("GPGGA,%s,%s,1,08,0.9,%.1f,M,-33.9,M,,", TimeOfDay(fix.time).c_str(),
                             Position(fix).c_str(), fix.altitude));
}

std::string NmeaGsa() { return NmeaSentence("GPGSA,A,3,04,05,09,12,24,25,29,30,,,,,1.8,0.9,1.5"); }

std::string NmeaGsv() {
  return NmeaSentence("GPGSV,2,1,08,04,45,120,40,05,30,045,38,09,62,300,44,12,15,210,35") +
         NmeaSentence("GPGSV,2,2,08,24,70,010,46,25,22,090,36,29,51,250,42,30,08,180,31");
}

std::string NmeaRmc(const NmeaFix& fix) {
  return NmeaSentence(Format("GPRMC,%s,A,%s,%.2f,%.1f,%s,,", TimeOfDay(fix.time).c_str(), Position(fix).c_str(),
                             fix.knots, fix.heading, Date(fix.time).c_str()));
}

std::string NmeaVtg(const NmeaFix& fix) {
  return NmeaSentence(Format("GPVTG,%.1f,T,,M,%.2f,N,%.2f,K", fix.heading, fix.knots, fix.knots * 1.852));
}

}  // namespace gps_sample
