// Small helpers of the benchmarks that drive the find component: a file's bytes, and the VARIANT
// arguments of its commands.
#pragma once

#include <plat/com/variant.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline VARIANT Empty() {
  VARIANT v;
  VariantInit(&v);
  return v;
}
inline VARIANT I4(int32_t x) {
  VARIANT v = Empty();
  plat::SetVariantI4(v, x);
  return v;
}
inline VARIANT Pointer(const void* p) {
  VARIANT v = Empty();
  plat::SetVariantPtr(v, p);
  return v;
}

}  // namespace bench
