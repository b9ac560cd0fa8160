// plat::ReplaceFile and plat::same_file: an output never destroys what is there. Each kind of target
// (missing, regular, link, dangling link, character device, FIFO, folder) and each failing step (open,
// write, flush, close, rename) is one row; the device is a node made in the test's own folder (the
// machine's /dev/full would be replaced by a regular file if the helper ever renamed over a device).
#include <plat/base/winerror.h>
#include <plat/sys/file_identity.h>
#include <plat/sys/fs.h>
#include <plat/sys/fs_fault.h>
#include <plat/sys/replace_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>
#include <plat/testing/targets.h>

namespace {

namespace fs = std::filesystem;
using plat::testing::Target;

// Runs the replace, same-file and copy helpers on real files in scratch folders and judges them by
// what is on disk afterwards as well as by what they return. Tables of rows drive loops: a row's
// target is set up, the call is made, then the file type, the contents and the lack of dot-named
// leftovers are checked. Failing steps are provoked by a fault hook that lives for one pass of the
// loop. Set-up and checks that differ by kind of target sit in two switches, so a new kind needs a
// row and a case in both.
std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names in the folder that start with '.': scratch files left behind.
int HiddenEntries(const fs::path& dir) {
  int n = 0;
  // The comparison adds 0 or 1 per entry. front() is defined because a directory entry has a
  // non-empty name, and the iterator leaves out "." and "..", which would otherwise be counted.
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().front() == '.';
  return n;
}

// Picks one set-up before the call and one content check after it. Neither switch has a default,
// so a compiler that warns about unhandled enumerators points at both when a value is added.
enum class Kind { Missing, Regular, Link, DanglingLink, Device, Fifo, Folder };

struct TargetCase {
  const char* name;
  Kind kind;
  bool ok;                  // replace_file succeeds
  const char* reason;       // a part of the error when it does not
  mode_t kept_type;         // the file type found at the given name afterwards (S_IFLNK for a link)
};

// In the two link rows S_IFLNK is the type of the name itself, which shows that the link was not
// swapped for a regular file; the new text is then looked for in real.txt.
const TargetCase kTargets[] = {
    {"a missing file is made", Kind::Missing, true, "", S_IFREG},
    {"a regular file is replaced", Kind::Regular, true, "", S_IFREG},
    {"a link is followed and stays a link", Kind::Link, true, "", S_IFLNK},
    {"a dangling link makes the file it names", Kind::DanglingLink, true, "", S_IFLNK},
    {"a full device is written through and reported", Kind::Device, false, "No space left on device", S_IFCHR},
    {"a FIFO is written through", Kind::Fifo, true, "", S_IFIFO},
    {"a folder is refused", Kind::Folder, false, "Is a directory", S_IFDIR},
};

TEST(ReplaceFile, EachKindOfTargetKeepsWhatIsThere) {
  for (const TargetCase& c : kTargets) {
    SCOPED_TRACE(c.name);
    // A folder per row, so that files from one row cannot change the set-up or the leftover count
    // of the next.
    plat::testing::ScratchDir dir;
    const fs::path target = dir / "out.txt";
    const fs::path real = dir / "real.txt";
    int reader = -1;
    switch (c.kind) {
      case Kind::Missing: break;
      case Kind::Regular:
        dir.write_file("out.txt", "old contents");
        // A mode that a new file would hardly get by default (0644 with a umask of 022), so a
        // replacement that did not carry the mode over would show.
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        break;
      case Kind::Link:
        dir.write_file("real.txt", "old contents");
        // The link text is relative and resolves against the folder that holds the link; the check
        // below wants this same text back.
        fs::create_symlink("real.txt", target);
        break;
      case Kind::DanglingLink: fs::create_symlink("real.txt", target); break;
      case Kind::Device: plat::testing::make_target(target, Target::FullDevice); break;
      case Kind::Fifo:
        plat::testing::make_target(target, Target::Fifo);
        // The read end stays open until the bytes are checked, since data left in a FIFO is lost
        // once no end is open. O_NONBLOCK lets this open return although there is no writer yet.
        reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);  // so that opening it to write does not wait
        ASSERT_GE(reader, 0);
        break;
      case Kind::Folder: dir.make_dir("out.txt"); break;
    }
    std::string error;
    EXPECT_EQ(plat::replace_file(target.string(), "new contents", &error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(target.string() + ": "), std::string::npos) << error;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    struct stat st {};
    // lstat does not follow links; stat would report S_IFREG for both link rows.
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kept_type);
    EXPECT_EQ(HiddenEntries(dir.path()), 0) << "no scratch file left";
    switch (c.kind) {
      case Kind::Missing: EXPECT_EQ(ReadWhole(target), "new contents"); break;
      case Kind::Regular:
        EXPECT_EQ(ReadWhole(target), "new contents");
        // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, 0640u) << "the permissions are kept";
        break;
      case Kind::Link:
      case Kind::DanglingLink:
        EXPECT_EQ(fs::read_symlink(target), "real.txt");
        EXPECT_EQ(ReadWhole(real), "new contents");
        break;
      case Kind::Fifo: {
        char buf[32] = {};
        // "new contents" has 12 characters. The 32 zeroed bytes leave a NUL after them, which the
        // std::string below needs.
        EXPECT_EQ(::read(reader, buf, sizeof buf), 12);
        EXPECT_EQ(std::string(buf), "new contents");
        ::close(reader);
        break;
      }
      case Kind::Device:
      case Kind::Folder: break;
    }
  }
}

