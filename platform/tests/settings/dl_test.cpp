// Dynamic loading with the test library libqvdlfixture.so, built into the build tree's lib/ folder.
#include <plat/base/winerror.h>
#include <plat/sys/dl.h>
#include <plat/sys/module.h>
#include <plat/testing/environment.h>

#include <elf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using plat::testing::ScratchDir;

std::string module_file(HMODULE h) {
  char buf[4096];
  DWORD n = GetModuleFileNameA(h, buf, sizeof buf);
  return std::string(buf, n);
}

// The build tree's lib/ folder: where libquorvel_platform.so lies.
fs::path lib_folder() {
  HMODULE platform = GetModuleHandleA("quorvel_platform.dll");
  EXPECT_TRUE(platform);
  return fs::path(module_file(platform)).parent_path();
}

template <typename Fn>
Fn entry(HMODULE h, const char* name) {
  FARPROC p = GetProcAddress(h, name);
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));  // via void(*)(): any function type
}

TEST(DynamicLoading, DefaultSearchFindsTheLibraryByItsWindowsName) {
  HMODULE h = LoadLibraryA("QvDlFixture.dll");
  ASSERT_TRUE(h) << plat::last_dl_error();
  EXPECT_EQ(fs::path(module_file(h)), lib_folder() / "libqvdlfixture.so");
  auto answer = entry<int32_t (*)()>(h, "qv_fixture_answer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // Inside the library, this_module() is the same handle.
  auto module = entry<uint32_t (*)()>(h, "qv_fixture_module");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module(), plat::handle_to_u32(h));
  auto module_at_load = entry<uint32_t (*)()>(h, "qv_fixture_module_at_load");
  ASSERT_NE(module_at_load, nullptr);
  EXPECT_EQ(module_at_load(), plat::handle_to_u32(h));
  // Loading again counts up and gives the same handle; GetModuleHandleA does not count.
  HMODULE again = LoadLibraryA("qvdlfixture");
  EXPECT_EQ(again, h);
  EXPECT_EQ(GetModuleHandleA("qvdlfixture.DLL"), h);
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_EQ(GetModuleHandleA("qvdlfixture.dll"), h);  // one load left
  EXPECT_TRUE(FreeLibrary(h));
}

TEST(DynamicLoading, LibraryInAGivenFolderByItsWindowsName) {
  ScratchDir dir;
  fs::create_directories(dir / "Plug Ins");
  fs::copy_file(lib_folder() / "libqvdlfixture.so", dir / "Plug Ins" / "libqvdlfixture.so");
  const std::string name = (dir / "plug ins").string() + "\\QVDLFIXTURE.DLL";  // other case, '\'
  HMODULE h = LoadLibraryA(name.c_str());
  ASSERT_TRUE(h) << plat::last_dl_error();
  EXPECT_EQ(fs::path(module_file(h)), fs::path(dir / "Plug Ins" / "libqvdlfixture.so"));
  EXPECT_NE(h, GetModuleHandleA(nullptr));
  EXPECT_TRUE(FreeLibrary(h));
}

