// GUIDs: the 16-byte identifiers of interfaces (IID), classes (CLSID) and type libraries.
//
// Text form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", 38 characters, hex digits in either case, braces
// required. Anything else (no braces, a missing or extra digit, a blank, a sign, a NUL inside) is
// refused with CO_E_CLASSSTRING. Formatting gives upper case with braces. The last two groups are the
// bytes of Data4 in order.
//
// GUIDs are always compared by value (IsEqualGUID, ==), never by address: an IID constant is a
// constexpr in a header and each module has its own copy.
#pragma once

#include <plat/base/export.h>
#include <plat/base/hresult.h>
#include <plat/base/wintypes.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPCLSID = CLSID*;

constexpr bool IsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
constexpr bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
constexpr bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }

// Ordering by the fields in declaration order (for maps and sorted tables).
constexpr bool operator<(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
  if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
  if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
  return false;
}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr CLSID CLSID_NULL = GUID_NULL;
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPoint = {
    0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// Length of the text form, braces included, NUL not included.
inline constexpr size_t kGuidStringLength = 38;

namespace plat {

// Parses the text form into *out; CO_E_CLASSSTRING (out untouched) for anything else, E_POINTER for a
// null out.
PLAT_API HRESULT parse_guid(std::string_view text, GUID* out);
PLAT_API HRESULT parse_guid(std::u16string_view text, GUID* out);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
PLAT_API std::string format_guid(REFGUID guid);

struct GuidHash {
  size_t operator()(REFGUID g) const noexcept {
    uint64_t a = (static_cast<uint64_t>(g.Data1) << 32) | (static_cast<uint64_t>(g.Data2) << 16) | g.Data3;
    uint64_t b = 0;
    for (int i = 0; i < 8; ++i) b = (b << 8) | g.Data4[i];
    return static_cast<size_t>(a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6)));
  }
};

}  // namespace plat

// The Win32 names over the same parser. CLSIDFromString takes the braced text form only (no ProgID).
PLAT_API HRESULT CLSIDFromString(const char16_t* text, CLSID* out);
PLAT_API HRESULT IIDFromString(const char16_t* text, IID* out);
// Writes the braced text and a NUL; answers the characters written including the NUL, or 0 when
// `size` is below 39.
PLAT_API int StringFromGUID2(REFGUID guid, char16_t* out, int size);
