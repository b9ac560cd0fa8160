// qvhost over a copy of the sample data's reference and poi folders with one location file damaged per
// case: the command, its exit status and the damaged file named in what it prints (standard output and
// the diagnostics on standard error together). Skips when the sample data has no reference folder.
#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../qvhost_child.h"

namespace {

namespace fs = std::filesystem;

// Runs a table of damage cases, each pairing an edit to a copied data folder with a qvhost command
// and the result expected of it. The small helpers rewrite a file, overlay bytes in its middle or
// change the user-edit database, and the table's lambdas call them on the case's copy. The test
// loop then makes the copy, applies the damage, runs the child process and checks exit status and
// output. Copying has to come before the damage, and the damage before the run.
void Overwrite(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Puts `bytes` over the file from the first line that begins after its middle.
void Scribble(const fs::path& file, const std::string& bytes) {
  std::string text;
  {
    // The inner scope closes the input stream before Overwrite truncates the same file.
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // With 10 bytes and newlines at 3 and 7, the search starts at 5, finds 7 and gives 8. With no
  // newline from the middle on, npos + 1 wraps to 0 and the bytes go over the start.
  const size_t at = text.find('\n', text.size() / 2) + 1;
  // The length stays the same while the bytes fit in what is left; a longer string runs past the
  // old end.
  text.replace(at, std::min(bytes.size(), text.size() - at), bytes);
  Overwrite(file, text);
}

// Path and SQL each stand in single quotes for the shell, so neither may contain one. A failed
// ASSERT leaves only this helper, not the test that called it.
void Sqlite(const fs::path& db, const std::string& sql) {
  const std::string command = "sqlite3 '" + db.string() + "' '" + sql + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

struct DamageCase {
  const char* damage;
  std::function<void(const fs::path& data)> apply;
  std::vector<std::string> command;  // after qvhost --registry R --data DATA
  int exitCode;
  std::string named;  // printed, with "/" separators
};

// Terminal controls and bytes that are no text.
const std::string kNoise = "\x1B[2J\x07\x90\x8F\x01\x9B\x7F\xFE\n\x1B]0;x\x07\n";
// The expected messages in the table spell this ID out, so the two must change together.
const char* kEditID = "11990001";

void SetEdit(const fs::path& data) {
  qvhost_testing::QvhostChild set({"--registry", (data / "r.txt").string(), "--data", data.string(), "user-edits",
                                   "set", kEditID, "--name", "Test Cafe", "--at", "47.141,9.521", "--fc",
                                   "0x08815000"});
  ASSERT_TRUE(set.ok());
  const int status = set.finish(std::chrono::seconds(60));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << set.output;
}

TEST(LocatorDamageCli, EachDamagedFileIsNamed) {
  const fs::path sample = QV_SAMPLE_DATA;
  if (!fs::exists(sample / "reference" / "ISOsub.tab") || !fs::exists(sample / "reference" / "SpLoc2.dat"))
    GTEST_SKIP() << "no sample locator files in " << sample;
  const std::vector<std::string> place = {"place", "Portland"};
  const std::vector<std::string> box = {"user-edits", "box", "--no-edits", "-90,-180,90,180"};
  const std::vector<std::string> show = {"user-edits", "show", kEditID};
  // The text expected may name a file other than the damaged one: emptying PlWords.tab is reported
  // through Place.idx. Both LocatorCodes.tab cases still expect status 0.
  const DamageCase cases[] = {
      {"LocatorCodes.tab emptied", [](const fs::path& d) { Overwrite(d / "reference/LocatorCodes.tab", ""); }, place,
       0, "reference/LocatorCodes.tab: no type row"},
      {"LocatorCodes.tab random", [](const fs::path& d) { Overwrite(d / "reference/LocatorCodes.tab", kNoise); },
       place, 0, "reference/LocatorCodes.tab: no type row (lines read: 2, the first skipped: line 1"},
      {"ISOsub.tab random bytes", [](const fs::path& d) { Scribble(d / "reference/ISOsub.tab", kNoise); },
       place, 1, "reference/ISOsub.tab: Unexpected ISO 3166 type '<1B>[2J<07>"},
      {"PlWords.tab emptied", [](const fs::path& d) { Overwrite(d / "reference/PlWords.tab", ""); }, place, 1,
       "reference/Place.idx expected the phrases of timestamp"},
      {"a user edit with a NULL latitude",
       [](const fs::path& d) {
         // The edit must exist first, since the UPDATE only changes rows already in Points.
         SetEdit(d);
         Sqlite(d / "poi/UserEdits.db", "UPDATE Points SET DBGeoLat = NULL");
       },
       show, 3,
       "poi/UserEdits.db: the record of ID 11990001 in [Points] has no latitude (NULL or no number): it is skipped"},
      {"a user edit with its magnifications upside down",
       [](const fs::path& d) {
         SetEdit(d);
         Sqlite(d / "poi/UserEdits.db", "UPDATE Points SET MinMag = 20, MaxMag = 5");
       },
       show, 3, "poi/UserEdits.db: the record of ID 11990001 in [Points] has the magnification range 20-5"},
      {"SpLoc2.dat removed", [](const fs::path& d) { fs::remove(d / "reference/SpLoc2.dat"); }, box, 1,
       "reference/SpLoc2.idx has no data file SpLoc2.dat beside it"},
      {"SpLoc2.dat and SpLoc2.idx removed",
       [](const fs::path& d) {
         fs::remove(d / "reference/SpLoc2.dat");
         fs::remove(d / "reference/SpLoc2.idx");
       },
       box, 1, "reference/SpLoc2ID.idx has no data file SpLoc2.dat beside it"},
      {"SpLoc2.dat emptied", [](const fs::path& d) { Overwrite(d / "reference/SpLoc2.dat", ""); }, box, 1,
       "reference/SpLoc2.dat is empty, but its index"},
      {"SpLoc2.dat cut to its first byte", [](const fs::path& d) { fs::resize_file(d / "reference/SpLoc2.dat", 1); },
       box, 1, "reference/SpLoc2.idx is damaged or belongs to other data"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.damage);
    // A new folder for each case keeps one case's damage out of the next.
    plat::testing::ScratchDir dir;
    const fs::path data = dir.path();
    fs::copy(sample / "reference", data / "reference", fs::copy_options::recursive);
    fs::copy(sample / "poi", data / "poi", fs::copy_options::recursive);
    c.apply(data);
    // SetEdit uses the same registry file and data folder, so this run works on the edit it
    // stored.
    std::vector<std::string> args = {"--registry", (data / "r.txt").string(), "--data", data.string()};
    args.insert(args.end(), c.command.begin(), c.command.end());
    qvhost_testing::QvhostChild run(args);
    ASSERT_TRUE(run.ok());
    const int status = run.finish(std::chrono::seconds(60));
    // WEXITSTATUS means something only after a normal exit; a child ended by a signal stops the
    // whole test here.
    ASSERT_TRUE(WIFEXITED(status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << run.output;
    // The message is joined to the data folder as if it were a path, so it must start with a
    // relative path, without a leading slash.
    EXPECT_NE(run.output.find((data / c.named).string()), std::string::npos) << run.output;
    // kNoise holds raw escape bytes, which must come out in a readable form such as <1B>.
    EXPECT_EQ(run.output.find('\x1B'), std::string::npos) << "a terminal control was printed";
  }
}

}  // namespace
