// Connect-string parsing and translation over arbitrary text. A string translated for the SQLite
// driver must name one Database, carry NoCreat=1 and never a password.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <plat/odbc/connect.h>
#include <cctype>

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  plat::odbc::parse_connect_string(text);
  plat::odbc::quote_connect_value(text);
  // A fixed mapper, so the result does not depend on the machine's folders.
  auto map = [](std::string_view p) { return plat::MappedPath{"/data/" + std::string(p), 0}; };
  plat::odbc::ConnectPlan plan = plat::odbc::translate_connect_string(text, map);
  if (!plan.error.empty() || plan.driver != "SQLite3") return 0;
  int databases = 0, nocreat = 0;
  for (const auto& a : plat::odbc::parse_connect_string(plan.connect)) {
    std::string key = lower(a.key);
    if (key == "database") ++databases;
    if (key == "nocreat" && a.value == "1") ++nocreat;
    if (key == "pwd" || key == "uid") std::abort();
  }
  if (databases != 1 || nocreat < 1) std::abort();
  return 0;
}
