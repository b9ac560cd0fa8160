// The exchange wizard's launch: the stand-in library found in the folder the host names and called with
// the framework; an empty name, a missing folder and a library without the entry do nothing.
#include "bound_fixture.h"

#include <tavellex/tavellex.h>

#include <plat/sys/dl.h>

#include <filesystem>

namespace gps::component::testing {
namespace {

using WizardLaunch = BoundSystem;

TEST_F(WizardLaunch, CallsTheLibraryOfTheNamedFolder) {
  Connect();
  HMODULE module = LoadLibraryA((std::string(TAVELLEX_DIR) + "/Tavellex.dll").c_str());
  ASSERT_NE(module, nullptr);
  auto count = reinterpret_cast<TavellexStandInCallCountProc>(GetProcAddress(module, "TavellexStandIn_CallCount"));
  auto last = reinterpret_cast<TavellexStandInLastFrameworkProc>(GetProcAddress(module, "TavellexStandIn_LastFramework"));
  ASSERT_TRUE(count && last);
  const int32_t before = count();
  VARIANT empty{};
  VARIANT result{};
  // A missing folder, the build without the entry: nothing.
  for (const std::string folder : {(scratch / "none").string(), std::string(TAVELLEX_NO_ENTRY_DIR)}) {
    host->wizardFolder = folder;
    gps->GPS_Component_Message(2, empty, empty, &result);
    EXPECT_EQ(count(), before) << folder;
  }
  // The folder with "." and ".." in it, without its trailing separator.
  host->wizardFolder = std::string(TAVELLEX_DIR) + "/./../" + std::filesystem::path(TAVELLEX_DIR).filename().string();
  gps->GPS_Component_Message(2, empty, empty, &result);
  EXPECT_EQ(count(), before + 1);
  EXPECT_EQ(last(), static_cast<void*>(Framework()));
  FreeLibrary(module);
}

}  // namespace
}  // namespace gps::component::testing
