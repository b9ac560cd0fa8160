// The registry file: its format, atomic rewrites, broken files, and two processes writing at once.
// These tests work with files, so each uses RegistryFile on a file of its own scratch folder.
#include <plat/base/winerror.h>
#include <plat/sys/fs_fault.h>
#include <plat/sys/registry.h>
#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using plat::testing::RegistryFile;
using plat::testing::ScratchDir;

// Every form of the format, written as the layer writes it (keys in folded order, values by folded
// name, the hive root only when it has values).
const char kCanonical[] =
    "Quorvel registry, format 1, generation 7\n"
    "\n"
    "[HKEY_CLASSES_ROOT\\Quorvel.Find]\n"
    "@=\"Find component\"\n"
    "\n"
    "[HKEY_LOCAL_MACHINE]\n"
    "\"Top\"=dword:00000001\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\Software]\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Quorvel]\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Empty]\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Stra\xc3\x9f" "e]\n"
    "\"Binary\"=hex(3):00,01,fe,ff\n"
    "\"Count\"=dword:0000000a\n"
    "\"Embedded NUL\"=hex(1):61,00,62,00\n"
    "\"Empty\"=hex(3):\n"
    "\"Escapes \\\"quoted\\\" \\\\ name\"=\"tab\\x09 \\\"q\\\" \\\\ \xe2\x82\xac \xc2\x81\"\n"
    "\"Multi\"=hex(7):61,00,00\n"
    "\"No NUL\"=hex(1):61,62\n"
    "\"Short dword\"=hex(4):01,02\n";

std::string read(const std::filesystem::path& p) { return ScratchDir::read_file(p); }

LONG set_dword(const char* key, const char* name, DWORD v) {
  HKEY k = nullptr;
  LONG rc = RegCreateKeyA(HKEY_LOCAL_MACHINE, key, &k);
  if (rc) return rc;
  rc = RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(k);
  return rc;
}

DWORD get_dword(const char* key, const char* name, DWORD fallback) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k)) return fallback;
  DWORD v = fallback, size = sizeof v;
  RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
  RegCloseKey(k);
  return v;
}

TEST(RegistryFileFormat, CanonicalTextRoundTripsByteForByte) {
  auto check = plat::registry_testing::check_registry_text(kCanonical);
  ASSERT_TRUE(check.loaded) << check.error;
  EXPECT_TRUE(check.reload_equal);
  EXPECT_EQ(check.saved, kCanonical);
}

TEST(RegistryFileFormat, ValuesWrittenThroughTheApiComeBackExactly) {
  ScratchDir dir;
  const std::string path = (dir / "registry.txt").string();
  const BYTE raw[] = {0, 1, 2, 0xFF, '"', '\\', '\n'};
  const char text[] = "Stra\xDF" "e \"x\" \\ \x80\x81\r\n";  // 1252 bytes, with the undefined 0x81
  {
    RegistryFile file(path);
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Quorvel\\Name \"with\" ] and [", &k),
              static_cast<LONG>(ERROR_SUCCESS));
    ASSERT_EQ(RegSetValueExA(k, "Raw\x01", 0, REG_BINARY, raw, sizeof raw), static_cast<LONG>(ERROR_SUCCESS));
    ASSERT_EQ(RegSetValueExA(k, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              static_cast<LONG>(ERROR_SUCCESS));
    RegCloseKey(k);
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "Empty\\Key", &k), static_cast<LONG>(ERROR_SUCCESS));
    RegCloseKey(k);
  }
  const std::string written = read(path);
  EXPECT_EQ(written.rfind("Quorvel registry, format 1, generation 4\n", 0), 0u) << written;  // four changes
  EXPECT_NE(written.find("[HKEY_CLASSES_ROOT\\Empty\\Key]\n"), std::string::npos) << written;
  {
    RegistryFile again(path);  // a fresh store reads the file
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\quorvel\\NAME \"WITH\" ] AND [", 0, KEY_READ, &k),
              static_cast<LONG>(ERROR_SUCCESS));
    BYTE buf[64];
    DWORD size = sizeof buf, type = 0;
    ASSERT_EQ(RegQueryValueExA(k, "raw\x01", nullptr, &type, buf, &size), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), std::string(reinterpret_cast<const char*>(raw), sizeof raw));
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, "Text", nullptr, &type, buf, &size), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), std::string(text, sizeof text));
    RegCloseKey(k);
    EXPECT_EQ(plat::registry_testing::dump_store(), written);
  }
}

