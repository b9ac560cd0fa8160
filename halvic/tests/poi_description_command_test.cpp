// `qvhost poi-description` as a program, over the sample description database.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

namespace {

namespace fs = std::filesystem;

// rc is the exit code, or -1 when the command did not end by exiting. out holds stderr only if the
// caller asked for it.
struct CommandRun {
  int rc;
  std::string out;  // stdout and, after it, stderr
};

// Runs qvhost on the sample data with the arguments (each quoted), stdout then stderr captured.
CommandRun qvhost(const std::string& args, bool with_stderr = false) {
  // The folder must live until stderr has been read back from it, and it goes away on return.
  plat::testing::ScratchDir dir;
  // The line is run by a shell, so callers put their own quotes round paths and connection
  // strings. stderr goes to a file because popen gives only stdout, which keeps exact comparisons
  // of stdout free of messages.
  std::string cmd = std::string(QVHOST_PATH) + " --data '" HALVIC_SAMPLE_DATA "' " + args + " 2>" +
                    (dir / "err").string();
  std::FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  // pclose waits for the program to end, so it has to come before the stderr file is read;
  // otherwise that text could be incomplete.
  int status = pclose(p);
  if (with_stderr) out += plat::testing::ScratchDir::read_file(dir / "err");
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(PoiDescriptionCommand, PointOfInterest) {
  CommandRun r = qvhost("poi-description 1001");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out,
            "Category: RS\n"
            "Subcategory: Family restaurant\n"
            "The Lantern Kitchen serves breakfast all day, home-made pies and a Friday fish fry. Seating for 80 "
            "and a patio in summer.\n");
  // A fourth column continues the same sentence flow after one space, where the default output
  // stops at "summer.".
  EXPECT_NE(qvhost("poi-description --columns 4 1001").out.find("summer. Parking for cars"), std::string::npos);
}

TEST(PoiDescriptionCommand, TruckStopInUtf8) {
  CommandRun r = qvhost("poi-description --truck-stop 4002");
  EXPECT_EQ(r.rc, 0);
  // The composer's "\r\n" becomes "\n" and its single degree byte 0xB0 becomes the UTF-8 pair C2
  // B0. The features list wraps after a comma and its space, and the next line starts with two
  // tabs.
  EXPECT_EQ(r.out,
            "Truck Stop name: Cedar Creek Fuel Stop\n"
            "Address: 12 County Rd 5, Cedar Creek, NE 68001\n"
            "Phone: 555-0200\n"
            "Road: US-30\n"
            "Fuel brand: Creek Oil\n"
            "Nearby motel: Creekside Motel, Plains Lodge\n"
            "Features:Open 24 Hrs, truck parking, RV dumping area(nearby), truck tire repair(1), "
            "engine repair(nearby), towing(nearby), \n"
            "\t\thospital(5), pharmacy(nearby).\n"
            "GPS Latitude: 41.250000\xC2\xB0\n"
            "GPS Longitude: -96.125000\xC2\xB0\n");
  // Hexadecimal 0x08813C2A and decimal 142687274 are the same number, so both spellings must
  // select the truck-stop text just as --truck-stop does.
  EXPECT_EQ(qvhost("poi-description --fc 0x08813C2A 4002").out, r.out);
  EXPECT_EQ(qvhost("poi-description --fc 142687274 4002").out, r.out);
  // The long truck stop has its features line.
  EXPECT_NE(qvhost("poi-description --truck-stop 4001").out.find("\nFeatures:Open 24 Hrs"), std::string::npos);
}

TEST(PoiDescriptionCommand, ExitCodes) {
  plat::testing::ScratchDir dir;
  fs::path missing = dir / "missing.db";
  // The codes separate the outcomes a script needs to tell apart: 0 for a text, 1 for a database
  // that cannot be opened, 2 for wrong arguments and 3 for an ID without a description. Column
  // counts of 0 and 13 are refused here, although HalvicMgr itself would clamp 13 to 12.
  struct Case {
    std::string args;
    int rc;
    const char* message;
  } cases[] = {
      {"poi-description 1001", 0, "Category: RS"},
      {"poi-description --db '" + missing.string() + "' 1001", 1, "Database file not found: "},
      {"poi-description --connect 'DRIVER={SQLite};Database=/x.db' 1001", 1, "SQLite3"},
      {"poi-description 424242", 3, "no description for ID 424242"},
      {"poi-description --truck-stop 4003", 3, "no description"},  // not in the US
      {"poi-description", 2, "an ID is needed"},
      {"poi-description x1", 2, "whole number"},
      {"poi-description --fc 1 --truck-stop 1", 2, "one of --fc"},
      {"poi-description --bogus 1", 2, "unknown option"},
      {"poi-description --columns 0 1001", 2, "3 to 12"},
      {"poi-description --columns 13 1001", 2, "3 to 12"},
      {"poi-description --db a --connect b 1", 2, "one of --db and --connect"},
  };
  for (const auto& c : cases) {
    // stderr is included because the messages of failing cases need not be on stdout.
    CommandRun r = qvhost(c.args, true);
    EXPECT_EQ(r.rc, c.rc) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
  // The case with missing.db must not have created that file.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A --db that is a folder is named as one, not as a missing file.
TEST(PoiDescriptionCommand, ADatabaseThatIsAFolder) {
  plat::testing::ScratchDir dir;
  // The folder carries a database-like name, so only its type on disk can tell it from a file.
  fs::create_directories(dir / "descriptions.db");
  const CommandRun r = qvhost("poi-description --db '" + (dir / "descriptions.db").string() + "' 1001", true);
  EXPECT_EQ(r.rc, 1) << r.out;
  EXPECT_NE(r.out.find("is a folder: " + (dir / "descriptions.db").string()), std::string::npos) << r.out;
}

TEST(PoiDescriptionCommand, HelpListsTheCommandAndTheDemoStep) {
  CommandRun r = qvhost("--help");
  EXPECT_EQ(r.rc, 0);
  // Only stdout is searched, so help printed to stderr would fail here.
  EXPECT_NE(r.out.find("poi-description [--db FILE | --connect STRING]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("POI description"), std::string::npos) << r.out;
}

// The other demo steps belong to other components and may fail on their own; the POI step must succeed.
// The output is that of the demo run that ctest's fixture demo_output made.
TEST(PoiDescriptionCommand, DemoStep) {
  // No program runs here; the 0 only fills the struct and is not checked.
  const CommandRun r{0, plat::testing::ScratchDir::read_file(QV_DEMO_OUTPUT "/demo.txt")};
  ASSERT_FALSE(r.out.empty()) << "no " QV_DEMO_OUTPUT "/demo.txt: run this test through ctest";
  size_t step = r.out.find(". POI description\n  -- truck stop 4001\n");
  ASSERT_NE(step, std::string::npos) << r.out;
  // If this is the last step, next is npos; npos minus step is still larger than the text that
  // remains, so substr takes everything to the end. Cutting at the next heading keeps an "error"
  // printed by a later step from failing this test.
  size_t next = r.out.find("\n== ", step + 1);
  EXPECT_EQ(r.out.substr(step, next - step).find("error"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Features:", step), std::string::npos);
  EXPECT_NE(r.out.find("-- point of interest 1001\n  Category: RS\n", step), std::string::npos);
}

}  // namespace
