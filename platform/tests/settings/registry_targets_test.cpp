// The registry file as an output: a link to it is followed (the link stays), a device or FIFO named as
// the registry is never read without end nor replaced, and a write the disk refuses is counted with the
// system's reason for the (un)registration that made it.
#include <plat/base/winerror.h>
#include <plat/sys/fs_fault.h>
#include <plat/sys/registry.h>
#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

LONG SetTargetDword(DWORD v) {
  HKEY k = nullptr;
  LONG rc = RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Quorvel", &k);
  if (rc) return rc;
  rc = RegSetValueExA(k, "V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(k);
  return rc;
}

enum class RegistryKind { Link, Device, Fifo, FullDisk };

struct RegistryTargetCase {
  const char* name;
  RegistryKind kind;
  LONG rc;
  mode_t kept_type;
};

const RegistryTargetCase kRegistryTargets[] = {
    {"a link is followed and stays a link", RegistryKind::Link, ERROR_SUCCESS, S_IFLNK},
    {"a device is refused, never replaced", RegistryKind::Device, ERROR_BADKEY, S_IFCHR},
    {"a FIFO is refused without waiting", RegistryKind::Fifo, ERROR_BADKEY, S_IFIFO},
    {"a full disk fails the change with its reason", RegistryKind::FullDisk, ERROR_CANTWRITE, S_IFREG},
};

TEST(RegistryTargets, TheFileNamedIsNeverReplacedByAnother) {
  for (const RegistryTargetCase& c : kRegistryTargets) {
    SCOPED_TRACE(c.name);
    plat::testing::ScratchDir dir;
    const fs::path path = dir / "registry.txt";
    const fs::path real = dir.write_file("real.txt", "Quorvel registry, format 1, generation 1\n");
    switch (c.kind) {
      case RegistryKind::Link: fs::create_symlink("real.txt", path); break;
      case RegistryKind::Device: ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0); break;
      case RegistryKind::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); break;
      case RegistryKind::FullDisk: fs::copy_file(real, path); break;
    }
    const plat::RegistryWriteFailures before = plat::registry_write_failures();
    {
      plat::testing::RegistryFile file(path.string());
      ::testing::internal::CaptureStderr();
      plat::ScopedFsFault fault([&](plat::FsOp op, const std::string&) {
        return c.kind == RegistryKind::FullDisk && op == plat::FsOp::Write ? ENOSPC : 0;
      });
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
    if (c.kind == RegistryKind::Link) {
      EXPECT_NE(plat::testing::ScratchDir::read_file(real).find("\"V\"=dword:00000007"), std::string::npos);
    }
    if (c.kind == RegistryKind::FullDisk) {
      EXPECT_EQ(after.count, before.count + 1);
      EXPECT_EQ(after.latest, path.string() + ": No space left on device");
      EXPECT_EQ(plat::testing::ScratchDir::read_file(path), "Quorvel registry, format 1, generation 1\n");
    } else {
      EXPECT_EQ(after.count, before.count);
    }
  }
}

}  // namespace
