// The stores behind the registry functions (private to the platform library): an in-memory store for
// tests, and the file store that keeps the registry in its text file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <plat/sys/registry.h>

#include "sys/registry_store.h"

namespace plat::reg {

// The registry file named by the environment: QUORVEL_REGISTRY, else
// $XDG_CONFIG_HOME/quorvel/registry.txt, else ~/.config/quorvel/registry.txt.
std::string default_registry_path();

class Backend {
 public:
  virtual ~Backend() = default;
  // Loads the store when needed. 0, or ERROR_BADKEY while the file does not parse.
  virtual DWORD ready() = 0;
  // Applies a change to (a copy of) the store as it is now and keeps it when it is made durable.
  // The change answers 0 or an error code and sets `changed` when it changed something.
  using Change = std::function<DWORD(Store& store, bool& changed)>;
  virtual DWORD change(const Change& fn) = 0;

  Store& store() { return store_; }
  uint64_t generation() const { return generation_; }

  void add_fault(registry_testing::Fault what, std::string folded_path, DWORD code);
  // The injected error for this operation on this key, or 0.
  DWORD fault(registry_testing::Fault what, const std::string& folded_path) const;

 protected:
  Store store_;
  uint64_t generation_ = 0;

 private:
  struct Injected {
    registry_testing::Fault what;
    std::string folded_path;
    DWORD code;
  };
  std::vector<Injected> faults_;
};

class MemoryBackend : public Backend {
 public:
  DWORD ready() override { return 0; }
  DWORD change(const Change& fn) override;
};

// The registry files' failed writes so far (registry_write_failures()). Guarded by the registry's lock.
RegistryWriteFailures& write_failures();

class FileBackend : public Backend {
 public:
  explicit FileBackend(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  DWORD ready() override;
  DWORD change(const Change& fn) override;

 private:
  // What identifies one version of the file: a modification time alone misses two writes within the
  // file system's time granularity, and an inode number may be reused after a rename, so the header's
  // generation is compared as well.
  struct Identity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtime_sec = 0;
    int64_t mtime_nsec = 0;
    bool operator==(const Identity&) const = default;
  };
  static Identity identify(int fd);
  Identity identify_path() const;
  // Reads and parses the file; false when it does not (the store is then broken).
  bool load();
  // Whether the file on disk is still the version this process last read or wrote.
  bool unchanged_on_disk() const;
  DWORD write(const Store& store, uint64_t generation);
  void report_broken(size_t line, const std::string& message);

  std::string path_;
  bool loaded_ = false;
  bool broken_ = false;
  Identity identity_;         // of the version in store_ (or of the broken file)
};

}  // namespace plat::reg
