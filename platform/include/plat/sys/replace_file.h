// Writing a file so that what was there survives a failed write.
//
// The target is resolved first: a symbolic link is followed to the file it names, which is the one
// replaced (the link stays a link). A regular file, or a name not there yet, is written as a hidden
// scratch file (".NAME.replace-...") in the same folder, carrying the old file's permissions (a new
// file gets 0666 less the umask), and is renamed over the target only once every write, the flush to the
// device and the close have succeeded; on any failure, or when the object goes without commit(), the
// scratch file is removed and the target is as it was. A character device or a FIFO is never renamed
// over: it is written through (opened for writing, neither created nor truncated). A folder, a block
// device or a socket is refused.
//
// Errors are sentences "<path as given>: <the system's reason>". The file layer's failure hook
// (fs_fault.h) applies with the resolved target's path: Open, Write, Flush (the sync to the device),
// Close and Rename.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <plat/base/export.h>

namespace plat {

class PLAT_API ReplaceFile {
 public:
  ReplaceFile() = default;
  ~ReplaceFile();
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Starts writing `posix_path`; false with error() set.
  bool open(const std::string& posix_path);
  // Appends bytes; false with error() set (and on every call after a failure).
  bool write(const void* data, size_t size);
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  // Flushes, closes and renames into place (or just flushes and closes what is written through); false
  // with error() set, the scratch file removed and the target unchanged.
  bool commit();
  // Drops what was written; the target stays as it was.
  void discard();

  bool is_open() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }
  // The errno of the failure (0 when none, or the failure had none).
  int error_number() const { return errno_; }
  // What is written: the scratch file, or the device or FIFO written through (-1 when not open).
  int descriptor() const { return fd_; }
  // True when the target is replaced by rename at commit(); false when it is written through.
  bool replaces() const { return !scratch_.empty(); }
  // The file really written: the path given, symbolic links followed.
  const std::string& target() const { return target_; }

 private:
  bool fail(int err);

  std::string path_;     // as given, for messages
  std::string target_;   // symbolic links followed
  std::string scratch_;  // empty when writing through
  int fd_ = -1;
  std::string error_;
  int errno_ = 0;
};

// Writes all of `bytes` to `posix_path` as above; false with *error (when given) set.
PLAT_API bool replace_file(const std::string& posix_path, std::string_view bytes, std::string* error = nullptr);

// The file a POSIX path leads to with every symbolic link followed, also when the last one dangles (then
// the name it points to); the path itself when it is no link, or a loop of links.
PLAT_API std::string follow_links(const std::string& posix_path);

}  // namespace plat
