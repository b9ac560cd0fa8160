// RoadEdits.tbl as an output: a link to it stays a link and the file it names gets the edits, a device
// is never replaced by a regular file, and a failing sync or close is a failure that names the file and
// the system's reason, leaving the old file.
#include <kelvarn/route_state.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>
#include <plat/sys/fs_fault.h>
#include <plat/testing/environment.h>
#include <plat/testing/targets.h>

namespace kelvarn {
namespace {

namespace fs = std::filesystem;
using plat::testing::Target;

struct EditsTargetCase {
  const char* name;
  Target target;  // what RoadEdits.tbl is (a link names kept.tbl, a copy is made of it)
  plat::FsOp failing_step;
  int error;  // what the failing step answers (0: no step fails)
  bool ok;
  const char* reason;
  mode_t kept_type;
};

const EditsTargetCase kEditsTargets[] = {
    {"a link stays a link", Target::Link, {}, 0, true, "", S_IFLNK},
    {"a full device is written through", Target::FullDevice, {}, 0, false, "No space left on device", S_IFCHR},
    {"a failing sync keeps the old file", Target::Copy, plat::FsOp::Flush, EIO, false, "Input/output error", S_IFREG},
    {"a failing close keeps the old file", Target::Copy, plat::FsOp::Close, ENOSPC, false, "No space left on device",
     S_IFREG},
};

TEST(RoadEditsTargets, SavingNeverLosesTheFileThere) {
  for (const EditsTargetCase& c : kEditsTargets) {
    SCOPED_TRACE(c.name);
    plat::testing::ScratchDir dir;
    const fs::path file = dir / "RoadEdits.tbl";
    const fs::path real = dir.write_file("kept.tbl", "1\n38\n");
    plat::testing::make_target(file, c.target, "kept.tbl");
    RouteStateContainer s;
    RoadEdit e;
    e.ax = 10, e.ay = 11, e.mx = 12, e.my = 13, e.bx = 14, e.by = 15;
    e.flags = 0x3D;
    e.featureCode = 0x11070810;
    s.edits().AddRoadEdit(&e);
    std::string error;
    {
      plat::ScopedFsFault fault([&](plat::FsOp op, const std::string&) { return op == c.failing_step ? c.error : 0; });
      EXPECT_EQ(s.SaveRoadEdits(dir.path().string(), &error), c.ok) << error;
    }
    if (!c.ok) {
      EXPECT_NE(error.find("RoadEdits.tbl: "), std::string::npos) << error;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kept_type);
    if (c.target == Target::Link) {
      EXPECT_EQ(plat::testing::ScratchDir::read_file(real), RoadEditsText(s.edits().edits()));
    }
    if (c.target == Target::Copy) {
      EXPECT_EQ(plat::testing::ScratchDir::read_file(file), "1\n38\n");
    }
  }
}

}  // namespace
}  // namespace kelvarn
