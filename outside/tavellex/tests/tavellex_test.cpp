// The exchange-wizard module is found by its Windows file name, by folder and by the default search,
// and records the framework pointer it is started with.
#include <tavellex/tavellex.h>

#include <plat/sys/dl.h>
#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// What the host does: the file name alone or folder + "\" + file name, LoadLibrary, GetProcAddress and
// one call with the framework pointer; the module is never freed. Answers whether the wizard ran.
bool LaunchLikeTheHost(const std::string& folder, void* framework) {
  const std::string path = folder.empty() ? TAVELLEX_MODULE_NAME : folder + "\\" + TAVELLEX_MODULE_NAME;
  const HMODULE module = LoadLibraryA(path.c_str());
  if (!module) return false;
  const auto run = reinterpret_cast<RunTavellexProc>(GetProcAddress(module, TAVELLEX_ENTRY_NAME));
  if (!run) return false;
  run(framework);
  return true;
}

template <class Proc>
Proc Entry(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(GetProcAddress(module, name));
}

TEST(Tavellex, FoundByWindowsNameInAFolderAndRecordsTheFramework) {
  int framework = 0;
  const HMODULE module = LoadLibraryA((std::string(TAVELLEX_DIR) + "\\Tavellex.dll").c_str());
  ASSERT_NE(module, nullptr) << plat::last_dl_error();
  const auto count = Entry<TavellexStandInCallCountProc>(module, "TavellexStandIn_CallCount");
  const auto last = Entry<TavellexStandInLastFrameworkProc>(module, "TavellexStandIn_LastFramework");
  ASSERT_NE(count, nullptr);
  ASSERT_NE(last, nullptr);
  const int32_t before = count();

  ASSERT_TRUE(LaunchLikeTheHost(TAVELLEX_DIR, &framework));
  EXPECT_EQ(count(), before + 1);
  EXPECT_EQ(last(), &framework) << "the same file opened twice is the same loaded module";
  FreeLibrary(module);
}

TEST(Tavellex, FoundByTheDefaultSearch) {
  // No folder: the executable's folder, then the folder of the build's shared libraries.
  const HMODULE module = LoadLibraryA(TAVELLEX_MODULE_NAME);
  ASSERT_NE(module, nullptr) << plat::last_dl_error();
  int framework = 0;
  ASSERT_TRUE(LaunchLikeTheHost("", &framework));
  const auto last = Entry<TavellexStandInLastFrameworkProc>(module, "TavellexStandIn_LastFramework");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last(), &framework);
  FreeLibrary(module);
}

TEST(Tavellex, ModuleWithoutEntryPointDoesNothing) {
  const HMODULE module = LoadLibraryA((std::string(TAVELLEX_NO_ENTRY_DIR) + "\\Tavellex.dll").c_str());
  ASSERT_NE(module, nullptr) << "the file is there: " << plat::last_dl_error();
  EXPECT_EQ(GetProcAddress(module, TAVELLEX_ENTRY_NAME), nullptr);
  int framework = 0;
  EXPECT_FALSE(LaunchLikeTheHost(TAVELLEX_NO_ENTRY_DIR, &framework));
  const auto count = Entry<TavellexStandInCallCountProc>(module, "TavellexStandIn_CallCount");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count(), 0) << "this copy was never run";
  FreeLibrary(module);
}

TEST(Tavellex, MissingFileDoesNothing) {
  const plat::testing::ScratchDir scratch;
  int framework = 0;
  EXPECT_FALSE(LaunchLikeTheHost(scratch.path().string(), &framework));
}

}  // namespace
