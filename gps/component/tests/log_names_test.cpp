// The log-file rules: the join of folder and name, the full path of a text, the new-name rule, the
// entries' date text and the listing.
#include <gps/component/panes/log_names.h>

#include <plat/sys/fs.h>
#include <plat/sys/systime.h>
#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace gps::component {
namespace {

// Folder and name meet with exactly one separator of the folder's kind.
TEST(LogNames, FolderAndNameAreJoinedWithOneSeparator) {
  const struct {
    const char* folder;
    const char* joined;
  } cases[] = {
      {"C:\\Logs", "C:\\Logs\\x.gpl"}, {"C:\\Logs\\", "C:\\Logs\\x.gpl"}, {"C:\\Logs\\\\", "C:\\Logs\\x.gpl"},
      {"/tmp/logs", "/tmp/logs/x.gpl"}, {"/tmp/logs/", "/tmp/logs/x.gpl"}, {"", "x.gpl"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinLogPath(c.folder, "x.gpl"), c.joined) << c.folder;
}

// A list entry names its own file; any other text is a typed name taken whole or with ".gpl".
TEST(LogNames, ATextNamesItsFile) {
  const std::vector<std::string> entries = {"a.gpl.old.gpl    01:00 AM  January 01, 2001",
                                            "trip.gpl    02:00 AM  January 01, 2001"};
  const std::vector<std::string> files = {"a.gpl.old.gpl", "trip.gpl"};
  const struct {
    const char* text;
    const char* file;
  } cases[] = {
      {"trip", "trip.gpl"},
      {"trip.gpl", "trip.gpl"},
      {"TRIP.GPL", "TRIP.GPL"},
      {"a.gpl.old.gpl", "a.gpl.old.gpl"},
      {"a.gpl.old.gpl    01:00 AM  January 01, 2001", "a.gpl.old.gpl"},
      {"trip.gpl    02:00 AM  January 01, 2001", "trip.gpl"},
      {"a    b.gpl", "a    b.gpl"},
      {"  spaced  ", "spaced.gpl"},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LogFileNameOf(c.text, entries, files), c.file) << c.text;
}

// New takes the first "NewLogFile%d.gpl" that no entry begins with, without regard to case.
TEST(LogNames, NewNamesSkipTheTakenNumbers) {
  EXPECT_EQ(NewLogFileName({}), "NewLogFile0.gpl");
  std::vector<std::string> entries = {"NewLogFile0.gpl    x", "NewLogFile1.gpl    x"};
  EXPECT_EQ(NewLogFileName(entries), "NewLogFile2.gpl");
  entries.push_back("newlogfile2.GPL    x");
  EXPECT_EQ(NewLogFileName(entries), "NewLogFile3.gpl");
  entries.clear();
  for (int i = 0; i <= 1000; ++i) entries.push_back("NewLogFile" + std::to_string(i) + ".gpl");
  EXPECT_EQ(NewLogFileName(entries), "") << "all numbers taken";
}

// The date text is the local last-write time.
TEST(LogNames, EntriesShowTheLocalLastWriteTime) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  tzset();
  const FILETIME winter = plat::filetime_from_unix(981173106, 0);  // 2001-02-03 04:05:06 UTC
  const FILETIME summer = plat::filetime_from_unix(994161906, 0);  // 2001-07-03 12:05:06 UTC
  EXPECT_EQ(LogDateText(winter), "11:05 PM  February 02, 2001");
  EXPECT_EQ(LogDateText(summer), "08:05 AM  July 03, 2001");
  EXPECT_EQ(LogEntryText(LogFileInfo{"trip.gpl", 56, winter}), "trip.gpl    11:05 PM  February 02, 2001");
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// The listing holds the folder's ".gpl" files in any case, without folders or names no path can name
// (characters Windows refuses in a name).
TEST(LogNames, TheListingHoldsOnlyLogFiles) {
  plat::testing::ScratchDir dir;
  for (const char* name : {"b.gpl", "A.GPL", "c.txt", "a\\b.gpl", "a?b.gpl", "d.gpl.bak", "e\x11.gpl", "f<g>.gpl", "h|i.gpl"})
    dir.write_file(name, "x");
  dir.make_dir("x.gpl");
  std::vector<std::string> names;
  for (const LogFileInfo& log : ListLogFiles(dir.path().string())) names.push_back(log.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.GPL", "b.gpl"}));
  EXPECT_EQ(ListLogFiles((dir / "missing").string()).size(), 0u);
}

}  // namespace
}  // namespace gps::component
