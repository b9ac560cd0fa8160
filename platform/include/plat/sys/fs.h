// Files: CFile and CStdioFile (text-mode reading), folder listing, file status, copy, delete and
// folder creation. Every path given here is a Windows path, mapped by plat::map_path (<plat/sys/path.h>):
// `\` or `/`, a configured drive letter, names found without regard to case, Windows-1252 names.
//
// Failures of the Win32-style functions set the thread's last error (GetLastError); CFile raises
// CFileException (thrown by pointer) with its cause and the Win32 code. Tests make operations fail
// through the hook in <plat/sys/fs_fault.h>.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <plat/base/export.h>
#include <plat/base/handles.h>
#include <plat/base/winerror.h>
#include <plat/base/wintypes.h>
#include <plat/mfc/cstring.h>
#include <plat/mfc/exceptions.h>
#include <plat/sys/fs_fault.h>
#include <plat/sys/path.h>

// ---------------------------------------------------------------------------------------------------
// CFile: an open file with a 32-bit position.
//
// Open flags: the access mode (modeRead, modeWrite, modeReadWrite), modeCreate (create, truncating
// unless modeNoTruncate), typeText/typeBinary (used by CStdioFile). Share modes and modeNoInherit are
// accepted and ignored: there is one user and no other writer; descriptors are always close-on-exec.
// A folder cannot be opened as a file (ERROR_ACCESS_DENIED).
//
// Positions and lengths are 32-bit as in the framework: Seek to a target below 0 or beyond 2^31 - 1
// raises badSeek and leaves the position alone; a file longer than 4 GiB - 1 raises badSeek from
// GetLength rather than answering a cut length.
//
// Read, Write, Seek, GetLength, GetPosition, SetLength, Flush, Close and Abort are virtual, so that
// an in-memory file (CMemFile) or a wrapper can stand in for a file on disk.
class PLAT_API CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
  static constexpr UINT hFileNull = 0xFFFFFFFFu;

  CFile();
  // Opens the file; a failure throws CFileException*.
  CFile(const char* fileName, UINT openFlags);
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  // Closes an open file without throwing (as Abort does).
  virtual ~CFile();

  // Opens the file; on failure answers FALSE and fills *error (cause, Win32 code, file name) if given.
  virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);

  // Bytes read, fewer than count only at the end (0 there).
  virtual UINT Read(void* buffer, UINT count);
  // Writes all count bytes; a short write raises diskFull.
  virtual void Write(const void* buffer, UINT count);
  // Moves the position; returns the new one.
  virtual LONG Seek(LONG offset, UINT from);
  void SeekToBegin() { Seek(0, begin); }
  DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
  virtual DWORD GetLength() const;
  virtual DWORD GetPosition() const;
  // Cuts or extends the file (new bytes are zero) and moves the position to the new end.
  virtual void SetLength(DWORD newLength);
  // Pushes written data to the disk.
  virtual void Flush();
  // Closes; an error is raised after the file is closed.
  virtual void Close();
  // Closes, ignoring every error; safe to call on a closed file.
  virtual void Abort();

  // The name given to Open, and its last component (after the last `\`, `/` or `:`).
  virtual CString GetFilePath() const;
  virtual CString GetFileName() const;

  // The POSIX path the name mapped to (empty when not open from a name).
  const std::string& posix_path() const { return m_posixPath; }

  // hFileNull when no file is open, else a value identifying the open file.
  UINT m_hFile = hFileNull;

 protected:
  // Raises CFileException for a Win32 code, naming this file.
  [[noreturn]] void ThrowWin32(DWORD code) const;
  [[noreturn]] void ThrowCause(int cause, DWORD code) const;

  int m_fd = -1;
  CString m_strFileName;
  std::string m_posixPath;
};

namespace plat {

// Text-mode reading over any CFile, as the C runtime reads a file opened in text mode: CR LF becomes LF
// (also when CR and LF fall on the two sides of the internal buffer's boundary); a lone CR is kept;
// the byte 0x1A ends the file. buffer_size (at least 1) is the size of the internal raw buffer: tests and
// the fuzzer make it small so that lines cross it. The reader reads the source from its current
// position; bytes it has buffered and not handed out are unread_count().
class PLAT_API TextModeReader {
 public:
  static constexpr UINT kDefaultBufferSize = 4096;

