// The user's locale: its identifier (LCID) and the English language and country names of an LCID.
//
// The user LCID comes from the environment variable QUORVEL_LCID (decimal or 0x-hex), 1033 when it is
// unset or not a number; tests override it with plat::set_user_lcid_for_testing. GetLocaleInfoA answers
// LOCALE_SENGLANGUAGE and LOCALE_SENGCOUNTRY from a small table of the usual Windows LCIDs; an LCID not in
// the table is described by its number ("LCID 1234" for both).
#pragma once

#include <plat/base/export.h>
#include <plat/base/wintypes.h>

#include <cstdint>

using LCID = DWORD;
using LCTYPE = DWORD;

inline constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x00001001;
inline constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x00001002;

PLAT_API LCID GetUserDefaultLCID();
// Copies the text and its NUL into data and answers the characters written including the NUL; with size 0
// answers the size needed. 0 for an unknown type or a buffer too small (the buffer then holds nothing).
PLAT_API int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int size);

namespace plat {
// Replaces the user LCID until called again with 0 (back to the environment).
PLAT_API void set_user_lcid_for_testing(LCID lcid);
}  // namespace plat
