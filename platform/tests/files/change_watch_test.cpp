// The folder change watch: what each filter reports, that nothing is lost before a look, that one look
// reports many changes once, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <plat/sys/fs.h>
#include <plat/testing/environment.h>

namespace {

// Exercises folder change notifications on a scratch folder: a test opens a watch with some
// filter, changes files, and polls the handle with a zero timeout to see whether the change was
// signalled. The fixture holds the folder and the current handle; open() stores the handle, look()
// polls and re-arms it, and TearDown closes what is left. A test that closes watch_ itself must
// put INVALID_CHANGE_HANDLE_VALUE back, or TearDown closes it a second time and fails.
class ChangeWatch : public ::testing::Test {
 protected:
  void TearDown() override {
    // gtest runs this after a failed ASSERT too, so a test that stops halfway still gives its
    // handle back.
    if (watch_ != INVALID_CHANGE_HANDLE_VALUE) EXPECT_TRUE(FindCloseChangeNotification(watch_));
  }
  // Overwrites watch_ without closing what it held, so an earlier handle must be closed first.
  HCHANGE open(DWORD filter) {
    watch_ = FindFirstChangeNotificationA(dir_.path().string().c_str(), FALSE, filter);
    return watch_;
  }
  // One look, then the re-arm the panes make before their next look.
  DWORD look() {
    const DWORD answer = WaitForSingleObject(watch_, 0);
    // The answer is taken before the re-arm, since re-arming clears the signal the wait has just
    // seen.
    FindNextChangeNotification(watch_);
    return answer;
  }
  plat::testing::ScratchDir dir_;
  HCHANGE watch_ = INVALID_CHANGE_HANDLE_VALUE;
};

// Each change and the filters that report it.
TEST_F(ChangeWatch, EachFilterReportsItsChanges) {
  dir_.write_file("old.gpl", "x");
  // The rows run in order on one folder and build on each other: the first creates new.gpl, which
  // the delete row removes, and the rename row ends with old.gpl under its own name again.
  const struct {
    const char* legend;
    DWORD filter;
    void (*change)(const std::filesystem::path&);
    DWORD answer;
  } cases[] = {
      {"create, names", FILE_NOTIFY_CHANGE_FILE_NAME,
       [](const std::filesystem::path& d) { std::FILE* f = std::fopen((d / "new.gpl").c_str(), "w"); std::fclose(f); },
       WAIT_OBJECT_0},
      {"write, names only", FILE_NOTIFY_CHANGE_FILE_NAME,
       [](const std::filesystem::path& d) { std::FILE* f = std::fopen((d / "old.gpl").c_str(), "a"); std::fputs("y", f); std::fclose(f); },
       WAIT_TIMEOUT},
      {"write, last write", FILE_NOTIFY_CHANGE_LAST_WRITE,
       [](const std::filesystem::path& d) { std::FILE* f = std::fopen((d / "old.gpl").c_str(), "a"); std::fputs("y", f); std::fclose(f); },
       WAIT_OBJECT_0},
      {"rename, names", FILE_NOTIFY_CHANGE_FILE_NAME,
       [](const std::filesystem::path& d) { std::filesystem::rename(d / "old.gpl", d / "moved.gpl"); std::filesystem::rename(d / "moved.gpl", d / "old.gpl"); },
       WAIT_OBJECT_0},
      {"delete, names", FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE,
       [](const std::filesystem::path& d) { std::filesystem::remove(d / "new.gpl"); },
       WAIT_OBJECT_0},
      {"nothing", FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE,
       [](const std::filesystem::path&) {}, WAIT_TIMEOUT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    ASSERT_NE(open(c.filter), INVALID_CHANGE_HANDLE_VALUE);
    // Changes made by earlier rows came before this watch was opened and must not show up in it.
    EXPECT_EQ(look(), WAIT_TIMEOUT) << "a new watch is quiet";
    c.change(dir_.path());
    EXPECT_EQ(look(), c.answer);
    EXPECT_EQ(look(), WAIT_TIMEOUT) << "reported once";
    EXPECT_TRUE(FindCloseChangeNotification(watch_));
    watch_ = INVALID_CHANGE_HANDLE_VALUE;
  }
}

// Many changes before one look are reported by that look, once; the handle stays signalled until it is
// re-armed.
TEST_F(ChangeWatch, ChangesBeforeALookAreNeverLostAndReportedOnce) {
  ASSERT_NE(open(FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE), INVALID_CHANGE_HANDLE_VALUE);
  for (int i = 0; i < 2000; ++i) dir_.write_file("f" + std::to_string(i) + ".gpl", "x");
  EXPECT_EQ(WaitForSingleObject(watch_, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(watch_, 0), WAIT_OBJECT_0) << "signalled until re-armed";
  EXPECT_TRUE(FindNextChangeNotification(watch_));
  EXPECT_EQ(WaitForSingleObject(watch_, 0), WAIT_TIMEOUT);
  // No wait comes between this write and the next re-arm, so the re-arm meets a change that nobody
  // has seen yet and must leave it to signal the handle.
  dir_.write_file("late.gpl", "x");
  EXPECT_TRUE(FindNextChangeNotification(watch_));
  EXPECT_EQ(WaitForSingleObject(watch_, 0), WAIT_OBJECT_0) << "a change before the re-arm is kept";
}

// A missing folder, a file, a subtree watch and an empty filter are refused; closed handles fail.
TEST_F(ChangeWatch, RefusalsAnswerTheInvalidHandle) {
  const std::string file = dir_.write_file("plain.gpl", "x").string();
  const std::string missing = (dir_ / "missing").string();
  const std::string folder = dir_.path().string();
  // The same 0x11 filter is accepted for the folder further down, so the refusals with it come
  // from the path or the subtree flag.
  EXPECT_EQ(FindFirstChangeNotificationA(missing.c_str(), FALSE, 0x11), INVALID_CHANGE_HANDLE_VALUE);
  EXPECT_EQ(FindFirstChangeNotificationA(file.c_str(), FALSE, 0x11), INVALID_CHANGE_HANDLE_VALUE);
  EXPECT_EQ(FindFirstChangeNotificationA(folder.c_str(), TRUE, 0x11), INVALID_CHANGE_HANDLE_VALUE);
  EXPECT_EQ(FindFirstChangeNotificationA(folder.c_str(), FALSE, 0x4), INVALID_CHANGE_HANDLE_VALUE);
  EXPECT_EQ(FindFirstChangeNotificationA(nullptr, FALSE, 0x11), INVALID_CHANGE_HANDLE_VALUE);
  const HCHANGE h = FindFirstChangeNotificationA(folder.c_str(), FALSE, 0x11);
  ASSERT_NE(h, INVALID_CHANGE_HANDLE_VALUE);
  EXPECT_TRUE(FindCloseChangeNotification(h));
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
  EXPECT_FALSE(FindNextChangeNotification(h));
  EXPECT_FALSE(FindCloseChangeNotification(h));
}

}  // namespace
