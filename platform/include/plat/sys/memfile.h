// CMemFile: a CFile held in memory. It starts empty or with a copy of given bytes, grows as it is
// written (bytes between the old end and a write beyond it are zero), and hands its bytes back. The
// same 32-bit limits as a file on disk: a Seek target beyond 2^31 - 1 is badSeek, a write that would
// make it longer is diskFull. Close keeps the bytes, so that a test can read back what was stored.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <plat/base/export.h>
#include <plat/sys/fs.h>

class PLAT_API CMemFile : public CFile {
 public:
  // Empty; growBytes is accepted for the framework's signature (growth is the vector's).
  explicit CMemFile(UINT growBytes = 1024);
  // A copy of size bytes, positioned at the start.
  CMemFile(const void* bytes, UINT size);
  explicit CMemFile(std::string_view bytes);

  BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;
  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  LONG Seek(LONG offset, UINT from) override;
  DWORD GetLength() const override;
  DWORD GetPosition() const override;
  void SetLength(DWORD newLength) override;
  void Flush() override;
  void Close() override;
  void Abort() override;

  const std::vector<BYTE>& bytes() const { return m_bytes; }
  std::string_view view() const {
    return {reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()};
  }

 private:
  std::vector<BYTE> m_bytes;
  size_t m_position = 0;
};
