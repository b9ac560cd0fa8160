/*
 * Both directions only forward to the platform's codepage converters, so no conversion rule lives
 * here.
 */
#include "odbc/text.h"

#include <plat/text/codepage.h>

namespace plat::odbc::detail {

std::string to_driver_text(std::string_view cp1252) { return plat::cp1252_to_utf8(cp1252); }

std::string from_driver_text(std::string_view utf8) { return plat::utf8_to_cp1252(utf8); }

}  // namespace plat::odbc::detail
