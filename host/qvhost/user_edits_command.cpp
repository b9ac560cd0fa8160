/*
 * Parses the user-edits command line, then drives a location manager to save one edit or to answer
 * a query. run_user_edits reads the options before the action word, fills in default paths and
 * passes the remaining words to run_set or run_show_or_box. Both check their input completely
 * before they create a manager, so a usage error touches no database. Text and paths arrive as
 * UTF-8 and are converted on the way into the manager and back out for printing. demo_user_edits
 * goes through the same entry point, so it tests the printed text as well as the stored data.
 */
#include "user_edits_command.h"
#include <host/terminal_text.h>

#include <host/cli.h>
#include <ambrel/qvl_mgr.h>
#include <plat/text/codepage.h>
#include <sarnex/sarnex.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>

#include "options.h"
#include "poi_description.h"

namespace host {

// run_user_edits hands this text over whole, while run_set and run_show_or_box ask help_part for
// the piece of their action word, so an edit here changes the help of those actions too.
const char* const kUserEditsHelp =
    "  user-edits [--db FILE] [--template FILE] set ID --name TEXT --at LAT,LON --fc CODE [--mag MIN-MAX]\n"
    "             [--changes BITS]\n"
    "  user-edits [--db FILE] [--template FILE] show [--no-edits] ID...\n"
    "  user-edits [--db FILE] [--template FILE] box LAT1,LON1,LAT2,LON2 [--mag M] [--no-edits]\n"
    "                   the location library's user edits: set writes one (an FC of 0x08810000 or one\n"
    "                   under it, 0x0881XXXX; magnifications 0-31; numbers decimal or 0x-hex); show and\n"
    "                   box answer an ID query and a spatial query (a box's longitudes -180 to 180)\n"
    "                   (magnification 10 unless --mag) over DIR/reference with\n"
    "                   the user edits (or without, --no-edits): ID, name, latitude, longitude, type code,\n"
    "                   change bits, magnification range a line (defaults: DIR/poi/UserEdits.db, made from\n"
    "                   DIR/poi/UserEdits.template.db); text goes to the terminal as UTF-8\n";

namespace {

constexpr uint32_t kUserPointFC = 0x08810000u;

// The manager's texts are Windows-1252 and the terminal's UTF-8. run_set calls from_terminal only
// after unstorable_name has accepted the name, so each character has a byte to go to.
CString from_terminal(const std::string& utf8) { return CString(plat::utf8_to_cp1252(utf8)); }
std::string to_terminal(const CString& text) { return plat::cp1252_to_utf8(text.view()); }

// Takes decimal or 0x-hex that fills the whole text. The base is given explicitly, so a leading
// zero does not mean octal: "010" is 10 and "0x1F" is 31. A bare "0x" is too short to count as
// hex, is read as decimal and fails at the x. `value` is written only on success.
bool parse_u32(const std::string& text, uint32_t& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const unsigned long long v = std::strtoull(hex ? text.c_str() + 2 : text.c_str(), &end, hex ? 16 : 10);
  // strtoull reports overflow only beyond 64 bits, so the 32-bit limit needs its own test:
  // 4294967295 passes and 4294967296 is refused.
  if (errno != 0 || !end || *end != '\0' || v > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

// The whole text must be a number. strtod also accepts "inf" and "nan", which the isfinite test
// refuses; without it a NaN would pass the range comparisons in parse_points, since each of them
// is false for NaN. `value` may be changed even when the answer is false.
bool parse_double(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(value);
}

// "LAT,LON" pairs (count of them) into packed points; false unless every one is a valid coordinate
// (-180 <= LON < 180). A box's corners (`box_corners`) may also take LON 180: the east edge of the map,
// the box's right side at the last packed longitude.
bool parse_points(const std::string& text, size_t count, std::vector<geoPoint>& out, bool box_corners = false) {
  std::vector<double> v;
  std::stringstream ss(text);
  std::string part;
  while (std::getline(ss, part, ',')) {
    double d = 0;
    if (!parse_double(part, d)) return false;
    v.push_back(d);
  }
  // getline yields no empty part after a final comma, so "43.7,-70.25," would count as two
  // numbers; the test of the last character refuses it. An empty part in the middle already fails
  // in parse_double.
  if (v.size() != 2 * count || (!text.empty() && text.back() == ',')) return false;
  for (size_t i = 0; i < count; ++i) {
    const double lat = v[2 * i], lon = v[2 * i + 1];
    const bool east_edge = box_corners && lon == 180.0;
    if (lat < -90.0 || lat > 90.0 || lon < -180.0 || (lon >= 180.0 && !east_edge)) return false;
    geoPoint p{};
    // For longitude 180 the conversion is made at longitude 0, which gives the right latitude, and
    // the next line then puts x at the map's right edge.
    if (geoPointFromDegrees(lat, east_edge ? 0.0 : lon, &p) < 0) return false;
    if (east_edge) p.x = QVL_MAX_RECT_X;
    if (!QVLIsValidLatitude(p.y) || !QVLIsValidLongitude(p.x)) return false;
    out.push_back(p);
  }
  return true;
}

// Accepts the user point code itself or a descendant of it. The code must lie deeper in the type
// tree, and its ancestor at the user point's level must be the user point code; depth alone would
// let in codes from other branches.
bool fc_allowed(uint32_t fc) {
  if (fc == kUserPointFC) return true;
  const int32_t level = QVLGetTypecodeLevelFC(kUserPointFC);
  return QVLGetTypecodeLevelFC(fc) > level && QVLGetLevelFC(level, fc) == kUserPointFC;
}

// The spacing and the six decimals are part of what demo_user_edits searches for, so a change here
// must be matched there. The name is joined as a string and stays out of the fixed buffer, so its
// length cannot cut off the numbers.
std::string result_line(const CQVLResult& r) {
  QVLPackedPoint c{};
  r.GetCenter(c);
  double lat = 0, lon = 0;
  QVLPackedToDegrees(c.x, c.y, &lat, &lon);
  char tail[160];
  std::snprintf(tail, sizeof tail, "  %.6f %.6f  type 0x%04X  changes %u  mag %u-%u", lat, lon, r.m_nTypeCode,
                r.m_nEditChanges, r.m_nMinMag, r.m_nMaxMag);
  return std::to_string(r.m_nID) + "  " + to_terminal(r.m_strName) + tail;
}

// The paths as typed, in UTF-8. run_user_edits fills in the empty ones before any action runs;
// open_database converts them for the manager, while messages show them unconverted.
struct EditFiles {
  std::string db;
  std::string templ;
};

// Returns an exit code that callers test as a truth value, so kExitOk has to stay 0. When the
// manager gives no message, the text names the database instead.
int open_database(CQVLMgr& mgr, const EditFiles& o, std::ostream& err) {
  CString message;
  if (!mgr.SetExceptionDatabase(0, CString(module_path(o.templ)), CString(module_path(o.db)), 0, 1, message)) {
    err << "qvhost: user-edits: " << (message.IsEmpty() ? "the user-edit database " + o.db + " was refused"
                                                         : printable_paths(module_text(message.view())))
        << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

// Why the database cannot hold NAME as it is given ("" when it can): a record's name is at most 255
// Windows-1252 characters on one line.
std::string unstorable_name(const std::string& name) {
  // The length and control tests work on the converted bytes, one to a character: "é" takes two
  // bytes in UTF-8 but counts once towards the 255.
  const std::optional<std::string> text = exact_cp1252(name);
  if (!text) return "holds a character Windows-1252 lacks";
  for (unsigned char c : *text)
    if (c < 0x20 || c == 0x7F) return "cannot hold a line break, a tab or another control character";
  if (text->empty()) return "takes a text, not an empty value";
  if (text->size() > 255) return "takes at most 255 characters, not " + std::to_string(text->size());
  return {};
}

int run_set(const EditFiles& o, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::function<int(const std::string&)>& usage) {
  // 0xFFFF marks a magnification that was not given and reaches UpdateObject as -1. It cannot
  // clash with a typed value, because --mag stops at 31.
  uint32_t id = 0, fc = 0, changes = 0, minMag = 0xFFFF, maxMag = 0xFFFF;
  std::string name, atText, fcText, magText;
  bool haveName = false, haveFC = false, haveAt = false, haveID = false, haveMag = false;
  std::vector<geoPoint> at;
  std::string idText;
  Options options("qvhost: user-edits", help_part(kUserEditsHelp, "set"));
  options.hint("try qvhost --help")
      .value("--name", noted(text_value(&name), &haveName))
      .value("--at", noted(text_value(&atText, "LAT,LON in degrees"), &haveAt))
      .value("--fc", noted(text_value(&fcText, "a feature code"), &haveFC))
      .value("--mag", noted(text_value(&magText, "MIN-MAX within 0-31"), &haveMag))
      .value("--changes", OptionValue{"a whole number from 0 to 4294967295",
                                      [&changes](const std::string& v) { return parse_u32(v, changes); }})
      .word("ID", &idText, &haveID);
  if (std::optional<int> rc = options.parse(args, out, err)) return *rc;
  // Values that were given are checked before missing ones are reported, so a bad ID is named even
  // when --name is absent too. The have flags tell an option left out from one given an empty
  // text.
  if (haveID && (!parse_u32(idText, id) || id == 0)) return usage("ID must be a number other than 0");
  if (haveAt && !parse_points(atText, 1, at)) return usage("--at needs a valid LAT,LON in degrees");
  if (haveFC && (!parse_u32(fcText, fc) || fc == 0 || !fc_allowed(fc)))
    return usage("--fc takes a user point's full feature code: 0x08810000 or one under it in the type tree, "
                 "0x0881XXXX (such as 0x08815000; a four-digit type code such as 0x5000 is not one)");
  if (haveMag) {
    // The search starts at the second character, so a leading dash is not taken for the separator.
    // "5-10" splits into 5 and 10; "-5-10" splits into "-5" and "10", and parse_u32 refuses the
    // first.
    const size_t dash = magText.find('-', 1);
    if (dash == std::string::npos || !parse_u32(magText.substr(0, dash), minMag) ||
        !parse_u32(magText.substr(dash + 1), maxMag) || minMag > 31 || maxMag > 31 || minMag > maxMag)
      return usage("--mag needs MIN-MAX within 0-31");
  }
  if (!haveID) return usage("set needs an ID");
  if (!haveName) return usage("set needs --name");
  if (!haveAt) return usage("set needs --at");
  if (!haveFC) return usage("set needs --fc");
  if (const std::string why = unstorable_name(name); !why.empty()) return usage("--name " + why);
  CQVLMgr mgr;
  if (int rc = open_database(mgr, o, err)) return rc;
  const CString text = from_terminal(name);
  // at[0] exists here: --at is required, and parse_points succeeds only with exactly the one point
  // asked for.
  if (!mgr.UpdateObject(id, text, at[0], fc, changes, static_cast<int16_t>(minMag == 0xFFFF ? -1 : minMag),
                        static_cast<int16_t>(maxMag == 0xFFFF ? -1 : maxMag), nullptr)) {
    const CString& why = mgr.GetLastUserEditError();
    err << "qvhost: user-edits: the save into " << o.db << " failed"
        << (why.IsEmpty() ? std::string() : ": " + module_text(why.view())) << "\n";
    return kExitFailed;
  }
  out << "saved" << (mgr.LastUserEditIsDeleted() ? " (record is marked deleted)" : "") << "\n";
  return kExitOk;
}

// Prepares a manager for queries: the reference folder first, then the locator files, all three
// sources being that same folder. Each failure prints its own message and ends the set-up, and the
// result is an exit code, as in open_database.
int load_reference(CQVLMgr& mgr, const std::string& data_dir, std::ostream& err) {
  const std::string ref = data_dir + "/reference";
  std::error_code ec;
  if (!std::filesystem::is_directory(ref, ec)) {
    err << "qvhost: user-edits: the reference folder " << ref
        << (ec ? ": " + ec.message() : std::string(" does not exist")) << "\n";
    return kExitFailed;
  }
  CString errors;
  if (mgr.SetRefDir(CString(module_path(ref)), errors) == CQVLMgr::kRefDirErrors) {
    err << "qvhost: user-edits: the reference data in " << ref << " was refused:\n" << printable_paths(module_text(errors.view())) << "\n";
    return kExitFailed;
  }
  CString error;
  const CString folder(module_path(ref));
  if (!mgr.SetSources(folder, folder, folder, error)) {
    err << "qvhost: user-edits: the locator files in " << ref << " were refused: " << printable_paths(module_text(error.view())) << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

// Empty slots are skipped and not counted, so an array holding nothing but null entries still
// prints "nothing found" and gives kExitNotFound.
int print_results(CQVLResultArray& results, std::ostream& out) {
  int32_t n = 0;
  for (int32_t i = 0; i < results.GetSize(); ++i) {
    if (!results[i]) continue;
    out << result_line(*results[i]) << "\n";
    ++n;
  }
  if (n == 0) {
    out << "nothing found\n";
    return kExitNotFound;
  }
  return kExitOk;
}

// Words are only collected during parsing and interpreted afterwards, as one box or as a list of
// IDs. The reference data is loaded in both cases; the edit database is opened only when edits are
// wanted, so --no-edits works without one.
int run_show_or_box(const std::string& data_dir, const EditFiles& o, bool box, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err, const std::function<int(const std::string&)>& usage) {
  bool noEdits = false;
  std::vector<uint32_t> ids;
  std::vector<geoPoint> corners;
  uint32_t mag = 10;
  std::vector<std::string> words;
  Options options("qvhost: user-edits", help_part(kUserEditsHelp, box ? "box" : "show"));
  options.hint("try qvhost --help").flag("--no-edits", &noEdits).words([&words](const std::string& word) {
    words.push_back(word);
    return true;
  });
  // Only box registers --mag, so it is not an option of show.
  if (box)
    options.value("--mag", OptionValue{"a magnification from 0 to 31", [&mag](const std::string& v) {
                                         uint32_t m = 0;
                                         if (!parse_u32(v, m) || m > 31) return false;
                                         mag = m;
                                         return true;
                                       }});
  if (std::optional<int> rc = options.parse(args, out, err)) return *rc;
  const bool edits = !noEdits;
  for (const std::string& a : words) {
    if (box) {
      if (!corners.empty()) return usage("box takes one box");
      if (!parse_points(a, 2, corners, true))
        return usage("the box needs LAT1,LON1,LAT2,LON2: latitudes -90 to 90, longitudes -180 to 180");
    } else {
      uint32_t id = 0;
      if (!parse_u32(a, id) || id == 0) return usage("ID must be a number other than 0: " + a);
      ids.push_back(id);
    }
  }
  if (box && corners.empty()) return usage("box needs LAT1,LON1,LAT2,LON2");
  if (!box && ids.empty()) return usage("show needs an ID");
  CQVLMgr mgr;
  if (int rc = load_reference(mgr, data_dir, err)) return rc;
  if (edits) {
    if (int rc = open_database(mgr, o, err)) return rc;
  }
  CString error;
  if (box) {
    CQVLQuerySpatial& q = mgr.m_querySpatial;
    q.Clear();
    q.m_nResultType = 2;
    q.m_nMag = static_cast<int16_t>(mag);
    q.m_bUseUserEdits = edits ? 1 : 0;
    // Any two opposite corners will do, in either order: the smaller and larger of each coordinate
    // are picked here. "43.71,-70.24,43.69,-70.26" gives the same box as
    // "43.69,-70.26,43.71,-70.24".
    q.AddMBR(std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
             std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y));
    mgr.DoQuery(5, error);
  } else {
    CQVLQueryIDList& q = mgr.m_queryIDList;
    q.Clear();
    q.m_nResultType = 1;
    q.m_bUseUserEdits = edits ? 1 : 0;
    for (uint32_t id : ids) q.m_ids.Add(id);
    mgr.DoQuery(3, error);
  }
  // Failure is judged by the error text, not by what DoQuery returns, and is reported before any
  // result is read.
  if (!error.IsEmpty()) {
    err << "qvhost: user-edits: " << printable_paths(module_text(error.view())) << "\n";
    return kExitFailed;
  }
  if (box) return print_results(mgr.GetSpatialResults(), out);
  CQVLResultArray& results = mgr.GetIDResults();
  const int rc = print_results(results, out);
  // Each ID asked for that no row answers is named.
  bool missing = false;
  // One missing ID makes the whole command answer kExitNotFound, even when others were printed.
  // With IDs 5 and 7 and a row for 5 only, the row goes to out, 7 is named on err and the code is
  // kExitNotFound. An absent ID given twice is named twice.
  for (uint32_t id : ids) {
    bool found = false;
    for (int32_t i = 0; i < results.GetSize() && !found; ++i) found = results[i] && results[i]->m_nID == id;
    if (found) continue;
    err << "qvhost: user-edits: ID " << id << " is not there (" << (edits ? "neither in the reference data nor in the user edits" : "not in the reference data") << ")\n";
    missing = true;
  }
  return missing ? kExitNotFound : rc;
}

}  // namespace

int run_user_edits(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err) {
  const std::function<int(const std::string&)> usage = [&](const std::string& why) {
    err << "qvhost: user-edits: " << why << "\ntry qvhost --help\n";
    return kExitUsage;
  };
  EditFiles o;
  size_t i = 0;
  Options options("qvhost: user-edits", kUserEditsHelp);
  options.hint("try qvhost --help")
      .value("--db", path_value(&o.db))
      .value("--template", path_value(&o.templ));
  // `i` comes back as the index of the action word, so --db and --template belong before it; what
  // follows is parsed again by the action with its own options.
  if (std::optional<int> rc = options.parse(args, out, err, 0, &i)) return *rc;
  if (i >= args.size()) return usage("set, show or box is needed");
  const std::string verb = args[i];
  const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  if (verb != "set" && verb != "show" && verb != "box") return usage("unknown action " + verb);
  if (o.db.empty()) o.db = data_dir + "/poi/UserEdits.db";
  if (o.templ.empty()) o.templ = data_dir + "/poi/UserEdits.template.db";
  if (verb == "set") return run_set(o, rest, out, err, usage);
  return run_show_or_box(data_dir, o, verb == "box", rest, out, err, usage);
}

bool demo_user_edits(const std::string& data_dir, std::ostream& out) {
  namespace fs = std::filesystem;
  std::error_code ec;
  char pattern[] = "/tmp/qvhost-user-edits-XXXXXX";
  if (!mkdtemp(pattern)) {
    out << "error: no temporary folder\n";
    return false;
  }
  const fs::path temp(pattern);
  const std::string db = (temp / "UserEdits.db").string();
  const std::string templ = data_dir + "/poi/UserEdits.template.db";
  bool ok = true;
  // Runs one command against the temporary database and looks for `expect` in its normal output
  // only, though error output is shown too. Each run builds a new manager, so show and box find
  // the edit in the saved file and not in memory left by set. The echoed command omits the two
  // path options.
  auto step = [&](const std::vector<std::string>& args, const std::string& expect) {
    std::ostringstream o, e;
    std::vector<std::string> all = {"--db", db, "--template", templ};
    all.insert(all.end(), args.begin(), args.end());
    const int rc = run_user_edits(data_dir, all, o, e);
    out << "$ user-edits";
    for (const auto& a : args) out << " " << a;
    out << "\n" << o.str() << e.str();
    if (rc != kExitOk || o.str().find(expect) == std::string::npos) {
      out << "error: the answer does not hold \"" << expect << "\"\n";
      ok = false;
    }
  };
  // Portland, ME moved a little north and renamed.
  std::ostringstream find, ferr;
  // The probe looks the city up in the reference data alone, without opening an edit database, so
  // the ID belongs to an existing record that the edit then overrides. An ID of 0 means no single
  // match and leaves `id` empty.
  CQVLMgr probe;
  std::string id;
  if (load_reference(probe, data_dir, ferr) == kExitOk) {
    CQVLQueryPlace& q = probe.m_queryPlaceA;
    q.Clear();
    q.m_strName = "Portland";
    q.m_strCountry = "US";
    q.m_strState = "ME";
    q.m_nResultType = 3;
    CString error;
    probe.DoQuery(1, error);
    if (probe.GetUnambiguousNameResult().m_nID != 0) id = std::to_string(probe.GetUnambiguousNameResult().m_nID);
  }
  if (id.empty()) {
    out << "error: no sample city Portland, ME\n" << ferr.str();
    ok = false;
  } else {
    step({"set", id, "--name", "Portland Harbour", "--at", "43.700000,-70.250000", "--fc", "0x08815000"}, "saved");
    if (ok) step({"show", id}, "Portland Harbour  43.700000 -70.250000");
    // The box reaches 0.01 degrees to each side of the new place, 43.70,-70.25. It runs only if
    // the earlier steps passed, since it depends on the saved edit.
    if (ok) step({"box", "43.69,-70.26,43.71,-70.24"}, id + "  Portland Harbour");
  }
  // The error code overload keeps a failed clean-up from throwing or changing the demo's answer.
  fs::remove_all(temp, ec);
  return ok;
}

}  // namespace host