// The step to fail, the errno to fail it with, and the text for that number. Here the text has to
// be the whole end of the message, not just a part of it as in TargetCase.
struct FaultCase {
  plat::FsOp op;
  int err;
  const char* reason;
};

// Each row has its own step and its own errno, so an error taken from another step would not
// match.
const FaultCase kFaults[] = {
    {plat::FsOp::Open, EACCES, "Permission denied"},    {plat::FsOp::Write, ENOSPC, "No space left on device"},
    {plat::FsOp::Flush, EIO, "Input/output error"},     {plat::FsOp::Close, EDQUOT, "Disk quota exceeded"},
    {plat::FsOp::Rename, EXDEV, "Invalid cross-device link"},
};

TEST(ReplaceFile, AFailedStepLeavesTheOldFileAndNoScratch) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.reason);
    plat::testing::ScratchDir dir;
    const fs::path target = dir.write_file("Road.tbl", "old contents");
    // The hook answers 0 to let a step go ahead or an errno to fail it, and steps on other paths
    // go through. It refers to target and c, so it must not outlive them; file is declared after
    // it and so is destroyed while the hook is still in place.
    plat::ScopedFsFault fault([&](plat::FsOp op, const std::string& path) {
      return op == c.op && path == target.string() ? c.err : 0;
    });
    plat::ReplaceFile file;
    // && stops at the first step that fails, so the error checked below is that of the step named
    // in the row.
    const bool ok = file.open(target.string()) && file.write("new contents") && file.commit();
    EXPECT_FALSE(ok);
    EXPECT_EQ(file.error(), target.string() + ": " + c.reason);
    EXPECT_EQ(file.error_number(), c.err);
    EXPECT_EQ(ReadWhole(target), "old contents");
    EXPECT_EQ(HiddenEntries(dir.path()), 0);
  }
}

TEST(ReplaceFile, DroppedWithoutCommitLeavesTheOldFile) {
  plat::testing::ScratchDir dir;
  const fs::path target = dir.write_file("trip.txt", "old");
  {
    // The inner block ends the object's life before the checks, because it is the destructor that
    // has to drop the half-written text.
    plat::ReplaceFile file;
    ASSERT_TRUE(file.open(target.string()));
    ASSERT_TRUE(file.write("half"));
  }
  EXPECT_EQ(ReadWhole(target), "old");
  EXPECT_EQ(HiddenEntries(dir.path()), 0);
}

