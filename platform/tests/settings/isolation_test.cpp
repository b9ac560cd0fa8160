// Test isolation: every test process has a registry file of its own, and a test that does not think
// about the registry writes into no file at all (the per-test sandbox).
#include <plat/base/winerror.h>
#include <plat/sys/registry.h>
#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

void set_dword(const char* name, DWORD v) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Isolation", &k), static_cast<LONG>(ERROR_SUCCESS));
  ASSERT_EQ(RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v),
            static_cast<LONG>(ERROR_SUCCESS));
  RegCloseKey(k);
}

// Run only as a child of the test below: writes once without thinking about the registry and once
// into the real registry, then prints its registry file's path and text.
TEST(DISABLED_RegistryIsolationChild, WritesAndReports) {
  set_dword("Forgotten", 1);  // under the per-test sandbox
  {
    plat::testing::RealRegistry real;
    set_dword("Mine", static_cast<DWORD>(::getpid()));
  }
  const fs::path file = plat::testing::process_registry_file();
  std::printf("REGISTRY_FILE=%s\nFILE_BEGIN\n%s\nFILE_END\n", file.c_str(),
              plat::testing::ScratchDir::read_file(file).c_str());
  std::fflush(stdout);
}

struct Child {
  pid_t pid = -1;
  int out = -1;
  std::string text;
};

Child start_child(const std::vector<std::string>& env) {
  Child c;
  int fds[2];
  if (::pipe(fds) != 0) return c;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> args = {exe, "--gtest_also_run_disabled_tests",
                                   "--gtest_filter=DISABLED_RegistryIsolationChild.*"};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_copy = env;
  for (auto& e : env_copy) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (::posix_spawn(&c.pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  c.out = fds[0];
  return c;
}

void finish_child(Child& c) {
  char buf[4096];
  ssize_t n;
  while ((n = ::read(c.out, buf, sizeof buf)) > 0) c.text.append(buf, static_cast<size_t>(n));
  ::close(c.out);
  int status = 0;
  ASSERT_EQ(::waitpid(c.pid, &status, 0), c.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.text;
}

std::string between(const std::string& s, const std::string& from, const std::string& to) {
  size_t a = s.find(from);
  if (a == std::string::npos) return std::string();
  a += from.size();
  size_t b = s.find(to, a);
  return b == std::string::npos ? std::string() : s.substr(a, b - a);
}

TEST(RegistryIsolation, TwoTestProcessesStartedAtOnceEachWriteTheirOwnFile) {
  plat::testing::ScratchDir dir;
  const fs::path home = dir.make_dir("home");
  // The children inherit this process's QUORVEL_REGISTRY; their test main must replace it. HOME points
  // into the scratch folder, so a write to the per-user default would show there.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "HOME=", 5) == 0 || std::strncmp(*e, "XDG_CONFIG_HOME=", 16) == 0) continue;
    env.emplace_back(*e);
  }
  env.push_back("HOME=" + home.string());
  Child kids[2] = {start_child(env), start_child(env)};
  ASSERT_GT(kids[0].pid, 0);
  ASSERT_GT(kids[1].pid, 0);
  for (Child& c : kids) finish_child(c);

  std::string files[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(kids[i].text);
    files[i] = between(kids[i].text, "REGISTRY_FILE=", "\n");
    const std::string text = between(kids[i].text, "FILE_BEGIN\n", "\nFILE_END");
    ASSERT_FALSE(files[i].empty());
    EXPECT_NE(files[i], plat::testing::process_registry_file().string());
    char mine[40];
    std::snprintf(mine, sizeof mine, "\"Mine\"=dword:%08x", static_cast<unsigned>(kids[i].pid));
    EXPECT_NE(text.find(mine), std::string::npos) << text;
    EXPECT_EQ(text.find("Forgotten"), std::string::npos) << text;  // the sandboxed write reached no file
  }
  EXPECT_NE(files[0], files[1]);
  EXPECT_FALSE(fs::exists(home / ".config")) << "a child wrote the per-user registry file";
  EXPECT_FALSE(fs::exists(plat::testing::process_registry_file())) << "a child wrote this process's file";
}

TEST(RegistryIsolation, ATestThatForgetsTheSandboxWritesNoFile) {
  set_dword("Forgotten", 1);
  EXPECT_FALSE(fs::exists(plat::testing::process_registry_file()));
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Isolation", 0, KEY_READ, &k),
            static_cast<LONG>(ERROR_SUCCESS));
  RegCloseKey(k);
}

TEST(RegistryIsolation, TheNextTestStartsWithAnEmptyRegistry) {
  // Runs after the test above in this file's order: nothing of it is left.
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Isolation", 0, KEY_READ, &k),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
