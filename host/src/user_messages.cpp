#include <host/user_messages.h>

#include <plat/com/classreg.h>
#include <plat/sys/dl.h>
#include <plat/sys/path.h>
#include <plat/sys/registry.h>

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace host {

std::string not_registered_text(const std::string& prog_id) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string registry = plat::registry_file_in_use();
  std::string text = prog_id + " is not registered in " + registry;
  if (!fs::exists(registry, ec))
    text += " (the file does not exist)";
  else if (fs::is_regular_file(registry, ec) && fs::file_size(registry, ec) == 0)
    text += " (the file is empty)";
  // The library of this build that serves it: the component library beside the platform library whose
  // name ("libkelvarn.so") is a word of the ProgID ("Quorvel.TB2003.Kelvarn").
  const fs::path dir = fs::path(plat::module_file_path(GetModuleHandleA("libquorvel_platform.so"))).parent_path();
  std::string lowered = prog_id;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string served_by;
  for (const char* name : kComponentLibraries) {
    std::string word = fs::path(name).stem().string().substr(3);  // "libkelvarn" -> "kelvarn"
    const size_t at = lowered.find(word);
    const bool whole = at != std::string::npos && (at == 0 || !std::isalnum(static_cast<unsigned char>(lowered[at - 1]))) &&
                       (at + word.size() == lowered.size() || !std::isalnum(static_cast<unsigned char>(lowered[at + word.size()])));
    if (whole && !dir.empty() && fs::exists(dir / name, ec)) {
      served_by = (dir / name).string();
      break;
    }
  }
  // The command names the registry when it is not the one qvhost reads by default (the build tree's).
  const fs::path tree_registry = dir.parent_path() / "registry.txt";
  const std::string registry_option =
      dir.empty() || fs::path(registry) == tree_registry ? std::string() : "--registry " + registry + " ";
  if (served_by.empty())
    return text + "; register the library that serves it (qvhost " + registry_option + "register LIBRARY)";
  // The path as the user types it: relative to the current folder when it lies below it.
  const fs::path here = fs::current_path(ec);
  if (!ec) {
    const fs::path rel = fs::path(served_by).lexically_relative(here);
    if (!rel.empty() && *rel.begin() != "..") served_by = rel.string();
  }
  return text + "; " + fs::path(served_by).filename().string() + " of this build serves it: qvhost " +
         registry_option + "register " + served_by;
}

namespace {

// Why the file layer found no way to `windows_path`: the first folder on the way that is missing, is a
// file, or may not be searched, read from the disk now.
std::string why_unreachable(const std::string& windows_path) {
  namespace fs = std::filesystem;
  const plat::MappedPath mapped = plat::map_path(windows_path);
  const fs::path posix(mapped.path.empty() ? windows_path : mapped.path);
  fs::path on_the_way;
  for (auto part = posix.begin(); part != posix.end(); ++part) {
    if (std::next(part) == posix.end()) break;  // the file itself need not exist
    on_the_way /= *part;
    std::error_code ec;
    const fs::file_status st = fs::status(on_the_way, ec);
    if (ec == std::errc::permission_denied) return ": permission denied (" + on_the_way.string() + ")";
    if (!fs::exists(st)) return " does not exist";
    if (!fs::is_directory(st)) return ": " + on_the_way.string() + " is not a folder";
    if (::access(on_the_way.c_str(), X_OK) != 0 && errno == EACCES)
      return ": permission denied (" + on_the_way.string() + ")";
  }
  return " does not exist";
}

}  // namespace

std::string printable_paths(std::string message) {
  // The file layer says "PATH contains an invalid path." for any folder on the way it could not pass;
  // the disk tells which and why. PATH runs back to the start of the line or of a ": " or "(" before it.
  const std::string invalid = " contains an invalid path";
  for (size_t at = message.find(invalid); at != std::string::npos; at = message.find(invalid, at)) {
    size_t start = 0;
    for (const std::string& before : {std::string("\n"), std::string(": "), std::string("(")}) {
      const size_t found = message.rfind(before, at);
      if (found != std::string::npos && found + before.size() > start && found + before.size() <= at)
        start = found + before.size();
    }
    const std::string why = why_unreachable(message.substr(start, at - start));
    message.replace(at, invalid.size(), why);
    at += why.size();
  }
  // "Access to PATH was denied." as the system says it: a folder where a file belongs, or no permission.
  const std::string access = "Access to ", denied = " was denied";
  for (size_t at = message.find(access); at != std::string::npos; at = message.find(access, at)) {
    const size_t end = message.find(denied, at);
    if (end == std::string::npos) break;
    const std::string path = message.substr(at + access.size(), end - at - access.size());
    // The file layer refuses a folder opened as a file the same way.
    const plat::MappedPath mapped = plat::map_path(path);
    std::error_code ec;
    const bool folder = mapped.error == 0 && std::filesystem::is_directory(mapped.path, ec);
    const std::string said = path + (folder ? " is a folder" : ": permission denied");
    message.replace(at, end + denied.size() - at, said);
    at += said.size();
  }
  for (char& c : message)
    if (c == '\\') c = '/';
  return message;
}

}  // namespace host
