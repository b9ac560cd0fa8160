// The user's folders.
#pragma once

#include <plat/base/export.h>

#include <string>

namespace plat {

// The user's home folder: $HOME, else the password database's entry, else ".".
PLAT_API std::string HomeFolder();
// The user's documents folder (POSIX path, no trailing slash): $QUORVEL_DOCS when set (the test main
// points it at the process's scratch folder), else "<home>/Quorvel Docs".
PLAT_API std::string DocumentsFolder();

}  // namespace plat
