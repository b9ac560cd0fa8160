// The GUID parser and CLSIDFromProgID over registry values taken from the input.
//
// Input: the first line is parsed as a GUID (narrow and wide) and also used as a ProgID; the rest is
// stored as the raw bytes of HKCR\Fuzz.Class\CLSID's default value (type REG_SZ, no NUL added) in an
// in-memory registry, and CLSIDFromProgID reads it back. A parse that succeeds must format back to the
// same text up to the case of its hex digits; a failure must leave the out value untouched.
#include <plat/com/classreg.h>
#include <plat/com/guid.h>
#include <plat/sys/registry.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void check_parse(std::string_view text) {
  GUID g = IID_IDispatch;
  HRESULT hr = plat::parse_guid(text, &g);
  if (SUCCEEDED(hr)) {
    std::string back = plat::format_guid(g);
    if (back.size() != text.size()) __builtin_trap();
    for (size_t i = 0; i < back.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(text[i])) != back[i]) __builtin_trap();
  } else if (hr != CO_E_CLASSSTRING || !(g == IID_IDispatch)) {
    __builtin_trap();
  }
  std::u16string wide;
  for (char c : text) wide.push_back(static_cast<unsigned char>(c));
  GUID w = IID_IDispatch;
  if (SUCCEEDED(plat::parse_guid(std::u16string_view(wide), &w)) != SUCCEEDED(hr)) __builtin_trap();
  if (SUCCEEDED(hr) && !(w == g)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t nl = all.find('\n');
  std::string_view first = all.substr(0, nl);
  std::string_view rest = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);
  check_parse(first);

  uint32_t token = plat::registry_testing::push_memory_store("");
  if (!token) __builtin_trap();
  HKEY k;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, "Fuzz.Class\\CLSID", &k) == 0) {
    RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(rest.data()), static_cast<DWORD>(rest.size()));
    RegCloseKey(k);
  }
  CLSID c = IID_IDispatch;
  HRESULT hr = CLSIDFromProgIDA("Fuzz.Class", &c);
  if (FAILED(hr) && (hr != CO_E_CLASSSTRING || !(c == IID_IDispatch))) __builtin_trap();
  std::string prog_id(first);
  CLSIDFromProgIDA(prog_id.c_str(), &c);
  plat::registry_testing::pop_store(token);
  return 0;
}
