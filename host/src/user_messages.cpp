#include <host/user_messages.h>

#include <plat/com/classreg.h>
#include <plat/sys/dl.h>
#include <plat/sys/registry.h>

#include <cctype>
#include <filesystem>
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

std::string printable_paths(std::string message) {
  const std::string invalid = " contains an invalid path";
  for (size_t at = message.find(invalid); at != std::string::npos; at = message.find(invalid, at))
    message.replace(at, invalid.size(), " does not exist");
  for (char& c : message)
    if (c == '\\') c = '/';
  return message;
}

}  // namespace host
