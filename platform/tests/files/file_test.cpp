// CFile and CMemFile: opening, reading, writing, seeking within 32-bit positions, and failures with
// their causes and Win32 codes; file status, copy, delete and folder creation. Failures the OS would
// not produce for root are injected through the fault hook.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include <plat/sys/fs.h>
#include <plat/sys/fs_fault.h>
#include <plat/sys/memfile.h>
#include <plat/testing/environment.h>

namespace {

// Runs f, which must throw CFileException*; returns {cause, Win32 code, file name}.
struct Caught {
  // The -1 defaults match no real cause or code, so a caller's comparison fails as well when
  // nothing was thrown.
  int cause = -1;
  LONG os_error = -1;
  std::string file;
};
template <typename F>
Caught catch_file_exception(F&& f) {
  Caught c;
  try {
    f();
    // Reached only when f returned normally; the failure is recorded and the caller still gets a
    // Caught with its defaults.
    ADD_FAILURE() << "no exception";
  } catch (CFileException* e) {
    // The exception arrives as a pointer, so the catcher has to dispose of it. The owner is set up
    // before the fields are copied and lives to the end of this block.
    plat::ExceptionOwner owner(e);
    c.cause = e->m_cause;
    c.os_error = e->m_lOsError;
    c.file = static_cast<const char*>(e->m_strFileName);
  }
  return c;
}

// Fails `op` on paths ending in `suffix` with `err`.
plat::FsFaultHook fail_on(plat::FsOp op, std::string suffix, int err) {
  // The captures are by value because the hook is used after this function has returned. It
  // answers an errno value to make the operation fail, or 0 to let it through.
  return [op, suffix, err](plat::FsOp o, const std::string& path) {
    // The size test comes first: for a path shorter than the suffix the subtraction would wrap
    // around and compare would throw out_of_range.
    bool match = path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    return o == op && match ? err : 0;
  };
}

TEST(CFile, WriteReadSeekAndLength) {
  plat::testing::ScratchDir dir;
  std::string name = (dir / "out.bin").string();
  {
    CFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite);
    f.Write("hello world", 11);
    EXPECT_EQ(f.GetPosition(), 11u);
    // 11 - 5 = 6 is the index of the w in "hello world", so the one-byte write below turns it into
    // "hello World".
    EXPECT_EQ(f.Seek(-5, CFile::end), 6);
    f.Write("W", 1);
    f.Flush();
    f.Close();
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
  }
  CFile f;
  ASSERT_TRUE(f.Open(name.c_str(), CFile::modeReadWrite));
  EXPECT_EQ(f.GetLength(), 11u);
  char buf[32] = {};
  // Asks for 32 bytes where the file has 11: a short read is a normal result, not an exception.
  // buf starts zeroed, which terminates the text for the string comparison.
  EXPECT_EQ(f.Read(buf, sizeof buf), 11u);
  EXPECT_STREQ(buf, "hello World");
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u) << "0 at the end";
  f.SetLength(5);
  EXPECT_EQ(f.GetPosition(), 5u) << "SetLength moves to the new end";
  EXPECT_EQ(f.SeekToEnd(), 5u);
  f.SeekToBegin();
  EXPECT_EQ(f.Seek(3, CFile::current), 3);
  // Grows the file from 5 to 8 bytes, and the three new bytes must read as zero. The buffer is
  // filled with x beforehand so that bytes the read did not deliver would show.
  f.SetLength(8);
  f.SeekToBegin();
  std::string grown(8, 'x');
  EXPECT_EQ(f.Read(grown.data(), 8), 8u);
  // The explicit length keeps the embedded zeros; built from the literal alone, the string would
  // end after "hello".
  EXPECT_EQ(grown, std::string("hello\0\0\0", 8));
  EXPECT_EQ(f.GetFilePath(), name.c_str());
  EXPECT_EQ(f.GetFileName(), "out.bin");
}

// The order matters: the first open must find the five bytes intact, and the second one empties
// the file.
TEST(CFile, ModeCreateTruncatesUnlessNoTruncate) {
  plat::testing::ScratchDir dir;
  auto path = dir.write_file("keep.txt", "12345");
  {
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    EXPECT_EQ(f.GetLength(), 5u);
  }
  {
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(f.GetLength(), 0u);
  }
}

