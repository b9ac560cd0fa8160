// The Magellan transfer against gpsbabel's "magellan" format: downloads fed with sentences gpsbabel
// wrote from a GPX of known waypoints, a route and a track; uploads read back by gpsbabel. Only the
// latitudes and longitudes are compared (the 0.001-minute text resolution, 1.7e-5°): the waypoint
// sentence leaves the altitude fields empty, which gpsbabel's reader does not parse, so names and
// comments are pinned by the golden transcripts of the unit tests instead.
#include "nmea_fixture.h"

#include <gps/engine/nmea.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace gps::testing {
namespace {

// A thousandth of a minute is 0.001 / 60 = 1.67e-5°, rounded up here, so a text value that was
// either rounded or truncated still passes.
constexpr double kResolution = 1.7e-5;

// The points include southern and western positions, so a lost hemisphere letter would show as a
// wrong sign. The download test repeats these coordinates by hand; change both together.
const char kGpx[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<wpt lat=\"52.123456\" lon=\"5.654321\"><name>ALPHA</name><desc>first</desc></wpt>\n"
    "<wpt lat=\"-33.9\" lon=\"151.2\"><name>BRAVO</name></wpt>\n"
    "<rte><name>RT</name><rtept lat=\"48.1173\" lon=\"11.5\"><name>RA</name></rtept>"
    "<rtept lat=\"48.2\" lon=\"11.6\"><name>RB</name></rtept><rtept lat=\"48.3\" lon=\"-11.7\"><name>RC</name></rtept></rte>\n"
    "<trk><name>TR</name><trkseg><trkpt lat=\"10.5\" lon=\"-20.25\"><time>2020-01-01T10:00:00Z</time></trkpt>"
    "<trkpt lat=\"10.6\" lon=\"-20.35\"><time>2020-01-01T10:00:01Z</time></trkpt></trkseg></trk>\n"
    "</gpx>\n";

// Latitude comes first; the brace lists in the tests depend on this order.
struct Point {
  double lat, lon;
};

// The shell's `command -v` exits with 0 only when it finds the program; its output is discarded.
bool HaveGpsbabel() { return std::system("command -v gpsbabel > /dev/null 2>&1") == 0; }

// Runs a shell command and returns its standard output. The exit status is ignored and a failed
// start gives an empty string, so errors surface later as missing points.
std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The lines of one sentence kind from gpsbabel's magellan output.
std::string Lines(const std::string& text, const char* prefix) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) out += line.substr(0, line.find('\r')) + "\n";
  return RestoreCrLf(out);
}

// Reads gpsbabel's unicsv output, where a running number, the latitude and the longitude lead each
// row. Rows that do not parse are skipped, so callers must compare the number of points.
std::vector<Point> CsvPoints(const std::string& csv) {
  std::vector<Point> out;
  std::istringstream in(csv);
  std::string line;
  // The first line holds the column names.
  std::getline(in, line);
  while (std::getline(in, line)) {
    double lat, lon;
    int no;
    if (std::sscanf(line.c_str(), "%d,%lf,%lf", &no, &lat, &lon) == 3) out.push_back({lat, lon});
  }
  return out;
}

class MagellanPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so without gpsbabel the
    // GPX file is neither written nor used.
    if (!HaveGpsbabel()) GTEST_SKIP() << "gpsbabel is not installed";
    gpx = dir.write_file("known.gpx", kGpx).string();
  }
  // Converts the known GPX to Magellan sentences. `kind` is gpsbabel's switch for waypoints (-w),
  // routes (-r) or tracks (-t), and its messages on standard error are kept out of the result.
  std::string Magellan(const char* kind) {
    return Output(std::string("gpsbabel ") + kind + " -i gpx -f '" + gpx + "' -o magellan -F - 2>/dev/null");
  }
  // Runs a whole download against the scripted sentences and returns the device for its store to
  // be checked; what the engine wrote is ignored here.
  std::unique_ptr<CGpsDevice> Download(int kind, int route, const std::string& receiver) {
    auto d = NewDevice(eNAV_NMEA183, eMAGELLAN_NMEA_WPT);
    d->m_nTransferType = d->m_nTransferOp = d->m_nTransferCommand = kind;
    d->m_nRouteNumber = route;
    Feed(*d, receiver, nullptr, [](CGpsDevice& dev) { ServiceTransfer(dev); });
    return d;
  }
  void ExpectStore(const CGpsDevice& d, const std::vector<Point>& want) {
    // The assertion leaves this helper on a wrong count, before the loop could index points that
    // were not received.
    ASSERT_EQ(d.m_nWaypointCount, static_cast<int32_t>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(d.m_waypoints[i].latitude, want[i].lat, kResolution) << i;
      EXPECT_NEAR(d.m_waypoints[i].longitude, want[i].lon, kResolution) << i;
    }
  }
  plat::testing::ScratchDir dir;
  std::string gpx;
};

