// qvhost over a copy of the sample data's reference folder with one place file damaged, one row each: the
// damage, the command, its exit status and the file its output names. A damage the files' own structure
// shows is never answered as "no match" or "0 results" without the file named.
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

#include "../qvhost_child.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDamageSample = QV_SAMPLE_DATA;

// Runs qvhost with its output and errors together; the exit status.
int RunDamaged(const std::vector<std::string>& args, std::string* output) {
  qvhost_testing::QvhostChild run(args);
  if (!run.ok()) return -1;
  const int status = run.finish(std::chrono::seconds(120));
  *output += run.output;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Resize(const fs::path& file, uintmax_t size) { fs::resize_file(file, size); }

void EmptyPlaceFile(const fs::path& reference) { Resize(reference / "Place.dat", 0); }

// Place.dat cut after its first name blocks: it opens, and the search for a later name fails.
void CutPlaceFileAfterItsFirstBlocks(const fs::path& reference) { Resize(reference / "Place.dat", 300000); }

// Place.dat a link to itself: the file system refuses every look at it, as it does a folder that may not be
// searched, and no command may end with an uncaught error.
void PlaceFileLinkedToItself(const fs::path& reference) {
  fs::remove(reference / "Place.dat");
  fs::create_symlink("Place.dat", reference / "Place.dat");
}

// A data folder at `data` with the sample's reference and poi folders and its street names, the find
// component registered in its own registry; false with the output when the registration fails.
bool CopySampleForDamage(const fs::path& data, std::string* registry, std::string* output) {
  fs::create_directories(data / "network");
  fs::copy(kDamageSample / "reference", data / "reference", fs::copy_options::recursive);
  fs::copy(kDamageSample / "poi", data / "poi", fs::copy_options::recursive);
  fs::copy(kDamageSample / "network" / "roads", data / "network" / "roads", fs::copy_options::recursive);
  *registry = (data / "registry.txt").string();
  return RunDamaged({"--registry", *registry, "register", QV_LUMERA_PATH}, output) == 0;
}

}  // namespace

TEST(DamagedPlaces, QvhostNamesTheFile) {
  ASSERT_TRUE(fs::exists(kDamageSample / "reference" / "Place.dat")) << "no place locator in " << kDamageSample;
  struct Case {
    const char* damage;
    void (*damageIt)(const fs::path& reference);
    std::vector<std::string> command;  // after --data and --registry
    int exitCode;
    const char* named;  // in the output, after the folder
  };
  const Case cases[] = {
      {"Place.dat emptied", [](const fs::path& r) { Resize(r / "Place.dat", 0); }, {"place", "Portland"}, 1,
       "/reference/Place.dat name block "},
      {"Place.dat cut to its first 100 bytes", [](const fs::path& r) { Resize(r / "Place.dat", 100); },
       {"place", "Portland"}, 1, "/reference/Place.dat name block "},
      {"Place.dat emptied, under find", EmptyPlaceFile, {"find", "Portland, ME"}, 1, "/reference/Place.dat name block "},
      {"Place.dat unreadable (a folder), under find",
       [](const fs::path& r) {
         fs::remove(r / "Place.dat");
         fs::create_directory(r / "Place.dat");
       },
       {"find", "Portland, ME"}, 1, "/reference/Place.dat is a folder"},
      {"Place.dat cut after its first blocks, under find", CutPlaceFileAfterItsFirstBlocks, {"find", "Portland, ME"}, 1,
       "/reference/Place.dat name block "},
      // The find component's own pane, given the text by the host's find request.
      {"Place.dat emptied, under find --pane", EmptyPlaceFile, {"find", "--pane", "Portland, ME"}, 1,
       "/reference/Place.dat name block "},
      {"Place.dat cut after its first blocks, under find --pane", CutPlaceFileAfterItsFirstBlocks,
       {"find", "--pane", "Portland, ME"}, 1, "/reference/Place.dat name block "},
      {"Place.dat a link to itself, under find", PlaceFileLinkedToItself, {"find", "Portland"}, 1,
       "/reference/Place.dat: Too many levels of symbolic links"},
      {"Place.dat a link to itself, under find --pane", PlaceFileLinkedToItself, {"find", "--pane", "Portland"}, 1,
       "/reference/Place.dat: Too many levels of symbolic links"},
      {"Place.dat a link to itself, under menu --tag", PlaceFileLinkedToItself, {"menu", "--tag", "Portland"}, 1,
       "/reference/Place.dat: Too many levels of symbolic links"},
      // The tag's QuickSearch meets the damage: no "nothing found".
      {"Place.dat cut after its first blocks, under menu --tag", CutPlaceFileAfterItsFirstBlocks, {"menu", "--tag", "Portland"},
       1, "/reference/Place.dat name block "},
      // Portland is found in the spatial file too: the answer stands, the damage is said.
      {"PlaceID.idx emptied", [](const fs::path& r) { Resize(r / "PlaceID.idx", 0); }, {"user-edits", "show", "200000"}, 0,
       "/reference/PlaceID.idx: the ID index is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    plat::testing::ScratchDir dir;
    std::string registry, output;
    ASSERT_TRUE(CopySampleForDamage(dir.path(), &registry, &output)) << output;
    c.damageIt(dir / "reference");
    output.clear();
    std::vector<std::string> args = {"--data", dir.path().string(), "--registry", registry};
    args.insert(args.end(), c.command.begin(), c.command.end());
    EXPECT_EQ(RunDamaged(args, &output), c.exitCode)
        << output;
    EXPECT_NE(output.find(dir.path().string() + c.named), std::string::npos) << output;
  }
}

// A data folder named with letters Windows-1252 has, and with letters it lacks: the damaged file is named
// with the folder as it is spelled, by every command that meets the damage.
TEST(DamagedPlaces, TheFolderIsNamedAsItIsSpelled) {
  for (const char* folder : {"Donn\xC3\xA9" "es \xC3\xA9t\xC3\xA9", "Donn\xC3\xA9" "es \xE6\x9D\xB1\xE4\xBA\xAC"}) {
    plat::testing::ScratchDir dir;
    const fs::path data = dir / folder;
    std::string registry, output;
    ASSERT_TRUE(CopySampleForDamage(data, &registry, &output)) << output;
    CutPlaceFileAfterItsFirstBlocks(data / "reference");
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"place", "Portland"}, {"find", "Portland"}, {"find", "--pane", "Portland"}, {"menu", "--tag", "Portland"}}) {
      SCOPED_TRACE(std::string(folder) + ": " + command[0] + " " + command.back());
      std::vector<std::string> args = {"--data", data.string(), "--registry", registry};
      args.insert(args.end(), command.begin(), command.end());
      output.clear();
      EXPECT_EQ(RunDamaged(args, &output), 1) << output;
      EXPECT_NE(output.find(data.string() + "/reference/Place.dat name block "), std::string::npos) << output;
    }
  }
}
