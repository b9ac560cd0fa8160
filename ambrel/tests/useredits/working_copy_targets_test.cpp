// The user-edit working copy as an output: a link to it (an empty file, or none yet) stays a link and the
// file it names becomes the copy; a working copy that is a device is refused, never replaced.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>
#include <plat/testing/targets.h>

#include "working_copy.h"

namespace {

namespace fs = std::filesystem;
using plat::testing::Target;

struct WorkingCopyCase {
  const char* name;
  Target target;     // what UserEdits.db is (a link names real.db)
  const char* real;  // what real.db holds beforehand (nullptr: there is no real.db)
  bool ok;
  mode_t kept_type;
};

const WorkingCopyCase kWorkingCopies[] = {
    {"a link to an empty file stays a link", Target::Link, "", true, S_IFLNK},
    {"a link to no file yet stays a link", Target::Link, nullptr, true, S_IFLNK},
    {"a device is refused", Target::FullDevice, nullptr, false, S_IFCHR},
};

TEST(WorkingCopyTargets, TheNameGivenKeepsWhatItIs) {
  for (const WorkingCopyCase& c : kWorkingCopies) {
    SCOPED_TRACE(c.name);
    plat::testing::ScratchDir dir;
    const fs::path templ = dir.write_file("UserEdits.template.db", "template bytes");
    const fs::path to = dir / "UserEdits.db";
    if (c.real) dir.write_file("real.db", c.real);
    plat::testing::make_target(to, c.target, "real.db");
    std::string err;
    EXPECT_EQ(ambrel::detail::ensure_working_copy(templ.string(), to.string(), err), c.ok) << err;
    struct stat st {};
    ASSERT_EQ(::lstat(to.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kept_type);
    if (c.ok) {
      EXPECT_EQ(plat::testing::ScratchDir::read_file(dir / "real.db"), "template bytes");
    } else {
      EXPECT_NE(err.find("is not a file"), std::string::npos) << err;
    }
  }
}

}  // namespace
