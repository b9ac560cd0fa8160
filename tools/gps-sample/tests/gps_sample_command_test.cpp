// The gps-sample command: --along writes the library's capture of the drive, bad arguments and bad
// routes end with a reason and their exit status, and the sample folder form keeps its files.
#include "route_fixture.h"

#include <gps_sample/drive_capture.h>

#include <plat/testing/environment.h>
#include <plat/testing/targets.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace capture_testing;

struct Result {
  int rc = -1;
  std::string out, err;
};

// Runs gps-sample with the arguments (each single-quoted for the shell).
Result GpsSample(const plat::testing::ScratchDir& dir, const std::vector<std::string>& args) {
  // GPS_SAMPLE_PATH must expand to a string literal, because it is joined to the quotes beside it
  // at compile time.
  std::string command = "'" GPS_SAMPLE_PATH "'";
  // The quotes keep spaces and double quotes from the shell. An argument must not hold a single
  // quote itself, since that would end the quoting.
  for (const std::string& a : args) command += " '" + a + "'";
  const std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
  command += " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  Result r;
  // std::system gives a wait status, not the exit code, and WEXITSTATUS has a meaning only when
  // WIFEXITED holds. Any other ending becomes -1, which no test here expects.
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = plat::testing::ScratchDir::read_file(out);
  r.err = plat::testing::ScratchDir::read_file(err);
  return r;
}

// A null stop means the drive without a stop. FixtureRoute parses the same kRouteJson that the
// tests write to route.json, so both sides start from the same text.
std::string Expected(const gps_sample::DriveStop* stop) {
  std::vector<gps_sample::DriveFix> fixes;
  std::string why;
  EXPECT_TRUE(gps_sample::DriveAlong(FixtureRoute(), stop, &fixes, &why)) << why;
  return gps_sample::DriveCapture(fixes);
}

TEST(GpsSampleCommand, AlongWritesTheDrivesCapture) {
  plat::testing::ScratchDir dir;
  const std::string route = dir.write_file("route.json", kRouteJson).string();
  const std::string out = (dir / "drive.nmea").string();
  Result r = GpsSample(dir, {"--along", route, "--out", out});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(plat::testing::ScratchDir::read_file(out), Expected(nullptr));
  EXPECT_NE(r.out.find(out), std::string::npos) << r.out;

  // These values must equal the text given to --stop below: 47.0010, 7.9970 and 30. If the
  // fixture's constants change, that text has to change with them.
  const gps_sample::DriveStop stop{kStopLat, kStopLon, 30};
  // The options come in another order than in the first run, and the output file already exists.
  // It must be replaced whole, as bytes left over from the first capture would fail the
  // comparison.
  r = GpsSample(dir, {"--out", out, "--stop", "47.0010,7.9970,30", "--along", route});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(plat::testing::ScratchDir::read_file(out), Expected(&stop));
  EXPECT_NE(r.out.find("30 fixes at the stop"), std::string::npos) << r.out;
}

