// Making a log folder with its missing levels, without a message.
#include <gps/component/folder_maker.h>

#include <plat/sys/fs_fault.h>
#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace gps::component {
namespace {

namespace fs = std::filesystem;

// Runs MakeFolderPath on a scratch directory and checks its result together with what is on disk
// afterwards. One test walks a table of path spellings; the other makes a middle level fail
// through a scoped fault. The table rows share a single scratch tree, so folders made by one row
// are still there for the next.
TEST(MakeFolderPath, MakesEveryMissingLevelOrFails) {
  plat::testing::ScratchDir scratch;
  const std::string root = scratch.path().string();
  scratch.write_file("file", "x");
  scratch.make_dir("there");
  const struct {
    std::string path;
    bool made;
    const char* folder;  // what exists afterwards (relative), nullptr when nothing is checked
  } cases[] = {
      {root + "/a/b/c", true, "a/b/c"},
      {root + "/d/e/", true, "d/e"},
      {root + "\\f\\g\\h\\", true, "f/g/h"},
      {root + "/i\\j/k", true, "i/j/k"},
      {root + "//l//m", true, "l/m"},
      {root + "/there", true, "there"},
      {root, true, nullptr},
      {root + "/file", false, nullptr},
      {root + "/file/sub", false, nullptr},
      {root + "/n/file", true, "n/file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeFolderPath(c.path.c_str()), c.made) << c.path;
    if (c.folder) {
      EXPECT_TRUE(fs::is_directory(scratch.path() / c.folder)) << c.path;
    }
  }
  EXPECT_TRUE(fs::is_regular_file(scratch.path() / "file")) << "a file in the way is left alone";
  EXPECT_FALSE(MakeFolderPath(nullptr));
  EXPECT_FALSE(MakeFolderPath(""));
}

TEST(MakeFolderPath, ALevelThatCannotBeMadeFails) {
  plat::testing::ScratchDir scratch;
  const std::string path = (scratch.path() / "x" / "y" / "z").string();
  {
    // Fails just the creation of the middle level, after x has been made. The size test keeps
    // size() - 2 from wrapping on a path shorter than two characters.
    plat::ScopedFsFault fault([](plat::FsOp op, const std::string& p) {
      return op == plat::FsOp::MakeDir && p.size() >= 2 && p.compare(p.size() - 2, 2, "/y") == 0 ? EIO : 0;
    });
    EXPECT_FALSE(MakeFolderPath(path.c_str()));
  }
  EXPECT_TRUE(fs::is_directory(scratch.path() / "x")) << "the levels above stay";
  EXPECT_FALSE(fs::exists(scratch.path() / "x" / "y"));
  EXPECT_TRUE(MakeFolderPath(path.c_str())) << "made once the fault is gone";
}

}  // namespace
}  // namespace gps::component
