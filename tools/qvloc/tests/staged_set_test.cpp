// A locator set enters its folder all at once: a write the disk refuses, or an interruption, leaves the
// folder as it was (the earlier set, the files other tools copied there) and nothing staged behind.
#include "record_set.h"

#include <plat/sys/fs_fault.h>
#include <plat/testing/environment.h>
#include <plat/testing/targets.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A synthetic set is written over a prepared folder once for each row of a table, and the row's
// SetEnd decides how that write ends: by an injected error, an interrupt flag raised beforehand, a
// device at one of the set's names, or normally. The fault hook lives just for the WriteSet call,
// so preparation and checks see the real file system. After a success the earlier locator files
// must be replaced or gone; after a failure they must be as before, with nothing of the new set
// present.
enum class SetEnd { Written, DiskFull, FailingClose, Interrupted, DeviceInPlace };

struct StagedSetCase {
  // The name labels the row in a failure trace, and reason is a part of the expected error, looked
  // for when ok is false.
  const char* name;
  SetEnd end;
  bool ok;
  const char* reason;
};

const StagedSetCase kStagedSets[] = {
    {"written whole", SetEnd::Written, true, ""},
    {"a full disk at the last file", SetEnd::DiskFull, false, "IDName.dat: No space left on device"},
    {"a failing close", SetEnd::FailingClose, false, "Place.dat: Input/output error"},
    {"interrupted", SetEnd::Interrupted, false, "interrupted"},
    {"a device under a name of the set", SetEnd::DeviceInPlace, false, "IDName.dat: not a regular file"},
};

// Staged entries are recognised by a leading dot. The iterator does not yield "." and "..", so a
// clean folder counts 0.
int StagedEntries(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().front() == '.';
  return n;
}

TEST(QvlocStagedSet, AFailedOrInterruptedSetLeavesTheFolderAsItWas) {
  for (const StagedSetCase& c : kStagedSets) {
    SCOPED_TRACE(c.name);
    plat::testing::ScratchDir dir;
    // What scripts/sample-data copies in first, and an earlier set's files.
    dir.write_file("set/LocatorCodes.tab", "codes");
    dir.write_file("set/filters/All.flt", "filter");
    dir.write_file("set/Place.dat", "earlier place data");
    dir.write_file("set/SpLoc9.dat", "earlier spatial source");
    const std::string out = (dir / "set").string();
    // The device has to be in place before the write, which must refuse it and leave it there.
    if (c.end == SetEnd::DeviceInPlace) {
      plat::testing::make_target(dir / "set/IDName.dat", plat::testing::Target::FullDevice);
    }
    std::vector<qvloc::InputRecord> records;
    qvloc::Synthesize(1, 50, records);
    // For the interrupted row the flag is already true when WriteSet starts.
    std::atomic<bool> interrupted{c.end == SetEnd::Interrupted};
    std::string error;
    {
      // The hook returns an errno value to fail the operation or 0 to let it through. Matching the
      // end of the path works in whichever folder the file is being written.
      plat::ScopedFsFault fault([&](plat::FsOp op, const std::string& path) {
        auto ends = [&](const char* tail) { return path.ends_with(tail); };
        if (c.end == SetEnd::DiskFull && op == plat::FsOp::Write && ends("IDName.dat")) return ENOSPC;
        if (c.end == SetEnd::FailingClose && op == plat::FsOp::Close && ends("Place.dat")) return EIO;
        return 0;
      });
      EXPECT_EQ(qvloc::WriteSet(out, records, error, {}, false, &interrupted), c.ok) << error;
    }
    if (!c.ok) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_EQ(plat::testing::ScratchDir::read_file(dir / "set/LocatorCodes.tab"), "codes");
    EXPECT_EQ(plat::testing::ScratchDir::read_file(dir / "set/filters/All.flt"), "filter");
    EXPECT_EQ(StagedEntries(dir / "set"), 0) << "nothing staged is left";
    if (c.ok) {
      EXPECT_NE(plat::testing::ScratchDir::read_file(dir / "set/Place.dat"), "earlier place data");
      EXPECT_TRUE(fs::exists(dir / "set/IDName.dat"));
      EXPECT_FALSE(fs::exists(dir / "set/SpLoc9.dat")) << "the earlier set's spatial source is swept";
    } else {
      EXPECT_EQ(plat::testing::ScratchDir::read_file(dir / "set/Place.dat"), "earlier place data");
      EXPECT_TRUE(fs::exists(dir / "set/SpLoc9.dat"));
      if (c.end == SetEnd::DeviceInPlace) {
        EXPECT_TRUE(fs::is_character_file(dir / "set/IDName.dat"));
      } else {
        EXPECT_FALSE(fs::exists(dir / "set/IDName.dat")) << "no file of the new set enters";
      }
    }
  }
}

}  // namespace
