// ODBC connect strings: parsing, quoting, and the translation of the strings the modules were written
// with (the Access driver on a .mdb file) to the SQLite driver that the layer uses in its place.
//
// A connect string is a list of key=value attributes separated by ";". Keys ignore case. A value in
// braces may hold ";" and "=", and "}}" inside it stands for one "}". The framework's prefix "ODBC;" is
// not an attribute and is removed first.
//
// Translation (translate_connect_string):
//   - DRIVER={Microsoft Access Driver ...} becomes DRIVER={SQLite3};Database=<DBQ mapped>;NoCreat=1;
//     Timeout=2000; every Access-only attribute (DriverId, EXCLUSIVE, UID, PWD, ...) is dropped.
//   - DRIVER={SQLite3}: the Database path is mapped (plat::map_path); NoCreat=1 is always set, whatever
//     the string says (a wrong path fails instead of creating an empty file); Timeout=2000 (the busy
//     wait in ms on a locked file) and SyncPragma=FULL (a committed write survives a power loss) are
//     added unless the string sets them; UID and PWD are left out,
//     because this driver takes no password and splits its attributes at every ";", braces or not.
//     For the same reason a value that holds ";" or begins with "{" is refused.
//   - DRIVER={SQLite} (the SQLite 2 driver, registered by the Debian package but not shipped) is refused.
//   - Any other string (DSN=..., another driver) is passed on unchanged.
// Connect strings are Windows-1252 text inside the modules; the translated string is UTF-8, as the
// driver manager and SQLite take it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <plat/base/export.h>
#include <plat/sys/path.h>

namespace plat::odbc {

struct ConnectAttribute {
  std::string key;    // as written (compare without regard to case)
  std::string value;  // braces removed, "}}" read as "}"
  bool braced = false;
  bool has_value = false;  // false for a segment without "="
};

// Parses the attributes of a connect string (after the "ODBC;" prefix, which this removes too).
// Empty segments are skipped; an unclosed brace takes the rest of the string as the value.
PLAT_API std::vector<ConnectAttribute> parse_connect_string(std::string_view text);

// A value as it must be written after "KEY=": in braces, with "}" doubled, when it holds ";", "{" or
// "}" or begins or ends with a blank; unchanged otherwise.
PLAT_API std::string quote_connect_value(std::string_view value);

struct ConnectPlan {
  std::string connect;        // the string for SQLDriverConnect (UTF-8)
  std::string sqlite_file;    // for the SQLite driver: the mapped database path (UTF-8), else empty
  std::string driver;         // the driver named by the string ("SQLite3" after translation), or empty
  std::string error;          // non-empty: the string is refused, for this reason (nothing to connect)
};

using PathMapper = std::function<MappedPath(std::string_view)>;

// Translates a connect string as described above. `map` maps a Windows path (plat::map_path when
// empty); it is a parameter so that tests can see the translation without a configured drive.
PLAT_API ConnectPlan translate_connect_string(std::string_view text, const PathMapper& map = {});

}  // namespace plat::odbc
