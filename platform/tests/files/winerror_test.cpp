// The system message texts (FormatMessageA, LocalFree) and the errno -> Win32 table.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <plat/base/winerror.h>

namespace {

// Compares system message texts byte for byte and the errno table value by value. The table of
// codes goes through system_text, which has FormatMessageA allocate the result and then releases
// it; the other message tests call the function directly to reach its failure answers. Where a
// failure code matters, GetLastError is read right after the failed call, since a later call may
// change it. The errno table is looked up by error and kind of operation together, because one
// errno can mean different Win32 codes.
constexpr DWORD kSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

std::string system_text(DWORD code) {
  char* text = nullptr;
  // With the allocate flag the buffer argument is the address of a pointer that receives the new
  // block, hence the cast. The size 0 is then a minimum to allocate and not a limit.
  DWORD n = FormatMessageA(kSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code, 0,
                           reinterpret_cast<LPSTR>(&text), 0, nullptr);
  // Zero means failure. Nothing was allocated, so there is nothing to free, and the marker makes
  // the comparison in the caller fail visibly.
  if (n == 0) return "<none>";
  std::string out(text, n);
  // The returned count leaves out the closing NUL.
  EXPECT_EQ(std::strlen(text), n);
  // LocalFree answers null on success. The text was copied into out beforehand, because the block
  // is gone after this.
  EXPECT_EQ(LocalFree(text), nullptr);
  return out;
}

TEST(FormatMessage, EveryCodeHasItsEnglishText) {
  struct Case {
    DWORD code;
    const char* text;
  };
  // The texts leave out the line end that the check adds. Placeholders such as %1 in row 193 stay
  // as they are, because system_text passes the ignore-inserts flag.
  const Case cases[] = {
      {0, "The operation completed successfully."},
      {2, "The system cannot find the file specified."},
      {3, "The system cannot find the path specified."},
      {4, "The system cannot open the file."},
      {5, "Access is denied."},
      {6, "The handle is invalid."},
      {8, "Not enough memory resources are available to process this command."},
      {13, "The data is invalid."},
      {18, "There are no more files."},
      {29, "The system cannot write to the specified device."},
      {30, "The system cannot read from the specified device."},
      {32, "The process cannot access the file because it is being used by another process."},
      {80, "The file exists."},
      {87, "The parameter is incorrect."},
      {112, "There is not enough space on the disk."},
      {122, "The data area passed to a system call is too small."},
      {123, "The filename, directory name, or volume label syntax is incorrect."},
      {126, "The specified module could not be found."},
      {127, "The specified procedure could not be found."},
      {145, "The directory is not empty."},
      {161, "The specified path is invalid."},
      {183, "Cannot create a file when that file already exists."},
      {193, "%1 is not a valid Win32 application."},
      {206, "The filename or extension is too long."},
      {234, "More data is available."},
      {259, "No more data is available."},
      {317, "The system cannot find message text for message number 0x%1 in the message file for %2."},
      {1010, "The configuration registry key is invalid."},
      {1011, "The configuration registry key could not be opened."},
      {1012, "The configuration registry key could not be read."},
      {1013, "The configuration registry key could not be written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(system_text(c.code), std::string(c.text) + "\r\n");
  }
}

TEST(FormatMessage, UnknownCodeAllocatesNothing) {
  char* text = reinterpret_cast<char*>(0x1);  // must stay untouched
  // Cleared first, so that the code read below must have been set by this call.
  SetLastError(0);
  EXPECT_EQ(FormatMessageA(kSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 9999, 0x400,
                           reinterpret_cast<LPSTR>(&text), 0, nullptr),
            0u);
  EXPECT_EQ(text, reinterpret_cast<char*>(0x1));
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
}

TEST(FormatMessage, CallerBuffer) {
  char buf[32];
  DWORD n = FormatMessageA(kSystem, nullptr, ERROR_ACCESS_DENIED, 0, buf, sizeof buf, nullptr);
  // 17 characters of text plus CR and LF; the NUL is not counted.
  EXPECT_EQ(n, 19u);
  EXPECT_STREQ(buf, "Access is denied.\r\n");
  // 19 chars and the NUL need 20.
  EXPECT_EQ(FormatMessageA(kSystem, nullptr, ERROR_ACCESS_DENIED, 0, buf, 19, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // Exactly 20 bytes, the smallest buffer that works; the call above with 19 is one short.
  EXPECT_EQ(FormatMessageA(kSystem, nullptr, ERROR_ACCESS_DENIED, 0, buf, 20, nullptr), 19u);
}

TEST(FormatMessage, InsertsNeedArgumentsOrIgnoreInserts) {
  char buf[128];
  // Without the ignore-inserts flag the %1 in this message needs an argument, and the argument
  // pointer is null.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_BAD_EXE_FORMAT, 0, buf, sizeof buf, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  const char* args[] = {"route.dll"};
  // The array flag makes the last parameter a plain array of pointer-sized values instead of a
  // va_list; the cast only satisfies the declared type. args[0] fills %1.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr,
                           ERROR_BAD_EXE_FORMAT, 0, buf, sizeof buf,
                           reinterpret_cast<va_list*>(const_cast<char**>(args)));
  // Stops the test on failure, because buf would then not hold the text compared next.
  ASSERT_NE(n, 0u);
  EXPECT_STREQ(buf, "route.dll is not a valid Win32 application.\r\n");
  // Other sources and languages are not served.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_STRING, "x", 0, 0, buf, sizeof buf, nullptr), 0u);
  EXPECT_EQ(FormatMessageA(kSystem, nullptr, 0, 0x407, buf, sizeof buf, nullptr), 0u);
}

TEST(ErrnoTable, MapsToWin32Codes) {
  struct Case {
    int err;
    plat::IoKind kind;
    DWORD code;
  };
  using K = plat::IoKind;
  // The kind decides where one errno has two meanings: EEXIST is ERROR_FILE_EXISTS for CreateNew
  // but ERROR_ALREADY_EXISTS for Other, and EIO and EPIPE become a read or a write fault. Entry 0
  // maps to success, so passing on an errno of 0 does not invent an error.
  const Case cases[] = {
      {0, K::Other, ERROR_SUCCESS},
      {ENOENT, K::Other, ERROR_FILE_NOT_FOUND},
      {ENOTDIR, K::Other, ERROR_PATH_NOT_FOUND},
      {EACCES, K::Other, ERROR_ACCESS_DENIED},
      {EPERM, K::Other, ERROR_ACCESS_DENIED},
      {EROFS, K::Write, ERROR_ACCESS_DENIED},
      {EMFILE, K::Other, ERROR_TOO_MANY_OPEN_FILES},
      {ENFILE, K::Other, ERROR_TOO_MANY_OPEN_FILES},
      {EEXIST, K::Other, ERROR_ALREADY_EXISTS},
      {EEXIST, K::CreateNew, ERROR_FILE_EXISTS},
      {ENOSPC, K::Write, ERROR_DISK_FULL},
      {EBADF, K::Read, ERROR_INVALID_HANDLE},
      {ENOMEM, K::Other, ERROR_NOT_ENOUGH_MEMORY},
      {EINVAL, K::Other, ERROR_INVALID_PARAMETER},
      {ENAMETOOLONG, K::Other, ERROR_FILENAME_EXCED_RANGE},
      {ENOTEMPTY, K::Other, ERROR_DIR_NOT_EMPTY},
      {EBUSY, K::Other, ERROR_SHARING_VIOLATION},
      {ETXTBSY, K::Write, ERROR_SHARING_VIOLATION},
      {EIO, K::Read, ERROR_READ_FAULT},
      {EIO, K::Write, ERROR_WRITE_FAULT},
      {EPIPE, K::Write, ERROR_WRITE_FAULT},
      {EPIPE, K::Read, ERROR_READ_FAULT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.err));
    EXPECT_EQ(plat::win32_from_errno(c.err, c.kind), c.code);
  }
}

}  // namespace
