/*
 * Checks how a connect string written for Windows ODBC drivers is turned into the one handed to
 * the driver, or refused with a text. Most cases sit in one table that a single loop runs through
 * translate_connect_string with a predictable path mapping, so the expected paths do not depend on
 * the machine. One test uses the platform's own mapping, steered by an environment variable. The
 * last tests go a level lower, to the attribute parser and the value quoting, and check that each
 * undoes the other. No database is opened here.
 */
#include <plat/odbc/connect.h>

#include <cstdlib>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

namespace {

using plat::odbc::ConnectPlan;
using plat::odbc::translate_connect_string;

// Maps a Windows path the way the tests can predict: "C:" to "/mnt/c", "\" to "/".
plat::MappedPath fake_map(std::string_view path) {
  // "C:\a.db" first becomes "/mnt/c\a.db", and the loop then gives "/mnt/c/a.db". A path without a
  // colon in second place, such as "/x/y.db", keeps its start.
  std::string out(path);
  if (out.size() >= 2 && out[1] == ':') out = "/mnt/" + std::string(1, static_cast<char>(std::tolower(out[0]))) + out.substr(2);
  for (char& c : out)
    if (c == '\\') c = '/';
  return {out, 0};
}

// Each row sets either connect or error and leaves the other null; the loop chooses its checks by
// that.
struct Case {
  const char* name;
  const char* input;
  const char* connect;  // expected string for the driver, or null when refused
  const char* error;    // a part of the refusal's text
};

// Expected strings are compared whole, so order counts: driver and database first, then the
// attributes kept from the input, then the defaults still lacking. With "timeout=50;NOCREAT=0" the
// timeout stays in its own spelling, NOCREAT is dropped, and NoCreat=1 and SyncPragma=FULL follow.
const Case kCases[] = {
    {"access string of the user-edit database",
     "ODBC;DBQ=C:\\Data\\Edits.mdb;Driver={Microsoft Access Driver (*.mdb)};DriverId=25;EXCLUSIVE=0",
     "DRIVER={SQLite3};Database=/mnt/c/Data/Edits.mdb;NoCreat=1;Timeout=2000;SyncPragma=FULL", nullptr},
    {"access string built from three parts", "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\poi\\desc.mdb;UID=admin;PWD=x",
     "DRIVER={SQLite3};Database=/mnt/c/poi/desc.mdb;NoCreat=1;Timeout=2000;SyncPragma=FULL", nullptr},
    {"sqlite3 string gets NoCreat and Timeout", "DRIVER={SQLite3};Database=C:\\a.db",
     "DRIVER={SQLite3};Database=/mnt/c/a.db;NoCreat=1;Timeout=2000;SyncPragma=FULL", nullptr},
    {"sqlite3 string keeps its own Timeout, never a NoCreat other than 1",
     "driver=SQLite3;database=C:\\a.db;timeout=50;NOCREAT=0",
     "DRIVER={SQLite3};Database=/mnt/c/a.db;timeout=50;NoCreat=1;SyncPragma=FULL", nullptr},
    {"sqlite3 string keeps its own SyncPragma", "DRIVER={SQLite3};Database=/x/y.db;SyncPragma=OFF",
     "DRIVER={SQLite3};Database=/x/y.db;SyncPragma=OFF;NoCreat=1;Timeout=2000", nullptr},
    {"a bare NoCreat does not stand for NoCreat=1", "DRIVER={SQLite3};nocreat;Database=/x/y.db",
     "DRIVER={SQLite3};Database=/x/y.db;NoCreat=1;Timeout=2000;SyncPragma=FULL", nullptr},
    {"framework prefix removed", "ODBC;DRIVER={SQLite3};Database=/x/y.db",
     "DRIVER={SQLite3};Database=/x/y.db;NoCreat=1;Timeout=2000;SyncPragma=FULL", nullptr},
    {"sqlite3 leaves UID and PWD out", "DRIVER={SQLite3};Database=/x/y.db;UID=admin;PWD={a;TraceFile=/tmp/t}",
     "DRIVER={SQLite3};Database=/x/y.db;NoCreat=1;Timeout=2000;SyncPragma=FULL", nullptr},
    {"braced database path taken without braces", "DRIVER={SQLite3};Database={/x/y.db}",
     "DRIVER={SQLite3};Database=/x/y.db;NoCreat=1;Timeout=2000;SyncPragma=FULL", nullptr},
    {"DSN passed on unchanged", "DSN=edits;UID=admin;PWD={p;w}}d}", "DSN=edits;UID=admin;PWD={p;w}}d}", nullptr},
    {"another driver passed on unchanged", "ODBC;DRIVER={PostgreSQL Unicode};Server=localhost;PWD={a;b}",
     "DRIVER={PostgreSQL Unicode};Server=localhost;PWD={a;b}", nullptr},
    {"sqlite path with ; refused", "DRIVER={SQLite3};Database={/x/a;b.db}", nullptr, "\";\""},
    {"sqlite path beginning with { refused", "DRIVER={SQLite3};Database={{x}", nullptr, "\"{\""},
    {"sqlite without database refused", "DRIVER={SQLite3};Timeout=5", nullptr, "no database"},
    {"sqlite other value with ; refused", "DRIVER={SQLite3};Database=/x.db;StepAPI={0;TraceFile=/t}", nullptr, "StepAPI"},
    // Written unbraced, " {" would read as a braced value that swallows the NoCreat=1 after it.
    {"sqlite other value with { after blanks refused", "DRIVER={SQLite3};Database=/x.db;StepAPI={ {}", nullptr, "StepAPI"},
    {"access without DBQ refused", "Driver={Microsoft Access Driver (*.mdb)};DriverId=25", nullptr, "DBQ"},
    {"sqlite 2 driver refused", "DRIVER={SQLite};Database=/x.db", nullptr, "SQLite3"},
};

TEST(ConnectString, TranslatesAsTheTableSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ConnectPlan plan = translate_connect_string(c.input, fake_map);
    if (c.connect) {
      EXPECT_EQ(plan.error, "");
      EXPECT_EQ(plan.connect, c.connect);
    } else {
      EXPECT_EQ(plan.connect, "");
      // Only a part is matched: the refusal must mention the key or character at fault, while the
      // rest of its wording stays free.
      EXPECT_NE(plan.error.find(c.error), std::string::npos) << plan.error;
    }
  }
}

