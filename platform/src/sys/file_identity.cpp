/*
 * Tells whether two paths reach the same file by comparing the device and inode numbers stat
 * reports, so differing spellings, hard links and symbolic links to one file compare equal.
 */
#include <plat/sys/file_identity.h>

#include <sys/stat.h>

namespace plat {

std::optional<FileIdentity> file_identity(const std::string& posix_path) {
  struct stat st {};
  if (posix_path.empty() || ::stat(posix_path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool same_file(const std::string& a, const std::string& b) {
  const std::optional<FileIdentity> first = file_identity(a);
  // The test of first matters: two missing files both give nullopt, and two empty optionals would
  // compare equal.
  return first && first == file_identity(b);
}

std::optional<std::string> input_named_by(const std::string& output, const std::vector<std::string>& inputs) {
  const std::optional<FileIdentity> target = file_identity(output);
  if (!target) return std::nullopt;
  for (const std::string& input : inputs)
    if (file_identity(input) == target) return input;
  return std::nullopt;
}

}  // namespace plat