  // base_read: read with CFile::Read itself rather than the source's override (CStdioFile reads its own
  // bytes through the reader, and its Read override is the reader's).
  explicit TextModeReader(CFile& source, UINT buffer_size = kDefaultBufferSize, bool base_read = false);

  // Up to count converted bytes; fewer only at the end.
  UINT Read(void* buffer, UINT count);
  // One line without its LF; false at the end with nothing read. A last line without LF is a line.
  bool ReadLine(std::string& line);
  // As fgets: at most max - 1 bytes, stopping after a LF (kept), then a NUL. Null at the end with nothing
  // read, and for max 0 or a null buffer.
  char* ReadLine(char* buffer, UINT max);

  // Forgets buffered bytes and the end mark (after the source's position moved).
  void Reset();
  // Only with nothing buffered (after Reset, or before the first read).
  void set_buffer_size(UINT buffer_size);
  // false: bytes pass unconverted (CR LF kept, 0x1A an ordinary byte), for binary-mode line reading.
  void set_text_mode(bool text) { text_ = text; }
  // Raw bytes taken from the source and not yet handed out.
  UINT unread_count() const { return static_cast<UINT>(end_ - pos_); }
  bool at_end_mark() const { return eof_; }

 private:
  // Next converted byte, or -1 at the end.
  int Next();
  bool Fill();

  CFile* source_;
  bool base_read_;
  std::vector<char> buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;  // the source's end or a 0x1A was reached
  bool text_ = true;
};

}  // namespace plat

// CStdioFile: a CFile read in text mode unless typeBinary is given. In text mode Read and ReadString
// convert as plat::TextModeReader does; in binary mode nothing is converted (ReadString still splits
// lines at LF). Writing goes through
// unconverted in both modes (no module writes text mode yet).
class PLAT_API CStdioFile : public CFile {
 public:
  CStdioFile();
  CStdioFile(const char* fileName, UINT openFlags);

  BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;
  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  LONG Seek(LONG offset, UINT from) override;
  DWORD GetPosition() const override;
  void SetLength(DWORD newLength) override;
  void Close() override;
  void Abort() override;

  // The line without its LF; FALSE at the end with nothing read.
  BOOL ReadString(CString& line);
  // The line with its LF, at most max - 1 bytes and a NUL; null at the end.
  char* ReadString(char* buffer, UINT max);

  // Size of the internal read buffer (tests make it small to cross its boundary). Bytes read ahead are
  // given back to the file first.
  void set_text_buffer_size(UINT size);
  bool is_text_mode() const { return m_text; }

 private:
  // Drops read-ahead bytes, moving the file position back to the logical one.
  void DropReadAhead();
  plat::TextModeReader m_reader;
  bool m_text = true;
};

// ---------------------------------------------------------------------------------------------------
// File status and attributes.

inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// INVALID_FILE_ATTRIBUTES (and the last error) when missing. READONLY when the owner may not write,
// DIRECTORY for a folder, ARCHIVE for a file, NORMAL when no other applies.
PLAT_API DWORD GetFileAttributesA(const char* fileName);
// Only READONLY has an effect: set, every write permission goes; cleared, the owner may write again.
PLAT_API BOOL SetFileAttributesA(const char* fileName, DWORD attributes);

// Copies from -> to. failIfExists and the target exists: ERROR_FILE_EXISTS. A read-only target or a
// folder is refused with ERROR_ACCESS_DENIED. The bytes go to a scratch name in the target's folder,
// which is renamed over the target at the end, so a failed copy leaves no half file. The copy keeps
// the source's last-write time and read-only attribute.
PLAT_API BOOL CopyFileA(const char* existingFileName, const char* newFileName, BOOL failIfExists);
// Renames a file or folder; ERROR_ALREADY_EXISTS when the new name exists (nothing is replaced). A move
// across file systems fails with the OS's error.
PLAT_API BOOL MoveFileA(const char* existingFileName, const char* newFileName);
// Deletes a file; a read-only file or a folder is refused with ERROR_ACCESS_DENIED.
PLAT_API BOOL DeleteFileA(const char* fileName);
// ERROR_ALREADY_EXISTS when the name exists, ERROR_PATH_NOT_FOUND when the parent is missing. The
// security attributes are ignored.
PLAT_API BOOL CreateDirectoryA(const char* pathName, void* securityAttributes);
// The C runtime's form: 0, or -1 with errno EEXIST (17) or ENOENT (2) (other errno values as the OS says).
PLAT_API int _mkdir(const char* dirName);

