/*
 * Checks the qvhost command line from the outside: exit status, which stream the text goes to, and
 * its wording. Most tests fill a table of argument lists and hand it to expect_cases, which runs
 * each one and compares the status and the first line printed. A few call host functions directly,
 * for the demo's track log step and for the rewriting of path messages, and the last one starts
 * the program through the shell. Each test that needs files makes its own scratch folder.
 */
#include <host/cli.h>
#include <host/user_messages.h>

#include "../qvhost/gps_watch.h"
#include "qvhost_run.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

namespace {

using CliResult = qvhost_testing::Result;
constexpr auto run_cli = qvhost_testing::RunQvhost;

// --help prints the help text; no command is a usage error, with the help text on standard error.
TEST(Qvhost, HelpPrintsTheHelpTextAndNoCommandIsAUsageError) {
  CliResult r = run_cli({"--help"});
  EXPECT_EQ(r.rc, host::kExitOk);
  EXPECT_EQ(r.out, host::qvhost_help());
  r = run_cli({});
  EXPECT_EQ(r.rc, host::kExitUsage);
  // Standard output stays empty on a usage error, so a script that reads it never takes help text
  // for a result.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "qvhost: a command is needed\n" + host::qvhost_help());
  EXPECT_NE(host::qvhost_help().find("demo"), std::string::npos);
  EXPECT_NE(host::qvhost_help().find("130 stopped by Ctrl-C"), std::string::npos);
}

TEST(Qvhost, UsageErrorsExitTwoWithAHint) {
  // One case each for an unknown option, an unknown command and an option whose value is missing.
  for (auto args : {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"frobnicate"},
                    std::vector<std::string>{"--data"}}) {
    CliResult r = run_cli(args);
    EXPECT_EQ(r.rc, host::kExitUsage) << args[0];
    EXPECT_NE(r.err.find("try qvhost --help"), std::string::npos) << r.err;
  }
}

TEST(Qvhost, DemoOnAMissingDataFolderFails) {
  plat::testing::ScratchDir dir;
  // The path lies inside the scratch folder but is never created, so it is sure to be missing.
  CliResult r = run_cli({"--data", (dir / "nowhere").string(), "demo"});
  EXPECT_EQ(r.rc, host::kExitFailed);
  EXPECT_NE(r.err.find("does not exist"), std::string::npos);
}