struct SameCase {
  const char* name;
  const char* a;
  const char* b;
  bool same;
};

// The copy has equal bytes but its own inode, so comparing contents would fail that row. Two equal
// names of a missing file are not the same file: there is no inode to compare.
const SameCase kSame[] = {
    {"one name", "capture.nmea", "capture.nmea", true},
    {"through ..", "capture.nmea", "sub/../capture.nmea", true},
    {"a symbolic link", "capture.nmea", "link.nmea", true},
    {"a hard link", "capture.nmea", "hard.nmea", true},
    {"a copy", "capture.nmea", "copy.nmea", false},
    {"a missing output", "capture.nmea", "missing.gpl", false},
    {"both missing", "missing.gpl", "missing.gpl", false},
};

TEST(SameFile, ComparesByDeviceAndInode) {
  plat::testing::ScratchDir dir;
  dir.write_file("capture.nmea", "$GPRMC");
  dir.write_file("copy.nmea", "$GPRMC");
  // The folder has to exist, or "sub/../capture.nmea" would not resolve.
  dir.make_dir("sub");
  fs::create_symlink("capture.nmea", dir / "link.nmea");
  fs::create_hard_link(dir / "capture.nmea", dir / "hard.nmea");
  for (const SameCase& c : kSame) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::same_file((dir / c.a).string(), (dir / c.b).string()), c.same);
  }
  // link.nmea leads to capture.nmea, and of the two inputs only hard.nmea shares its inode. The
  // answer is that input's path as it was passed in.
  const auto found = plat::input_named_by((dir / "link.nmea").string(),
                                          {(dir / "copy.nmea").string(), (dir / "hard.nmea").string()});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, (dir / "hard.nmea").string());
}

struct CopyCase {
  const char* name;
  const char* to;
  BOOL ok;
  DWORD error;
  mode_t kept_type;
  const char* real;  // the file that gets the copy
};

// In the two rows that lead back to a.ini, opening the target with truncation would empty the
// source before it was read; the check of src would show it.
const CopyCase kCopies[] = {
    {"onto itself", "a.ini", TRUE, ERROR_SUCCESS, S_IFREG, nullptr},
    {"onto a link to itself", "self.ini", TRUE, ERROR_SUCCESS, S_IFLNK, nullptr},
    {"onto a link to another file", "to-b.ini", TRUE, ERROR_SUCCESS, S_IFLNK, "b.ini"},
    {"onto a full device", "full", FALSE, ERROR_DISK_FULL, S_IFCHR, nullptr},
};

TEST(CopyFile, NeverReplacesALinkADeviceOrItsSource) {
  for (const CopyCase& c : kCopies) {
    SCOPED_TRACE(c.name);
    plat::testing::ScratchDir dir;
    const fs::path src = dir.write_file("a.ini", "[s]\r\nk=v\r\n");
    dir.write_file("b.ini", "old");
    fs::create_symlink("a.ini", dir / "self.ini");
    fs::create_symlink("b.ini", dir / "to-b.ini");
    plat::testing::make_target(dir / "full", Target::FullDevice);
    const fs::path to = dir / c.to;
    // FALSE as the last argument allows overwriting, so that a target which exists is no reason to
    // fail.
    EXPECT_EQ(CopyFileA(src.c_str(), to.c_str(), FALSE), c.ok);
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    struct stat st {};
    ASSERT_EQ(::lstat(to.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kept_type);
    EXPECT_EQ(ReadWhole(src), "[s]\r\nk=v\r\n");
    if (c.real) {
      EXPECT_EQ(ReadWhole(dir / c.real), "[s]\r\nk=v\r\n");
    }
    EXPECT_EQ(HiddenEntries(dir.path()), 0);
  }
}

}  // namespace