namespace plat {

struct FileStatus {
  DWORD error = 0;            // 0, or the Win32 code why there is no status
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  uint64_t size = 0;          // bytes (0 for a folder)
  FILETIME last_write{};      // 100 ns units since 1601-01-01 UTC
};
PLAT_API FileStatus file_status(std::string_view fileName);

// (Unix seconds + 11644473600) x 10^7 + nanoseconds / 100.
PLAT_API FILETIME filetime_from_unix(int64_t seconds, int64_t nanoseconds);

// ---------------------------------------------------------------------------------------------------
// Folder listing. The pattern is a folder path and a last component with `*` and `?`, matched without
// regard to case on the Windows-1252 name; "." and ".." are never listed. Entries are sorted by the
// case-insensitive name, then by bytes. A name with characters outside Windows-1252 is listed with '?'
// for each such character (and logged). Errors: a missing folder ERROR_PATH_NOT_FOUND, nothing matching
// ERROR_FILE_NOT_FOUND.

struct FoundFile {
  std::string name;  // Windows-1252
  DWORD attributes = 0;
  uint64_t size = 0;
  FILETIME last_write{};
};

// Returns 0 and the entries, or the Win32 error (entries empty).
PLAT_API DWORD list_folder(std::string_view pattern, std::vector<FoundFile>& entries);

// Whether name matches a pattern of `*` and `?` without regard to case (Windows-1252 folding).
PLAT_API bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace plat

// ---------------------------------------------------------------------------------------------------
// Folder change watch (inotify). FindFirstChangeNotificationA watches one folder (subtree FALSE only;
// TRUE answers INVALID_CHANGE_HANDLE_VALUE with ERROR_INVALID_PARAMETER): filter bit 0x1 (file names) for
// files created, deleted and moved in or out, bit 0x10 (last write) for writes and closes after writing;
// other bits are ignored and a filter with neither answers ERROR_INVALID_PARAMETER. The path goes through
// plat::map_path; a missing folder or a file answers INVALID_CHANGE_HANDLE_VALUE with the last error set.
//
// WaitForSingleObject(handle, ms) looks without waiting (any ms counts as 0): WAIT_OBJECT_0 when a change
// came since the watch began or since the last FindNextChangeNotification, else WAIT_TIMEOUT; WAIT_FAILED
// for a handle that is not open. A change made before the look is never lost (the kernel queues it, and an
// overflowing queue counts as a change), and one look reports any number of changes once: the handle then
// stays signalled until FindNextChangeNotification re-arms it. Handles are not shared between threads.
inline constexpr DWORD FILE_NOTIFY_CHANGE_FILE_NAME = 0x1, FILE_NOTIFY_CHANGE_LAST_WRITE = 0x10;
inline constexpr DWORD WAIT_OBJECT_0 = 0, WAIT_TIMEOUT = 0x102, WAIT_FAILED = 0xFFFFFFFFu;
using HCHANGE = plat::Handle<struct ChangeNotificationTag>;
inline constexpr HCHANGE INVALID_CHANGE_HANDLE_VALUE = HCHANGE::from_u32(0xFFFFFFFFu);
PLAT_API HCHANGE FindFirstChangeNotificationA(const char* path, BOOL watchSubtree, DWORD filter);
PLAT_API BOOL FindNextChangeNotification(HCHANGE handle);
PLAT_API BOOL FindCloseChangeNotification(HCHANGE handle);
PLAT_API DWORD WaitForSingleObject(HCHANGE handle, DWORD milliseconds);

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// A search handle (a table index). Creation and access times are reported as the last-write time; names
// longer than MAX_PATH - 1 bytes are cut; the alternate (8.3) name is always empty.
using HFINDFILE = plat::Handle<struct FindFileTag>;
inline constexpr HFINDFILE INVALID_FIND_HANDLE_VALUE = HFINDFILE::from_u32(0xFFFFFFFFu);

// The first entry, or INVALID_FIND_HANDLE_VALUE with the last error set.
PLAT_API HFINDFILE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
// The next entry; FALSE with ERROR_NO_MORE_FILES after the last.
PLAT_API BOOL FindNextFileA(HFINDFILE find, WIN32_FIND_DATAA* data);
PLAT_API BOOL FindClose(HFINDFILE find);