// Texts that must not load, each with the line of its fault.
TEST(RegistryFileFormat, RefusedTexts) {
  const std::string h = "Quorvel registry, format 1, generation 1\n";
  struct Case {
    std::string text;
    size_t line;
  } cases[] = {
      {"[HKEY_LOCAL_MACHINE\\X]\n", 1},                              // no header
      {"Quorvel registry, format 2, generation 1\n", 1},             // unknown version
      {h + "\"V\"=dword:1\n", 2},                                    // value before a section
      {h + "[HKEY_CURRENT_USER\\X]\n", 2},                           // unknown hive
      {h + "[HKEY_LOCAL_MACHINE\\\\X]\n", 2},                        // empty component
      {h + "[HKEY_LOCAL_MACHINE\\X\\]\n", 2},                        // trailing separator
      {h + "[HKEY_LOCAL_MACHINE\\X\n", 2},                           // no ']'
      {h + "[HKEY_LOCAL_MACHINE\\X]\n\"V\"=dword:0000001\n", 3},     // seven digits
      {h + "[HKEY_LOCAL_MACHINE\\X]\n\"V\"=hex(3):0,1\n", 3},        // one-digit bytes
      {h + "[HKEY_LOCAL_MACHINE\\X]\n\"V\"=hex(3):01,\n", 3},        // trailing comma
      {h + "[HKEY_LOCAL_MACHINE\\X]\n\"V\"=hex():01\n", 3},          // no type
      {h + "[HKEY_LOCAL_MACHINE\\X]\n\"V\"=\"open\n", 3},            // no closing quote
      {h + "[HKEY_LOCAL_MACHINE\\X]\n\"V\"=\"a\\q\"\n", 3},          // unknown escape
      {h + "[HKEY_LOCAL_MACHINE\\X]\n\"V\"=\"\xff\"\n", 3},          // not UTF-8
      {h + "[HKEY_LOCAL_MACHINE\\X]\n\"V\"=\"\xc4\x80\"\n", 3},      // U+0100 has no 1252 byte
      {h + "[HKEY_LOCAL_MACHINE\\X]\n\"V\"=dword:00000001\n\"v\"=dword:00000002\n", 4},  // value twice
      {h + "[HKEY_LOCAL_MACHINE\\X]\n[hkey_local_machine\\x]\n", 3},  // key twice
      {h + "[HKEY_LOCAL_MACHINE\\X]\nV=1\n", 3},                     // not a line of the format
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto check = plat::registry_testing::check_registry_text(c.text);
    EXPECT_FALSE(check.loaded);
    EXPECT_EQ(check.error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << check.error;
  }
}

TEST(RegistryFileFormat, AcceptedVariants) {
  // CR LF lines, comments, blank lines, implicit parents, upper-case hex, a lower-case hive name.
  auto check = plat::registry_testing::check_registry_text(
      "Quorvel registry, format 1, generation 3\r\n; a comment\r\n\r\n[hkey_local_machine\\A\\B]\r\n"
      "\"V\"=dword:0000ABCD\r\n\"W\"=hex(4):01,02,03,04\r\n");
  ASSERT_TRUE(check.loaded) << check.error;
  EXPECT_TRUE(check.reload_equal);
  EXPECT_EQ(check.saved,
            "Quorvel registry, format 1, generation 3\n\n[HKEY_LOCAL_MACHINE\\A]\n\n[HKEY_LOCAL_MACHINE\\A\\B]\n"
            "\"V\"=dword:0000abcd\n\"W\"=dword:04030201\n");
  EXPECT_TRUE(plat::registry_testing::check_registry_text("").loaded);  // an empty file is an empty registry
}

TEST(RegistryFilePersistence, FailedRenameLeavesTheOldFileAndTheStore) {
  ScratchDir dir;
  const std::string path = (dir / "registry.txt").string();
  RegistryFile file(path);
  ASSERT_EQ(set_dword("Software\\Quorvel", "V", 1), static_cast<LONG>(ERROR_SUCCESS));
  const std::string before = read(path);
  {
    plat::ScopedFsFault fault([](plat::FsOp op, const std::string&) { return op == plat::FsOp::Rename ? EIO : 0; });
    EXPECT_EQ(set_dword("Software\\Quorvel", "V", 2), static_cast<LONG>(ERROR_CANTWRITE));
    EXPECT_EQ(set_dword("Software\\Quorvel", "W", 3), static_cast<LONG>(ERROR_CANTWRITE));
  }
  EXPECT_EQ(read(path), before);
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  EXPECT_EQ(get_dword("Software\\Quorvel", "V", 0), 1u);  // the change was undone in memory
  EXPECT_EQ(get_dword("Software\\Quorvel", "W", 0), 0u);
  {
    plat::ScopedFsFault fault([](plat::FsOp op, const std::string&) { return op == plat::FsOp::Write ? ENOSPC : 0; });
    EXPECT_EQ(set_dword("Software\\Quorvel", "V", 2), static_cast<LONG>(ERROR_CANTWRITE));
  }
  EXPECT_EQ(read(path), before);
  EXPECT_EQ(set_dword("Software\\Quorvel", "V", 2), static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(get_dword("Software\\Quorvel", "V", 0), 2u);
}

TEST(RegistryFilePersistence, UnparsableFileIsLeftAsItIs) {
  ScratchDir dir;
  const std::string broken = "Quorvel registry, format 1, generation 3\n[HKEY_LOCAL_MACHINE\\X]\n\"V\"=dword:zz\n";
  const auto path = dir.write_file("registry.txt", broken);
  RegistryFile file(path.string());
  ::testing::internal::CaptureStderr();
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "X", 0, KEY_READ, &k), static_cast<LONG>(ERROR_BADKEY));
  EXPECT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Y", &k), static_cast<LONG>(ERROR_BADKEY));
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(HKEY_LOCAL_MACHINE, "V", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_BADKEY));
  EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "X"), static_cast<LONG>(ERROR_BADKEY));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read(path), broken);
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".new"));
  // Reported once, naming the file and the line.
  EXPECT_NE(err.find(path.string() + ":3:"), std::string::npos) << err;
  EXPECT_EQ(err.find("registry:"), err.rfind("registry:")) << err;
  // Once mended, the registry works again.
  dir.write_file("registry.txt", "Quorvel registry, format 1, generation 4\n[HKEY_LOCAL_MACHINE\\X]\n");
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "X", 0, KEY_READ, &k), static_cast<LONG>(ERROR_SUCCESS));
  RegCloseKey(k);
}

