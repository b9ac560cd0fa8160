// Which file a path names, by device and inode, so that an output can be compared with the inputs
// whatever names (links, "..", symbolic links) lead to them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <plat/base/export.h>

namespace plat {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file a POSIX path names, symbolic links followed; none when it cannot be found.
PLAT_API std::optional<FileIdentity> file_identity(const std::string& posix_path);

// True when both POSIX paths name one existing file.
PLAT_API bool same_file(const std::string& a, const std::string& b);

// The first of `inputs` that names the same existing file as `output`, or none.
PLAT_API std::optional<std::string> input_named_by(const std::string& output, const std::vector<std::string>& inputs);

}  // namespace plat