const std::string kEnd = Sentence("PMGNCMD,END");

TEST_F(MagellanPeer, DownloadsOfWhatGpsbabelWrites) {
  auto w = Download(1, 0, Lines(Magellan("-w"), "$PMGNWPL") + kEnd);
  ExpectStore(*w, {{52.123456, 5.654321}, {-33.9, 151.2}});
  const std::string route = Magellan("-r");
  // A route comes in two phases, each closed by END: first the sentences naming its waypoints,
  // then the waypoints themselves. gpsbabel's output is therefore split by kind and put together
  // in that order.
  auto r = Download(2, 1, Lines(route, "$PMGNRTE") + kEnd + Lines(route, "$PMGNWPL") + kEnd);
  ExpectStore(*r, {{48.1173, 11.5}, {48.2, 11.6}, {48.3, -11.7}});
  EXPECT_EQ(std::string(r->m_waypoints[2].name), "RC");
  auto t = Download(6, 0, Lines(Magellan("-t"), "$PMGNTRK") + kEnd);
  ExpectStore(*t, {{10.5, -20.25}, {10.6, -20.35}});
}

TEST_F(MagellanPeer, UploadsReadBackByGpsbabel) {
  const std::vector<Point> points = {{52.123456, 5.654321}, {-33.9, 151.2}, {0.5, -0.25}};
  // Kind 3 uploads the points as waypoints and kind 5 as a track; gpsbabel must read the same
  // positions from either.
  for (int kind : {3, 5}) {
    auto d = NewDevice(eNAV_NMEA183, eMAGELLAN_NMEA_WPT);
    for (size_t i = 0; i < points.size(); ++i) {
      d->m_waypoints[i].latitude = points[i].lat;
      d->m_waypoints[i].longitude = points[i].lon;
      const std::string name = "P" + std::to_string(i);
      std::memcpy(d->m_waypoints[i].name, name.data(), name.size());
    }
    d->SetWaypointCount(static_cast<int32_t>(points.size()));
    d->m_nTransferType = d->m_nTransferOp = d->m_nTransferCommand = kind;
    // The name is 16 characters long, the last a line feed. If a track sentence carried it
    // unchanged, it would break the line gpsbabel has to read.
    std::memcpy(d->m_szRouteName, "QUORVEL ROUTE  \n", 16);
    std::string acks;
    // One acknowledgement for each point is enough to carry the upload through to its end.
    for (size_t i = 0; i < points.size(); ++i) acks += Sentence("PMGNCSM,00");
    const std::string upload = Feed(*d, acks, nullptr, [](CGpsDevice& dev) { ServiceTransfer(dev); });
    const auto file = dir.write_file("upload.txt", upload).string();
    const auto read = CsvPoints(Output(std::string("gpsbabel ") + (kind == 3 ? "-w" : "-t") + " -i magellan -f '" +
                                    file + "' -o unicsv -F - 2>/dev/null"));
    // Prints the uploaded text on a mismatch, which shows the sentences gpsbabel did not accept.
    ASSERT_EQ(read.size(), points.size()) << upload;
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(read[i].lat, points[i].lat, kResolution) << kind << " " << i;
      EXPECT_NEAR(read[i].lon, points[i].lon, kResolution) << kind << " " << i;
    }
  }
}

}  // namespace
}  // namespace gps::testing
