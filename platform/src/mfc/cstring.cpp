/*
 * Wraps a byte string, m_s, whose positions and lengths are passed as int. Null text pointers are
 * turned into empty text by c_view and from_wide before they reach std::string. The slicing,
 * inserting and deleting methods clamp positions and counts into range, while GetAt and SetAt
 * assert on a bad index. Wide text is converted to code page 1252 on the way in. Callers that
 * write through GetBuffer must call ReleaseBuffer afterwards, as only that call brings the length
 * back in line with the text.
 */
#include <plat/base/assert.h>
#include <plat/mfc/cstring.h>
#include <plat/res/resources.h>
#include <plat/text/ansi.h>
#include <plat/text/codepage.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kBlanks = " \t\n\v\f\r";

// Clamps `value` to [low, high].
int clamp_int(long long value, int low, int high) {
  // std::clamp needs low <= high; callers pass 0 and a length or a remainder of one. The result
  // lies between two ints, so the narrowing cast loses nothing.
  return static_cast<int>(std::clamp<long long>(value, low, high));
}

std::string from_wide(const char16_t* text) {
  return text == nullptr ? std::string()
                         : plat::utf16_to_cp1252(std::u16string_view(text, plat::wide_length(text)));
}

// A string_view must not be built from a null pointer alone, so null becomes the empty view. The
// view borrows the text and must not outlive it or any change to it.
std::string_view c_view(const char* text) {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

}  // namespace

CString::CString(const char* text) : m_s(c_view(text)) {}
CString::CString(const unsigned char* text) : CString(reinterpret_cast<const char*>(text)) {}

