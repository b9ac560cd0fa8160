// Registry stores for tests.
//
// The test main puts a fresh, empty RegistrySandbox around every test, so a test that writes settings
// (and forgets about them) writes nothing to any file. A test that works with the registry file itself
// opts out with RealRegistry (the process's own file, which the test main placed in the process's
// scratch folder) or RegistryFile (a file of its choosing).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <plat/base/wintypes.h>
#include <plat/sys/registry.h>

namespace plat::testing {

// Swaps the process registry for a fresh in-memory store for its lifetime, optionally filled from a
// small fixture in the registry file's format (the header line may be left out):
//
//   RegistrySandbox reg(R"([HKEY_LOCAL_MACHINE\Software\Quorvel\Find]
//   "MaxResults"=dword:00000064
//   )");
//   reg.fail(RegistrySandbox::Fault::write, "HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Find", ERROR_ACCESS_DENIED);
//
// A fixture that does not parse throws std::invalid_argument naming the line. Handles opened in the
// sandbox are closed when it goes.
class RegistrySandbox {
 public:
  using Fault = plat::registry_testing::Fault;
  RegistrySandbox();
  explicit RegistrySandbox(std::string_view fixture);
  ~RegistrySandbox();
  RegistrySandbox(const RegistrySandbox&) = delete;
  RegistrySandbox& operator=(const RegistrySandbox&) = delete;

  // From now on, opening, creating or writing (setting or deleting a value, deleting the key) the key
  // at `key_path` (hive first, any case) answers `code`.
  void fail(Fault what, std::string_view key_path, DWORD code);
  // The store in the file format.
  std::string dump() const;

 private:
  uint32_t token_;
};

// The process's registry file for its lifetime, also inside the per-test sandbox.
class RealRegistry {
 public:
  RealRegistry();
  ~RealRegistry();
  RealRegistry(const RealRegistry&) = delete;
  RealRegistry& operator=(const RealRegistry&) = delete;

 private:
  uint32_t token_;
};

// The registry kept in the given file (a POSIX path) for its lifetime, with the file store's rules.
class RegistryFile {
 public:
  explicit RegistryFile(const std::string& path);
  ~RegistryFile();
  RegistryFile(const RegistryFile&) = delete;
  RegistryFile& operator=(const RegistryFile&) = delete;

 private:
  uint32_t token_;
};

}  // namespace plat::testing
