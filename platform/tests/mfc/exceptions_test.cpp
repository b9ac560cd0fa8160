// The exception family: texts in the framework's wording, the message buffer rules, the Win32 code
// mapping, and the owner that frees an exception caught by pointer.
#include <plat/base/winerror.h>
#include <plat/mfc/exceptions.h>

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

std::string message(CException& e) {
  char buf[256];
  if (!e.GetErrorMessage(buf, sizeof buf)) return "<none>";
  return buf;
}

TEST(ExceptionText, FileCausesNameTheFile) {
  struct Case {
    int cause;
    const char* name;
    const char* text;
  };
  // A null file name is worded as "an unnamed file" instead of leaving a gap in the sentence.
  const Case cases[] = {
      {CFileException::fileNotFound, "C:\\a.dat", "C:\\a.dat was not found."},
      {CFileException::accessDenied, "x", "Access to x was denied."},
      {CFileException::badPath, "x", "x contains an invalid path."},
      {CFileException::sharingViolation, "x", "A sharing violation occurred while accessing x."},
      {CFileException::diskFull, "x", "Disk full while accessing x."},
      {CFileException::endOfFile, nullptr, "An attempt was made to access an unnamed file past its end."},
      {CFileException::genericException, "x", "An unknown error occurred while accessing x."},
  };
  for (const Case& c : cases) {
    CFileException e(c.cause, -1, c.name);
    EXPECT_EQ(message(e), c.text);
  }
  CArchiveException a(CArchiveException::badIndex, "f.df2");
  EXPECT_EQ(message(a), "f.df2 has a bad format.");
  CMemoryException m;
  EXPECT_EQ(message(m), "Out of memory.");
}

TEST(ExceptionText, BufferRules) {
  CFileException e(CFileException::diskFull, 112, "abc");
  char buf[8] = "zzzzzzz";
  // Starts at a value other than 0, so the later check proves that the call itself wrote the help
  // context.
  UINT help = 99;
  // With a buffer size of 0 there is no room even for the terminator: the call fails and leaves
  // the buffer untouched.
  EXPECT_FALSE(e.GetErrorMessage(buf, 0, &help));
  EXPECT_STREQ(buf, "zzzzzzz");
  // The size counts the terminator, so 5 leaves room for four characters: "Disk full while
  // accessing abc." is cut to "Disk", and the call still succeeds.
  EXPECT_TRUE(e.GetErrorMessage(buf, 5, &help));
  EXPECT_STREQ(buf, "Disk");
  EXPECT_EQ(help, 0u);
  CException base;
  // A plain CException has no text, so the call fails, but it also empties the buffer, which still
  // held "Disk" from the call before.
  EXPECT_FALSE(base.GetErrorMessage(buf, sizeof buf));
  EXPECT_STREQ(buf, "");
}

TEST(FileException, OsErrorMapping) {
  struct Case {
    DWORD code;
    int cause;
  };
  // Several codes may share one cause, as the two path errors do, and ERROR_MORE_DATA shows the
  // fallback to genericException.
  const Case cases[] = {
      {ERROR_SUCCESS, CFileException::none},
      {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
      {ERROR_PATH_NOT_FOUND, CFileException::badPath},
      {ERROR_BAD_PATHNAME, CFileException::badPath},
      {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
      {ERROR_ACCESS_DENIED, CFileException::accessDenied},
      {ERROR_INVALID_HANDLE, CFileException::invalidFile},
      {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
      {ERROR_DISK_FULL, CFileException::diskFull},
      {ERROR_MORE_DATA, CFileException::genericException},
  };
  for (const Case& c : cases) EXPECT_EQ(CFileException::OsErrorToException(static_cast<LONG>(c.code)), c.cause) << c.code;

  // Code 0 means success, so ThrowOsError returns without throwing.
  EXPECT_NO_THROW(CFileException::ThrowOsError(0, "x"));
  try {
    CFileException::ThrowOsError(ERROR_FILE_NOT_FOUND, "gone.dat");
    FAIL() << "nothing thrown";
  } catch (CException* e) {
    // The owner comes first because ASSERT_NE returns from the test when it fails, and the
    // exception would then leak.
    plat::ExceptionOwner owner(e);
    auto* fe = dynamic_cast<CFileException*>(e);
    ASSERT_NE(fe, nullptr);
    EXPECT_EQ(fe->m_cause, CFileException::fileNotFound);
    // The system code, 2 for ERROR_FILE_NOT_FOUND, is kept next to the cause it was mapped to.
    EXPECT_EQ(fe->m_lOsError, 2);
    EXPECT_EQ(fe->m_strFileName, "gone.dat");
  }
}

TEST(ExceptionOwner, FreesOrReleases) {
  // LeakSanitizer reports an exception the owner failed to free.
  try {
    AfxThrowArchiveException(CArchiveException::endOfFile);
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    EXPECT_EQ(owner.get(), e);
  }
  CException* kept = nullptr;
  try {
    AfxThrowFileException(CFileException::badSeek);
  } catch (CFileException* e) {
    plat::ExceptionOwner owner(e);
    // After release the owner no longer frees the exception, so kept stays valid past the handler
    // and must be given back with Delete below.
    kept = owner.release();
  }
  ASSERT_NE(kept, nullptr);
  kept->Delete();
}

TEST(ExceptionOwner, BadAllocBecomesMemoryException) {
  try {
    // The return type is written out because the body only throws and would otherwise be deduced
    // as void.
    plat::translate_bad_alloc([]() -> int { throw std::bad_alloc(); });
    FAIL() << "nothing thrown";
  } catch (CMemoryException* e) {
    plat::ExceptionOwner owner(e);
  }
  // When nothing is thrown, the result of the callable is passed through unchanged.
  EXPECT_EQ(plat::translate_bad_alloc([] { return 7; }), 7);
}

}  // namespace
