// RoadEdits.tbl as an output: a link to it stays a link and the file it names gets the edits, a device
// is never replaced by a regular file, and a failing sync or close is a failure that names the file and
// the system's reason, leaving the old file.
#include <kelvarn/route_state.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>
#include <plat/sys/fs_fault.h>
#include <plat/testing/environment.h>

namespace kelvarn {
namespace {

namespace fs = std::filesystem;

enum class EditsTarget { Link, Device, FailingSync, FailingClose };

struct EditsTargetCase {
  const char* name;
  EditsTarget target;
  bool ok;
  const char* reason;
  mode_t kept_type;
};

const EditsTargetCase kEditsTargets[] = {
    {"a link stays a link", EditsTarget::Link, true, "", S_IFLNK},
    {"a full device is written through", EditsTarget::Device, false, "No space left on device", S_IFCHR},
    {"a failing sync keeps the old file", EditsTarget::FailingSync, false, "Input/output error", S_IFREG},
    {"a failing close keeps the old file", EditsTarget::FailingClose, false, "No space left on device", S_IFREG},
};

TEST(RoadEditsTargets, SavingNeverLosesTheFileThere) {
  for (const EditsTargetCase& c : kEditsTargets) {
    SCOPED_TRACE(c.name);
    plat::testing::ScratchDir dir;
    const fs::path file = dir / "RoadEdits.tbl";
    const fs::path real = dir.write_file("kept.tbl", "1\n38\n");
    switch (c.target) {
      case EditsTarget::Link: fs::create_symlink("kept.tbl", file); break;
      case EditsTarget::Device: ASSERT_EQ(::mknod(file.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0); break;
      case EditsTarget::FailingSync:
      case EditsTarget::FailingClose: dir.write_file("RoadEdits.tbl", "1\n38\n"); break;
    }
    RouteStateContainer s;
    RoadEdit e;
    e.ax = 10, e.ay = 11, e.mx = 12, e.my = 13, e.bx = 14, e.by = 15;
    e.flags = 0x3D;
    e.featureCode = 0x11070810;
    s.edits().AddRoadEdit(&e);
    std::string error;
    {
      plat::ScopedFsFault fault([&](plat::FsOp op, const std::string&) {
        if (c.target == EditsTarget::FailingSync && op == plat::FsOp::Flush) return EIO;
        if (c.target == EditsTarget::FailingClose && op == plat::FsOp::Close) return ENOSPC;
        return 0;
      });
      EXPECT_EQ(s.SaveRoadEdits(dir.path().string(), &error), c.ok) << error;
    }
    if (!c.ok) {
      EXPECT_NE(error.find("RoadEdits.tbl: "), std::string::npos) << error;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kept_type);
    if (c.target == EditsTarget::Link) {
      EXPECT_EQ(plat::testing::ScratchDir::read_file(real), RoadEditsText(s.edits().edits()));
    }
    if (c.target == EditsTarget::FailingSync || c.target == EditsTarget::FailingClose) {
      EXPECT_EQ(plat::testing::ScratchDir::read_file(file), "1\n38\n");
    }
  }
}

}  // namespace
}  // namespace kelvarn
