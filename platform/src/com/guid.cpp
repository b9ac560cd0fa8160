/*
 * Converts GUIDs between their binary layout and the braced text form. Narrow and UTF-16 input
 * share one template parser, and the Windows-style functions at the end wrap the same parser and
 * formatter. Parsing accepts hex digits in either case but formatting writes upper case, so a
 * round trip normalises the text.
 */
#include <plat/com/guid.h>

#include <plat/text/codepage.h>

#include <type_traits>

namespace plat {

namespace {

int hex_value(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The 38-character text form: braces, five groups of hex digits, four dashes.
template <typename Ch>
HRESULT parse_chars(const Ch* s, size_t n, GUID* out) {
  if (!out) return E_POINTER;
  if (n != kGuidStringLength) return CO_E_CLASSSTRING;
  if (s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-')
    return CO_E_CLASSSTRING;
  // Where each byte's two digits start: the dashes sit only at 9, 14, 19 and 24 (checked above).
  static constexpr size_t kStart[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
  uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) {
    size_t pos = kStart[i];
    // Going through the unsigned type keeps a negative char within 0 to 255 instead of
    // sign-extending it.
    int hi = hex_value(static_cast<char16_t>(static_cast<std::make_unsigned_t<Ch>>(s[pos])));
    int lo = hex_value(static_cast<char16_t>(static_cast<std::make_unsigned_t<Ch>>(s[pos + 1])));
    if (hi < 0 || lo < 0) return CO_E_CLASSSTRING;
    bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  // The text shows numbers with the highest digit first, so shifts build them whatever the host
  // byte order: "00020400" gives Data1 0x00020400. *out is written only after the whole text has
  // passed.
  GUID g;
  g.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  *out = g;
  return S_OK;
}

}  // namespace

HRESULT parse_guid(std::string_view text, GUID* out) { return parse_chars(text.data(), text.size(), out); }
HRESULT parse_guid(std::u16string_view text, GUID* out) { return parse_chars(text.data(), text.size(), out); }

std::string format_guid(REFGUID g) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(kGuidStringLength);
  // Writes a fixed number of digits, highest first, with leading zeros: put(0x1F, 4) gives "001F".
  auto put = [&](uint64_t v, int nibbles) {
    for (int i = nibbles - 1; i >= 0; --i) s.push_back(digits[(v >> (i * 4)) & 0xF]);
  };
  s.push_back('{');
  put(g.Data1, 8);
  s.push_back('-');
  put(g.Data2, 4);
  s.push_back('-');
  put(g.Data3, 4);
  s.push_back('-');
  // The fourth group is the first two bytes of Data4; the other six form the last group.
  put(g.Data4[0], 2);
  put(g.Data4[1], 2);
  s.push_back('-');
  for (int i = 2; i < 8; ++i) put(g.Data4[i], 2);
  s.push_back('}');
  return s;
}

}  // namespace plat

HRESULT CLSIDFromString(const char16_t* text, CLSID* out) {
  if (!text) return CO_E_CLASSSTRING;
  return plat::parse_guid(std::u16string_view(text, plat::wide_length(text)), out);
}

HRESULT IIDFromString(const char16_t* text, IID* out) { return CLSIDFromString(text, out); }

int StringFromGUID2(REFGUID guid, char16_t* out, int size) {
  // size counts characters and includes the terminator, so 39 is the least accepted. A smaller
  // buffer is left untouched and 0 is returned.
  if (!out || size < static_cast<int>(kGuidStringLength) + 1) return 0;
  std::string s = plat::format_guid(guid);
  for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<char16_t>(s[i]);
  out[s.size()] = u'\0';
  return static_cast<int>(s.size()) + 1;
}