TEST(GpsSampleCommand, RefusesBadArgumentsAndRoutes) {
  plat::testing::ScratchDir dir;
  const std::string route = dir.write_file("route.json", kRouteJson).string();
  const std::string bad = dir.write_file("bad.json", "{\"status\": 14, \"message\": \"no road\"}").string();
  const std::string out = (dir / "drive.nmea").string();
  // Status 2 stands for arguments that cannot be used, status 1 for a route or output file that
  // fails. The --stop rows cover a missing part, a negative time, trailing text, a latitude past
  // 90 and too long a time, all ending in the same reason.
  const struct {
    std::vector<std::string> args;
    int rc;
    std::string reason;
  } cases[] = {
      {{}, 2, "one folder, or --along ROUTE.json --out FILE"},
      {{"--along", route}, 2, "--out FILE is missing"},
      {{"--out", out}, 2, "--along ROUTE.json is missing"},
      {{"--along", route, "--out"}, 2, "--out needs a value"},
      {{"--along", route, "--along", route, "--out", out}, 2, "--along given twice"},
      {{"--along", route, "--out", out, "--fast"}, 2, "unknown argument \"--fast\""},
      {{"--along", route, "--out", out, "--stop", "47.0,8.0"}, 2, "is not LAT,LON,SECONDS"},
      {{"--along", route, "--out", out, "--stop", "47.0,8.0,-5"}, 2, "is not LAT,LON,SECONDS"},
      {{"--along", route, "--out", out, "--stop", "47.0,8.0,5s"}, 2, "is not LAT,LON,SECONDS"},
      {{"--along", route, "--out", out, "--stop", "91,8.0,5"}, 2, "is not LAT,LON,SECONDS"},
      {{"--along", route, "--out", out, "--stop", "47,8,999999"}, 2, "is not LAT,LON,SECONDS"},
      {{"--along", bad, "--out", out}, 1, bad + ": the route was not calculated (status 14): no road"},
      {{"--along", (dir / "none.json").string(), "--out", out}, 1, "none.json: cannot be read"},
      {{"--along", route, "--out", (dir / "no/such/folder/x.nmea").string()}, 1, "x.nmea: No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const Result r = GpsSample(dir, c.args);
    EXPECT_EQ(r.rc, c.rc) << r.err;
    // rfind with position 0 can match only at the start, so this checks a prefix; find would
    // accept the text anywhere.
    EXPECT_EQ(r.err.rfind("gps-sample: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    if (c.rc == 2) {
      EXPECT_NE(r.err.find("usage: gps-sample DIR"), std::string::npos) << r.err;
    }
  }
  // The rows share this path and nothing removes it between runs, so one check after the loop
  // shows that no refused run created it.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(GpsSampleCommand, HelpDescribesBothForms) {
  plat::testing::ScratchDir dir;
  const Result r = GpsSample(dir, {"--help"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_TRUE(r.err.empty()) << r.err;
  for (const char* text : {"gps-sample DIR", "gps-sample --along ROUTE.json [--stop LAT,LON,SECONDS] --out FILE",
                           "2002-03-04 05:06:07 UTC", "20 km/h", "GSV every"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  // After other arguments too, and it writes nothing.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--along", "r.json", "--help"},
                                               std::vector<std::string>{(dir / "out").string(), "-h"}}) {
    // The first list lacks --out, which without --help would end with status 2, so help must win
    // over the argument checks. The second puts -h after a folder name, and that folder must not
    // appear.
    const Result after = GpsSample(dir, args);
    EXPECT_EQ(after.rc, 0) << args.back();
    EXPECT_EQ(after.out, r.out) << args.back();
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST(GpsSampleCommand, TheSampleFolderKeepsItsFiles) {
  plat::testing::ScratchDir dir;
  const std::string folder = dir.make_dir("gps").string();
  const Result r = GpsSample(dir, {folder});
  ASSERT_EQ(r.rc, 0) << r.err;
  for (const char* name : {"sample.gpl", "sample-nmea.log", "sample-garmin.log", "sample-sirf.log"})
    EXPECT_TRUE(std::filesystem::exists(dir / ("gps/" + std::string(name)))) << name;
  EXPECT_EQ(std::filesystem::file_size(dir / "gps/sample.gpl"), 240u * 56u);
  const std::string nmea = plat::testing::ScratchDir::read_file(dir / "gps/sample-nmea.log");
  EXPECT_EQ(nmea.size(), 90180u);
  // The 74 characters are the whole first sentence with its CR LF. The time field 050607.00 is the
  // 05:06:07 of the help text, and 4221.60600,N means 42 degrees 21.606 minutes north.
  EXPECT_EQ(nmea.substr(0, 74), "$GPGGA,050607.00,4221.60600,N,07103.53400,W,1,08,0.9,18.3,M,-33.9,M,,*67\r\n");
  // Byte for byte the files the sample data has always held (SHA-256 by coreutils' sha256sum).
  const std::string sums = (dir / "sums.txt").string();
  // Changing into the folder first makes sha256sum print bare file names, as the expected text has
  // them. It prints in argument order, so the names here and the lines below must keep the same
  // order.
  ASSERT_EQ(std::system(("cd '" + folder + "' && sha256sum sample.gpl sample-nmea.log sample-garmin.log "
                         "sample-sirf.log >'" + sums + "'").c_str()),
            0);
  EXPECT_EQ(plat::testing::ScratchDir::read_file(sums),
            "c66dca76e4d50e851067e6bde41dd4d332614365a19a8669c4fa6f82e267bc58  sample.gpl\n"
            "55ac53d4c0ab45d374b43495dd8e15eeb262a30e1ee3851cb6f6ab1fc638c942  sample-nmea.log\n"
            "0653c7ea6b277576f8f045d0fb6430d0f2c4b5a642e12b72b7a861caf71882a4  sample-garmin.log\n"
            "edea2c854e13e506bf39c8b7a9926f8afe5f2b34f4eece2e9162aa71187217ec  sample-sirf.log\n");
}

// An output never destroys what is there: not the route it was made from (under any name), not a device
// (a node made here: it must stay a device), not a link (the file it names gets the capture).
TEST(GpsSampleCommand, AnOutputNeverDestroysWhatIsThere) {
  plat::testing::ScratchDir dir;
  const std::string route = dir.write_file("route.json", kRouteJson).string();
  std::filesystem::create_symlink("route.json", dir / "route-link.json");
  // The link dangles at first: real.nmea comes into being only when the link case writes through
  // it.
  std::filesystem::create_symlink("real.nmea", dir / "capture-link.nmea");
  plat::testing::make_target(dir / "full", plat::testing::Target::FullDevice);
  const std::string folder = dir.make_dir("gps").string();
  plat::testing::make_target(dir / "gps/sample-nmea.log", plat::testing::Target::FullDevice);
  const struct {
    const char* name;
    std::vector<std::string> args;
    int rc;
    const char* reason;
    const char* target;
    mode_t kept_type;
  } cases[] = {
      {"the route itself", {"--along", route, "--out", route}, 1, "is the route read", "route.json", S_IFREG},
      {"a link to the route", {"--along", route, "--out", (dir / "route-link.json").string()}, 1, "is the route read",
       "route-link.json", S_IFLNK},
      {"a full device", {"--along", route, "--out", (dir / "full").string()}, 1, "full: No space left on device",
       "full", S_IFCHR},
      {"a link to a capture", {"--along", route, "--out", (dir / "capture-link.nmea").string()}, 0, "",
       "capture-link.nmea", S_IFLNK},
      {"a device in the sample folder", {folder}, 1, "sample-nmea.log: No space left on device",
       "gps/sample-nmea.log", S_IFCHR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = GpsSample(dir, c.args);
    EXPECT_EQ(r.rc, c.rc) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    struct stat st {};
    // lstat looks at the name itself. stat would follow the link and report a regular file for
    // route-link.json, hiding whether the link was kept.
    ASSERT_EQ(::lstat((dir / c.target).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kept_type);
    // Checked after every case, so a run that empties the route before refusing it is caught too.
    EXPECT_EQ(plat::testing::ScratchDir::read_file(route), kRouteJson);
  }
  EXPECT_EQ(plat::testing::ScratchDir::read_file(dir / "real.nmea"), Expected(nullptr));
}

}  // namespace