// On an empty data folder the environment step still prints; the steps that need data fail under
// their own headings, and the exit status says so.
TEST(Qvhost, DemoOnAnEmptyFolderPrintsEachStepAndFails) {
  plat::testing::ScratchDir dir;
  CliResult r = run_cli({"--data", dir.path().string(), "demo"});
  EXPECT_EQ(r.rc, host::kExitFailed);
  EXPECT_NE(r.out.find("== 1. Environment\n"), std::string::npos) << r.out;
  // The folder exists but is empty, so this step can report it as present while the run as a whole
  // still fails.
  EXPECT_NE(r.out.find("data folder: " + dir.path().string() + " (exists)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("registry file: "), std::string::npos);
}

// Each command line with the exit status and the first line it prints (on standard output for --help,
// on standard error otherwise). DIR is an empty scratch folder that serves as the data folder.
struct CliCase {
  std::vector<std::string> args;
  // The tables write the status as a plain number, 0, 1 or 2, so a change to the host's exit
  // constants shows up as a failure here.
  int rc;
  // Compared in full and without its newline, so a usage text that wraps is checked only up to its
  // first break.
  std::string first_line;
};

std::string first_line_of(const CliResult& r) {
  // The stream is picked by the status the run really gave, not by the one expected. If a command
  // succeeds where it should fail, the mismatch shows its standard output.
  const std::string& text = r.rc == host::kExitOk ? r.out : r.err;
  // Without a newline, find gives npos and substr takes the whole text; empty output gives an
  // empty line.
  return text.substr(0, text.find('\n'));
}

void expect_cases(const std::vector<CliCase>& cases) {
  for (const CliCase& c : cases) {
    std::string legend;
    // The brackets make empty arguments visible in a failure message: --data with an empty value
    // reads "[--data] []".
    for (const std::string& a : c.args) legend += "[" + a + "] ";
    const CliResult r = run_cli(c.args);
    // EXPECT and not ASSERT, so one wrong row does not hide the rows after it.
    EXPECT_EQ(r.rc, c.rc) << legend << "\n" << r.err;
    EXPECT_EQ(first_line_of(r), c.first_line) << legend;
  }
}

// --help and -h on every command and subcommand print its own usage and do nothing else: the demo runs
// no step, register and check take no library or ProgID called "--help".
TEST(QvhostOptions, HelpOnEveryCommandPrintsItsUsage) {
  plat::testing::ScratchDir dir;
  const std::string d = dir.path().string();
  // Help is asked for at different places: alone, after other options, and in "find --pane -h
  // Main" before the search text. The request has to win wherever it stands, and the usage goes to
  // standard output with status 0.
  const std::vector<CliCase> cases = {
      {{"--data", d, "demo", "--help"}, 0, "  demo             the trip on the sample data (find, route, directions, a stop along the way, a GPS"},
      {{"register", "--help"}, 0, "  register LIBRARY..."},
      {{"unregister", "-h"}, 0, "  unregister LIBRARY..."},
      {{"check", "--help"}, 0, "  check PROGID...  start the components together, print every call the host makes and its"},
      {{"--data", d, "route", "--stop", "1,1", "--help"}, 0,
       "  route --stop LAT,LON [--stop|--pass LAT,LON ...] --stop LAT,LON [--mode 0-3] [--unit km|mi|nm|m]"},
      {{"gps", "replay", "--help"}, 0, "  gps replay FILE --protocol NAME [--make MAKE] [--json] [--gpl OUT.gpl] [--rinex DIR]"},
      {{"gps", "watch", "-h"}, 0,
       "  gps watch (--port N | --device PATH) [--protocol NAME | --auto] [--make MAKE] [--baud N] [--seconds S]"},
      {{"--data", d, "user-edits", "set", "--help"}, 0,
       "  user-edits [--db FILE] [--template FILE] set ID --name TEXT --at LAT,LON --fc CODE [--mag MIN-MAX]"},
      {{"--data", d, "user-edits", "show", "-h"}, 0, "  user-edits [--db FILE] [--template FILE] show [--no-edits] ID..."},
      {{"--data", d, "user-edits", "--db", "a.db", "box", "--help"}, 0,
       "  user-edits [--db FILE] [--template FILE] box LAT1,LON1,LAT2,LON2 [--mag M] [--no-edits]"},
      {{"--data", d, "find", "--pane", "-h", "Main"}, 0, "  find [--pane] [--choose N] [--answer ok|cancel] [--limit N] [--tag] TEXT"},
      {{"--data", d, "radar", "--at", "1,1", "--help"}, 0,
       "  radar [--at LAT,LON] [--category NAME] [--radius N] [--unit km|mi|nm] [--gps LAT,LON[,STATUS]]"},
      {{"--data", d, "menu", "--tag", "x", "-h"}, 0, "  menu [--at LAT,LON] [--tag TEXT] [--units N] [--choose ID]"},
  };
  expect_cases(cases);
  for (const char* command : {"poi-description", "find", "place", "report", "radar", "menu", "gps"}) {
    const CliResult r = run_cli({"--data", d, command, "--help"});
    EXPECT_EQ(r.rc, host::kExitOk) << command;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // output begins with two blanks and the command's name.
    EXPECT_EQ(r.out.rfind(std::string("  ") + command, 0), 0u) << command << ": " << r.out;
    // The usage of one command must appear word for word inside the full help, so the two texts
    // cannot drift apart.
    EXPECT_NE(host::qvhost_help().find(r.out), std::string::npos) << command;
  }
}

// Option values are checked one way: an empty value, a one-value option given twice, and a number out
// of its range are usage errors naming the option and what it takes.
TEST(QvhostOptions, BadValuesAreUsageErrorsNamingTheOption) {
  plat::testing::ScratchDir dir;
  const std::string d = dir.path().string();
  // Many rows use an empty data folder and still expect status 2 rather than 1, so the bad option
  // has to be reported before missing data can end the run. Several numbers lie just outside their
  // range, such as magnification 32 where 31 is the largest and radius 0 where 1 is the smallest.
  // The baud rate 4294967296 is 2 to the power 32, which a 32-bit number would wrap to 0. The
  // prefix differs between commands, "qvhost: route:" against "qvhost radar:", and is part of what
  // is compared.
  const std::vector<CliCase> cases = {
      {{"--data", "", "route"}, 2, "qvhost: --data takes a folder name, not an empty value"},
      {{"--registry", "", "check", "X"}, 2, "qvhost: --registry takes a file name, not an empty value"},
      {{"--poi-file", "", "route"}, 2, "qvhost: --poi-file takes a file name, not an empty value"},
      {{"--data", d, "--data", d, "route"}, 2, "qvhost: --data is given twice"},
      {{"--data", d, "demo", "--bogus"}, 2, "qvhost demo: unknown option --bogus"},
      {{"register", "--bogus"}, 2, "qvhost register: unknown option --bogus"},
      {{"--data", d, "route", "--mode", "9"}, 2, "qvhost: route: --mode takes a whole number from 0 to 3, not \"9\""},
      {{"--data", d, "route", "--mode", "1", "--mode", "2"}, 2, "qvhost: route: --mode is given twice"},
      {{"--data", d, "report", "--llf", "99999"}, 2, "qvhost: report: --llf takes a whole number from 0 to 32767, not \"99999\""},
      {{"gps", "watch", "--port", "1", "--baud", "4294967296"}, 2,
       "qvhost gps watch: --baud takes a baud rate from 1 to 4000000, not \"4294967296\""},
      {{"gps", "watch", "--port", "1", "--protocol", "nmea", "--protocol", "sirf"}, 2, "qvhost gps watch: --protocol is given twice"},
      {{"gps", "watch", "--port", "1", "--save-log", "x.log"}, 2, "qvhost gps watch: --save-log needs --auto-log"},
      {{"gps", "watch", "--port", "1", "--auto-log", "--save-log", ""}, 2,
       "qvhost gps watch: --save-log takes a file name, not an empty value"},
      {{"gps", "replay", "c.log", "--protocol", "nmea", "--gpl", ""}, 2,
       "qvhost gps replay: --gpl takes a file name, not an empty value"},
      {{"gps", "replay", "c.log", "--protocol", "nmea", "--rinex", ""}, 2,
       "qvhost gps replay: --rinex takes a folder name, not an empty value"},
      {{"gps", "replay", "c.log", "--component", "--protocol", "nmea", "--speed", "1e9"}, 2,
       "qvhost gps replay: --speed takes a number from 0.001 to 1000, not \"1e9\""},
      {{"--data", d, "find", "--limit", "", "Main"}, 2, "qvhost find: --limit takes a count from 0 to 100000, not an empty value"},
      {{"--data", d, "find", "--choose", "0", "Main"}, 2, "qvhost find: --choose takes a row number from 1 to 100000, not \"0\""},
      {{"--data", d, "find", "--answer", "ok", "--answer", "cancel", "Main"}, 2, "qvhost find: --answer is given twice"},
      {{"--data", d, "find", "--pane", "--option", "", "Main"}, 2, "qvhost find: --option takes an option number from 1, not an empty value"},
      {{"--data", d, "radar", "--radius", "0"}, 2, "qvhost radar: --radius takes a whole number from 1 to 2147483647, not \"0\""},
      {{"--data", d, "radar", "--unit", ""}, 2, "qvhost radar: --unit takes km, mi or nm, not an empty value"},
      {{"--data", d, "radar", "--limit", "1", "--limit", "2"}, 2, "qvhost radar: --limit is given twice"},
      {{"--data", d, "radar", "--category", ""}, 2, "qvhost radar: --category takes a category name, not an empty value"},
      {{"--data", d, "menu", "--units", "9", "--at", "1,1"}, 2, "qvhost menu: --units takes a units code from 0 to 3, not \"9\""},
      {{"--data", d, "menu", "--tag", ""}, 2, "qvhost menu: --tag takes a text, not an empty value"},
      {{"--data", d, "menu", "--at", "1,1", "--at", "2,2"}, 2, "qvhost menu: --at is given twice"},
      {{"--data", d, "user-edits", "--db", "", "show", "5"}, 2, "qvhost: user-edits: --db takes a file name, not an empty value"},
      {{"--data", d, "user-edits", "--db", "a.db", "--db", "b.db", "show", "5"}, 2, "qvhost: user-edits: --db is given twice"},
      {{"--data", d, "user-edits", "set", "5", "--name", "", "--at", "1,1", "--fc", "0x08815000"}, 2,
       "qvhost: user-edits: --name takes a text, not an empty value"},
      {{"--data", d, "user-edits", "set", "5", "--name", "a", "--name", "b", "--at", "1,1", "--fc", "0x08815000"}, 2,
       "qvhost: user-edits: --name is given twice"},
      {{"--data", d, "user-edits", "box", "1,1,2,2", "--mag", "32"}, 2,
       "qvhost: user-edits: --mag takes a magnification from 0 to 31, not \"32\""},
  };
  expect_cases(cases);
}

// A command that takes one word (its TEXT, NAME, ID or FILE) refuses a second one the same way.
TEST(QvhostOptions, ASecondWordIsAUsageError) {
  plat::testing::ScratchDir dir;
  const std::string d = dir.path().string();
  // The extra word comes directly after the first or after an option and its value, as in "Main
  // --limit 3 Street", so words have to be counted across options. The gps replay command is tried
  // plain, with --component and with --component --panes, and must answer alike each time. The
  // x1001 row has a single word and checks instead that an ID which is not a number is refused.
  const std::vector<CliCase> cases = {
      {{"--data", d, "find", "Main", "--limit", "3", "Street"}, 2, "qvhost find: one TEXT only"},
      {{"--data", d, "place", "Portland", "Bangor"}, 2, "qvhost: place: one NAME only"},
      {{"--data", d, "poi-description", "1001", "1002"}, 2, "qvhost: poi-description: one ID only"},
      {{"--data", d, "poi-description", "x1001"}, 2, "qvhost: poi-description: the ID must be a whole number: x1001"},
      {{"--data", d, "user-edits", "set", "5", "6", "--name", "a", "--at", "1,1", "--fc", "0x08815000"}, 2,
       "qvhost: user-edits: one ID only"},
      {{"gps", "replay", "a.log", "b.log", "--protocol", "nmea"}, 2, "qvhost gps replay: one FILE only"},
      {{"gps", "replay", "a.log", "--component", "b.log", "--protocol", "nmea"}, 2, "qvhost gps replay: one FILE only"},
      {{"gps", "replay", "a.log", "--component", "--panes", "b.log", "--protocol", "nmea"}, 2,
       "qvhost gps replay: one FILE only"},
  };
  expect_cases(cases);
}

// A folder where a file belongs, or a path that is no serial port, is refused by name.
TEST(QvhostOptions, AFolderWhereAFileBelongsIsRefused) {
  plat::testing::ScratchDir dir;
  const std::string d = dir.path().string();
  const std::string null_device = (dir / "null").string();
  // Linux lets only a privileged process create a device node. Without that right the assertion
  // ends the test here, before any case has run.
  ASSERT_EQ(::mknod(null_device.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);  // a character device, no tty
  // These expect status 1 and not 2: the command line is well formed, and it is the path it names
  // that cannot be used. The last three rows separate a folder, a missing path and a device that
  // is not a terminal, each with its own message.
  const std::vector<CliCase> cases = {
      {{"--data", d, "--poi-file", d, "route"}, 1, "qvhost: --poi-file " + d + " is a folder"},
      {{"--data", d, "--search-script", d, "find", "Main"}, 1, "qvhost: --search-script " + d + " is a folder"},
      {{"gps", "watch", "--device", d}, 1, "qvhost gps watch: --device " + d + " is a folder"},
      {{"gps", "watch", "--device", d + "/nowhere"}, 1, "qvhost gps watch: --device " + d + "/nowhere does not exist"},
      {{"gps", "watch", "--device", null_device}, 1, "qvhost gps watch: --device " + null_device + " is not a serial device"},
  };
  expect_cases(cases);
  // The demo's track log, a folder here, is named as one (not "missing or empty").
  std::filesystem::create_directories(dir / "gps" / "sample.gpl");
  // The step is called directly with its own stream, so the other steps of the demo neither run
  // nor add to the text. The folder just made carries the name of the track log the step looks
  // for.
  std::ostringstream step;
  EXPECT_FALSE(host::demo_gps_track_log(d, step));
  EXPECT_NE(step.str().find("error: the track log " + d + "/gps/sample.gpl is a folder\n"), std::string::npos) << step.str();
}

// A point's name the database cannot hold as given is refused before the database is opened.
TEST(QvhostOptions, UserEditsRefusesANameTheDatabaseCannotHold) {
  plat::testing::ScratchDir dir;
  const std::string d = dir.path().string();
  // Builds a command that changes only in its name, with a valid ID, position and code, so a
  // refusal can be put down to the name.
  auto set = [&](const std::string& name) {
    return std::vector<std::string>{"--data", d,    "user-edits", "--db", d + "/u.db", "set",          "5", "--name",
                                    name,     "--at", "43.7,-70.25", "--fc", "0x08815000"};
  };
  // The limit counts characters, not bytes. The second row is 255 letters plus one accented letter
  // that takes two bytes in UTF-8, 257 bytes in all, and the message must still say 256. A name of
  // exactly 255 characters is within the limit.
  const std::vector<CliCase> cases = {
      {set(std::string(256, 'a')), 2, "qvhost: user-edits: --name takes at most 255 characters, not 256"},
      {set(std::string(255, 'a') + "\xC3\xA9"), 2, "qvhost: user-edits: --name takes at most 255 characters, not 256"},
      {set("\xE6\x9D\xB1\xE4\xBA\xAC"), 2, "qvhost: user-edits: --name holds a character Windows-1252 lacks"},
      {set("Harbour\nPier"), 2, "qvhost: user-edits: --name cannot hold a line break, a tab or another control character"},
      {set("Harbour\tPier"), 2, "qvhost: user-edits: --name cannot hold a line break, a tab or another control character"},
  };
  expect_cases(cases);
}

// The file layer's path messages as a user reads them: "/" for "\\", and the reason the disk gives where
// the layer says only "contains an invalid path" or "Access to ... was denied".
TEST(Qvhost, PrintablePathsSayWhatReallyFails) {
  plat::testing::ScratchDir dir;
  const std::string d = dir.path().string();
  // Each entry sets up one cause on disk: "plain" is a file used where a folder is needed,
  // "file.db" is an ordinary file, and "folder" is a folder used where a file is needed. The
  // "missing" folder in the cases is deliberately not made.
  dir.write_file("plain", "x");
  dir.write_file("file.db", "x");
  std::filesystem::create_directories(dir / "folder");
  // The shown text depends on what is on disk under d as well as on the message. Text in front of
  // the path stays, and so does the closing bracket after it. A message without either of the two
  // failure phrases, like the last one, only has its backslashes turned round.
  struct Case {
    std::string message, shown;
  } cases[] = {
      {d + "\\missing\\Speed.tbl contains an invalid path.", d + "/missing/Speed.tbl does not exist."},
      {d + "\\plain\\Speed.tbl contains an invalid path.", d + "/plain/Speed.tbl: " + d + "/plain is not a folder."},
      {"the road network could not be opened: " + d + "\\plain\\net\\ConnVer.dat contains an invalid path.",
       "the road network could not be opened: " + d + "/plain/net/ConnVer.dat: " + d + "/plain is not a folder."},
      {"cannot open (" + d + "\\missing\\x.dat contains an invalid path.)", "cannot open (" + d + "/missing/x.dat does not exist.)"},
      {"Access to " + d + "\\folder was denied.", d + "/folder is a folder."},
      {"Access to " + d + "\\file.db was denied.", d + "/file.db: permission denied."},
      {"routing\\Speed.tbl: line 2", "routing/Speed.tbl: line 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::printable_paths(c.message), c.shown) << c.message;
}

TEST(Qvhost, TheProgramExitsWithTheCommandsStatus) {
  // The path goes to the shell without quotes, so it must not contain blanks. Standard error is
  // dropped because only the status matters here.
  std::string cmd = std::string(QVHOST_PATH) + " --bogus 2>/dev/null";
  int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code itself. WEXITSTATUS means something only
  // after a normal exit, so that is asserted first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), host::kExitUsage);
}

}  // namespace