TEST(DynamicLoading, FailureCodes) {
  ScratchDir dir;
  const auto not_elf = dir.write_file("libbroken.so", "this is not a library");
  struct Case {
    std::string name;
    DWORD code;
  } cases[] = {
      {"NoSuchLibrary.dll", ERROR_MOD_NOT_FOUND},
      {dir.path().string() + "\\qvdlfixture.dll", ERROR_MOD_NOT_FOUND},  // not in that folder
      {dir.path().string() + "\\broken.dll", ERROR_BAD_EXE_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(c.name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), c.code);
    EXPECT_FALSE(plat::last_dl_error().empty());
  }
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  HMODULE h = LoadLibraryA("qvdlfixture.dll");
  ASSERT_TRUE(h) << plat::last_dl_error();
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(h, "qv_no_such_entry"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_NE(plat::last_dl_error().find("qv_no_such_entry"), std::string::npos) << plat::last_dl_error();
  EXPECT_EQ(GetProcAddress(h, reinterpret_cast<LPCSTR>(uintptr_t{1})), nullptr);  // ordinals
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_FALSE(FreeLibrary(plat::handle_from_u32<HMODULE>(99999)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetModuleHandleA("NoSuchLibrary.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

// A path that names a program or a folder is no library: said so, not "no such library".
TEST(DynamicLoading, AProgramOrAFolderIsNotASharedLibrary) {
  ScratchDir dir;
  const auto program = dir.write_file("tool", "#!/bin/sh\n");
  fs::create_directories(dir.path() / "plugins");
  fs::create_directories(dir.path() / "plugins.so");
  struct Case {
    std::string name;
    const char* reason;
  } cases[] = {
      {program.string(), ": not a shared library"},
      {(dir.path() / "plugins").string(), ": is a folder, not a shared library"},
      {(dir.path() / "plugins.so").string(), ": is a folder, not a shared library"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(c.name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(plat::last_dl_error().find(c.name + c.reason), 0u) << plat::last_dl_error();
  }
}

// Where the last loaded segment of a 64-bit library ends in its file (read with the system's structures).
size_t loaded_end(const std::string& elf) {
  Elf64_Ehdr eh;
  std::memcpy(&eh, elf.data(), sizeof eh);
  size_t end = 0;
  for (size_t i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph;
    std::memcpy(&ph, elf.data() + eh.e_phoff + i * eh.e_phentsize, sizeof ph);
    if (ph.p_type == PT_LOAD) end = std::max<size_t>(end, ph.p_offset + ph.p_filesz);
  }
  return end;
}

// A cut or damaged library is refused before it is mapped, naming the file and the reason (a cut one
// used to fault with SIGBUS while it was loaded).
TEST(DynamicLoading, CutOrDamagedLibraryIsRefusedBeforeLoading) {
  ScratchDir dir;
  const std::string whole = ScratchDir::read_file(lib_folder() / "libqvdlfixture.so");
  ASSERT_GT(whole.size(), 4000u);
  std::string wrong_type = whole;
  wrong_type[16] = 2;  // ET_EXEC
  struct Case {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {whole.substr(0, 40), "shorter than its ELF header"},
      {whole.substr(0, 1000), "runs past the end of the file"},
      {whole.substr(0, loaded_end(whole) / 2), "runs past the end of the file"},
      {whole.substr(0, loaded_end(whole) - 1), "runs past the end of the file"},
      {wrong_type, "not a shared library"},
      {"\x7f" "ELF", "shorter than its ELF header"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "libcut" + std::to_string(n++) + ".so";
    const fs::path file = dir.write_file(name, c.bytes);
    SCOPED_TRACE(name);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(file.string().c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    const std::string text = plat::last_dl_error();
    EXPECT_NE(text.find(file.string()), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
  }
}

// A path the user gives is a path: "./lib.so", a relative folder, and a bare name found only in the
// current folder all load the file there.
TEST(DynamicLoading, RelativePathsAndTheCurrentFolder) {
  ScratchDir dir;
  fs::create_directories(dir / "sub");
  fs::copy_file(lib_folder() / "libqvdlfixture.so", dir / "libqvcwdfixture.so");
  fs::copy_file(lib_folder() / "libqvdlfixture.so", dir / "sub" / "libqvsubfixture.so");
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  struct Case {
    const char* name;
    fs::path file;
  } cases[] = {
      {"./libqvcwdfixture.so", dir / "libqvcwdfixture.so"},
      {"qvcwdfixture.dll", dir / "libqvcwdfixture.so"},
      {"libqvcwdfixture.so", dir / "libqvcwdfixture.so"},
      {"sub/libqvsubfixture.so", dir / "sub" / "libqvsubfixture.so"},
      {"sub\\QvSubFixture.dll", dir / "sub" / "libqvsubfixture.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HMODULE h = LoadLibraryA(c.name);
    EXPECT_TRUE(h) << plat::last_dl_error();
    if (!h) continue;
    EXPECT_EQ(fs::path(module_file(h)), fs::canonical(c.file));
    EXPECT_TRUE(FreeLibrary(h));
  }
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("libqvnowhere.so"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_NE(plat::last_dl_error().find("libqvnowhere.so"), std::string::npos) << plat::last_dl_error();
  fs::current_path(before);
}

TEST(DynamicLoading, ExecutableHandleAndFileNames) {
  HMODULE exe = GetModuleHandleA(nullptr);
  ASSERT_TRUE(exe);
  EXPECT_EQ(plat::this_module(), exe);  // this test is compiled into the executable
  const std::string path = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(module_file(nullptr), path);
  EXPECT_EQ(module_file(exe), path);
  // Too small a buffer: cut to size - 1 and a NUL, the answer is the size.
  char small[5];
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameA(exe, small, sizeof small), 5u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(small), path.substr(0, 4));
}

}  // namespace