// Rewrites the file in place with `text` of the same size and puts the old modification time back:
// the file keeps device, inode, size and time, as when another process's rename reused the inode
// within one time granule. Only the generation in the header tells the versions apart.
void rewrite_in_place_keeping_identity(const std::string& path, const std::string& text) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  ASSERT_EQ(static_cast<off_t>(text.size()), st.st_size) << "the test needs texts of one size";
  int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  ::close(fd);
  timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(RegistryFilePersistence, GenerationTellsVersionsOfOneIdentityApart) {
  ScratchDir dir;
  const std::string path = (dir / "registry.txt").string();
  RegistryFile file(path);
  ASSERT_EQ(set_dword("Software\\Q", "A", 1), static_cast<LONG>(ERROR_SUCCESS));
  ASSERT_EQ(set_dword("Software\\Q", "B", 1), static_cast<LONG>(ERROR_SUCCESS));
  // Another writer changed B (generation 4, same size, same identity on disk).
  std::string other = read(path);
  const size_t at = other.find("\"B\"=dword:00000001");
  ASSERT_NE(at, std::string::npos);
  other.replace(at, 18, "\"B\"=dword:00000002");
  other.replace(other.find("generation 3"), 12, "generation 4");
  rewrite_in_place_keeping_identity(path, other);
  // Our change of A must be made on that version, keeping B = 2.
  ASSERT_EQ(set_dword("Software\\Q", "A", 5), static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(get_dword("Software\\Q", "B", 0), 2u);
  const std::string now = read(path);
  EXPECT_NE(now.find("generation 5\n"), std::string::npos) << now;
  EXPECT_NE(now.find("\"B\"=dword:00000002"), std::string::npos) << now;
  EXPECT_NE(now.find("\"A\"=dword:00000005"), std::string::npos) << now;
}

TEST(RegistryFilePersistence, TwoProcessesChangingDifferentValuesBothKeepTheirChange) {
  ScratchDir dir;
  const std::string path = (dir / "registry.txt").string();
  RegistryFile file(path);
  ASSERT_EQ(set_dword("Software\\Q", "Start", 1), static_cast<LONG>(ERROR_SUCCESS));
  // Both children start from the version this process read; each changes its own value many times,
  // always to a value of the same width, so the file keeps its size between their writes.
  constexpr int kRounds = 40;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  pid_t kids[2];
  for (int c = 0; c < 2; ++c) {
    kids[c] = ::fork();
    ASSERT_GE(kids[c], 0);
    if (kids[c] == 0) {
      ::close(go[1]);
      char b;
      (void)!::read(go[0], &b, 1);  // start together
      const char* name = c == 0 ? "Left" : "Right";
      int bad = 0;
      for (int i = 0; i < kRounds; ++i) bad += set_dword("Software\\Q", name, 0x10 + i) != ERROR_SUCCESS;
      ::_exit(bad == 0 ? 0 : 1);
    }
  }
  ::close(go[0]);
  ::close(go[1]);  // both children read EOF and go
  for (pid_t kid : kids) {
    int status = 0;
    ASSERT_EQ(::waitpid(kid, &status, 0), kid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegistryFile reread(path);
  EXPECT_EQ(get_dword("Software\\Q", "Left", 0), 0x10u + kRounds - 1);
  EXPECT_EQ(get_dword("Software\\Q", "Right", 0), 0x10u + kRounds - 1);
  EXPECT_EQ(get_dword("Software\\Q", "Start", 0), 1u);
  EXPECT_NE(read(path).find("generation " + std::to_string(2 + 2 * kRounds) + "\n"), std::string::npos);
}

TEST(RegistryFilePersistence, FileInUseFollowsTheEnvironmentUntilRead) {
  // The test main pointed QUORVEL_REGISTRY at the process's own file.
  EXPECT_EQ(plat::registry_file_in_use(), plat::testing::process_registry_file().string());
}

}  // namespace
