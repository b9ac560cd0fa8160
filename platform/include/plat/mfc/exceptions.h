// The framework's exception family. Exceptions are thrown by pointer (`throw new CFileException(...)`),
// caught as `CException*` or a derived pointer, and freed with `Delete()`. A catch site takes the
// pointer into a plat::ExceptionOwner so that every path frees it.
//
// GetErrorMessage(buf, size, helpContext) writes the exception's text in the framework's wording,
// "%1" replaced by the file name or "an unnamed file": size 0 answers FALSE at once; otherwise at most
// size - 1 bytes and a NUL are written. The result says whether a text was available (the base class
// has none and writes an empty string).
#pragma once

#include <plat/base/export.h>
#include <plat/base/wintypes.h>
#include <plat/mfc/cstring.h>

#include <new>
#include <utility>

class PLAT_API CException {
 public:
  CException() = default;
  CException(const CException&) = default;
  CException& operator=(const CException&) = default;
  virtual ~CException();

  virtual BOOL GetErrorMessage(char* buf, UINT size, UINT* helpContext = nullptr);
  // Shows the exception through the message-box responder and answers its button: the GetErrorMessage
  // text, else the string `messageId` (the calling module's, the default argument being evaluated where
  // the call is compiled, else the platform's), else "No error message is available.". `type` is the
  // box's style, MB_OK (0) by default.
  virtual int ReportError(UINT type = 0, UINT messageId = 0, HMODULE caller = ::plat::this_module());
  // Frees an exception thrown by pointer. Every exception of the family is allocated with new.
  void Delete();
};

class PLAT_API CMemoryException : public CException {
 public:
  BOOL GetErrorMessage(char* buf, UINT size, UINT* helpContext = nullptr) override;
};

class PLAT_API CFileException : public CException {
 public:
  enum {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr);

  BOOL GetErrorMessage(char* buf, UINT size, UINT* helpContext = nullptr) override;

  // Maps a Win32 error code to the cause above (unknown codes give genericException).
  static int OsErrorToException(LONG osError);
  // Throws a CFileException for a Win32 error code; a code of 0 (success) throws nothing.
  static void ThrowOsError(LONG osError, const char* fileName = nullptr);

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class PLAT_API CArchiveException : public CException {
 public:
  enum {
    none = 0,
    genericException = 1,
    readOnly = 2,
    endOfFile = 3,
    writeOnly = 4,
    badIndex = 5,
    badClass = 6,
    badSchema = 7,
  };

  // `detail` says, for a developer, what was wrong and where ("string length 70000 runs past the end
  // at offset 12"); it is not part of GetErrorMessage, whose text keeps the framework's wording.
  CArchiveException(int cause = none, const char* fileName = nullptr, const char* detail = nullptr);

  BOOL GetErrorMessage(char* buf, UINT size, UINT* helpContext = nullptr) override;

  int m_cause;
  CString m_strFileName;
  CString m_strDetail;
};

[[noreturn]] PLAT_API void AfxThrowMemoryException();
[[noreturn]] PLAT_API void AfxThrowFileException(int cause, LONG osError = -1, const char* fileName = nullptr);
[[noreturn]] PLAT_API void AfxThrowArchiveException(int cause, const char* fileName = nullptr);

namespace plat {

// Owns an exception caught by pointer and frees it with Delete() when the catch block ends.
//   catch (CException* e) { plat::ExceptionOwner owner(e); ... }
class ExceptionOwner {
 public:
  explicit ExceptionOwner(CException* e) noexcept : e_(e) {}
  ExceptionOwner(ExceptionOwner&& other) noexcept : e_(std::exchange(other.e_, nullptr)) {}
  ExceptionOwner(const ExceptionOwner&) = delete;
  ExceptionOwner& operator=(const ExceptionOwner&) = delete;
  ExceptionOwner& operator=(ExceptionOwner&&) = delete;
  ~ExceptionOwner() {
    if (e_) e_->Delete();
  }
  CException* get() const noexcept { return e_; }
  CException* operator->() const noexcept { return e_; }
  // Gives up ownership, for a catch site that rethrows the pointer.
  CException* release() noexcept { return std::exchange(e_, nullptr); }

 private:
  CException* e_;
};

// Runs f and turns an allocation failure into the framework's CMemoryException, so that code that
// catches the MFC family sees it. Used at the layer's API wherever it allocates.
template <typename F>
decltype(auto) translate_bad_alloc(F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (const std::bad_alloc&) {
    AfxThrowMemoryException();
  }
}

}  // namespace plat
