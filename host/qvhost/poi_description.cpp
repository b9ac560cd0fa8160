/*
 * Looks up the description of a point of interest or truck stop by ID and prints its category,
 * subcategory and text. run_poi_description parses the options and rejects combinations that
 * contradict each other; look_up then opens the description source and the truck-stop source on a
 * HalvicMgr of its own, in that order, and sends the query. The result of look_up is a three-way
 * number that becomes the exit status. Text is converted between the terminal's UTF-8 and the
 * library's code page 1252 on the way in and out.
 */
#include "poi_description.h"
#include "options.h"
#include <host/terminal_text.h>

#include <host/cli.h>
#include <halvic/halvic_mgr.h>
#include <plat/text/codepage.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ostream>

namespace host {

const char* const kPoiDescriptionHelp =
    "  poi-description [--db FILE | --connect STRING] [--trucks FILE] [--password TEXT] [--columns N]\n"
    "                  [--fc CODE | --truck-stop] ID\n"
    "                   the description of a point of interest or truck stop (default database:\n"
    "                   poi/POIDescriptions.db in the data folder; --columns 3 to 12, default 3)\n";

namespace {


struct Request {
  std::string db;          // SQLite file for both sources (UTF-8 path)
  std::string trucks;      // SQLite file for the truck stops, when another
  std::string connect;     // any ODBC connect string for both
  std::string password;
  bool has_columns = false;
  int32_t columns = 3;
  // Stays 0 when neither --fc nor --truck-stop is given, and is passed to the query as it is.
  uint32_t fc = 0;
  int32_t id = 0;
};

// Accepts a whole number in decimal or with a 0x prefix and leaves value untouched on failure. The
// base is chosen here, so "010" is 10 and not octal, and "0x1F" is 31. Leftover characters such as
// in "12a" are refused, and so is a bare "0x", which is read as decimal and stops at the x.
bool parse_number(const std::string& text, long long lo, long long hi, long long& value) {
  if (text.empty()) return false;
  // strtoll sets errno on overflow but does not reset it on success, so an old value would look
  // like a failure.
  errno = 0;
  char* end = nullptr;
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  long long v = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
  if (errno != 0 || end == nullptr || *end != '\0' || v < lo || v > hi) return false;
  value = v;
  return true;
}

// The 1252 text the library takes, from the terminal's UTF-8.
CString from_terminal(const std::string& utf8) { return CString(plat::utf8_to_cp1252(utf8)); }

// The library's 1252 text for the terminal: UTF-8, CR LF as LF.
std::string to_terminal(const CString& text) {
  std::string s = plat::cp1252_to_utf8(text.view());
  std::string out;
  out.reserve(s.size());
  // Drops a CR only when an LF follows directly: "A\r\nB" becomes "A\nB", while a lone CR is kept.
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

// 1 found, 0 nothing found, -1 failed (the text on err).
int look_up(const std::string& data_dir, const Request& r, std::ostream& out, std::ostream& err) {
  HalvicMgr mgr;
  if (r.has_columns) mgr.SetDescriptionColumnCount(r.columns);
  CString a, b, c, bt;
  if (!r.connect.empty()) {
    // A connect string is passed whole in the first part, and the remaining parts stay empty for
    // both sources. With a file, the driver, the path and the "Database=" keyword are separate
    // parts.
    a = from_terminal(r.connect);
    bt = b;
  } else {
    std::string file = r.db.empty() ? data_dir + "/poi/POIDescriptions.db" : r.db;
    a = "DRIVER={SQLite3};";
    c = "Database=";
    b = CString(module_path(file));
    // Without --trucks both sources use the same file.
    bt = r.trucks.empty() ? b : CString(module_path(r.trucks));
  }
  CString password = from_terminal(r.password);
  CString error;
  if (!mgr.SetDatabase(a, b, c, password, error)) {
    err << "qvhost: poi-description: cannot open the description source: " << printable_paths(module_text(error.view())) << "\n";
    return -1;
  }
  if (!mgr.SetDatabaseTrucks(a, bt, c, password, error)) {
    err << "qvhost: poi-description: cannot open the truck-stop source: " << printable_paths(module_text(error.view())) << "\n";
    return -1;
  }
  CString description, part1, part2;
  // Emptied so that text found in it after the query comes from the query. That text is what
  // separates a failed query (-1) from one that found nothing (0).
  error.Empty();
  if (mgr.QueryByID(r.id, r.fc, description, part1, part2, error)) {
    if (!part1.IsEmpty()) out << "Category: " << to_terminal(part1) << "\n";
    if (!part2.IsEmpty()) out << "Subcategory: " << to_terminal(part2) << "\n";
    if (!description.IsEmpty()) out << to_terminal(description) << "\n";
    return 1;
  }
  if (!error.IsEmpty()) {
    err << "qvhost: poi-description: " << printable_paths(module_text(error.view())) << "\n";
    return -1;
  }
  err << "qvhost: poi-description: no description for ID " << r.id << "\n";
  return 0;
}

}  // namespace

int run_poi_description(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out,
                        std::ostream& err) {
  Options options("qvhost: poi-description", kPoiDescriptionHelp);
  options.hint("try qvhost --help");
  auto usage = [&](const std::string& why) { return options.usage_error(err, why); };
  Request r;
  bool have_id = false, have_fc = false, truck_stop = false;
  int64_t columns = r.columns;
  std::string id_text;
  options.value("--db", path_value(&r.db))
      .value("--connect", text_value(&r.connect, "a connect string"))
      .value("--trucks", path_value(&r.trucks))
      .value("--password", text_value(&r.password, "a password"))
      .value("--columns", noted(int_value(&columns, 3, 12, "a number of description columns"), &r.has_columns))
      .value("--fc", noted(OptionValue{"a feature code (decimal or 0x hex)",
                                       [&r](const std::string& v) {
                                         long long n = 0;
                                         if (!parse_number(v, 0, UINT32_MAX, n)) return false;
                                         r.fc = static_cast<uint32_t>(n);
                                         return true;
                                       }},
                           &have_fc))
      .flag("--truck-stop", &truck_stop)
      .word("ID", &id_text, &have_id);
  if (std::optional<int> rc = options.parse(args, out, err)) return *rc;
  // The ID goes through parse_number too, so 0x3E9 is the same as 1001. Text that is no number is
  // reported here, and a missing ID further down.
  if (long long n = 0; have_id) {
    if (!parse_number(id_text, INT32_MIN, INT32_MAX, n)) return usage("the ID must be a whole number: " + id_text);
    r.id = static_cast<int32_t>(n);
  }
  if (have_fc && truck_stop) return usage("give one of --fc and --truck-stop");
  // Safe to overwrite r.fc at this point because the check above has ruled out an --fc given along
  // with --truck-stop.
  if (truck_stop) r.fc = HalvicMgr::kTruckStopFeatureCode;
  r.columns = static_cast<int32_t>(columns);
  if (!have_id) return usage("an ID is needed");
  if (!r.db.empty() && !r.connect.empty()) return usage("give one of --db and --connect");
  if (!r.trucks.empty() && !r.connect.empty()) return usage("--trucks goes with a SQLite file, not --connect");
  int found = look_up(data_dir, r, out, err);
  return found > 0 ? kExitOk : found == 0 ? kExitNotFound : kExitFailed;
}

bool demo_poi_description(const std::string& data_dir, std::ostream& out) {
  bool ok = true;
  // Both look-ups run even when the first one fails, so the demo shows both outcomes. The messages
  // share the stream with the results.
  for (const char* id : {"4001", "1001"}) {
    bool truck = std::string(id) == "4001";
    out << "-- " << (truck ? "truck stop " : "point of interest ") << id << "\n";
    std::vector<std::string> args = {id};
    if (truck) args.insert(args.begin(), "--truck-stop");
    if (run_poi_description(data_dir, args, out, out) != kExitOk) ok = false;
  }
  return ok;
}

}  // namespace host
