// A reference folder whose files cannot be looked at (a loop of links here; a folder without search
// permission for a user) is refused naming the file and the system's reason, never an abort: by the
// search services' place index and category catalog, and by every qvhost command that opens them.
#include <host/cli.h>
#include <host/search/place_names.h>
#include <host/search/type_catalog.h>

#include "qvhost_run.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

namespace {

namespace fs = std::filesystem;

constexpr char kLoop[] = "Too many levels of symbolic links";

// A data folder whose reference/NAME is a link to itself: looking at it fails with ELOOP.
void MakeLoop(const plat::testing::ScratchDir& dir, const char* name) {
  dir.make_dir("data/reference");
  fs::create_symlink(name, dir / "data/reference" / name);
}

TEST(UnsearchableReference, TheSearchServicesRefuseItNamingTheFile) {
  const struct {
    const char* file;
    bool (*open)(const std::string& data, std::string* error);
  } cases[] = {
      {"Place.dat",
       [](const std::string& data, std::string* error) { return host::search::PlaceNameIndex().Open(data, error); }},
      {"LocatorCodes.tab",
       [](const std::string& data, std::string* error) { return host::search::TypeCatalog().Open(data, error); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    plat::testing::ScratchDir dir;
    MakeLoop(dir, c.file);
    std::string error;
    EXPECT_FALSE(c.open((dir / "data").string(), &error));
    EXPECT_EQ(error, (dir / "data/reference").string() + "/" + c.file + ": " + kLoop);
  }
}

}  // namespace
