// Path mapping and folder listing on a scratch tree with mixed-case names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <plat/sys/fs.h>
#include <plat/sys/path.h>
#include <plat/testing/environment.h>

namespace {

// Sets an environment variable for one test and puts back what was there.
class ScopedEnv {
 public:
  // An absent value unsets the variable, while an empty string sets it to empty; DriveLetters
  // tests both. The name is kept as a pointer, not copied, so it must outlive this object, as a
  // string literal does.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // getenv points into the environment, which the setenv below may change, so the old value is
    // copied first.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty old_ means that the variable did not exist before, so it is removed again, not left
    // as an empty string.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The tree the mapping tests look at:
//   Data/Nodes.dat, Data/nodes.DAT (two spellings: exact wins, else the first in byte order)
//   Data/Edges.dat, Data/Sub/ConnVer.dat, Data/\xC9t\xE9.txt (in UTF-8 on disk)
class PathMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path().string();
    // This name and the next differ in case only and must become two files, so the scratch folder
    // has to be on a case-sensitive file system.
    dir_.write_file("Data/Nodes.dat", "N");
    dir_.write_file("Data/nodes.DAT", "n");
    dir_.write_file("Data/Edges.dat", "E");
    dir_.write_file("Data/Sub/ConnVer.dat", "C");
    dir_.write_file("Data/\xC3\x89t\xC3\xA9.txt", "accent");  // "Été.txt"
    dir_.write_file("\xE6\x9D\xB1\xE4\xBA\xAC M\xC3\xBCller/x.txt", "cjk");  // "東京 Müller/x.txt"
  }
  // Joins with a backslash onto a POSIX root, so the result mixes both kinds of separator.
  std::string win(const std::string& rel) const { return root_ + "\\" + rel; }

  plat::testing::ScratchDir dir_;
  std::string root_;
};

