// The output folder as a target: a link to it stays a link and the folder it names gets the new output;
// a write the disk refuses names the file and the system's reason and leaves the earlier output.
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <plat/sys/fs_fault.h>
#include <plat/testing/environment.h>

#include "helpers.h"

namespace netfiles {
namespace {

namespace fs = std::filesystem;

// ThroughLink injects no fault; DiskFull fails the writes of Edges.dat and FailingSync the flush
// of manifest.txt, so the two errors come from different operations on different files.
enum class OutputEnd { ThroughLink, DiskFull, FailingSync };

struct OutputTargetCase {
  const char* name;
  OutputEnd end;
  bool ok;
  // Looked for in the error only when ok is false; a case that succeeds never reads it.
  const char* reason;
};

const OutputTargetCase kOutputTargets[] = {
    {"a link to the output folder stays a link", OutputEnd::ThroughLink, true, ""},
    {"a full disk names the file", OutputEnd::DiskFull, false, "Edges.dat: No space left on device"},
    {"a failing sync names the file", OutputEnd::FailingSync, false, "manifest.txt: Input/output error"},
};

TEST(OutputTargets, TheEarlierOutputSurvivesAndLinksStay) {
  for (const OutputTargetCase& c : kOutputTargets) {
    SCOPED_TRACE(c.name);
    plat::testing::ScratchDir s;
    SynthOptions o;
    o.nodes = 300;
    Region region;
    Manifest m;
    std::string edits, error;
    Datasets d;
    ASSERT_TRUE(GenerateRegion(o, &region, &m, &edits, &error) && BuildDatasets(region, &d, &error)) << error;
    ASSERT_TRUE(WriteOutputFolder((s / "real").string(), d, m, edits, &error)) << error;
    // The link's target is relative, so it resolves from the link's own folder to s/real, whatever
    // the working directory is.
    fs::create_directory_symlink("real", s / "out");
    const std::string before = testing::Slurp(s / "real/manifest.txt");
    // Only this added note tells the two runs' manifests apart, so finding it later shows whose
    // output is in place.
    Manifest second = m;
    second.Add("note", "second run");
    {
      // The fault lasts for this block alone, so the reads and the folder listing below run
      // without it.
      plat::ScopedFsFault fault([&](plat::FsOp op, const std::string& path) {
        if (c.end == OutputEnd::DiskFull && op == plat::FsOp::Write && path.ends_with("Edges.dat")) return ENOSPC;
        if (c.end == OutputEnd::FailingSync && op == plat::FsOp::Flush && path.ends_with("manifest.txt")) return EIO;
        return 0;
      });
      EXPECT_EQ(WriteOutputFolder((s / "out").string(), d, second, edits, &error), c.ok) << error;
    }
    if (!c.ok) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_symlink(s / "out"));
    // Read by the real path, not through the link: had the new output replaced the link itself,
    // this file would still hold the first run's text.
    const std::string after = testing::Slurp(s / "real/manifest.txt");
    if (c.ok) {
      EXPECT_NE(after.find("second run"), std::string::npos) << after;
    } else {
      EXPECT_EQ(after, before);
    }
    // A temporary folder left behind by the second write would raise the count to 3.
    EXPECT_EQ(std::distance(fs::directory_iterator(s.path()), fs::directory_iterator()), 2) << "real and out alone";
  }
}

// An extract inside the output folder would go with the folder it replaces: qvnet refuses it.
TEST(OutputTargets, AnExtractInsideTheOutputIsRefused) {
  plat::testing::ScratchDir s;
  const std::string out = (s / "out").string();
  const std::string log = (s / "qvnet.txt").string();
  // A genuine output comes first, so the refusal below cannot be the one for a folder that is not
  // an earlier output.
  ASSERT_EQ(std::system((std::string(QVNET_PATH) + " synth --nodes 300 --seed 1 --out '" + out + "' >'" + log +
                         "' 2>&1").c_str()),
            0);
  const fs::path extract = s.write_file("out/area.osm", "<osm version=\"0.6\"></osm>\n");
  // The trailing slash spells the output folder differently from the extract's parent path; the
  // refusal must hold all the same.
  const int rc = std::system((std::string(QVNET_PATH) + " import '" + extract.string() + "' --out '" + out + "/' >'" +
                              log + "' 2>&1").c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1);
  EXPECT_NE(testing::Slurp(log).find("lies in the output folder"), std::string::npos) << testing::Slurp(log);
  EXPECT_TRUE(fs::exists(extract));
}

}  // namespace
}  // namespace netfiles
