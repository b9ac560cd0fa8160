// CString: the framework's byte string, holding Windows-1252 text in a std::string.
//
// Lengths and indexes count bytes. Arguments out of range are clamped as the framework clamps them:
// Mid, Left and Right cut to what exists, Insert puts text before index 0 or after the end, Delete
// removes only what exists, and Find from a start at or past the end answers -1. An index outside the
// string for GetAt, SetAt or operator[] is a programming error that fails a PLAT_ASSERT in every build.
//
// Between GetBuffer and ReleaseBuffer only the returned buffer may be used; ReleaseBuffer(-1) takes the
// text up to the first NUL in the buffer (or the whole buffer when there is none).
//
// Compare is byte order, CompareNoCase compares the 1252 lower-case forms byte by byte, Collate and
// CollateNoCase use the layer's fixed collation table (plat/text/ansi.h), never the process locale.
#pragma once

#include <plat/base/export.h>
#include <plat/base/wintypes.h>
#include <plat/sys/module.h>
#include <plat/text/format.h>

#include <concepts>
#include <cstdarg>
#include <string>
#include <string_view>

using TCHAR = char;
using LPTSTR = char*;
using LPCTSTR = const char*;

class PLAT_API CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(const char* text);              // NOLINT: implicit as in the framework; null = empty
  CString(const unsigned char* text);     // NOLINT
  CString(const char* text, int length);  // exactly `length` bytes
  CString(char ch, int repeat = 1);       // NOLINT
  CString(const char16_t* text);          // NOLINT: UTF-16 converted to 1252
  explicit CString(std::string text) : m_s(std::move(text)) {}
  explicit CString(std::string_view text) : m_s(text) {}
  ~CString() = default;

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(const char* text);
  CString& operator=(const unsigned char* text);
  CString& operator=(char ch);
  CString& operator=(const char16_t* text);

  CString& operator+=(const CString& text);
  CString& operator+=(const char* text);
  CString& operator+=(char ch);

  // Size and access.
  int GetLength() const { return static_cast<int>(m_s.size()); }
  BOOL IsEmpty() const { return m_s.empty() ? TRUE : FALSE; }
  void Empty() { m_s.clear(); }
  char GetAt(int index) const;
  void SetAt(int index, char ch);
  template <std::integral I>
  char operator[](I index) const {
    check_index(static_cast<long long>(index));
    return m_s[static_cast<size_t>(index)];
  }
  operator const char*() const { return m_s.c_str(); }  // NOLINT: implicit as in the framework

  // Extraction (clamped).
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* charSet) const;
  CString SpanExcluding(const char* charSet) const;

  // Searching; -1 when not found.
  int Find(char ch) const { return Find(ch, 0); }
  int Find(char ch, int start) const;
  int Find(const char* sub) const { return Find(sub, 0); }
  int Find(const char* sub, int start) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* charSet) const;

  // Trimming: by default the blanks space, \t, \n, \v, \f and \r.
  CString& Trim();
  CString& Trim(char target);
  CString& Trim(const char* targets);
  CString& TrimLeft();
  CString& TrimLeft(char target);
  CString& TrimLeft(const char* targets);
  CString& TrimRight();
  CString& TrimRight(char target);
  CString& TrimRight(const char* targets);

  // Case and order (1252 tables).
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  int Compare(const char* other) const;
  int CompareNoCase(const char* other) const;
  int Collate(const char* other) const;
  int CollateNoCase(const char* other) const;

  // Editing; each returns what the framework returns.
  int Replace(char oldCh, char newCh);                    // count replaced
  int Replace(const char* oldText, const char* newText);  // count replaced; empty old text: 0
  int Remove(char ch);                                    // count removed
  int Insert(int index, char ch);                         // new length
  int Insert(int index, const char* text);                // new length
  int Delete(int index, int count = 1);                   // new length

  // Direct buffer access.
  char* GetBuffer(int minBufLength);
  char* GetBuffer() { return GetBuffer(0); }
  void ReleaseBuffer(int newLength = -1);
  char* GetBufferSetLength(int newLength);
  void FreeExtra() { m_s.shrink_to_fit(); }

  // Formatting (plat/text/format.h). As in the framework, the result ends at its first NUL byte.
  template <class... Args>
  void Format(const char* fmt, const Args&... args) {
    assign_formatted(plat::format(fmt, args...));
  }
  void FormatV(const char* fmt, va_list ap);
  void FormatV(const char* fmt, const plat::FormatArg* args, size_t count);

  // The whole string `id` of the string tables: the calling module's (the library or executable this
  // call is compiled into; the default argument is evaluated there), else the platform's. TRUE when
  // found; a missing id answers FALSE and leaves the string as it was.
  BOOL LoadString(UINT id, HMODULE caller = ::plat::this_module());

  // The bytes, for the layer's own code.
  const std::string& str() const { return m_s; }
  std::string_view view() const { return m_s; }

 private:
  void check_index(long long index) const;
  void assign_formatted(std::string text);

  std::string m_s;
};

PLAT_API CString operator+(const CString& a, const CString& b);
PLAT_API CString operator+(const CString& a, const char* b);
PLAT_API CString operator+(const char* a, const CString& b);
PLAT_API CString operator+(const CString& a, char b);
PLAT_API CString operator+(char a, const CString& b);

// Byte-order comparisons, as Compare.
inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
inline bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator<(const char* a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
inline bool operator>(const char* a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
inline bool operator<=(const char* a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }
inline bool operator>=(const char* a, const CString& b) { return b.Compare(a) <= 0; }
