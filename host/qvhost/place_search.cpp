/*
 * Runs one place-name query for a command line and prints a line for each name found. run_place
 * turns the arguments into a Request, and run_query loads the reference tables, checks the country
 * and state codes against them, sets the locator folders, fills the manager's query and reads the
 * results back from the same manager. Text goes into the library as code page 1252 and comes back
 * out as UTF-8, so names pass through from_terminal and to_terminal. Results go to out and
 * messages to err.
 */
#include "place_search.h"
#include "options.h"
#include <host/terminal_text.h>

#include <host/cli.h>
#include <ambrel/qvl_mgr.h>
#include <plat/text/codepage.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "poi_description.h"

namespace host {

const char* const kPlaceHelp =
    "  place [--ref DIR] [--locators DIR] [--country CC] [--state ST] [--before N] [--after N] [--max N]\n"
    "        [--unambiguous] [--types city|zip|point|phone] [--shift N] NAME\n"
    "                   the place names around NAME (default folders: reference in the data folder;\n"
    "                   2 names before, 7 after; --max at most that many names, 1 to 20001; --country a\n"
    "                   country code of the reference data)\n";

namespace {


// An empty string stands for an option that was not given. The numbers need has_max and has_shift
// for this, since 0 is a value --shift accepts.
struct Request {
  std::string ref;
  std::string locators;
  std::string country;
  std::string state;
  int32_t before = 2;
  int32_t after = 7;
  bool has_max = false;
  int32_t max = 0;
  bool unambiguous = false;
  std::string types;
  bool has_shift = false;
  int32_t shift = 0;
  std::string name;
};

CString from_terminal(const std::string& utf8) { return CString(plat::utf8_to_cp1252(utf8)); }
std::string to_terminal(const CString& text) { return plat::cp1252_to_utf8(text.view()); }

// The current name is marked with "* " and the others get two spaces, so the names line up. A
// result without a type description shows "-" in that place.
std::string result_line(CQVLMgr& mgr, const CQVLResult& r, bool current) {
  CString name, type;
  r.FormatSelf(name, QVL_FORMAT_NAME);
  mgr.GetTypeDescriptionForResult(r, type, FALSE, FALSE);
  QVLPackedPoint centre{};
  r.GetCenter(centre);
  double lat = 0, lon = 0;
  QVLPackedToDegrees(centre.x, centre.y, &lat, &lon);
  // Latitude and longitude with five decimals take at most 20 characters, as in "-90.00000
  // -180.00000", so 64 bytes leave ample room.
  char where[64];
  std::snprintf(where, sizeof where, "%.5f %.5f", lat, lon);
  std::string line = current ? "* " : "  ";
  line += to_terminal(name) + "  " + (type.IsEmpty() ? "-" : to_terminal(type)) + "  ID " + std::to_string(r.m_nID) +
          "  " + where;
  return line;
}

int run_query(const std::string& data_dir, const Request& r, std::ostream& out, std::ostream& err) {
  const std::string ref = r.ref.empty() ? data_dir + "/reference" : r.ref;
  const std::string locators = r.locators.empty() ? data_dir + "/reference" : r.locators;
  CQVLMgr mgr;
  CString errors;
  const CQVLMgr::RefDirError loaded = mgr.SetRefDir(CString(module_path(ref)), errors);
  if (loaded == CQVLMgr::kRefDirErrors) {
    err << "qvhost: place: the reference data in " << ref << " was refused:\n" << printable_paths(module_text(errors.view())) << "\n";
    return kExitFailed;
  }
  // Warnings are printed and the query goes on; errors, handled above, end the command.
  if (loaded == CQVLMgr::kRefDirWarnings) err << "qvhost: place: warning: " << printable_paths(module_text(errors.view())) << "\n";
  // The codes are checked against the reference data, so this has to come after SetRefDir.
  if (!r.country.empty() && !mgr.bValidCountryCode(from_terminal(r.country))) {
    err << "qvhost: place: --country " << r.country << " is no country code of the reference data in " << ref
        << " (two letters, such as US)\ntry qvhost --help\n";
    return kExitUsage;
  }
  // A state code is judged within its country, so --state without --country goes into the query
  // unchecked.
  if (!r.state.empty() && !r.country.empty() && !mgr.bValidStateCode(from_terminal(r.state), from_terminal(r.country))) {
    err << "qvhost: place: --state " << r.state << " is no state code of " << r.country << " in the reference data in "
        << ref << " (such as ME)\ntry qvhost --help\n";
    return kExitUsage;
  }
  CString error;
  const CString folder(module_path(locators));
  if (!mgr.SetSources(folder, folder, folder, error)) {
    err << "qvhost: place: the locator files in " << locators << " were refused: " << printable_paths(module_text(error.view())) << "\n";
    return kExitFailed;
  }
  CQVLQueryPlace& q = mgr.m_queryPlaceA;
  // q refers to the manager's own query object, which is how the settings reach DoQuery without
  // being passed to it. Clear comes first because it would wipe the fields set below.
  q.Clear();
  q.m_strName = from_terminal(r.name);
  q.m_strState = from_terminal(r.state);
  q.m_strCountry = from_terminal(r.country);
  q.m_nNamesBefore = r.before;
  q.m_nNamesAfter = r.after;
  // Without --max there is room for the names before, the names after and the match itself: 2 + 7
  // + 1 = 10 by default. The largest --before and --after give 10000 + 10000 + 1 = 20001, the
  // upper limit of --max.
  q.m_nMaxResults = r.has_max ? r.max : r.before + r.after + 1;
  q.m_nResultType = r.unambiguous ? 3 : 1;
  // At most one of these comparisons is true. Without --types the pointer stays null and m_filter
  // keeps what Clear left in it.
  const CQVLTypeFilter* filter = nullptr;
  if (r.types == "city") filter = mgr.GetStdCityFilter();
  if (r.types == "zip") filter = mgr.GetStdZIPFilter();
  if (r.types == "point") filter = mgr.GetStdPointFilter();
  if (r.types == "phone") filter = mgr.GetStdPhoneRegionFilter();
  if (filter) q.m_filter.CopyFromFilter(*filter);
  mgr.DoQuery(1, error);
  if (!error.IsEmpty()) {
    err << "qvhost: place: " << printable_paths(module_text(error.view())) << "\n";
    return kExitFailed;
  }
  if (r.unambiguous) {
    // An ID of 0 marks the absence of a match here. This branch returns before the shift below, so
    // --shift has no effect together with --unambiguous.
    const CQVLResult& one = mgr.GetUnambiguousNameResult();
    if (one.m_nID == 0) {
      out << "no unambiguous match\n";
      return kExitNotFound;
    }
    out << result_line(mgr, one, true) << "\n";
    return kExitOk;
  }
  if (r.has_shift && mgr.GetNameResultCount() > 0) {
    mgr.ShiftCurrentQueryName(r.shift, error);
    if (!error.IsEmpty()) {
      err << "qvhost: place: " << printable_paths(module_text(error.view())) << "\n";
      return kExitFailed;
    }
  }
  // Counted after the shift, because the shift may change the list.
  const int32_t count = mgr.GetNameResultCount();
  if (count == 0) {
    out << "no match\n";
    return kExitNotFound;
  }
  for (int32_t i = 0; i < count; ++i)
    out << result_line(mgr, *mgr.GetNameResults()[i], i == mgr.GetCurrentNameResultIndex()) << "\n";
  out << count << " names\n";
  return kExitOk;
}

}  // namespace

int run_place(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err) {
  Options options("qvhost: place", kPlaceHelp);
  options.hint("try qvhost --help");
  auto usage = [&](const std::string& why) { return options.usage_error(err, why); };
  Request r;
  bool have_name = false;
  // int_value stores 64-bit numbers, so the options are read into these and narrowed after
  // parsing. The ranges given to int_value keep each of them within 32 bits.
  int64_t before = r.before, after = r.after, max = 0, shift = 0;
  int type = 0;
  bool have_types = false;
  const std::vector<std::string> kTypes = {"city", "zip", "point", "phone"};
  options.value("--ref", path_value(&r.ref, "a folder name"))
      .value("--locators", path_value(&r.locators, "a folder name"))
      .value("--country", text_value(&r.country, "a country code"))
      .value("--state", text_value(&r.state, "a state code"))
      .value("--types", noted(choice_value(&type, kTypes), &have_types))
      .value("--before", int_value(&before, 0, 10000))
      .value("--after", int_value(&after, 0, 10000))
      .value("--max", noted(int_value(&max, 1, 20001), &r.has_max))
      .value("--shift", noted(int_value(&shift, INT32_MIN, INT32_MAX), &r.has_shift))
      .flag("--unambiguous", &r.unambiguous)
      .word("NAME", &r.name, &have_name);
  if (std::optional<int> rc = options.parse(args, out, err)) return *rc;
  // type is an index into kTypes and means something only when --types was given; its initial 0
  // would otherwise read as "city".
  if (have_types) r.types = kTypes[type];
  r.before = static_cast<int32_t>(before);
  r.after = static_cast<int32_t>(after);
  r.max = static_cast<int32_t>(max);
  r.shift = static_cast<int32_t>(shift);
  if (!have_name) return usage("a place name is needed");
  return run_query(data_dir, r, out, err);
}

bool demo_place_search(const std::string& data_dir, std::ostream& out) {
  // The list is collected first so that it can be both printed and searched; messages go straight
  // to out and so appear before it.
  std::ostringstream list;
  const int status = run_place(data_dir, {"--country", "US", "Portland"}, list, out);
  out << list.str();
  if (status != kExitOk || list.str().find("Portland, ME (US)") == std::string::npos) {
    out << "error: the list does not hold Portland, ME\n";
    return false;
  }
  return true;
}

}  // namespace host
