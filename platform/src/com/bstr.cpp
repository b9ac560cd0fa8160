/*
 * Allocates BSTRs as malloc blocks holding a four-byte length, the text and closing zeros, and
 * hands out a pointer to the text, so the length is read from just before it. The cp1252
 * conversions and the Bstr class build on the Sys functions. Those answer nullptr on failure,
 * which Bstr turns into a _com_error. A Bstr frees its string on destruction, and replacing the
 * string here goes through Attach, which frees the old one.
 */
#include <plat/com/bstr.h>

#include <plat/text/codepage.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<uint32_t> g_failing_allocations{0};

bool allocation_fails() {
  uint32_t n = g_failing_allocations.load();
  while (n > 0) {
    // A failed exchange reloads n, so two threads cannot use up the same count and the counter
    // cannot drop below zero.
    if (g_failing_allocations.compare_exchange_weak(n, n - 1)) return true;
  }
  return false;
}

// Room for the prefix, the bytes and a NUL char16_t; the prefix holds the byte count.
BSTR allocate_bytes(uint32_t bytes) {
  if (allocation_fails()) return nullptr;
  if (bytes > 0x7FFFFFF0u) return nullptr;
  // The spare byte serves odd byte counts: with 3 bytes, zeros fill offsets 3 to 5, so the
  // char16_t at offset 4 is a whole NUL.
  auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(char16_t) + 1));
  if (!block) return nullptr;
  std::memcpy(block, &bytes, sizeof bytes);
  char* text = block + sizeof(uint32_t);
  std::memset(text + bytes, 0, sizeof(char16_t) + 1);
  return reinterpret_cast<BSTR>(text);
}

uint32_t byte_length(BSTR s) {
  if (!s) return 0;
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const char*>(s) - sizeof(uint32_t), sizeof bytes);
  return bytes;
}

BSTR must(BSTR s) {
  if (!s) throw _com_error(E_OUTOFMEMORY);
  return s;
}

}  // namespace

BSTR SysAllocString(const char16_t* text) {
  if (!text) return nullptr;
  size_t n = plat::wide_length(text);
  if (n > 0x3FFFFFF0u) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(n));
}

BSTR SysAllocStringLen(const char16_t* text, UINT length) {
  // Checked before doubling, since 0x80000000 * 2u would wrap to 0.
  if (length > 0x3FFFFFF0u) return nullptr;
  BSTR s = allocate_bytes(length * 2u);
  if (!s) return nullptr;
  // Null text asks for a zeroed string of the given length, for the caller to fill.
  if (text)
    std::memcpy(s, text, length * 2u);
  else
    std::memset(s, 0, length * 2u);
  return s;
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length) {
  BSTR s = allocate_bytes(length);
  if (!s) return nullptr;
  if (bytes)
    std::memcpy(s, bytes, length);
  else
    std::memset(s, 0, length);
  return s;
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

// An odd trailing byte is not counted: 3 bytes give length 1.
UINT SysStringLen(BSTR text) { return byte_length(text) / 2u; }
UINT SysStringByteLen(BSTR text) { return byte_length(text); }

namespace plat {

BSTR bstr_from_cp1252(std::string_view text) {
  std::u16string w = cp1252_to_utf16(text);
  return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

std::string bstr_to_cp1252(BSTR text) { return utf16_to_cp1252(bstr_view(text)); }

std::u16string_view bstr_view(BSTR text) {
  if (!text) return {};
  return {text, SysStringLen(text)};
}

namespace com_testing {
void fail_next_bstr_allocations(uint32_t n) { g_failing_allocations.store(n); }
}  // namespace com_testing

}  // namespace plat

// Null becomes an allocated empty string, not a null BSTR.
Bstr::Bstr(const char* text) : Bstr(std::string_view(text ? text : "")) {}
Bstr::Bstr(const CString& text) : Bstr(std::string_view(static_cast<const char*>(text), static_cast<size_t>(text.GetLength()))) {}
Bstr::Bstr(std::string_view text) : s_(must(plat::bstr_from_cp1252(text))) {}
Bstr::Bstr(const char16_t* text) : Bstr(std::u16string_view(text ? text : u"")) {}
Bstr::Bstr(std::u16string_view text)
    : s_(must(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))) {}
Bstr::Bstr(const Bstr& o) : s_(o.Copy()) {}

Bstr& Bstr::operator=(const Bstr& o) {
  // Copy runs before Attach frees anything, so a throw leaves the old value in place.
  if (this != &o) Attach(o.Copy());
  return *this;
}

Bstr::~Bstr() { SysFreeString(s_); }

CString Bstr::ToCString() const {
  std::string s = ToString();
  return CString(s.data(), static_cast<int>(s.size()));
}

Bstr& Bstr::Append(const Bstr& more) { return Append(more.view()); }

Bstr& Bstr::Append(std::u16string_view more) {
  // The joined text is a separate buffer, so more may point into this very string.
  std::u16string joined(view());
  joined.append(more);
  Attach(must(SysAllocStringLen(joined.data(), static_cast<UINT>(joined.size()))));
  return *this;
}

void Bstr::Attach(BSTR s) noexcept {
  if (s == s_) return;
  SysFreeString(s_);
  s_ = s;
}

BSTR Bstr::Copy() const {
  if (!s_) return nullptr;
  // Copies by byte count, which keeps embedded NULs and an odd last byte.
  return must(SysAllocStringByteLen(reinterpret_cast<const char*>(s_), SysStringByteLen(s_)));
}

BSTR* Bstr::put() noexcept {
  // Frees the old string first, as the callee overwrites the pointer without releasing it.
  Attach(nullptr);
  return &s_;
}
