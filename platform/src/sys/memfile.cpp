// CMemFile: a CFile in memory.
#include <plat/sys/memfile.h>

#include <algorithm>
#include <cstring>

#include <plat/base/assert.h>

namespace {
// The largest value a 32-bit signed LONG holds, so that Seek can return any position it accepts.
constexpr int64_t kMaxPosition = 0x7FFFFFFF;
}

CMemFile::CMemFile(UINT /*growBytes*/) { m_hFile = hFileNull; }

CMemFile::CMemFile(const void* bytes, UINT size) {
  PLAT_ASSERT(bytes != nullptr || size == 0);
  const BYTE* b = static_cast<const BYTE*>(bytes);
  if (size != 0) m_bytes.assign(b, b + size);
}

CMemFile::CMemFile(std::string_view bytes) : CMemFile(bytes.data(), static_cast<UINT>(bytes.size())) {
  PLAT_ASSERT(bytes.size() <= static_cast<size_t>(kMaxPosition));
}

BOOL CMemFile::Open(const char* fileName, UINT /*openFlags*/, CFileException* error) {
  // A memory file has no name to open.
  if (error) {
    error->m_cause = CFileException::genericException;
    error->m_lOsError = static_cast<LONG>(ERROR_INVALID_PARAMETER);
    error->m_strFileName = fileName ? fileName : "";
  }
  return FALSE;
}

UINT CMemFile::Read(void* buffer, UINT count) {
  // Seek may leave the position beyond the end. Returning here also keeps the subtraction below
  // from wrapping. With 10 bytes, position 8 and count 5, the read is cut to 2.
  if (count == 0 || m_position >= m_bytes.size()) return 0;
  PLAT_ASSERT(buffer != nullptr);
  size_t n = std::min<size_t>(count, m_bytes.size() - m_position);
  std::memcpy(buffer, m_bytes.data() + m_position, n);
  m_position += n;
  return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  PLAT_ASSERT(buffer != nullptr);
  // Summed in 64 bits so the test itself can't overflow. Ending exactly at the limit is allowed.
  if (static_cast<int64_t>(m_position) + count > kMaxPosition) ThrowCause(CFileException::diskFull, ERROR_DISK_FULL);
  plat::translate_bad_alloc([&] {
    // Growing here also fills any gap left by an earlier Seek with zeros: size 4, position 10 and
    // a 2-byte write give size 12, with bytes 4 to 9 zero.
    if (m_position + count > m_bytes.size()) m_bytes.resize(m_position + count, 0);
  });
  std::memcpy(m_bytes.data() + m_position, buffer, count);
  m_position += count;
}

// The target is checked before m_position changes, so a refused seek leaves the position alone.
// Going past the end is accepted and does not change the length; only a later Write does.
LONG CMemFile::Seek(LONG offset, UINT from) {
  int64_t base = 0;
  switch (from) {
    case begin: base = 0; break;
    case current: base = static_cast<int64_t>(m_position); break;
    case end: base = static_cast<int64_t>(m_bytes.size()); break;
    default: ThrowCause(CFileException::badSeek, ERROR_INVALID_PARAMETER);
  }
  int64_t target = base + offset;
  if (target < 0 || target > kMaxPosition) ThrowCause(CFileException::badSeek, ERROR_INVALID_PARAMETER);
  m_position = static_cast<size_t>(target);
  return static_cast<LONG>(target);
}

DWORD CMemFile::GetLength() const { return static_cast<DWORD>(m_bytes.size()); }

DWORD CMemFile::GetPosition() const { return static_cast<DWORD>(m_position); }

void CMemFile::SetLength(DWORD newLength) {
  if (newLength > kMaxPosition) ThrowCause(CFileException::badSeek, ERROR_INVALID_PARAMETER);
  plat::translate_bad_alloc([&] { m_bytes.resize(newLength, 0); });
  // The position moves to the new end whether the file grew or shrank, so a caller that wants its
  // old place must seek back.
  m_position = newLength;
}

void CMemFile::Flush() {}

// Only rewinds. The bytes stay and can be read again from the start.
void CMemFile::Close() { m_position = 0; }

void CMemFile::Abort() { m_position = 0; }
