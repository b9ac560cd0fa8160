// The test main linked into every test program. Before any test runs it gives the process a scratch
// folder of its own and points QUORVEL_REGISTRY at a file inside it (and QUORVEL_DOCS at it), so that no test (and no program a
// test starts) writes into another test process's registry file or the user's.
#include <plat/testing/environment.h>

#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "listeners.h"

namespace plat::testing::detail {
extern std::filesystem::path g_process_scratch;
extern std::filesystem::path g_registry_file;
}  // namespace plat::testing::detail

namespace {

void make_process_scratch() {
  namespace fs = std::filesystem;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvel-test-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  plat::testing::detail::g_process_scratch = fs::path(pattern);
  plat::testing::detail::g_registry_file = fs::path(pattern) / "registry.txt";
  setenv("QUORVEL_REGISTRY", plat::testing::detail::g_registry_file.c_str(), 1);
  // The user's documents folder (the GPS logs go below it) is the scratch folder too.
  setenv("QUORVEL_DOCS", pattern.c_str(), 1);
}

void remove_process_scratch() {
  std::error_code ec;
  std::filesystem::remove_all(plat::testing::detail::g_process_scratch, ec);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  make_process_scratch();
  plat::testing::add_standard_listeners(::testing::UnitTest::GetInstance()->listeners());
  int rc = RUN_ALL_TESTS();
  remove_process_scratch();
  return rc;
}
