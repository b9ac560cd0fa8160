// Failure injection for the file layer. Tests run as root, where permissions refuse nothing, so a test
// that needs a failing open, write, rename or delete sets a hook that answers an errno for the
// operation and POSIX path it is asked about (0 lets the operation run). The hook is process-wide;
// ScopedFsFault restores the previous one when it goes.
#pragma once

#include <functional>
#include <string>

#include <plat/base/export.h>

namespace plat {

enum class FsOp {
  Open,       // CFile::Open, the source and target opens of CopyFileA
  Read,       // CFile::Read (also under CStdioFile and the copy loop)
  Write,      // CFile::Write, the copy loop
  SetLength,  // CFile::SetLength
  Flush,      // CFile::Flush
  Close,      // CFile::Close
  Rename,     // the final rename of CopyFileA
  Remove,     // DeleteFileA
  MakeDir,    // CreateDirectoryA, _mkdir
  SetAttributes,  // SetFileAttributesA, and the attributes and time CopyFileA carries over
};

using FsFaultHook = std::function<int(FsOp op, const std::string& posix_path)>;

// Sets the hook (empty: none); returns the one set before.
PLAT_API FsFaultHook set_fs_fault_hook(FsFaultHook hook);

class ScopedFsFault {
 public:
  explicit ScopedFsFault(FsFaultHook hook) : previous_(set_fs_fault_hook(std::move(hook))) {}
  ~ScopedFsFault() { set_fs_fault_hook(std::move(previous_)); }
  ScopedFsFault(const ScopedFsFault&) = delete;
  ScopedFsFault& operator=(const ScopedFsFault&) = delete;

 private:
  FsFaultHook previous_;
};

}  // namespace plat
