// The registry file as an output: a link to it is followed (the link stays), a device or FIFO named as
// the registry is never read without end nor replaced, and a write the disk refuses is counted with the
// system's reason for the (un)registration that made it.
#include <plat/base/winerror.h>
#include <plat/sys/fs_fault.h>
#include <plat/sys/registry.h>
#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>
#include <plat/testing/targets.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using plat::testing::Target;

LONG SetTargetDword(DWORD v) {
  HKEY k = nullptr;
  LONG rc = RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Quorvel", &k);
  if (rc) return rc;
  rc = RegSetValueExA(k, "V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(k);
  return rc;
}

struct RegistryTargetCase {
  const char* name;
  Target target;    // what registry.txt is (a link names real.txt, a copy is made of it)
  int write_error;  // what the disk answers a write (0: it takes it)
  LONG rc;
  mode_t kept_type;
};

const RegistryTargetCase kRegistryTargets[] = {
    {"a link is followed and stays a link", Target::Link, 0, ERROR_SUCCESS, S_IFLNK},
    {"a device is refused, never replaced", Target::FullDevice, 0, ERROR_BADKEY, S_IFCHR},
    {"a FIFO is refused without waiting", Target::Fifo, 0, ERROR_BADKEY, S_IFIFO},
    {"a full disk fails the change with its reason", Target::Copy, ENOSPC, ERROR_CANTWRITE, S_IFREG},
};

TEST(RegistryTargets, TheFileNamedIsNeverReplacedByAnother) {
  for (const RegistryTargetCase& c : kRegistryTargets) {
    SCOPED_TRACE(c.name);
    plat::testing::ScratchDir dir;
    const fs::path path = dir / "registry.txt";
    const fs::path real = dir.write_file("real.txt", "Quorvel registry, format 1, generation 1\n");
    plat::testing::make_target(path, c.target, "real.txt");
    const plat::RegistryWriteFailures before = plat::registry_write_failures();
    {
      plat::testing::RegistryFile file(path.string());
      ::testing::internal::CaptureStderr();
      plat::ScopedFsFault fault(
          [&](plat::FsOp op, const std::string&) { return op == plat::FsOp::Write ? c.write_error : 0; });
      EXPECT_EQ(SetTargetDword(7), c.rc);
      const std::string err = ::testing::internal::GetCapturedStderr();
      if (c.rc == ERROR_BADKEY) {
        EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
      }
    }
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kept_type);
    const plat::RegistryWriteFailures after = plat::registry_write_failures();
    if (c.target == Target::Link) {
      EXPECT_NE(plat::testing::ScratchDir::read_file(real).find("\"V\"=dword:00000007"), std::string::npos);
    }
    if (c.write_error != 0) {
      EXPECT_EQ(after.count, before.count + 1);
      EXPECT_EQ(after.latest, path.string() + ": No space left on device");
      EXPECT_EQ(plat::testing::ScratchDir::read_file(path), "Quorvel registry, format 1, generation 1\n");
    } else {
      EXPECT_EQ(after.count, before.count);
    }
  }
}

}  // namespace
