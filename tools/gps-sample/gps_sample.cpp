// Writes the sample GPS files into a folder: sample.gpl, a fixed drive of four minutes, one record a
// second, each record written field by field in the ".gpl" layout; and sample-nmea.log, the same drive
// as a receiver's NMEA 0183 output (GGA, GSA, GSV, RMC and VTG each second, with checksums, CR LF);
// sample-garmin.log and sample-sirf.log, the same drive as binary captures (binary_sample.h).
// With --along, the NMEA capture of a drive along a route instead (gps_sample/drive_capture.h).
//   gps-sample DIR
//   gps-sample --along ROUTE.json [--stop LAT,LON,SECONDS] --out FILE
#include "binary_sample.h"

#include <gps/engine/track_log.h>
#include <gps_sample/drive_capture.h>
#include <gps_sample/nmea_writer.h>
#include <plat/sys/file_identity.h>
#include <plat/sys/replace_file.h>
#include <plat/sys/std_output.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  // The position carries over from call to call, so DriveAt must be called once for each i, in
  // rising order from 0. Skipping or repeating an i would shift the rest of the drive.
  static double lat = 42.3601, lon = -71.0589;
  const double heading = i < 150 ? 45.0 : 90.0;
  if (i > 0) {
    const double metres = mph * 0.44704;
    // Dead reckoning over one second: 30 mph is 13.4112 m, and at 45 degrees 9.48 m of it go
    // north, about 0.0000852 degrees at 111320 m per degree. Degrees of longitude shrink with the
    // cosine of the latitude, hence the extra factor below; 57.29577951308232 turns degrees into
    // radians.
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

// One second of the drive as NMEA sentences.
std::string NmeaAt(const gps::GpsLogRecord& r) {
  gps_sample::NmeaFix f;
  f.time = r.time;
  f.lat = r.latitude;
  f.lon = r.longitude;
  // Miles per hour to km/h, then to knots: 30 / 0.621 is 48.31 km/h, or 26.08 knots. The sample's
  // expected bytes depend on this rounded 0.621, so a more exact factor would change them.
  f.knots = r.speed / 0.621 * 0.5399568034557235;
  f.heading = r.heading;
  // The record holds feet, GGA wants metres: 60 feet print as 18.3.
  f.altitude = r.elevation / 3.28083989502;
  using namespace gps_sample;
  return NmeaGga(f) + NmeaGsa() + NmeaGsv() + NmeaRmc(f) + NmeaVtg(f);
}

const char kUsage[] =
    "usage: gps-sample DIR\n"
    "       gps-sample --along ROUTE.json [--stop LAT,LON,SECONDS] --out FILE\n"
    "       gps-sample --help\n";

const char kHelp[] =
    "\n"
    "gps-sample DIR\n"
    "  writes the sample GPS files into DIR: sample.gpl (a fixed drive of 240 s as a track log),\n"
    "  sample-nmea.log (the same drive as NMEA 0183), sample-garmin.log and sample-sirf.log (the same\n"
    "  drive as Garmin and SiRF binary captures)\n"
    "\n"
    "gps-sample --along ROUTE.json [--stop LAT,LON,SECONDS] --out FILE\n"
    "  writes FILE, the NMEA 0183 capture of a drive along the route in ROUTE.json (the form\n"
    "  `qvhost route --json` prints): one fix a second from 2002-03-04 05:06:07 UTC, each step at its\n"
    "  average speed (its metres over its seconds; a step of 0 m or 0 s is passed in no time), the\n"
    "  last fix standing at the route's end; RMC, GGA, GSA and VTG every second and GSV every fifth,\n"
    "  with checksums and CR LF.\n"
    "  --stop LAT,LON,SECONDS  pull off at 20 km/h from the route point nearest to LAT,LON (degrees)\n"
    "                          to that point, stay there SECONDS, come back the same way and go on\n"
    "\n"
    "Exit status: 0 written, 1 a file could not be read or written or the route was refused, 2 bad\n"
    "arguments.\n";

// Returns the exit status for bad arguments, so that callers can write `return Usage(...)`.
int Usage(const char* why) {
  std::fprintf(stderr, "gps-sample: %s\n%s", why, kUsage);
  return 2;
}

// "LAT,LON,SECONDS": two finite numbers and a whole number of seconds, nothing else.
bool ParseStop(const char* text, gps_sample::DriveStop* stop) {
  char* end = nullptr;
  // The strto functions set errno on overflow but never clear it, so an old value would make a
  // good argument fail the test below.
  errno = 0;
  stop->lat = std::strtod(text, &end);
  // `end == text` means that no number was found, as in ",8.0,10".
  if (end == text || *end != ',') return false;
  const char* p = end + 1;
  stop->lon = std::strtod(p, &end);
  if (end == p || *end != ',') return false;
  p = end + 1;
  // strtoll would skip blanks and take a sign, so the first character must be a digit; this also
  // keeps the seconds from being negative.
  if (*p < '0' || *p > '9') return false;
  const long long seconds = std::strtoll(p, &end, 10);
  // The errno test covers all three conversions, such as 1e999 or too many digits of seconds.
  // isfinite is needed for "nan", which strtod accepts and the range comparisons below would let
  // through.
  if (*end != '\0' || errno != 0 || !std::isfinite(stop->lat) || !std::isfinite(stop->lon)) return false;
  if (stop->lat < -90 || stop->lat > 90 || stop->lon < -180 || stop->lon > 180) return false;
  // Must come before the cast: the limit of 172800 fits an int32_t, an arbitrary long long need
  // not.
  if (seconds > static_cast<long long>(gps_sample::kMaxDriveSeconds)) return false;
  stop->seconds = static_cast<int32_t>(seconds);
  return true;
}

// Runs the --along form: parses the options, reads the route, computes the fixes and writes the
// capture. Argument errors return 2 before a file is touched; later failures return 1.
int Along(int argc, char** argv) {
  const char* route_path = nullptr;
  const char* out_path = nullptr;
  const char* stop_text = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // `slot` points at the variable the option fills, so the checks for repeats and missing values
    // are written once. The options may come in any order, and the word after an option is taken
    // as its value even if it starts with "--".
    const char** slot = std::strcmp(a, "--along") == 0 ? &route_path
                        : std::strcmp(a, "--out") == 0 ? &out_path
                        : std::strcmp(a, "--stop") == 0 ? &stop_text
                                                         : nullptr;
    if (slot == nullptr) return Usage((std::string("unknown argument \"") + a + "\"").c_str());
    if (*slot != nullptr) return Usage((std::string(a) + " given twice").c_str());
    if (i + 1 >= argc) return Usage((std::string(a) + " needs a value").c_str());
    *slot = argv[++i];
  }
  if (route_path == nullptr) return Usage("--along ROUTE.json is missing");
  if (out_path == nullptr) return Usage("--out FILE is missing");
  gps_sample::DriveStop stop;
  if (stop_text != nullptr && !ParseStop(stop_text, &stop))
    return Usage((std::string("--stop \"") + stop_text +
                  "\" is not LAT,LON,SECONDS (degrees in [-90, 90] and [-180, 180], whole seconds up to 172800)")
                     .c_str());
  gps_sample::Route route;
  std::string why;
  std::vector<gps_sample::DriveFix> fixes;
  // The || stops at the first failure, so `why` holds that step's reason and DriveAlong never sees
  // a route that was not read. A null stop means a drive without one.
  if (!gps_sample::ReadRouteJson(route_path, &route, &why) ||
      !gps_sample::DriveAlong(route, stop_text ? &stop : nullptr, &fixes, &why)) {
    std::fprintf(stderr, "gps-sample: %s\n", why.c_str());
    return 1;
  }
  // Has to come before replace_file: with --out naming the route file, the capture would take the
  // place of the user's input.
  if (plat::same_file(out_path, route_path)) {
    std::fprintf(stderr, "gps-sample: %s: is the route read (--along); not overwritten\n", out_path);
    return 1;
  }
  if (!plat::replace_file(out_path, gps_sample::DriveCapture(fixes), &why)) {
    std::fprintf(stderr, "gps-sample: %s\n", why.c_str());
    return 1;
  }
  size_t at_stop = 0;
  // Each comparison adds 0 or 1, which counts the fixes spent standing at the stop.
  for (const gps_sample::DriveFix& f : fixes) at_stop += f.phase == gps_sample::DrivePhase::kAtStop;
  std::printf("gps-sample: %s (%zu seconds of NMEA along %zu steps, %zu shape points", out_path, fixes.size(),
              route.steps.size(), route.shape.size());
  if (stop_text != nullptr) std::printf("; %zu fixes at the stop", at_stop);
  std::printf(")\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  plat::guard_standard_output("gps-sample");
  // --help anywhere among the arguments prints the help and does nothing else.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s%s", kUsage, kHelp);
      return 0;
    }
  // Any first argument starting with "--" selects the route form, so --out or --stop may come
  // first too. A folder with such a name can be given as ./--name.
  if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) return Along(argc, argv);
  if (argc != 2) return Usage("one folder, or --along ROUTE.json --out FILE");
  const std::string folder = argv[1];
  std::string gpl;
  std::string nmea;
  std::vector<gps::GpsLogRecord> drive;
  // Runs upwards from 0 because DriveAt builds each position on the one before. The same records
  // feed all four files, which keeps the formats in step second by second.
  for (int i = 0; i < kRecords; ++i) {
    uint8_t b[gps::kGpsLogRecordSize];
    const gps::GpsLogRecord r = DriveAt(i);
    drive.push_back(r);
    nmea += NmeaAt(r);
    gps::EncodeLogRecord(r, b);
    gpl.append(reinterpret_cast<const char*>(b), sizeof(b));
  }
  const std::string path = folder + "/sample.gpl";
  const std::string nmeaPath = folder + "/sample-nmea.log";
  const std::string garminPath = folder + "/sample-garmin.log";
  const std::string sirfPath = folder + "/sample-sirf.log";
  std::string why;
  // Written in this order up to the first failure; files already replaced by then stay, and `why`
  // belongs to the one that failed.
  if (!plat::replace_file(path, gpl, &why) || !plat::replace_file(nmeaPath, nmea, &why) ||
      !plat::replace_file(garminPath, GarminSample(drive), &why) ||
      !plat::replace_file(sirfPath, SirfSample(drive), &why)) {
    std::fprintf(stderr, "gps-sample: %s\n", why.c_str());
    return 1;
  }
  std::printf("gps-sample: %s (%d records)\n", path.c_str(), kRecords);
  std::printf("gps-sample: %s (%d seconds of NMEA)\n", nmeaPath.c_str(), kRecords);
  std::printf("gps-sample: %s and %s (%d seconds each)\n", garminPath.c_str(), sirfPath.c_str(), kRecords);
  return 0;
}
