// The user-edit working copy as an output: a link to it (an empty file, or none yet) stays a link and the
// file it names becomes the copy; a working copy that is a device is refused, never replaced.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

#include "working_copy.h"

namespace {

namespace fs = std::filesystem;

enum class CopyTarget { LinkToEmpty, DanglingLink, Device };

struct WorkingCopyCase {
  const char* name;
  CopyTarget target;
  bool ok;
  mode_t kept_type;
};

const WorkingCopyCase kWorkingCopies[] = {
    {"a link to an empty file stays a link", CopyTarget::LinkToEmpty, true, S_IFLNK},
    {"a link to no file yet stays a link", CopyTarget::DanglingLink, true, S_IFLNK},
    {"a device is refused", CopyTarget::Device, false, S_IFCHR},
};

TEST(WorkingCopyTargets, TheNameGivenKeepsWhatItIs) {
  for (const WorkingCopyCase& c : kWorkingCopies) {
    SCOPED_TRACE(c.name);
    plat::testing::ScratchDir dir;
    const fs::path templ = dir.write_file("UserEdits.template.db", "template bytes");
    const fs::path to = dir / "UserEdits.db";
    switch (c.target) {
      case CopyTarget::LinkToEmpty:
        dir.write_file("real.db", "");
        fs::create_symlink("real.db", to);
        break;
      case CopyTarget::DanglingLink: fs::create_symlink("real.db", to); break;
      case CopyTarget::Device: ASSERT_EQ(::mknod(to.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0); break;
    }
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
