// CRegistryKey: the component's one way to the registry. One object per use, on the stack: open one key,
// read or write some values, close it. No operation raises or shows anything: each failure answers false
// and leaves the Win32 code in the last error, which GetLastErrorText turns into text.
#pragma once

#include <plat/base/handles.h>
#include <plat/base/wintypes.h>
#include <plat/mfc/cobject.h>
#include <plat/mfc/cstring.h>
#include <plat/sys/registry.h>

namespace toolkit {

class CRegistryKey : public CObject {
 public:
  static constexpr DWORD kBufferSize = 4096;
  // The mask every user opens keys with (KEY_READ | KEY_WRITE).
  static constexpr REGSAM kAccess = 0x2001F;

  CRegistryKey();
  ~CRegistryKey() override;

  // Fails at once, changing nothing, when a key is open; else opens the key, creating it when missing.
  bool Open(HKEY root, const char* path, REGSAM access = kAccess);
  void Close();
  // Whether the key can be opened (opened and closed again; the own key is untouched).
  bool Exists(HKEY root, const char* path, REGSAM access = kAccess);

  // The value as text (up to its first zero byte or the end of the data, at most 4096 bytes); out is
  // empty on failure. A value over 4096 bytes fails (ERROR_MORE_DATA).
  bool GetString(const char* name, CString& out);
  // Exactly 4 stored bytes (any type) are read into out; any other size fails with ERROR_INVALID_DATA
  // (more data: ERROR_MORE_DATA) and out unchanged, as for a missing value.
  bool GetDWORD(const char* name, DWORD& out);
  // REG_SZ with its zero. A text of 4096 bytes or more could not be read back: refused with
  // ERROR_INVALID_PARAMETER, the stored value unchanged.
  bool SetString(const char* name, const char* text);
  bool SetDWORD(const char* name, DWORD value);
  // Removes one value; a missing value fails with ERROR_FILE_NOT_FOUND.
  bool DeleteValue(const char* name);

  // The system text of the last error (0: the thread's GetLastError first); empty for an unknown code.
  void GetLastErrorText(CString& out);

  HKEY key() const { return m_key; }
  DWORD last_error() const { return m_lastError; }

 private:
  HKEY OpenOrCreate(HKEY root, const char* path, REGSAM access);

  HKEY m_key;
  char m_buffer[kBufferSize];
  DWORD m_lastError;
};

}  // namespace toolkit
