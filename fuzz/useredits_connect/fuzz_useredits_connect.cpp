// The user-edit database's connect string, built by the manager from any path and translated for the
// SQLite driver: the translation names exactly the mapped path, once, with NoCreat=1 and
// SyncPragma=FULL, or it is refused. A path can never reach another file.
#include <ambrel/qvl_mgr.h>
#include <plat/odbc/connect.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  if (path.find('\0') != std::string::npos) return 0;  // a CString ends there
  const CString connect = CQVLMgr::BuildUserEditConnect(CString(path.c_str()));
  // A fixed mapper: the answer does not depend on the machine's folders.
  std::string seen;
  int calls = 0;
  auto map = [&](std::string_view p) {
    seen = std::string(p);
    ++calls;
    return plat::MappedPath{"/data/" + std::string(p), 0};
  };
  const plat::odbc::ConnectPlan plan = plat::odbc::translate_connect_string(connect.view(), map);
  if (path.empty()) return 0;
  if (!plan.error.empty()) return 0;
  if (plan.driver != "SQLite3") std::abort();
  // The mapper saw the path whole: the quoting kept it in one piece.
  if (calls != 1 || seen != path || plan.sqlite_file != "/data/" + path) std::abort();
  int databases = 0, nocreat = 0, sync = 0;
  for (const auto& a : plat::odbc::parse_connect_string(plan.connect)) {
    const std::string key = lower(a.key);
    if (key == "database") ++databases;
    if (key == "nocreat" && a.value == "1") ++nocreat;
    if (key == "syncpragma" && a.value == "FULL") ++sync;
    if (key == "pwd" || key == "uid") std::abort();
  }
  if (databases != 1 || nocreat != 1 || sync != 1) std::abort();
  return 0;
}
