// Helpers of the ODBC layer's tests: SQLite fixture databases made with the sqlite3 tool.
#pragma once

#include <filesystem>
#include <string>

namespace odbc_test {

// Runs the SQL script (UTF-8) through `sqlite3` into a new database file; fails the test on error.
void make_sqlite_db(const std::filesystem::path& file, const std::string& sql);

// "DRIVER={SQLite3};Database=<file>" for a file (a POSIX path, no mapping needed).
std::string sqlite_connect(const std::filesystem::path& file);

}  // namespace odbc_test
