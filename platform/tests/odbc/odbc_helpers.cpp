/*
 * Builds SQLite fixture files by feeding a script to the sqlite3 command-line tool, and forms the
 * connect string that opens them.
 */
#include "odbc_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace odbc_test {

void make_sqlite_db(const std::filesystem::path& file, const std::string& sql) {
  std::filesystem::path script = file;
  script += ".sql";
  {
    // The block closes the stream, so the whole script is written before the tool reads it.
    std::ofstream out(script, std::ios::binary);
    out << sql;
  }
  std::string cmd = "sqlite3 -bail '" + file.string() + "' < '" + script.string() + "'";
  int rc = std::system(cmd.c_str());
  ASSERT_EQ(rc, 0) << "sqlite3 failed (is the Debian package sqlite3 installed?): " << cmd;
  std::filesystem::remove(script);
}

std::string sqlite_connect(const std::filesystem::path& file) { return "DRIVER={SQLite3};Database=" + file.string(); }

}  // namespace odbc_test