TEST_F(PathMapping, NamesFoundAsWindowsWould) {
  struct Case {
    const char* legend;
    std::string rel;       // Windows path below the scratch folder
    std::string expected;  // POSIX path below the scratch folder
  };
  // Existing names come back in their spelling on disk. A missing last name keeps the caller's
  // spelling while its folders still take theirs: DATA\Sub\New.TXT gives Data/Sub/New.TXT. Bytes
  // that are not valid UTF-8 are read as 1252, and case folding covers accented letters too, so
  // \xC9T\xC9.TXT finds the file with the lower-case accent.
  const Case cases[] = {
      {"exact name", "Data\\Edges.dat", "/Data/Edges.dat"},
      {"other case", "data\\EDGES.DAT", "/Data/Edges.dat"},
      {"exact spelling preferred", "Data\\nodes.DAT", "/Data/nodes.DAT"},
      {"exact spelling preferred (2)", "Data\\Nodes.dat", "/Data/Nodes.dat"},
      {"no exact spelling: first in byte order", "DATA\\NODES.DAT", "/Data/Nodes.dat"},
      {"doubled separators", "Data\\\\Sub\\\\\\connver.dat", "/Data/Sub/ConnVer.dat"},
      {"forward slashes mixed in", "data/sub\\CONNVER.DAT", "/Data/Sub/ConnVer.dat"},
      {"trailing separator", "data\\sub\\", "/Data/Sub"},
      {"dot and dot-dot", "Data\\.\\Sub\\..\\edges.dat", "/Data/Edges.dat"},
      {"1252 name to UTF-8", "data\\\xC9T\xC9.TXT", "/Data/\xC3\x89t\xC3\xA9.txt"},
      {"new file keeps the name given", "DATA\\Sub\\New.TXT", "/Data/Sub/New.TXT"},
      {"new 1252 name goes as UTF-8", "Data\\\xE9.txt", "/Data/\xC3\xA9.txt"},
      {"a UTF-8 folder with letters 1252 lacks, as it is", "\xE6\x9D\xB1\xE4\xBA\xAC M\xC3\xBCller\\x.txt",
       "/\xE6\x9D\xB1\xE4\xBA\xAC M\xC3\xBCller/x.txt"},
      {"a UTF-8 name with a 1252 letter", "Data\\\xC3\x89t\xC3\xA9.txt", "/Data/\xC3\x89t\xC3\xA9.txt"},
      {"a new UTF-8 name goes as it is", "Data\\\xE6\x9D\xB1.txt", "/Data/\xE6\x9D\xB1.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    plat::MappedPath m = plat::map_path(win(c.rel));
    EXPECT_EQ(m.error, 0u);
    EXPECT_EQ(m.path, root_ + c.expected);
  }
}

TEST_F(PathMapping, Refusals) {
  struct Case {
    const char* legend;
    std::string path;
    DWORD error;
  };
  // The row with the NUL passes its length of 6, since a string built from the literal alone would
  // end after "Data".
  const Case cases[] = {
      {"missing folder on the way", win("Nowhere\\file.txt"), ERROR_PATH_NOT_FOUND},
      {"a file used as a folder", win("Data\\Edges.dat\\x"), ERROR_PATH_NOT_FOUND},
      {"network path", "\\\\server\\share\\file.txt", ERROR_BAD_PATHNAME},
      {"network path with slashes", "//server/share", ERROR_BAD_PATHNAME},
      {"empty path", "", ERROR_INVALID_NAME},
      {"wildcard in a name", win("Data\\*.dat"), ERROR_INVALID_NAME},
      {"NUL inside", std::string("Data\0x", 6), ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(plat::map_path(c.path).error, c.error);
  }
}

// A folder on the way that the user may not search is refused as such, not as a missing folder: by the
// mapping, and by the file calls that pass its answer on (a folder made in it, a search of its names).
// Root searches every folder, so the calls run in a child that has given up root.
TEST_F(PathMapping, AFolderThatMayNotBeSearchedIsAccessDenied) {
  dir_.write_file("Locked/Inner/file.txt", "x");
  // Mode 0700 lets only the owner in, so a child that has switched to user 65534 cannot search
  // Locked.
  ASSERT_EQ(::chmod((dir_.path() / "Locked").c_str(), 0700), 0);
  const std::string path = win("Locked\\Inner\\file.txt");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because a process that has given up root may no longer change its
    // group. The child leaves through _exit so that it does not run the parent's exit handlers or
    // remove the scratch folder.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(64);
    const DWORD error = plat::map_path(path).error;
    // gtest failures recorded in the child would not reach the parent, so the findings travel as
    // bits of the exit status. A status of 5, for example, means that the mapping said missing (1)
    // and _mkdir gave another errno (4).
    int wrong = error == ERROR_ACCESS_DENIED ? 0 : error == ERROR_PATH_NOT_FOUND ? 1 : 2;
    errno = 0;
    if (_mkdir(win("Locked\\Inner\\New").c_str()) != -1 || errno != EACCES) wrong |= 4;
    WIN32_FIND_DATAA data{};
    // The first pattern has Locked on the way to the folder listed, the second lists Locked
    // itself.
    for (const char* pattern : {"Locked\\Inner\\*", "Locked\\*"}) {
      // Cleared before each search so that the code left by an earlier call cannot pass for this
      // one's.
      SetLastError(0);
      if (FindFirstFileA(win(pattern).c_str(), &data) != INVALID_FIND_HANDLE_VALUE ||
          GetLastError() != ERROR_ACCESS_DENIED)
        wrong |= 8;
    }
    ::_exit(wrong);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status to decode, so this is checked before WEXITSTATUS
  // is used.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the mapping said missing; 2: it said another error; 4: _mkdir gave "
                                       "another errno than EACCES; 8: FindFirstFileA another error than "
                                       "ERROR_ACCESS_DENIED; 64: could not give up root";
}

TEST_F(PathMapping, DriveLetters) {
  {
    // The variable holds the POSIX folder that stands for drive Q:, and the letter in a path may
    // have either case.
    ScopedEnv drive("QUORVEL_DRIVE_Q", root_ + "/Data");
    plat::MappedPath m = plat::map_path("q:\\sub\\connver.dat");
    EXPECT_EQ(m.error, 0u);
    EXPECT_EQ(m.path, root_ + "/Data/Sub/ConnVer.dat");
    m = plat::map_path("Q:");
    EXPECT_EQ(m.error, 0u);
    EXPECT_EQ(m.path, root_ + "/Data");
    // Windows would take a path with no separator after the colon from the drive's current folder;
    // here it starts at the drive's root.
    m = plat::map_path("Q:Edges.dat");
    EXPECT_EQ(m.path, root_ + "/Data/Edges.dat");
    m = plat::map_path("Q:\\..\\..\\Edges.dat");
    EXPECT_EQ(m.path, root_ + "/Data/Edges.dat") << "'..' stops at the drive's root";
  }
  {
    ScopedEnv drive("QUORVEL_DRIVE_Q", std::nullopt);
    EXPECT_EQ(plat::map_path("Q:\\Edges.dat").error, ERROR_PATH_NOT_FOUND);
  }
  {
    // A variable set to an empty string counts as no drive, the same as an unset one.
    ScopedEnv drive("QUORVEL_DRIVE_Q", std::string());
    EXPECT_EQ(plat::map_path("Q:\\Edges.dat").error, ERROR_PATH_NOT_FOUND);
  }
}

TEST_F(PathMapping, RelativePathsStayRelative) {
  // The pair sub\.. cancels out and the result is not made absolute. A lone dot stays a dot and
  // does not become an empty path.
  plat::MappedPath m = plat::map_path("sub\\..\\x.txt");
  EXPECT_EQ(m.path, "x.txt");
  EXPECT_EQ(plat::map_path(".").path, ".");
}

TEST_F(PathMapping, FileOperationsMapTheirPaths) {
  CFile file;
  ASSERT_TRUE(file.Open(win("DATA\\sub\\connver.DAT").c_str(), CFile::modeRead));
  char c = 0;
  EXPECT_EQ(file.Read(&c, 1), 1u);
  EXPECT_EQ(c, 'C');
  // posix_path() gives the spelling found on disk, while GetFileName() keeps the one the caller
  // used.
  EXPECT_EQ(file.posix_path(), root_ + "/Data/Sub/ConnVer.dat");
  EXPECT_EQ(file.GetFileName(), "connver.DAT");
}

// Listing

std::vector<std::string> names(const std::vector<plat::FoundFile>& found) {
  std::vector<std::string> out;
  for (const auto& f : found) out.push_back(f.name);
  return out;
}

TEST(FolderListing, SortedByCaseInsensitiveNameThenBytes) {
  plat::testing::ScratchDir dir;
  // Each file holds its own name, so A.gpl has the 5 bytes checked at the end. A.gpl and a.gpl
  // fold to the same name, and their bytes decide: 0x41 before 0x61. b.gpl precedes B2.gpl because
  // the dot (0x2E) is below the 2 (0x32).
  for (const char* n : {"b.gpl", "A.gpl", "a.gpl", "_x.gpl", "C.GPL", "c.txt", "B2.gpl"}) dir.write_file(n, n);
  dir.make_dir("Folder.gpl");
  std::vector<plat::FoundFile> found;
  ASSERT_EQ(plat::list_folder(dir.path().string() + "\\*.gpl", found), 0u);
  // '_' (0x5F) folds to itself and sorts before the letters.
  EXPECT_EQ(names(found),
            (std::vector<std::string>{"_x.gpl", "A.gpl", "a.gpl", "b.gpl", "B2.gpl", "C.GPL", "Folder.gpl"}));
  EXPECT_EQ(found.back().attributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(found[1].attributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(found[1].size, 5u);
}

TEST(FolderListing, Patterns) {
  plat::testing::ScratchDir dir;
  for (const char* n : {"Track1.gpl", "track22.GPL", "README", "a.b.c"}) dir.write_file(n, "x");
  struct Case {
    const char* pattern;
    std::vector<std::string> expected;
  };
  // As on Windows, *.* also matches a name without a dot, such as README. A question mark takes
  // the place of one character, so TRACK?.gpl leaves out track22.GPL, and in *.c the star runs
  // across the earlier dot of a.b.c.
  const Case cases[] = {
      {"*", {"a.b.c", "README", "Track1.gpl", "track22.GPL"}},
      {"*.*", {"a.b.c", "README", "Track1.gpl", "track22.GPL"}},
      {"TRACK?.gpl", {"Track1.gpl"}},
      {"track*.gpl", {"Track1.gpl", "track22.GPL"}},
      {"*.c", {"a.b.c"}},
      {"readme", {"README"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<plat::FoundFile> found;
    EXPECT_EQ(plat::list_folder(dir.path().string() + "/" + c.pattern, found), 0u);
    EXPECT_EQ(names(found), c.expected);
  }
}

TEST(FolderListing, NamesOutside1252AreListedWithQuestionMarks) {
  plat::testing::ScratchDir dir;
  dir.write_file("\xCE\xA9mega.txt", "greek capital omega");  // U+03A9 has no 1252 byte
  dir.write_file("caf\xC3\xA9.txt", "e acute");               // U+00E9 is 0xE9 in 1252
  std::vector<plat::FoundFile> found;
  ASSERT_EQ(plat::list_folder(dir.path().string() + "\\*.txt", found), 0u);
  // A letter that 1252 lacks costs the name that letter but does not drop the file from the
  // listing.
  EXPECT_EQ(names(found), (std::vector<std::string>{"?mega.txt", "caf\xE9.txt"}));
}

TEST(FolderListing, Errors) {
  plat::testing::ScratchDir dir;
  dir.write_file("one.txt", "1");
  std::vector<plat::FoundFile> found;
  EXPECT_EQ(plat::list_folder(dir.path().string() + "\\missing\\*.txt", found), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(plat::list_folder(dir.path().string() + "\\one.txt\\*", found), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(plat::list_folder(dir.path().string() + "\\*.gpl", found), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(found.empty());
}

TEST(FolderListing, FindFirstAndNext) {
  plat::testing::ScratchDir dir;
  dir.write_file("b.gpl", "bb");
  dir.write_file("A.gpl", "a");
  WIN32_FIND_DATAA data;
  HFINDFILE h = FindFirstFileA((dir.path().string() + "\\*.GPL").c_str(), &data);
  ASSERT_NE(h, INVALID_FIND_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "A.gpl");
  EXPECT_EQ(data.nFileSizeLow, 1u);
  // b.gpl was written first, so getting it second shows that the search follows the sorted order,
  // not the order of creation.
  ASSERT_TRUE(FindNextFileA(h, &data));
  EXPECT_STREQ(data.cFileName, "b.gpl");
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  // Running out of names is also a FALSE, told from other failures by the last error; the search
  // handle is still open and needs its FindClose.
  EXPECT_FALSE(FindNextFileA(h, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  EXPECT_FALSE(FindClose(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // A pattern without matches fails at once and gives no handle, so there is nothing to close
  // here.
  EXPECT_EQ(FindFirstFileA((dir.path().string() + "\\*.txt").c_str(), &data), INVALID_FIND_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA((dir.path().string() + "\\no\\*").c_str(), &data), INVALID_FIND_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
