// Test environment: the process's scratch folder, a scratch folder per test, and the shared-data
// locator. The test main (src/main.cpp) sets these up before any test runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace plat::testing {

// The scratch folder of this test process (made by the test main, removed at exit).
const std::filesystem::path& process_scratch_dir();

// The registry file the test main pointed QUORVEL_REGISTRY at (inside process_scratch_dir()).
const std::filesystem::path& process_registry_file();

// A fresh, empty folder of its own for one test; removed when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Path of a name inside the folder; the name may hold '/' separated parts.
  std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }
  // Writes a file (making its folders) with the given bytes; returns its path.
  std::filesystem::path write_file(const std::string& rel, const std::string& bytes) const;
  // Makes a folder (and its parents); returns its path.
  std::filesystem::path make_dir(const std::string& rel) const;
  // Reads a whole file as bytes.
  static std::string read_file(const std::filesystem::path& p);

 private:
  std::filesystem::path path_;
};

// The shared data folder: QUORVEL_SHARED_DATA, else ../shared/data beside the source tree.
// Empty when neither exists.
std::optional<std::filesystem::path> shared_data_dir();

}  // namespace plat::testing

// Skips the current test, naming the path, when the shared data (or a file in it) is absent.
// Sets `var` to the full path of `rel` inside the shared data folder.
#define QUORVEL_REQUIRE_SHARED_DATA(var, rel)                                                       \
  std::filesystem::path var;                                                                      \
  do {                                                                                            \
    auto quorvel_sd_ = ::plat::testing::shared_data_dir();                                        \
    if (!quorvel_sd_) GTEST_SKIP() << "shared data folder not found (set QUORVEL_SHARED_DATA)";   \
    var = *quorvel_sd_ / (rel);                                                                   \
    if (!std::filesystem::exists(var)) GTEST_SKIP() << "shared data file not found: " << var;     \
  } while (0)
