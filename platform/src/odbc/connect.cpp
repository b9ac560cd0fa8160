#include <plat/odbc/connect.h>

#include <algorithm>
#include <cctype>

#include <plat/base/winerror.h>

#include "odbc/text.h"

namespace plat::odbc {

namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool istarts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view strip_prefix(std::string_view text) {
  constexpr std::string_view kPrefix = "ODBC;";
  if (istarts_with(text, kPrefix)) text.remove_prefix(kPrefix.size());
  return text;
}

const ConnectAttribute* find(const std::vector<ConnectAttribute>& attrs, std::string_view key) {
  for (const auto& a : attrs)
    if (iequals(a.key, key)) return &a;
  return nullptr;
}

constexpr std::string_view kSqliteDriver = "SQLite3";

// Attributes of the SQLite driver that the layer writes itself or leaves out.
bool sqlite_attribute_replaced(std::string_view key) {
  return iequals(key, "DRIVER") || iequals(key, "Database") || iequals(key, "UID") || iequals(key, "PWD");
}

ConnectPlan refuse(std::string reason) {
  ConnectPlan plan;
  plan.error = std::move(reason);
  return plan;
}

// The SQLite connection for one database path (Windows-1252, unmapped) and the caller's other attributes.
ConnectPlan sqlite_plan(std::string_view database, const std::vector<ConnectAttribute>& extra,
                        const PathMapper& map) {
  if (database.empty()) return refuse("The SQLite connect string names no database file (Database=...)");
  MappedPath mapped = map ? map(database) : map_path(database);
  if (mapped.error == ERROR_ACCESS_DENIED)
    return refuse("Database file cannot be reached: " + mapped.path + ": permission denied");
  if (mapped.error != 0 || mapped.path.empty())
    return refuse("Database file not found: " + (mapped.path.empty() ? std::string(database) : mapped.path));
  if (mapped.path.find(';') != std::string::npos || mapped.path.front() == '{')
    return refuse("The SQLite driver cannot open a database path that holds \";\" or begins with \"{\": " +
                  mapped.path);
  ConnectPlan plan;
  plan.driver = std::string(kSqliteDriver);
  plan.sqlite_file = mapped.path;
  plan.connect = "DRIVER={SQLite3};Database=" + mapped.path;
  bool has_timeout = false;
  bool has_sync = false;
  for (const auto& a : extra) {
    if (sqlite_attribute_replaced(a.key)) continue;
    // NoCreat is always 1: a wrong path must fail, never leave an empty database file behind.
    if (iequals(a.key, "NoCreat")) continue;
    // The driver splits at every ";" and takes no braces: such a value cannot be passed on intact. A
    // value whose first character after blanks is "{" would read back as braced, up to the next "}".
    const std::string_view value = trim_blanks(a.value);
    if (a.value.find(';') != std::string::npos || (!value.empty() && value.front() == '{') ||
        a.key.find_first_of(";{}") != std::string::npos)
      return refuse("The SQLite driver cannot take the value of " + detail::to_driver_text(a.key) +
                    ": it holds \";\" or begins with \"{\"");
    has_timeout = has_timeout || iequals(a.key, "Timeout");
    has_sync = has_sync || iequals(a.key, "SyncPragma");
    plan.connect += ";" + detail::to_driver_text(a.key);
    if (a.has_value) plan.connect += "=" + detail::to_driver_text(a.value);
  }
  plan.connect += ";NoCreat=1";
  if (!has_timeout) plan.connect += ";Timeout=2000";
  // The driver otherwise runs SQLite with synchronous NORMAL, which in the rollback-journal mode can
  // lose a committed save on power loss.
  if (!has_sync) plan.connect += ";SyncPragma=FULL";
  return plan;
}

}  // namespace

std::vector<ConnectAttribute> parse_connect_string(std::string_view text) {
  text = strip_prefix(text);
  std::vector<ConnectAttribute> out;
  size_t i = 0;
  while (i < text.size()) {
    size_t key_end = i;
    while (key_end < text.size() && text[key_end] != '=' && text[key_end] != ';') ++key_end;
    ConnectAttribute attr;
    attr.key = std::string(trim_blanks(text.substr(i, key_end - i)));
    i = key_end;
    if (i < text.size() && text[i] == '=') {
      attr.has_value = true;
      ++i;
      size_t start = i;
      while (start < text.size() && text[start] == ' ') ++start;
      if (start < text.size() && text[start] == '{') {
        attr.braced = true;
        i = start + 1;
        while (i < text.size()) {
          if (text[i] == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
              attr.value += '}';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          attr.value += text[i++];
        }
        // Anything between the closing brace and the next ";" is not part of the value.
        while (i < text.size() && text[i] != ';') ++i;
      } else {
        size_t end = text.find(';', i);
        if (end == std::string_view::npos) end = text.size();
        attr.value = std::string(text.substr(i, end - i));
        i = end;
      }
    }
    if (i < text.size() && text[i] == ';') ++i;
    if (!attr.key.empty() || attr.has_value) out.push_back(std::move(attr));
  }
  return out;
}

std::string quote_connect_value(std::string_view value) {
  bool needs = value.find_first_of(";{}") != std::string_view::npos ||
               (!value.empty() && (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' ||
                                   value.back() == '\t'));
  if (!needs) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

ConnectPlan translate_connect_string(std::string_view text, const PathMapper& map) {
  std::string_view body = strip_prefix(text);
  std::vector<ConnectAttribute> attrs = parse_connect_string(body);
  const ConnectAttribute* driver = find(attrs, "DRIVER");
  if (driver == nullptr) {
    ConnectPlan plan;
    plan.connect = detail::to_driver_text(body);
    return plan;
  }
  std::string_view name = trim_blanks(driver->value);
  if (istarts_with(name, "Microsoft Access Driver")) {
    const ConnectAttribute* dbq = find(attrs, "DBQ");
    if (dbq == nullptr || dbq->value.empty())
      return refuse("The Access connect string names no database file (DBQ=...)");
    return sqlite_plan(dbq->value, {}, map);
  }
  if (iequals(name, kSqliteDriver)) {
    // A braced Database value is taken without its braces: the string is rebuilt for the driver, and
    // a path the driver could not take (";" inside, "{" first) is refused there.
    const ConnectAttribute* db = find(attrs, "Database");
    std::vector<ConnectAttribute> extra;
    for (const auto& a : attrs)
      if (&a != db && &a != driver) extra.push_back(a);
    return sqlite_plan(db ? std::string_view(db->value) : std::string_view(), extra, map);
  }
  if (iequals(name, "SQLite"))
    return refuse("The SQLite 2 ODBC driver \"SQLite\" is not available; name the SQLite 3 driver instead: "
                  "DRIVER={SQLite3}");
  ConnectPlan plan;
  plan.driver = std::string(name);
  plan.connect = detail::to_driver_text(body);
  return plan;
}

}  // namespace plat::odbc