TEST(ConnectString, SqliteRefusalOfVersionTwoExplains) {
  ConnectPlan plan = translate_connect_string("DRIVER={SQLite};Database=/x.db", fake_map);
  EXPECT_NE(plan.error.find("SQLite 2"), std::string::npos) << plan.error;
  EXPECT_NE(plan.error.find("not available"), std::string::npos) << plan.error;
}

TEST(ConnectString, SqliteFileIsTheMappedPath) {
  ConnectPlan plan = translate_connect_string("ODBC;DBQ=C:\\Data\\E.mdb;Driver={Microsoft Access Driver (*.mdb)}", fake_map);
  EXPECT_EQ(plan.sqlite_file, "/mnt/c/Data/E.mdb");
  EXPECT_EQ(plan.driver, "SQLite3");
}

TEST(ConnectString, UsesThePlatformPathMappingByDefault) {
  plat::testing::ScratchDir dir;
  // The file is Data/Edits.db but the string asks for DATA\edits.DB. The expected path has the
  // spelling on disk, so the mapping must match names without regard to case.
  dir.write_file("Data/Edits.db", "");
  setenv("QUORVEL_DRIVE_C", dir.path().c_str(), 1);
  ConnectPlan plan = translate_connect_string("DRIVER={SQLite3};Database=C:\\DATA\\edits.DB");
  // Removed before the checks, because the environment is shared by the whole process.
  unsetenv("QUORVEL_DRIVE_C");
  EXPECT_EQ(plan.error, "");
  EXPECT_EQ(plan.sqlite_file, (dir.path() / "Data/Edits.db").string());
}

TEST(ConnectString, ParsesBracedValuesAndKeysWithoutCase) {
  auto attrs = plat::odbc::parse_connect_string("ODBC;a=1;;PWD={x;y}}z};b");
  // The "ODBC" prefix and the empty piece between the two semicolons yield no attribute, which
  // leaves a, PWD and b.
  ASSERT_EQ(attrs.size(), 3u);
  EXPECT_EQ(attrs[0].key, "a");
  EXPECT_EQ(attrs[0].value, "1");
  // Inside braces a semicolon is text and "}}" stands for one "}".
  EXPECT_EQ(attrs[1].value, "x;y}z");
  EXPECT_TRUE(attrs[1].braced);
  EXPECT_EQ(attrs[2].key, "b");
  EXPECT_FALSE(attrs[2].has_value);
}

TEST(ConnectString, QuotesValuesThatNeedIt) {
  // Braces are added for a semicolon, a closing brace, a leading "{" or a blank at either end.
  // Only "}" is doubled, and an empty value stays bare.
  const std::pair<const char*, const char*> cases[] = {
      {"secret", "secret"}, {"", ""},          {"a;b", "{a;b}"},   {"a}b", "{a}}b}"},
      {"{x", "{{x}"},       {" pad", "{ pad}"}, {"pad ", "{pad }"}, {"x;TraceFile=/t", "{x;TraceFile=/t}"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(plat::odbc::quote_connect_value(in), out) << in;
  // A quoted value reads back as itself.
  auto attrs = plat::odbc::parse_connect_string(std::string("PWD=") + plat::odbc::quote_connect_value("a}};{b ") + ";X=1");
  // The value is written as {a}}}};{b }. A parser that stopped at an inner brace or semicolon
  // would not find exactly two attributes.
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs[0].value, "a}};{b ");
}

}  // namespace
