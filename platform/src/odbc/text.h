// Text at the ODBC edge: the modules' text is Windows-1252, SQLite and the driver manager speak UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::odbc::detail {

// Windows-1252 -> UTF-8 (SQL text, text parameters, connect strings).
std::string to_driver_text(std::string_view cp1252);

// UTF-8 -> Windows-1252: a character outside 1252 or an invalid sequence becomes "?".
std::string from_driver_text(std::string_view utf8);

}  // namespace plat::odbc::detail
