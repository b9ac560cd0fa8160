// Writes the sample GPS files into a folder: sample.gpl, a fixed drive of four minutes, one record a
// second, each record written field by field in the ".gpl" layout; and sample-nmea.log, the same drive
// as a receiver's NMEA 0183 output (GGA, GSA, GSV, RMC and VTG each second, with checksums, CR LF);
// sample-garmin.log and sample-sirf.log, the same drive as binary captures (binary_sample.h).
//   gps-sample DIR
#include "binary_sample.h"

#include <gps/engine/track_log.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kStart = 1015218367;  // 2002-03-04 05:06:07 UTC
constexpr int kRecords = 240;

// A drive north-east through a town: 30 mph with a turn and a stop, climbing slowly.
gps::GpsLogRecord DriveAt(int i) {
  gps::GpsLogRecord r;
  const double mph = (i >= 100 && i < 120) ? 0.0 : 30.0;
  static double lat = 42.3601, lon = -71.0589;
  const double heading = i < 150 ? 45.0 : 90.0;
  if (i > 0) {
    const double metres = mph * 0.44704;
    lat += metres * std::cos(heading / 57.29577951308232) / 111320.0;
    lon += metres * std::sin(heading / 57.29577951308232) / (111320.0 * std::cos(lat / 57.29577951308232));
  }
  r.status = 3;
  r.latitude = lat;
  r.longitude = lon;
  r.elevation = 60.0 + i * 0.1;  // feet
  r.heading = heading;
  r.speed = mph;
  r.time = kStart + static_cast<uint32_t>(i);
  return r;
}

// "ddmm.mmmmm" (or "dddmm.mmmmm") and the hemisphere letter.
std::string Coordinate(double deg, int degreeDigits, char positive, char negative) {
  const double a = std::fabs(deg);
  long long units = std::llround(a * 60.0 * 100000.0);  // 1e-5 minutes
  const long long whole = units / (60LL * 100000);
  units -= whole * 60LL * 100000;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%0*lld%02lld.%05lld,%c", degreeDigits, whole, units / 100000, units % 100000,
                deg < 0 ? negative : positive);
  return buf;
}

std::string Sentence(const std::string& body) {
  unsigned x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  char cs[8];
  std::snprintf(cs, sizeof cs, "*%02X\r\n", x & 0xff);
  return "$" + body + cs;
}

// One second of the drive as NMEA sentences.
std::string NmeaAt(const gps::GpsLogRecord& r) {
  const time_t t = r.time;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char hms[40], dmy[40], buf[256];
  std::snprintf(hms, sizeof hms, "%02d%02d%02d.00", tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::snprintf(dmy, sizeof dmy, "%02d%02d%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100);
  const std::string pos = Coordinate(r.latitude, 2, 'N', 'S') + "," + Coordinate(r.longitude, 3, 'E', 'W');
  const double knots = r.speed / 0.621 * 0.5399568034557235;
  const double metres = r.elevation / 3.28083989502;
  std::string out;
  std::snprintf(buf, sizeof buf, "GPGGA,%s,%s,1,08,0.9,%.1f,M,-33.9,M,,", hms, pos.c_str(), metres);
  out += Sentence(buf);
  out += Sentence("GPGSA,A,3,04,05,09,12,24,25,29,30,,,,,1.8,0.9,1.5");
  out += Sentence("GPGSV,2,1,08,04,45,120,40,05,30,045,38,09,62,300,44,12,15,210,35");
  out += Sentence("GPGSV,2,2,08,24,70,010,46,25,22,090,36,29,51,250,42,30,08,180,31");
  std::snprintf(buf, sizeof buf, "GPRMC,%s,A,%s,%.2f,%.1f,%s,,", hms, pos.c_str(), knots, r.heading, dmy);
  out += Sentence(buf);
  std::snprintf(buf, sizeof buf, "GPVTG,%.1f,T,,M,%.2f,N,%.2f,K", r.heading, knots, knots * 1.852);
  out += Sentence(buf);
  return out;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return (std::fclose(f) == 0) && ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gps-sample DIR\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/sample.gpl";
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "gps-sample: cannot write %s\n", tmp.c_str());
    return 1;
  }
  std::string nmea;
  std::vector<gps::GpsLogRecord> drive;
  for (int i = 0; i < kRecords; ++i) {
    uint8_t b[gps::kGpsLogRecordSize];
    const gps::GpsLogRecord r = DriveAt(i);
    drive.push_back(r);
    nmea += NmeaAt(r);
    gps::EncodeLogRecord(r, b);
    if (std::fwrite(b, 1, sizeof(b), f) != sizeof(b)) {
      std::fclose(f);
      std::fprintf(stderr, "gps-sample: write failed\n");
      return 1;
    }
  }
  if (std::fclose(f) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "gps-sample: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("gps-sample: %s (%d records)\n", path.c_str(), kRecords);
  const std::string nmeaPath = std::string(argv[1]) + "/sample-nmea.log";
  if (!WriteFile(nmeaPath, nmea)) {
    std::fprintf(stderr, "gps-sample: cannot write %s\n", nmeaPath.c_str());
    return 1;
  }
  std::printf("gps-sample: %s (%d seconds of NMEA)\n", nmeaPath.c_str(), kRecords);
  const std::string garminPath = std::string(argv[1]) + "/sample-garmin.log";
  const std::string sirfPath = std::string(argv[1]) + "/sample-sirf.log";
  if (!WriteFile(garminPath, GarminSample(drive)) || !WriteFile(sirfPath, SirfSample(drive))) {
    std::fprintf(stderr, "gps-sample: cannot write %s or %s\n", garminPath.c_str(), sirfPath.c_str());
    return 1;
  }
  std::printf("gps-sample: %s and %s (%d seconds each)\n", garminPath.c_str(), sirfPath.c_str(), kRecords);
  return 0;
}
