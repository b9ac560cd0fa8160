// The exception family's texts, its message-box report and the Win32 code to file-cause mapping.
#include <plat/base/winerror.h>
#include <plat/mfc/exceptions.h>
#include <plat/win/wrappers.h>

#include <cstring>
#include <string>

namespace {

// Copies `text` into buf with "%1" replaced by the file name (or "an unnamed file"), cut to
// size - 1 bytes plus a NUL.
BOOL copy_message(char* buf, UINT size, const char* text, const CString* fileName) {
  // A zero size must be turned away before size - 1 is computed below: UINT is unsigned, so 0 - 1
  // would wrap to a huge limit.
  if (size == 0 || buf == nullptr) return FALSE;
  std::string out;
  for (const char* p = text; *p; ++p) {
    // Looking at p[1] stays inside the text, since a "%" in last place is followed by the
    // terminating NUL.
    if (p[0] == '%' && p[1] == '1') {
      if (fileName && !fileName->IsEmpty())
        out += static_cast<const char*>(*fileName);
      else
        out += "an unnamed file";
      // Steps over the "1"; the loop's own increment steps over the "%".
      ++p;
    } else {
      out += *p;
    }
  }
  // With size 8, "Out of memory." (14 characters) is cut to the 7 characters "Out of " and the NUL
  // goes to buf[7].
  size_t n = out.size() < size - 1 ? out.size() : size - 1;
  std::memcpy(buf, out.data(), n);
  buf[n] = '\0';
  return TRUE;
}

// Returns the template with "%1" still in it; copy_message fills in the name. A cause without a
// case here, genericException among them, gets the default text, so the result is never null.
const char* file_text(int cause) {
  switch (cause) {
    case CFileException::none: return "No error occurred while accessing %1.";
    case CFileException::fileNotFound: return "%1 was not found.";
    case CFileException::badPath: return "%1 contains an invalid path.";
    case CFileException::tooManyOpenFiles:
      return "%1 could not be opened because there are too many open files.";
    case CFileException::accessDenied: return "Access to %1 was denied.";
    case CFileException::invalidFile: return "An invalid file handle was associated with %1.";
    case CFileException::removeCurrentDir:
      return "%1 could not be removed because it is the current folder.";
    case CFileException::directoryFull: return "%1 could not be created because the folder is full.";
    case CFileException::badSeek: return "A seek failed on %1.";
    case CFileException::hardIO: return "A hardware I/O error occurred while accessing %1.";
    case CFileException::sharingViolation: return "A sharing violation occurred while accessing %1.";
    case CFileException::lockViolation: return "A locking violation occurred while accessing %1.";
    case CFileException::diskFull: return "Disk full while accessing %1.";
    case CFileException::endOfFile: return "An attempt was made to access %1 past its end.";
    default: return "An unknown error occurred while accessing %1.";
  }
}

// Works like file_text, but on the enumerators of CArchiveException. The two classes number their
// causes separately, so a cause must go to the function of its own class.
const char* archive_text(int cause) {
  switch (cause) {
    case CArchiveException::none: return "No error occurred while accessing %1.";
    case CArchiveException::readOnly: return "An attempt was made to write to %1 while reading it.";
    case CArchiveException::endOfFile: return "An attempt was made to access %1 past its end.";
    case CArchiveException::writeOnly: return "An attempt was made to read from %1 while writing it.";
    case CArchiveException::badIndex: return "%1 has a bad format.";
    case CArchiveException::badClass: return "%1 contained an unexpected object.";
    case CArchiveException::badSchema: return "%1 contains an incorrect schema.";
    default: return "An unknown error occurred while accessing %1.";
  }
}

}  // namespace

CException::~CException() = default;

// The base class has no text to offer, hence FALSE. It still writes an empty string, so a caller
// that ignores the result does not read an uninitialised buffer. The help context is zeroed first,
// even when the buffer is refused.
BOOL CException::GetErrorMessage(char* buf, UINT size, UINT* helpContext) {
  if (helpContext) *helpContext = 0;
  if (size == 0 || buf == nullptr) return FALSE;
  buf[0] = '\0';
  return FALSE;
}

int CException::ReportError(UINT type, UINT messageId, HMODULE caller) {
  return plat::ReportExceptionError(*this, type, messageId, caller);
}

// Only for objects made with new, as the throw functions below make them. The pointer is dead
// after this call.
void CException::Delete() { delete this; }

// The text holds no "%1", so copy_message never looks at the null file name.
BOOL CMemoryException::GetErrorMessage(char* buf, UINT size, UINT* helpContext) {
  if (helpContext) *helpContext = 0;
  return copy_message(buf, size, "Out of memory.", nullptr);
}

// A null name is stored as an empty string, which copy_message later shows as "an unnamed file".
CFileException::CFileException(int cause, LONG osError, const char* fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : "") {}

BOOL CFileException::GetErrorMessage(char* buf, UINT size, UINT* helpContext) {
  if (helpContext) *helpContext = 0;
  return copy_message(buf, size, file_text(m_cause), &m_strFileName);
}

// Folds many system codes into few causes, so the step cannot be reversed: ERROR_FILE_EXISTS and
// ERROR_DIR_NOT_EMPTY both become accessDenied. Code that needs the exact reason must read
// m_lOsError, where ThrowOsError keeps the original code.
int CFileException::OsErrorToException(LONG osError) {
  switch (static_cast<DWORD>(osError)) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT: return hardIO;
    default: return genericException;
  }
}

// Returns normally for code 0, so a caller can pass a result on without testing it first. For
// ERROR_PATH_NOT_FOUND (3) the exception carries the cause badPath and m_lOsError 3.
void CFileException::ThrowOsError(LONG osError, const char* fileName) {
  if (osError != 0) throw new CFileException(OsErrorToException(osError), osError, fileName);
}

CArchiveException::CArchiveException(int cause, const char* fileName, const char* detail)
    : m_cause(cause), m_strFileName(fileName ? fileName : ""), m_strDetail(detail ? detail : "") {}

BOOL CArchiveException::GetErrorMessage(char* buf, UINT size, UINT* helpContext) {
  if (helpContext) *helpContext = 0;
  return copy_message(buf, size, archive_text(m_cause), &m_strFileName);
}

// Like the two functions below, this throws a pointer: a handler must catch CMemoryException* or a
// pointer to a base class, and the object lives until someone deletes it.
void AfxThrowMemoryException() { throw new CMemoryException(); }

void AfxThrowFileException(int cause, LONG osError, const char* fileName) {
  throw new CFileException(cause, osError, fileName);
}

void AfxThrowArchiveException(int cause, const char* fileName) { throw new CArchiveException(cause, fileName); }
