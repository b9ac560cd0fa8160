/*
 * Gives each test folders of its own on disk and finds the data files that tests share. The two
 * paths in detail start empty and are filled in by the test main before the tests run; each
 * ScratchDir then makes its folder below the first of them and deletes it when it goes.
 */
#include <plat/testing/environment.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace plat::testing {

namespace fs = std::filesystem;

namespace detail {
fs::path g_process_scratch;
fs::path g_registry_file;
}  // namespace detail

const fs::path& process_scratch_dir() { return detail::g_process_scratch; }
const fs::path& process_registry_file() { return detail::g_registry_file; }

ScratchDir::ScratchDir() {
  // Keeps two ScratchDirs of one test apart: the first in the process gets a name such as
  // Suite.Name.0, the next ends in .1.
  static std::atomic<unsigned> counter{0};
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
  for (char& c : name)
    if (c == '/' || c == ' ') c = '_';
  path_ = detail::g_process_scratch / (name + "." + std::to_string(counter++));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

fs::path ScratchDir::write_file(const std::string& rel, const std::string& bytes) const {
  fs::path p = path_ / rel;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
  return p;
}

fs::path ScratchDir::make_dir(const std::string& rel) const {
  fs::path p = path_ / rel;
  fs::create_directories(p);
  return p;
}

std::string ScratchDir::read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::optional<fs::path> shared_data_dir() {
  if (const char* env = std::getenv("QUORVEL_SHARED_DATA"); env && *env) {
    fs::path p(env);
    // A variable that names no folder is passed over, and the source tree is tried next.
    if (fs::is_directory(p)) return p;
  }
#ifdef QUORVEL_SOURCE_DIR
  fs::path beside = fs::path(QUORVEL_SOURCE_DIR) / ".." / "shared" / "data";
  if (fs::is_directory(beside)) return beside;
#endif
  return std::nullopt;
}

}  // namespace plat::testing
