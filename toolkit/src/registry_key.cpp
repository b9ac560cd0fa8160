/*
 * Wraps a single open registry key and reads, writes and deletes its string and DWORD values. Open
 * has to succeed first; on a closed object the value methods return false and leave the stored
 * error as it was. Registry calls leave their result in m_lastError, which GetLastErrorText turns
 * into readable text. The destructor closes the key.
 */
#include <toolkit/registry_key.h>

#include <plat/base/winerror.h>

#include <cstring>

namespace toolkit {

CRegistryKey::CRegistryKey() : m_key(nullptr), m_buffer{}, m_lastError(0) {}

CRegistryKey::~CRegistryKey() { Close(); }

HKEY CRegistryKey::OpenOrCreate(HKEY root, const char* path, REGSAM access) {
  HKEY key;
  m_lastError = static_cast<DWORD>(RegOpenKeyExA(root, path, 0, access, &key));
  if (m_lastError == ERROR_SUCCESS) return key;
  // Any failure to open leads here, not just a missing key. RegCreateKeyA takes no access mask, so
  // the requested access applies to the first attempt only.
  m_lastError = static_cast<DWORD>(RegCreateKeyA(root, path, &key));
  if (m_lastError == ERROR_SUCCESS) return key;
  return nullptr;
}

bool CRegistryKey::Open(HKEY root, const char* path, REGSAM access) {
  // An object holds one key at a time: Close must come before a second Open, otherwise the first
  // handle would leak.
  if (m_key) return false;
  m_key = OpenOrCreate(root, path, access);
  return static_cast<bool>(m_key);
}

void CRegistryKey::Close() {
  if (m_key) {
    RegCloseKey(m_key);
    m_key = nullptr;
  }
}

bool CRegistryKey::Exists(HKEY root, const char* path, REGSAM access) {
  HKEY key;
  m_lastError = static_cast<DWORD>(RegOpenKeyExA(root, path, 0, access, &key));
  if (m_lastError != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool CRegistryKey::GetString(const char* name, CString& out) {
  out.Empty();
  std::memset(m_buffer, 0, 4);
  if (!m_key) return false;
  DWORD size = kBufferSize;
  m_lastError = static_cast<DWORD>(
      RegQueryValueExA(m_key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(m_buffer), &size));
  if (m_lastError != ERROR_SUCCESS) return false;
  // Registry data need not end in a NUL, so the length is bounded first and then cut at the first
  // NUL. Stored bytes "ab" plus a terminator give size 3 and n = 2.
  size_t n = size < kBufferSize ? size : kBufferSize;
  const void* nul = std::memchr(m_buffer, 0, n);
  if (nul) n = static_cast<size_t>(static_cast<const char*>(nul) - m_buffer);
  out = CString(m_buffer, static_cast<int>(n));
  return true;
}

bool CRegistryKey::GetDWORD(const char* name, DWORD& out) {
  if (!m_key) return false;
  BYTE local[4];
  DWORD size = sizeof local;
  m_lastError = static_cast<DWORD>(RegQueryValueExA(m_key, name, nullptr, nullptr, local, &size));
  if (m_lastError != ERROR_SUCCESS) return false;
  // A two-byte value would be read without error but leave half of the local bytes unset, so it is
  // refused and the output stays untouched.
  if (size != sizeof local) {
    m_lastError = ERROR_INVALID_DATA;
    return false;
  }
  std::memcpy(&out, local, sizeof out);
  return true;
}

bool CRegistryKey::SetString(const char* name, const char* text) {
  if (!m_key) return false;
  if (!text) text = "";
  size_t n = std::strlen(text);
  // The terminator is stored too, so the longest accepted text has kBufferSize - 1 characters and
  // still fits the buffer GetString reads into.
  if (n >= kBufferSize) {
    m_lastError = ERROR_INVALID_PARAMETER;
    return false;
  }
  m_lastError = static_cast<DWORD>(
      RegSetValueExA(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(n + 1)));
  return m_lastError == ERROR_SUCCESS;
}

bool CRegistryKey::SetDWORD(const char* name, DWORD value) {
  if (!m_key) return false;
  m_lastError = static_cast<DWORD>(
      RegSetValueExA(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
  return m_lastError == ERROR_SUCCESS;
}

bool CRegistryKey::DeleteValue(const char* name) {
  if (!m_key) return false;
  m_lastError = static_cast<DWORD>(RegDeleteValueA(m_key, name));
  return m_lastError == ERROR_SUCCESS;
}

void CRegistryKey::GetLastErrorText(CString& out) {
  if (m_lastError == 0) m_lastError = GetLastError();
  out.Empty();
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and writes its address through the pointer
  // argument, hence the cast and the LocalFree below.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, m_lastError, 0x400, reinterpret_cast<char*>(&text), 0, nullptr);
  if (n > 0 && text) out = CString(text, static_cast<int>(n));
  if (text) LocalFree(text);
}

}  // namespace toolkit
