/*
 * Finds the home and documents folders from environment variables, then the user database; a
 * variable set to nothing counts as unset.
 */
#include <plat/sys/folders.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace plat {

std::string HomeFolder() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

std::string DocumentsFolder() {
  if (const char* env = std::getenv("QUORVEL_DOCS"); env && *env) return env;
  return HomeFolder() + "/Quorvel Docs";
}

}  // namespace plat
