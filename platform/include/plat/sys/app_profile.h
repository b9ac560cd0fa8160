// The application profile: settings a program keeps under its own name.
//
// A process registers its application name once (the host program does; libraries and tests need not);
// with none registered there is no application object and the profile calls do nothing. The strings of
// section S live in the registry (<plat/sys/registry.h>) under
// HKEY_LOCAL_MACHINE\Software\Quorvel\<application>\<S>, one REG_SZ value per entry.
#pragma once

#include <string>

#include <plat/base/export.h>

namespace plat {

// Registers the application name; an empty name removes the registration. A name holding "\" or a
// control character is refused (false) and changes nothing.
PLAT_API bool register_application(const std::string& name);
// The registered name; empty when there is no application object.
PLAT_API std::string application_name();
inline bool has_application() { return !application_name().empty(); }

// Writes `value` as entry `entry` of `section`, creating the keys; false without an application, for an
// empty section or entry, or when the registry refuses the write.
PLAT_API bool write_profile_string(const std::string& section, const std::string& entry, const std::string& value);
// The entry's string, or `fallback` when there is no application, section or entry (or it is no string).
PLAT_API std::string get_profile_string(const std::string& section, const std::string& entry,
                                        const std::string& fallback = "");

}  // namespace plat
