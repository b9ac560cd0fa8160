// The profile reader over arbitrary file bytes. Input layout: byte 0 = section length (mod 16),
// byte 1 = key length (mod 16), byte 2 = buffer size (mod 40), then the section and key bytes, then
// the file. The reader must answer within the buffer, NUL-terminated, and agree with the lookup.
#include <plat/sys/profile.h>

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const char* p = reinterpret_cast<const char*>(data);
  size_t section_len = data[0] % 16, key_len = data[1] % 16;
  const DWORD buf_size = data[2] % 40;
  size_t pos = 3;
  auto take = [&](size_t n) {
    n = n < size - pos ? n : size - pos;
    std::string s(p + pos, n);
    pos += n;
    return std::string(s.c_str());  // a C string ends at its first NUL
  };
  const std::string section = take(section_len);
  const std::string key = take(key_len);
  const std::string file(p + pos, size - pos);

  char buf[48];
  std::memset(buf, 0x5A, sizeof buf);
  const DWORD n = plat::profile_string_from_bytes(&file, section.c_str(), key.c_str(), "default  ", buf, buf_size);
  if (buf_size == 0) {
    if (n != 0 || buf[0] != 0x5A) __builtin_trap();
    return 0;
  }
  if (n >= buf_size || buf[n] != '\0' || buf[buf_size] != 0x5A) __builtin_trap();
  const auto found = plat::profile_lookup(file, section, key);
  const std::string want = found ? *found : std::string("default");
  if (std::memcmp(buf, want.data(), n) != 0 || n != (want.size() < buf_size ? want.size() : buf_size - 1))
    __builtin_trap();
  return 0;
}