// The length is taken as given, so NUL bytes inside the text are kept. Null is accepted only
// together with length 0.
CString::CString(const char* text, int length) {
  PLAT_ASSERT(length >= 0);
  PLAT_ASSERT(text != nullptr || length == 0);
  if (length > 0) m_s.assign(text, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat) {
  // A negative repeat cast to size_t would ask for an enormous string; zero and below give an
  // empty one.
  if (repeat > 0) m_s.assign(static_cast<size_t>(repeat), ch);
}

CString::CString(const char16_t* text) : m_s(from_wide(text)) {}

CString& CString::operator=(const char* text) {
  m_s.assign(c_view(text));  // safe when text points into this string
  return *this;
}

CString& CString::operator=(const unsigned char* text) { return *this = reinterpret_cast<const char*>(text); }

CString& CString::operator=(char ch) {
  m_s.assign(1, ch);
  return *this;
}

CString& CString::operator=(const char16_t* text) {
  m_s = from_wide(text);
  return *this;
}

CString& CString::operator+=(const CString& text) {
  m_s += text.m_s;
  return *this;
}

CString& CString::operator+=(const char* text) {
  m_s += c_view(text);
  return *this;
}

CString& CString::operator+=(char ch) {
  m_s += ch;
  return *this;
}

void CString::check_index(long long index) const {
  // The index is tested while still signed, before callers cast it to size_t. For "abc", 0 to 2
  // pass and 3, the position of the terminator, fails.
  PLAT_ASSERT_MSG(index >= 0 && index < static_cast<long long>(m_s.size()), "CString index out of range");
}

char CString::GetAt(int index) const {
  check_index(index);
  return m_s[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch) {
  check_index(index);
  m_s[static_cast<size_t>(index)] = ch;
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// A negative start moves to 0 without shortening the count. On "hello", Mid(3, 10) gives from = 3,
// n = 2 and "lo"; Mid(-2, 3) gives "hel".
CString CString::Mid(int first, int count) const {
  const int len = GetLength();
  const int from = clamp_int(first, 0, len);
  const int n = clamp_int(count, 0, len - from);
  return CString(m_s.substr(static_cast<size_t>(from), static_cast<size_t>(n)));
}

CString CString::Left(int count) const {
  return CString(m_s.substr(0, static_cast<size_t>(clamp_int(count, 0, GetLength()))));
}

CString CString::Right(int count) const {
  // With n held to the length, the subtraction below cannot wrap below zero; Right(10) of "abc"
  // starts at 0 and returns it all.
  const int n = clamp_int(count, 0, GetLength());
  return CString(m_s.substr(m_s.size() - static_cast<size_t>(n)));
}

CString CString::SpanIncluding(const char* charSet) const {
  // npos means every byte is in the set, and substr then takes the whole string. An empty or null
  // set gives an empty result.
  const size_t n = m_s.find_first_not_of(c_view(charSet));
  return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* charSet) const {
  // Here an empty or null set finds nothing, so n is npos and the whole string comes back, the
  // reverse of SpanIncluding.
  const size_t n = m_s.find_first_of(c_view(charSet));
  return CString(m_s.substr(0, n));
}

int CString::Find(char ch, int start) const {
  if (start >= GetLength()) return -1;
  const size_t at = m_s.find(ch, static_cast<size_t>(std::max(start, 0)));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* sub, int start) const {
  if (start > GetLength()) return -1;  // an empty text is found at the end itself
  const size_t at = m_s.find(c_view(sub), static_cast<size_t>(std::max(start, 0)));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
  const size_t at = m_s.rfind(ch);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* charSet) const {
  const std::string_view set = c_view(charSet);
  if (set.empty()) return -1;
  const size_t at = m_s.find_first_of(set);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

// Cutting the right end first leaves fewer bytes for the left erase to move; the result is the
// same in either order.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char target) { return TrimRight(target).TrimLeft(target); }
CString& CString::Trim(const char* targets) { return TrimRight(targets).TrimLeft(targets); }
CString& CString::TrimLeft() { return TrimLeft(kBlanks); }
CString& CString::TrimRight() { return TrimRight(kBlanks); }

CString& CString::TrimLeft(char target) {
  // When every byte is the target the search gives npos, which min turns into the full length, so
  // the string becomes empty.
  m_s.erase(0, std::min(m_s.find_first_not_of(target), m_s.size()));
  return *this;
}

CString& CString::TrimLeft(const char* targets) {
  m_s.erase(0, std::min(m_s.find_first_not_of(c_view(targets)), m_s.size()));
  return *this;
}

CString& CString::TrimRight(char target) {
  const size_t last = m_s.find_last_not_of(target);
  m_s.erase(last == std::string::npos ? 0 : last + 1);
  return *this;
}

CString& CString::TrimRight(const char* targets) {
  // An empty set matches nothing, so last is the final byte and the erase removes nothing. For "ab
  // " with blanks, last is 1 and the erase starts at 2.
  const size_t last = m_s.find_last_not_of(c_view(targets));
  m_s.erase(last == std::string::npos ? 0 : last + 1);
  return *this;
}

CString& CString::MakeUpper() {
  // Without the cast to unsigned char, bytes from 0x80 up would be negative wherever char is
  // signed.
  for (char& c : m_s) c = static_cast<char>(plat::ansi_upper(static_cast<unsigned char>(c)));
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : m_s) c = static_cast<char>(plat::ansi_lower(static_cast<unsigned char>(c)));
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_s.begin(), m_s.end());
  return *this;
}

// The comparisons look at the text up to its first NUL, as the framework's do.
int CString::Compare(const char* other) const { return plat::compare_bytes(m_s.c_str(), c_view(other)); }
int CString::CompareNoCase(const char* other) const {
  return plat::compare_no_case(m_s.c_str(), c_view(other));
}
int CString::Collate(const char* other) const { return plat::collate(m_s.c_str(), c_view(other)); }
int CString::CollateNoCase(const char* other) const {
  return plat::collate_no_case(m_s.c_str(), c_view(other));
}

int CString::Replace(char oldCh, char newCh) {
  // Without this test the loop would count matches although the text stays the same.
  if (oldCh == newCh) return 0;
  int count = 0;
  for (char& c : m_s) {
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  }
  return count;
}

int CString::Replace(const char* oldText, const char* newText) {
  const std::string from(c_view(oldText));  // copies: either text may point into this string
  const std::string to(c_view(newText));
  // An empty search text would match at pos forever, since pos advances by from.size().
  if (from.empty()) return 0;
  int count = 0;
  std::string out;
  size_t pos = 0;
  // The search runs over the old text and resumes after each match, so inserted text is not
  // searched again. Replacing "aa" by "b" in "aaa" matches at 0, resumes at 2, appends the tail
  // "a" and gives "ba" with count 1.
  for (size_t at; (at = m_s.find(from, pos)) != std::string::npos; pos = at + from.size()) {
    out.append(m_s, pos, at - pos);
    out += to;
    ++count;
  }
  if (count == 0) return 0;
  out.append(m_s, pos, std::string::npos);
  m_s = std::move(out);
  return count;
}

int CString::Remove(char ch) {
  const auto end = std::remove(m_s.begin(), m_s.end(), ch);
  // The count has to be taken before the erase, which invalidates both iterators.
  const int count = static_cast<int>(m_s.end() - end);
  m_s.erase(end, m_s.end());
  return count;
}

int CString::Insert(int index, char ch) {
  // A negative index inserts at the front and one past the end appends.
  m_s.insert(static_cast<size_t>(clamp_int(index, 0, GetLength())), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const char* text) {
  // Copied first, as text may point into the bytes that the insert moves.
  const std::string copy(c_view(text));
  m_s.insert(static_cast<size_t>(clamp_int(index, 0, GetLength())), copy);
  return GetLength();
}

int CString::Delete(int index, int count) {
  const int from = clamp_int(index, 0, GetLength());
  // Limited to what is left after from: Delete(3, 10) on "hello" removes 2 bytes and returns 3. A
  // negative count removes nothing.
  const int n = clamp_int(count, 0, GetLength() - from);
  m_s.erase(static_cast<size_t>(from), static_cast<size_t>(n));
  return GetLength();
}

// Only grows the string, filling with NULs that count as length until ReleaseBuffer. For "abc",
// GetBuffer(10) makes the length 10, and ReleaseBuffer with a negative length finds the first NUL
// and restores 3. The pointer is good only until the string is next resized or reassigned.
char* CString::GetBuffer(int minBufLength) {
  PLAT_ASSERT(minBufLength >= 0);
  if (static_cast<size_t>(minBufLength) > m_s.size()) m_s.resize(static_cast<size_t>(minBufLength));
  return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    // The scan is bounded by the size, so a buffer filled completely without a NUL keeps its full
    // length.
    m_s.resize(strnlen(m_s.data(), m_s.size()));
  } else {
    PLAT_ASSERT_MSG(static_cast<size_t>(newLength) <= m_s.size(), "ReleaseBuffer length beyond the buffer");
    m_s.resize(static_cast<size_t>(newLength));
  }
}

// Unlike GetBuffer this also shrinks, cutting off text beyond newLength.
char* CString::GetBufferSetLength(int newLength) {
  PLAT_ASSERT(newLength >= 0);
  m_s.resize(static_cast<size_t>(newLength));
  return m_s.data();
}

// Cuts the result at its first NUL. The text arrives as a finished separate string, so format
// arguments that point into this string stay readable until formatting is done.
void CString::assign_formatted(std::string text) {
  text.resize(strnlen(text.data(), text.size()));
  m_s = std::move(text);
}

void CString::FormatV(const char* fmt, va_list ap) { assign_formatted(plat::vformat_va(fmt, ap)); }

void CString::FormatV(const char* fmt, const plat::FormatArg* args, size_t count) {
  assign_formatted(plat::vformat(fmt, args, count));
}

BOOL CString::LoadString(UINT id, HMODULE caller) {
  auto text = plat::res::LoadStringSearch(caller, id);
  // On failure the string keeps its previous text.
  if (!text) return FALSE;
  m_s = std::move(*text);
  return TRUE;
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
CString operator+(const CString& a, const char* b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const char* a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, char b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(char a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
