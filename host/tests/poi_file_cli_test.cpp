// qvhost --poi-file: the host data component serves the table as a point-of-interest driver, and
// `check` prints the host's driver announcements and the sinks advised on it.
#include <host/cli.h>

#include "qvhost_run.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

namespace {

using CliResult = qvhost_testing::Result;
constexpr auto run_cli = qvhost_testing::RunQvhost;

// The row holds three tab-separated fields, the fewest the reader accepts according to the message
// in the next test.
TEST(QvhostPoiFile, CheckServesTheTable) {
  plat::testing::ScratchDir dir;
  std::string file = (dir / "pois.txt").string();
  // The stream is a temporary that ends with this statement, so the row is flushed and the file
  // closed before qvhost reads it.
  std::ofstream(file) << "Harbour Cafe\t0x11070010\t50.0,8.0\n";
  CliResult r = run_cli({"--data", dir.path().string(), "--poi-file", file, "check", "Quorvel.Host.Data.1"});
  EXPECT_EQ(r.rc, host::kExitOk) << r.err;
  EXPECT_NE(r.out.find("host driver list DataDriverAdded(3, usage 0x40000000)"), std::string::npos) << r.out;
  // A count of 0 after shutdown shows that no sink stayed advised on the driver once the component
  // was gone.
  EXPECT_NE(r.out.find("host data driver Points of interest (usage 0x40000000): 0 sinks advised after shutdown"),
            std::string::npos)
      << r.out;
  EXPECT_NE(host::qvhost_help().find("--poi-file FILE"), std::string::npos);
}

TEST(QvhostPoiFile, BadFilesAndMissingValue) {
  plat::testing::ScratchDir dir;
  std::string file = (dir / "bad.txt").string();
  // Without a tab the line is a single field, below the least of three, and lines are counted from
  // 1.
  std::ofstream(file) << "no tabs here\n";
  CliResult r = run_cli({"--data", dir.path().string(), "--poi-file", file, "check", "Quorvel.Host.Data.1"});
  EXPECT_EQ(r.rc, host::kExitFailed);
  EXPECT_NE(r.err.find("bad.txt: line 1: expected 3 to 7 tab-separated fields"), std::string::npos) << r.err;
  // Nothing writes none.txt. The exit code equals that of a malformed table, so only the message
  // tells the two apart.
  r = run_cli({"--data", dir.path().string(), "--poi-file", (dir / "none.txt").string(), "check", "Quorvel.Host.Data.1"});
  EXPECT_EQ(r.rc, host::kExitFailed);
  EXPECT_NE(r.err.find("none.txt: cannot be read"), std::string::npos) << r.err;
  // The option comes last with no value after it, which is a usage error and not a failed run.
  r = run_cli({"--poi-file"});
  EXPECT_EQ(r.rc, host::kExitUsage);
}

}  // namespace