// Positions must stay within 0 and 2^31 - 1. From position 4 a step of -5 gives -1, and from the
// end at 10 a step of 2147483647 gives 2147483657; both are refused.
TEST(CFile, SeekOutside32BitsIsBadSeekAndKeepsPosition) {
  plat::testing::ScratchDir dir;
  auto path = dir.write_file("s.bin", "0123456789");
  CFile f(path.c_str(), CFile::modeRead);
  f.Seek(4, CFile::begin);
  EXPECT_EQ(catch_file_exception([&] { f.Seek(-5, CFile::current); }).cause, CFileException::badSeek);
  EXPECT_EQ(catch_file_exception([&] { f.Seek(0x7FFFFFFF, CFile::end); }).cause, CFileException::badSeek);
  EXPECT_EQ(f.GetPosition(), 4u);
  EXPECT_EQ(f.Seek(0x7FFFFFFF, CFile::begin), 0x7FFFFFFF) << "beyond the end is allowed up to 2^31 - 1";
}

// Each case is tried twice: through Open, which returns FALSE and fills the exception object
// passed in, and through the constructor, which throws. Both ways must give the same cause, Win32
// code and name.
TEST(CFile, OpenFailuresGiveCauseAndCode) {
  plat::testing::ScratchDir dir;
  auto file = dir.write_file("file.txt", "x");
  dir.make_dir("folder");
  auto ro = dir.write_file("ro.txt", "r");
  ASSERT_TRUE(SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY));
  std::string root = dir.path().string();
  struct Case {
    const char* legend;
    std::string name;
    UINT flags;
    int cause;
    DWORD code;
  };
  // A missing last name is fileNotFound, while a missing or unusable component before it is
  // badPath. The folder does exist, so opening it as a file is refused as a matter of access.
  const Case cases[] = {
      {"missing file", root + "\\missing.txt", CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
      {"missing folder", root + "\\nope\\a.txt", CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
      {"parent is a file", root + "\\file.txt\\a.txt", CFile::modeCreate | CFile::modeWrite,
       CFileException::badPath, ERROR_PATH_NOT_FOUND},
      {"a folder", root + "\\folder", CFile::modeRead, CFileException::accessDenied, ERROR_ACCESS_DENIED},
      {"read-only file for writing", ro.string(), CFile::modeWrite, CFileException::accessDenied,
       ERROR_ACCESS_DENIED},
      {"network path", "\\\\srv\\share\\a", CFile::modeRead, CFileException::badPath, ERROR_BAD_PATHNAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    CFile f;
    CFileException error;
    EXPECT_FALSE(f.Open(c.name.c_str(), c.flags, &error));
    EXPECT_EQ(error.m_cause, c.cause);
    EXPECT_EQ(error.m_lOsError, static_cast<LONG>(c.code));
    // The exception carries the name as the caller gave it, backslashes included, not the mapped
    // POSIX path.
    EXPECT_EQ(error.m_strFileName, c.name.c_str());
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    Caught thrown = catch_file_exception([&] { CFile g(c.name.c_str(), c.flags); });
    EXPECT_EQ(thrown.cause, c.cause);
    EXPECT_EQ(thrown.os_error, static_cast<LONG>(c.code));
    EXPECT_EQ(thrown.file, c.name);
  }
  EXPECT_EQ(plat::testing::ScratchDir::read_file(ro), "r") << "the refused open did not truncate";
}

// The hook supplies an errno value and the exception must carry its Win32 translation, which
// depends on the operation too: EIO becomes ERROR_READ_FAULT on a read and ERROR_WRITE_FAULT on a
// close.
TEST(CFile, InjectedReadWriteAndCloseFailures) {
  plat::testing::ScratchDir dir;
  auto path = dir.write_file("io.bin", "data");
  {
    plat::ScopedFsFault fault(fail_on(plat::FsOp::Read, "io.bin", EIO));
    // The fault is already in place here but answers for Read alone, so the open succeeds and the
    // failure waits for the first read.
    CFile f(path.c_str(), CFile::modeRead);
    char b[4];
    Caught c = catch_file_exception([&] { f.Read(b, 4); });
    EXPECT_EQ(c.cause, CFileException::hardIO);
    EXPECT_EQ(c.os_error, static_cast<LONG>(ERROR_READ_FAULT));
    EXPECT_EQ(c.file, path.string());
  }
  {
    plat::ScopedFsFault fault(fail_on(plat::FsOp::Write, "io.bin", ENOSPC));
    CFile f(path.c_str(), CFile::modeWrite);
    Caught c = catch_file_exception([&] { f.Write("x", 1); });
    EXPECT_EQ(c.cause, CFileException::diskFull);
    EXPECT_EQ(c.os_error, static_cast<LONG>(ERROR_DISK_FULL));
  }
  {
    plat::ScopedFsFault fault(fail_on(plat::FsOp::Close, "io.bin", EIO));
    CFile f(path.c_str(), CFile::modeWrite);
    // A failing close can mean that written data did not reach the disk, which is why it counts as
    // a write fault.
    EXPECT_EQ(catch_file_exception([&] { f.Close(); }).os_error, static_cast<LONG>(ERROR_WRITE_FAULT));
    EXPECT_EQ(f.m_hFile, CFile::hFileNull) << "closed even so";
  }
  {
    plat::ScopedFsFault fault(fail_on(plat::FsOp::Open, "io.bin", EMFILE));
    CFileException error;
    CFile f;
    EXPECT_FALSE(f.Open(path.c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::tooManyOpenFiles);
  }
  // No fault is in place any more: this refusal comes from reading through a file opened for
  // writing only.
  CFile writeOnly(path.c_str(), CFile::modeWrite);
  char b[1];
  EXPECT_EQ(catch_file_exception([&] { writeOnly.Read(b, 1); }).os_error, static_cast<LONG>(ERROR_ACCESS_DENIED));
}

TEST(CMemFile, GrowsSeeksAndHandsBackItsBytes) {
  CMemFile mem;
  mem.Write("abc", 3);
  // Position 5 is two beyond the three bytes written. The next write fills the gap at 3 and 4 with
  // zeros and puts z at 5, which makes six bytes.
  EXPECT_EQ(mem.Seek(5, CFile::begin), 5);
  mem.Write("z", 1);
  EXPECT_EQ(mem.view(), std::string("abc\0\0z", 6));
  mem.SeekToBegin();
  char buf[8];
  EXPECT_EQ(mem.Read(buf, 8), 6u);
  EXPECT_EQ(mem.Read(buf, 8), 0u);
  EXPECT_EQ(catch_file_exception([&] { mem.Seek(-1, CFile::begin); }).cause, CFileException::badSeek);
  mem.Seek(0x7FFFFFFF, CFile::begin);
  // The position is already the largest one allowed, so one more byte would need a length of 2^31.
  // The write is refused as if the disk were full.
  EXPECT_EQ(catch_file_exception([&] { mem.Write("x", 1); }).cause, CFileException::diskFull);
  mem.SetLength(2);
  mem.Close();
  EXPECT_EQ(mem.view(), "ab") << "the bytes stay after Close";

  // A file built from existing bytes starts at position 0, ready to be read, not at its end.
  CMemFile from(std::string("xyz"));
  EXPECT_EQ(from.GetLength(), 3u);
  EXPECT_EQ(from.GetPosition(), 0u);
}

// File status, copy, delete and folders

TEST(FileStatus, AttributesSizeAndLastWriteTime) {
  plat::testing::ScratchDir dir;
  auto path = dir.write_file("f.txt", "12345");
  // UTIME_OMIT leaves the access time alone; the second entry sets the modification time, with
  // nanoseconds that do not divide evenly into FILETIME ticks.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  plat::FileStatus s = plat::file_status(path.string());
  EXPECT_EQ(s.error, 0u);
  EXPECT_EQ(s.attributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(s.size, 5u);
  uint64_t ticks = (uint64_t{s.last_write.dwHighDateTime} << 32) | s.last_write.dwLowDateTime;
  // FILETIME counts 100 ns ticks from 1601, which is 11644473600 seconds before the Unix epoch.
  // 123456789 ns make 1234567 ticks, and the remaining 89 ns are dropped.
  EXPECT_EQ(ticks, (1700000000ull + 11644473600ull) * 10000000ull + 1234567ull);
  FILETIME epoch = plat::filetime_from_unix(0, 0);
  EXPECT_EQ((uint64_t{epoch.dwHighDateTime} << 32) | epoch.dwLowDateTime, 116444736000000000ull);

  EXPECT_EQ(GetFileAttributesA(dir.path().c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA((dir.path().string() + "\\F.TXT").c_str()), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributesA((dir.path().string() + "\\none").c_str()), INVALID_FILE_ATTRIBUTES);
  // The last error tells a missing name in an existing folder from a missing folder on the way,
  // which the next pair checks.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA((dir.path().string() + "\\no\\none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA(path.c_str()), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  // NORMAL only clears the read-only bit; the file then reports ARCHIVE again, as a plain file
  // does, and not NORMAL.
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA(path.c_str()), FILE_ATTRIBUTE_ARCHIVE);
}

TEST(CopyFile, CopiesBytesTimeAndReadOnly) {
  plat::testing::ScratchDir dir;
  auto src = dir.write_file("Template.ini", "[s]\r\nk=v\r\n");
  // A time well in the past shows whether the copy took over the source's time or got the time of
  // copying.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
  ASSERT_TRUE(SetFileAttributesA(src.c_str(), FILE_ATTRIBUTE_READONLY));
  std::string to = dir.path().string() + "\\copy.ini";
  ASSERT_TRUE(CopyFileA(src.c_str(), to.c_str(), TRUE));
  EXPECT_EQ(plat::testing::ScratchDir::read_file(dir / "copy.ini"), "[s]\r\nk=v\r\n");
  plat::FileStatus a = plat::file_status(src.string());
  plat::FileStatus b = plat::file_status(to);
  EXPECT_EQ(b.attributes, a.attributes);
  EXPECT_EQ(b.last_write.dwLowDateTime, a.last_write.dwLowDateTime);
  EXPECT_EQ(b.last_write.dwHighDateTime, a.last_write.dwHighDateTime);

  // TRUE refuses any existing target. FALSE gets past that check and is then stopped by the
  // read-only attribute that the copy took over from its source.
  EXPECT_FALSE(CopyFileA(src.c_str(), to.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_FALSE(CopyFileA(src.c_str(), to.c_str(), FALSE)) << "the copy is read-only now";
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL));
  // Different content makes the next copy visibly an overwrite; the attribute had to be cleared
  // first for that copy to be allowed.
  dir.write_file("copy.ini", "old");
  EXPECT_TRUE(CopyFileA(src.c_str(), to.c_str(), FALSE));
  EXPECT_EQ(plat::testing::ScratchDir::read_file(dir / "copy.ini"), "[s]\r\nk=v\r\n");

  EXPECT_FALSE(CopyFileA((dir.path().string() + "\\none").c_str(), to.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CopyFileA(src.c_str(), (dir.path().string() + "\\no\\x").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(CopyFile, AFailedCopyLeavesNoHalfFile) {
  plat::testing::ScratchDir dir;
  auto src = dir.write_file("a.gpl", std::string(200000, 'g'));
  dir.write_file("b.gpl", "previous");
  // Whichever of the three steps fails, the target must keep its previous content and the caller
  // must see ENOSPC as ERROR_DISK_FULL.
  for (plat::FsOp op : {plat::FsOp::Write, plat::FsOp::Rename, plat::FsOp::SetAttributes}) {
    plat::ScopedFsFault fault(fail_on(op, "b.gpl", ENOSPC));
    EXPECT_FALSE(CopyFileA(src.c_str(), (dir / "b.gpl").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(plat::testing::ScratchDir::read_file(dir / "b.gpl"), "previous");
    std::vector<plat::FoundFile> found;
    ASSERT_EQ(plat::list_folder(dir.path().string() + "\\*", found), 0u);
    EXPECT_EQ(found.size(), 2u) << "no scratch file left behind";
    // Listing does not show dot files either way, so look for them directly.
    ASSERT_EQ(plat::list_folder(dir.path().string() + "\\.*", found), ERROR_FILE_NOT_FOUND);
  }
}

TEST(DeleteFile, RefusesReadOnlyAndFolders) {
  plat::testing::ScratchDir dir;
  auto f = dir.write_file("Log.gpl", "x");
  dir.make_dir("sub");
  ASSERT_TRUE(SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(DeleteFileA(f.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileA((dir / "sub").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Clears the read-only bit; with it still set, the deletes below would be refused with
  // ERROR_ACCESS_DENIED as above.
  ASSERT_TRUE(SetFileAttributesA(f.c_str(), 0));
  {
    plat::ScopedFsFault fault(fail_on(plat::FsOp::Remove, "Log.gpl", EBUSY));
    EXPECT_FALSE(DeleteFileA(f.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  }
  // The upper-case name must delete Log.gpl itself, which the next call confirms by no longer
  // finding the file under its own spelling.
  EXPECT_TRUE(DeleteFileA((dir.path().string() + "\\LOG.GPL").c_str()));
  EXPECT_FALSE(DeleteFileA(f.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Folders, CreateDirectoryAndMkdir) {
  plat::testing::ScratchDir dir;
  std::string root = dir.path().string();
  dir.write_file("afile", "x");
  EXPECT_TRUE(CreateDirectoryA((root + "\\Logs").c_str(), nullptr));
  // Logs and LOGS could be two folders on a case-sensitive disk, but here they count as one, so
  // the second creation must fail.
  EXPECT_FALSE(CreateDirectoryA((root + "\\LOGS").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryA((root + "\\a\\b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(CreateDirectoryA((root + "\\afile\\b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  EXPECT_EQ(_mkdir((root + "\\logs\\2024").c_str()), 0);
  EXPECT_EQ(GetFileAttributesA((root + "/Logs/2024").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  // Successful calls need not reset errno, so it is cleared to make sure that the value checked
  // comes from the failing call below.
  errno = 0;
  EXPECT_EQ(_mkdir((root + "\\Logs\\2024").c_str()), -1);
  EXPECT_EQ(errno, 17);
  // x does not exist and _mkdir makes one level only, so this fails, with another errno than for a
  // folder that is already there.
  EXPECT_EQ(_mkdir((root + "\\x\\y").c_str()), -1);
  EXPECT_EQ(errno, 2);
}

}  // namespace
