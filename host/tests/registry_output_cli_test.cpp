// qvhost register / unregister with a registry file that cannot take the change: a full disk fails the
// command naming the file and the system's reason (the file as it was), a link to the registry stays a
// link, and a device named as the registry is refused, never replaced by a regular file.
#include <host/cli.h>

#include "qvhost_child.h"
#include "qvhost_run.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>
#include <plat/sys/fs_fault.h>
#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>
#include <plat/testing/targets.h>

namespace {

namespace fs = std::filesystem;

// qvhost as a program with the registry given; its exit status and what it printed on both streams.
qvhost_testing::Result RunWithRegistry(const fs::path& registry, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--registry", registry.string()};
  all.insert(all.end(), args.begin(), args.end());
  qvhost_testing::QvhostChild run(all);
  if (!run.ok()) return {-1, "", ""};
  const int status = run.finish(std::chrono::seconds(120));
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, run.output, ""};
}

TEST(RegistryOutput, UnregisterOnAFullDiskFailsAndKeepsTheFile) {
  plat::testing::ScratchDir dir;
  const fs::path registry = dir / "registry.txt";
  plat::testing::RegistryFile file(registry.string());
  qvhost_testing::Result r = qvhost_testing::RunQvhost({"register", QV_TEST_COMPONENT_PATH});
  ASSERT_EQ(r.rc, host::kExitOk) << r.err;
  const std::string before = plat::testing::ScratchDir::read_file(registry);
  ASSERT_NE(before.find("Quorvel.Test.Component"), std::string::npos);
  {
    plat::ScopedFsFault full([](plat::FsOp op, const std::string&) { return op == plat::FsOp::Write ? ENOSPC : 0; });
    r = qvhost_testing::RunQvhost({"unregister", QV_TEST_COMPONENT_PATH});
  }
  EXPECT_EQ(r.rc, host::kExitFailed) << r.out;
  EXPECT_EQ(r.out.find("unregistered"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(registry.string() + ": No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(plat::testing::ScratchDir::read_file(registry), before);
}

TEST(RegistryOutput, ALinkStaysALinkAndADeviceStaysADevice) {
  const struct {
    const char* name;
    plat::testing::Target target;  // what registry.txt is (a link names real.txt)
    int rc;
    mode_t kept_type;
  } cases[] = {
      {"a link to the registry", plat::testing::Target::Link, host::kExitOk, S_IFLNK},
      {"a device as the registry", plat::testing::Target::FullDevice, host::kExitFailed, S_IFCHR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::testing::ScratchDir dir;
    const fs::path registry = dir / "registry.txt";
    dir.write_file("real.txt", "");
    plat::testing::make_target(registry, c.target, "real.txt");
    qvhost_testing::Result r = RunWithRegistry(registry, {"register", QV_TEST_COMPONENT_PATH});
    EXPECT_EQ(r.rc, c.rc) << r.out;
    if (c.rc == host::kExitOk) {
      r = RunWithRegistry(registry, {"unregister", QV_TEST_COMPONENT_PATH});
      EXPECT_EQ(r.rc, host::kExitOk) << r.out;
    } else {
      EXPECT_NE(r.out.find("not a regular file"), std::string::npos) << r.out;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(registry.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kept_type);
    if (c.target == plat::testing::Target::Link) {
      const std::string text = plat::testing::ScratchDir::read_file(dir / "real.txt");
      EXPECT_NE(text.find("Quorvel registry"), std::string::npos) << "the file the link names took the changes";
      EXPECT_EQ(text.find("CF5336F2"), std::string::npos) << text;
    }
  }
}

}  // namespace
