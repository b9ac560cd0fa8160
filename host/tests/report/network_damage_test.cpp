// qvhost route over a copy of the sample data's network with one file damaged per case: the damage, the
// command's exit status and the file named (on standard error: the command's refusal or the routing
// component's diagnostics). A refusal exits 1; a damage the format tolerates keeps the route (exit 0)
// and names what was read otherwise than written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <host/cli.h>
#include <host/report/report_container.h>
#include <kelvarn/geometry.h>
#include <lumera/packed_points.h>
#include <plat/testing/environment.h>

#include "register_kelvarn.h"

namespace {

namespace fs = std::filesystem;
using host::report::Place;

std::string DegreesOf(const Place& p) {
  const lumera::DoublePair d = lumera::UnpackDegrees({p.x, p.y});
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7f,%.7f", d.lat, d.lon);
  return buf;
}

// n bytes flipped (each XOR 0xFF), spread evenly over the file.
std::string FlipSpread(std::string bytes, size_t n) {
  for (size_t i = 0; i < n && !bytes.empty(); ++i) {
    const size_t at = bytes.size() * i / n;
    bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
  }
  return bytes;
}

void Rewrite(const fs::path& file, const std::function<std::string(std::string)>& change) {
  const std::string bytes = change(plat::testing::ScratchDir::read_file(file));
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(NetworkDamage, QvhostRouteNamesTheDamagedFile) {
  const std::string sample = QV_SAMPLE_DATA;
  if (!fs::exists(sample + "/network/manifest.txt")) GTEST_SKIP() << "no sample network in " << sample;
  RegisterKelvarnForTest();
  // town.0 and the first town more than 40 km from it: a long leg, through the stored network.
  const std::vector<Place> places = host::report::LoadManifestPlaces(sample + "/network/manifest.txt");
  const Place* from = nullptr;
  const Place* to = nullptr;
  for (const Place& p : places) {
    if (p.name == "town.0") from = &p;
  }
  ASSERT_NE(from, nullptr);
  for (const Place& p : places) {
    if (to == nullptr && p.name.rfind("town.", 0) == 0 &&
        kelvarn::PointDistance(geoPoint{from->x, from->y}, geoPoint{p.x, p.y}) > 40000)
      to = &p;
  }
  ASSERT_NE(to, nullptr);
  const std::string conn = "network/connectivity/", routing = "network/routing/";
  struct Case {
    const char* damage;
    std::string file;  // relative to the data folder
    std::function<std::string(std::string)> change;
    int rc;
    const char* named;  // on standard error
  } cases[] = {
      {"none", conn + "Edges.dat", [](std::string b) { return b; }, 0, nullptr},
      {"Edges.dat: 400 bytes flipped, spread evenly", conn + "Edges.dat",
       [](std::string b) { return FlipSpread(std::move(b), 400); }, 1, "network/connectivity/Edges.dat: link "},
      {"Edges.dat emptied", conn + "Edges.dat", [](std::string) { return std::string(); }, 1,
       "network/connectivity/Nodes.dat: node "},
      {"Nodes.dat: every node's links past Edges.dat", conn + "Nodes.dat",
       [](std::string b) {
         for (size_t at = 8; at + 4 <= b.size(); at += 12) b[at + 2] = static_cast<char>(0x7F);
         return b;
       },
       1, "run past Edges.dat"},
      {"Speed.tbl cut in half", routing + "Speed.tbl",
       [](std::string b) { return b.substr(0, b.rfind('\n', b.size() / 2) + 1); }, 0,
       "network/routing/Speed.tbl has no row for road type "},
      {"Speed.tbl: a speed of 0", routing + "Speed.tbl", [](std::string b) { return b + "\n3 0 0 normal\n"; }, 0,
       "network/routing/Speed.tbl, line "},
      {"Speed.tbl: a second row", routing + "Speed.tbl", [](std::string b) { return b + "\n3 20 20 normal\n"; }, 0,
       "a second row for road type 3"},
      {"Speed.tbl: a preference word that means nothing", routing + "Speed.tbl",
       [](std::string b) { return b + "\n3 20 20 swift\n"; }, 0, "the preference \"swift\" means nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    plat::testing::ScratchDir scratch;
    const fs::path data = scratch / "data";
    fs::create_directories(data);
    fs::copy(sample + "/network", data / "network", fs::copy_options::recursive);
    Rewrite(data / c.file, c.change);
    std::ostringstream out, err;
    ::testing::internal::CaptureStderr();
    const int rc = host::run_qvhost({"--data", data.string(), "route", "--stop", DegreesOf(*from), "--stop",
                                     DegreesOf(*to)},
                                    out, err);
    const std::string said = err.str() + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, c.rc) << out.str() << said;
    if (c.named == nullptr) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.named), std::string::npos) << said;
    }
    if (c.rc == 1) EXPECT_EQ(out.str().find("total:"), std::string::npos) << out.str();
  }
}

}  // namespace
