// CFile over a POSIX descriptor, the text-mode reader and CStdioFile.
#include <plat/sys/fs.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <plat/base/assert.h>

#include "sys/fs_detail.h"

namespace {

// The largest offset Seek can hand back, since its result is a signed 32-bit LONG.
constexpr int64_t kMaxPosition = 0x7FFFFFFF;

// Throws a pointer to a heap object, as MFC does, so whoever catches it has to dispose of it.
[[noreturn]] void throw_file(int cause, DWORD code, const CString& name) {
  throw new CFileException(cause, static_cast<LONG>(code), name.IsEmpty() ? nullptr : static_cast<const char*>(name));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// CFile

CFile::CFile() = default;

CFile::CFile(const char* fileName, UINT openFlags) {
  // Open fills this local object and its cause and code go into the heap exception. A failed Open
  // leaves m_fd closed, so nothing leaks although the destructor does not run for a constructor
  // that throws.
  CFileException error;
  if (!CFile::Open(fileName, openFlags, &error))
    throw new CFileException(error.m_cause, error.m_lOsError, fileName);
}

// Abort rather than Close, because Close can throw and a destructor must not.
CFile::~CFile() { CFile::Abort(); }

void CFile::ThrowWin32(DWORD code) const {
  throw_file(CFileException::OsErrorToException(static_cast<LONG>(code)), code, m_strFileName);
}

void CFile::ThrowCause(int cause, DWORD code) const { throw_file(cause, code, m_strFileName); }

// Closes a file that is still open, maps the name, tests what Windows would refuse, and only then
// opens the descriptor. The members that mark the file as open are set last, so each failure path
// leaves the object closed.
BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
  if (m_fd >= 0) Abort();
  const char* name = fileName ? fileName : "";
  m_strFileName = name;
  m_posixPath.clear();
  // Each refusal goes through here: the caller's error object, if given, gets the cause, the code
  // and the name, while the file's own name is cleared.
  auto fail = [&](DWORD code) -> BOOL {
    if (error) {
      error->m_cause = CFileException::OsErrorToException(static_cast<LONG>(code));
      error->m_lOsError = static_cast<LONG>(code);
      error->m_strFileName = name;
    }
    m_strFileName.Empty();
    return FALSE;
  };
  plat::MappedPath mapped = plat::map_path(name);
  if (mapped.error != 0) return fail(mapped.error);

  // The low two bits hold the access mode; of their four values, 3 names no mode and is refused.
  UINT access = openFlags & 0x3;
  if (access == 0x3) return fail(ERROR_INVALID_PARAMETER);
  int flags = O_CLOEXEC;
  flags |= access == modeRead ? O_RDONLY : (access == modeWrite ? O_WRONLY : O_RDWR);
  bool writing = access != modeRead;
  if (openFlags & modeCreate) {
    flags |= O_CREAT;
    // Without modeNoTruncate an existing file is emptied by the open call itself, so every check
    // that may refuse the file has to come before it.
    if (!(openFlags & modeNoTruncate)) flags |= O_TRUNC;
  }
  // Windows refuses to open a folder as a file, and to write a read-only file (even for the
  // administrator, where POSIX lets root write anything).
  struct stat st {};
  // A failing stat is not an error here: the file may be about to be created, and otherwise open
  // reports the reason itself.
  if (::stat(mapped.path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
    if (writing && !(st.st_mode & S_IWUSR)) return fail(ERROR_ACCESS_DENIED);
  }
  if (int injected = plat::fsdetail::injected_errno(plat::FsOp::Open, mapped.path))
    return fail(plat::fsdetail::win32_from_errno_at(injected, plat::IoKind::Other, mapped.path));
  int fd;
  do {
    fd = ::open(mapped.path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(plat::fsdetail::win32_from_errno_at(errno, plat::IoKind::Other, mapped.path));
  // Checked again on the descriptor, because the path may have come to name a folder between the
  // stat and the open.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(ERROR_ACCESS_DENIED);
  }
  m_fd = fd;
  m_hFile = static_cast<UINT>(fd);
  m_posixPath = std::move(mapped.path);
  return TRUE;
}

// Keeps reading until count bytes have arrived or the file ends, so a short result means the end.
// If the system delivers 60 and then 40 of 100 bytes asked for, the caller still gets 100 in one
// call. TextModeReader::Read relies on this.
UINT CFile::Read(void* buffer, UINT count) {
  if (m_fd < 0) ThrowWin32(ERROR_INVALID_HANDLE);
  if (count == 0) return 0;
  PLAT_ASSERT(buffer != nullptr);
  if (int injected = plat::fsdetail::injected_errno(plat::FsOp::Read, m_posixPath))
    ThrowWin32(plat::win32_from_errno(injected, plat::IoKind::Read));
  char* out = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < count) {
    ssize_t n = ::read(m_fd, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A descriptor opened write-only: Windows says access denied.
      ThrowWin32(errno == EBADF ? ERROR_ACCESS_DENIED : plat::win32_from_errno(errno, plat::IoKind::Read));
    }
    if (n == 0) break;
    done += static_cast<UINT>(n);
  }
  return done;
}

// Returns only when the whole block is written; a partial write continues from done. When it
// throws, the first part of the block may already be in the file.
void CFile::Write(const void* buffer, UINT count) {
  if (m_fd < 0) ThrowWin32(ERROR_INVALID_HANDLE);
  if (count == 0) return;
  PLAT_ASSERT(buffer != nullptr);
  if (int injected = plat::fsdetail::injected_errno(plat::FsOp::Write, m_posixPath))
    ThrowWin32(plat::win32_from_errno(injected, plat::IoKind::Write));
  const char* in = static_cast<const char*>(buffer);
  UINT done = 0;
  while (done < count) {
    ssize_t n = ::write(m_fd, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowWin32(errno == EBADF ? ERROR_ACCESS_DENIED : plat::win32_from_errno(errno, plat::IoKind::Write));
    }
    // Zero bytes accepted for a non-empty request counts as a full disk; simply going round again
    // could loop without end.
    if (n == 0) ThrowCause(CFileException::diskFull, ERROR_DISK_FULL);
    done += static_cast<UINT>(n);
  }
}

// Turns each origin into an absolute offset in 64 bits, so the sum cannot overflow before it is
// checked. In a 100-byte file, Seek(-10, end) goes to 90, while Seek(-10, begin) throws badSeek
// and leaves the position alone. A target past the end of the file is allowed.
LONG CFile::Seek(LONG offset, UINT from) {
  if (m_fd < 0) ThrowWin32(ERROR_INVALID_HANDLE);
  int64_t base = 0;
  switch (from) {
    case begin: base = 0; break;
    case current: base = static_cast<int64_t>(GetPosition()); break;
    case end: base = static_cast<int64_t>(GetLength()); break;
    default: ThrowCause(CFileException::badSeek, ERROR_INVALID_PARAMETER);
  }
  int64_t target = base + offset;
  if (target < 0 || target > kMaxPosition) ThrowCause(CFileException::badSeek, ERROR_INVALID_PARAMETER);
  if (::lseek(m_fd, static_cast<off_t>(target), SEEK_SET) < 0)
    ThrowWin32(plat::win32_from_errno(errno, plat::IoKind::Other));
  return static_cast<LONG>(target);
}

DWORD CFile::GetLength() const {
  if (m_fd < 0) ThrowWin32(ERROR_INVALID_HANDLE);
  struct stat st {};
  if (::fstat(m_fd, &st) != 0) ThrowWin32(plat::win32_from_errno(errno, plat::IoKind::Read));
  // The length must fit an unsigned 32-bit DWORD, so it may be up to twice as large as what Seek
  // can reach.
  if (st.st_size > static_cast<off_t>(0xFFFFFFFFu)) ThrowCause(CFileException::badSeek, ERROR_INVALID_DATA);
  return static_cast<DWORD>(st.st_size);
}

DWORD CFile::GetPosition() const {
  if (m_fd < 0) ThrowWin32(ERROR_INVALID_HANDLE);
  off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
  if (pos < 0) ThrowWin32(plat::win32_from_errno(errno, plat::IoKind::Other));
  if (pos > static_cast<off_t>(0xFFFFFFFFu)) ThrowCause(CFileException::badSeek, ERROR_INVALID_DATA);
  return static_cast<DWORD>(pos);
}

// The limit is that of Seek, which is called at the end with the same value and would otherwise
// refuse it after the file had already changed.
void CFile::SetLength(DWORD newLength) {
  if (m_fd < 0) ThrowWin32(ERROR_INVALID_HANDLE);
  if (newLength > kMaxPosition) ThrowCause(CFileException::badSeek, ERROR_INVALID_PARAMETER);
  if (int injected = plat::fsdetail::injected_errno(plat::FsOp::SetLength, m_posixPath))
    ThrowWin32(plat::win32_from_errno(injected, plat::IoKind::Write));
  // ftruncate reports a descriptor that is not open for writing as EINVAL or EBADF, hence access
  // denied for both.
  if (::ftruncate(m_fd, static_cast<off_t>(newLength)) != 0)
    ThrowWin32(errno == EINVAL || errno == EBADF ? ERROR_ACCESS_DENIED
                                                 : plat::win32_from_errno(errno, plat::IoKind::Write));
  // ftruncate leaves the position where it was; this puts it at the new end of the file.
  Seek(static_cast<LONG>(newLength), begin);
}

void CFile::Flush() {
  if (m_fd < 0) return;
  if (int injected = plat::fsdetail::injected_errno(plat::FsOp::Flush, m_posixPath))
    ThrowWin32(plat::win32_from_errno(injected, plat::IoKind::Write));
  // EINVAL: a descriptor that cannot be synchronised (a pipe, a terminal) has nothing to push.
  if (::fdatasync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
    ThrowWin32(plat::win32_from_errno(errno, plat::IoKind::Write));
}

// Marks the object closed before anything can throw. A second Close then does nothing, and the
// destructor cannot close a descriptor number that has since been given to another file.
void CFile::Close() {
  if (m_fd < 0) return;
  int fd = m_fd;
  m_fd = -1;
  m_hFile = hFileNull;
  // The hook runs before ::close so that it cannot disturb the errno read afterwards. The
  // descriptor is closed even when a failure is injected.
  int injected = plat::fsdetail::injected_errno(plat::FsOp::Close, m_posixPath);
  int rc = ::close(fd);
  // EINTR is not reported and the close is not repeated: Linux has released the descriptor by
  // then, and a second close could hit a number already reused.
  int err = injected ? injected : (rc != 0 && errno != EINTR ? errno : 0);
  if (err) ThrowWin32(plat::win32_from_errno(err, plat::IoKind::Write));
}

// Drops the descriptor and ignores any error from close, so it does not throw; the destructor and
// a repeated Open depend on that.
void CFile::Abort() {
  if (m_fd < 0) return;
  ::close(m_fd);
  m_fd = -1;
  m_hFile = hFileNull;
}

CString CFile::GetFilePath() const { return m_strFileName; }

// The name starts after the last backslash, slash or colon, so "C:a.txt" gives "a.txt" and a path
// ending in a separator gives an empty name.
CString CFile::GetFileName() const {
  const char* path = m_strFileName;
  const char* last = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') last = p + 1;
  return CString(last);
}

// ---------------------------------------------------------------------------------------------------
// Text-mode reader

namespace plat {

// A size of 0 becomes 1, since a zero-byte read would look like the end of the file to Fill. With
// base_read the reader calls CFile::Read directly; CStdioFile needs that, because its own Read
// calls the reader and would recurse.
TextModeReader::TextModeReader(CFile& source, UINT buffer_size, bool base_read)
    : source_(&source), base_read_(base_read), buf_(buffer_size == 0 ? 1 : buffer_size) {}

void TextModeReader::set_buffer_size(UINT buffer_size) {
  // Bytes still buffered would be lost here although the source has already moved past them.
  PLAT_ASSERT_MSG(pos_ == end_, "buffer size changed with bytes buffered");
  buf_.assign(buffer_size == 0 ? 1 : buffer_size, 0);
  pos_ = end_ = 0;
}

// Forgets the buffered bytes without moving the source back; a caller that still needs them must
// seek, as DropReadAhead does.
void TextModeReader::Reset() {
  pos_ = end_ = 0;
  eof_ = false;
}

// Call it only with an empty buffer, because it overwrites what is there. A read of 0 bytes sets
// eof_, which holds until Reset, so a file that grows later is not noticed before then.
bool TextModeReader::Fill() {
  if (eof_) return false;
  UINT size = static_cast<UINT>(buf_.size());
  UINT n = base_read_ ? source_->CFile::Read(buf_.data(), size) : source_->Read(buf_.data(), size);
  pos_ = 0;
  end_ = n;
  if (n == 0) eof_ = true;
  return n != 0;
}

// Gives the next byte as 0 to 255, or -1 at the end. In text mode CR LF becomes one LF and a lone
// CR stays: "a\r\nb" comes out as 'a', '\n', 'b', -1.
int TextModeReader::Next() {
  if (pos_ == end_ && !Fill()) return -1;
  unsigned char c = static_cast<unsigned char>(buf_[pos_]);
  if (!text_) {
    ++pos_;
    return c;
  }
  if (c == 0x1A) {
    // End of the text: the byte stays unread, so every later call stops here too.
    eof_ = true;
    return -1;
  }
  ++pos_;
  if (c != '\r') return c;
  // CR: look at the next byte, which may be in the next buffer load.
  if (pos_ == end_ && !Fill()) return '\r';
  if (buf_[pos_] == '\n') {
    ++pos_;
    return '\n';
  }
  // The byte after a lone CR has not been consumed, so "\r\r\n" gives '\r' and then '\n'.
  return '\r';
}

// In text mode count applies to the bytes after conversion: asking for 2 from "a\r\n" consumes
// three bytes and returns 'a' and '\n'.
UINT TextModeReader::Read(void* buffer, UINT count) {
  if (count == 0) return 0;
  PLAT_ASSERT(buffer != nullptr);
  char* out = static_cast<char*>(buffer);
  UINT n = 0;
  if (!text_) {
    // Unconverted: the buffered bytes, then straight from the source.
    UINT take = static_cast<UINT>(std::min<size_t>(end_ - pos_, count));
    std::memcpy(out, buf_.data() + pos_, take);
    pos_ += take;
    n = take;
    if (n < count && !eof_) {
      UINT got = base_read_ ? source_->CFile::Read(out + n, count - n) : source_->Read(out + n, count - n);
      // The source's Read gives fewer bytes than asked only at the end, so a short count settles
      // it without another call.
      if (got < count - n) eof_ = true;
      n += got;
    }
    return n;
  }
  while (n < count) {
    int c = Next();
    if (c < 0) break;
    out[n++] = static_cast<char>(c);
  }
  return n;
}

// Gives the line without its LF. A last line with no LF still counts, and an empty line is true
// with empty text: "a\n\nb" yields "a", "", "b" and then false.
bool TextModeReader::ReadLine(std::string& line) {
  line.clear();
  int c = Next();
  if (c < 0) return false;
  while (c >= 0 && c != '\n') {
    line += static_cast<char>(c);
    c = Next();
  }
  return true;
}

// Works like fgets: the LF is kept and a long line comes in pieces. With max 4, "abcdef\n" gives
// "abc", "def" and "\n" in three calls.
char* TextModeReader::ReadLine(char* buffer, UINT max) {
  if (!buffer || max == 0) return nullptr;
  if (max == 1) {
    // Room for the NUL only: nothing is consumed, as fgets does; null at the end.
    bool more = !(eof_ && pos_ == end_) && (pos_ < end_ || Fill()) &&
                !(text_ && static_cast<unsigned char>(buf_[pos_]) == 0x1A);
    if (!more) return nullptr;
    buffer[0] = '\0';
    return buffer;
  }
  UINT n = 0;
  while (n < max - 1) {
    int c = Next();
    if (c < 0) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  // Nothing was read, so this is the end; the caller's buffer has not been touched.
  if (n == 0) return nullptr;
  buffer[n] = '\0';
  return buffer;
}

}  // namespace plat

// ---------------------------------------------------------------------------------------------------
// CStdioFile

CStdioFile::CStdioFile() : m_reader(*this, plat::TextModeReader::kDefaultBufferSize, true) {}

// The delegated constructor has finished by the time Open runs, so the destructor does run if this
// throws.
CStdioFile::CStdioFile(const char* fileName, UINT openFlags) : CStdioFile() {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) throw new CFileException(error.m_cause, error.m_lOsError, fileName);
}

// Clears read-ahead left from an earlier file, which would otherwise be served as the start of the
// new one. Text mode applies unless typeBinary is given, and both type flags are removed before
// CFile sees them.
BOOL CStdioFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
  m_reader.Reset();
  m_text = !(openFlags & typeBinary);
  m_reader.set_text_mode(m_text);
  return CFile::Open(fileName, openFlags & ~static_cast<UINT>(typeText | typeBinary), error);
}

// Moves the descriptor back to where the caller believes it is. If 4096 bytes were loaded and 100
// handed out, it goes back 3996. The count has to be taken before Reset, which sets it to zero.
void CStdioFile::DropReadAhead() {
  UINT unread = m_reader.unread_count();
  m_reader.Reset();
  if (unread != 0 && m_fd >= 0 && ::lseek(m_fd, -static_cast<off_t>(unread), SEEK_CUR) < 0)
    ThrowWin32(plat::win32_from_errno(errno, plat::IoKind::Other));
}

void CStdioFile::set_text_buffer_size(UINT size) {
  // Empties the reader first, which set_buffer_size asserts.
  DropReadAhead();
  m_reader.set_buffer_size(size);
}

UINT CStdioFile::Read(void* buffer, UINT count) {
  if (m_fd < 0) ThrowWin32(ERROR_INVALID_HANDLE);
  return m_reader.Read(buffer, count);
}

void CStdioFile::Write(const void* buffer, UINT count) {
  // Without this the data would land after the bytes read ahead instead of at the caller's
  // position.
  DropReadAhead();
  CFile::Write(buffer, count);
}

LONG CStdioFile::Seek(LONG offset, UINT from) {
  // A seek from the current position is worked out from the descriptor, so the read-ahead must be
  // given back first.
  DropReadAhead();
  return CFile::Seek(offset, from);
}

// The descriptor stands after the whole buffer load; taking off the unread bytes gives the
// caller's position. It counts raw file bytes, so a converted CR LF moves it by two.
DWORD CStdioFile::GetPosition() const { return CFile::GetPosition() - m_reader.unread_count(); }

void CStdioFile::SetLength(DWORD newLength) {
  DropReadAhead();
  CFile::SetLength(newLength);
}

void CStdioFile::Close() {
  // A plain Reset is enough: the descriptor is going away, so there is no position to restore.
  m_reader.Reset();
  CFile::Close();
}

void CStdioFile::Abort() {
  m_reader.Reset();
  CFile::Abort();
}

// At the end of the file line is set to empty and the result is FALSE; an empty line also gives
// empty text, but TRUE.
BOOL CStdioFile::ReadString(CString& line) {
  if (m_fd < 0) ThrowWin32(ERROR_INVALID_HANDLE);
  std::string text;
  bool got = m_reader.ReadLine(text);
  line = CString(std::move(text));
  return got ? TRUE : FALSE;
}

char* CStdioFile::ReadString(char* buffer, UINT max) {
  if (m_fd < 0) ThrowWin32(ERROR_INVALID_HANDLE);
  return m_reader.ReadLine(buffer, max);
}
