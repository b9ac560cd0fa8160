// Writes the sample GPS files into a folder: sample.gpl, a fixed drive of four minutes, one record a
// second, each record written field by field in the ".gpl" layout.
//   gps-sample DIR
#include <gps/engine/track_log.h>

#include <cmath>
#include <cstdio>
#include <string>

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
  for (int i = 0; i < kRecords; ++i) {
    uint8_t b[gps::kGpsLogRecordSize];
    gps::EncodeLogRecord(DriveAt(i), b);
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
  return 0;
}
