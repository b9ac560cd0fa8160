// qvloc: makes locator folders for the location library.
//
// Exit codes: 0 success; 1 bad input (a one-line message naming the file and line) or an I/O error;
// 2 usage error; 128 plus the signal's number when interrupted (130 for Ctrl-C; the folder is left as it
// was).
#include "geo_cities.h"
#include "geo_set.h"
#include "osm_points.h"
#include "record_set.h"
#include "zip_file.h"

#include <plat/sys/interrupt_guard.h>
#include <plat/sys/replace_file.h>
#include <plat/sys/std_output.h>
#include <plat/text/codepage.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kVersion = "qvloc 1.2";
// The most records synth makes: enough for any test region, and its memory stays small.
constexpr uint32_t kMaxSynthCount = 1000000;
// LoadIsoIndex appends the names of the two files it reads, iso_3166-1.json and iso_3166-2.json,
// so this stays a folder without a trailing slash.
constexpr const char* kIsoCodesJson = "/usr/share/iso-codes/json";

// Goes to standard output when help is asked for, and to standard error after the reason when
// Usage refuses a command line.
const char* kUsage =
    "usage: qvloc COMMAND [ARGS]\n"
    "Commands:\n"
    "  build --out DIR [--zips US.txt] FILE.tsv...   records of TSV files into one locator folder\n"
    "  geo --out DIR [--cities FILE] [--zips US.txt | --synth-zips] [FILE.tsv...]   GeoNames' cities (from\n"
    "                                libgeonames0), merged with the files\n"
    "  synth --out DIR [--count N] [--seed S] [--zips US.txt | --synth-zips] [FILE.tsv...]   a seeded\n"
    "                                synthetic set, merged with the files\n"
    "  osm FILE.osm.pbf --out DIR    the named points of interest of an OpenStreetMap extract\n"
    "`qvloc COMMAND --help` describes each command; `qvloc --version` prints the version.\n"
    "Exit codes: 0 success, 1 bad input or an I/O error, 2 usage error, 130 interrupted (Ctrl-C; the\n"
    "folder is left as it was).\n";

const char* kBuildHelp =
    "usage: qvloc build --out DIR [--zips US.txt] FILE.tsv...\n"
    "Writes Place.idx/.dat, PlaceID.idx, SpLoc1 (north) and SpLoc2 (south) .idx/.dat/ID.idx, IDName.idx/.dat,\n"
    "PlWords.tab, SpWords.tab, area_code.tab and ISOsub.tab (from the installed iso-codes) into DIR (made\n"
    "when missing).\n"
    "A TSV file is UTF-8 with a header line naming its columns; one record a line. Columns:\n"
    "  kind     place (a Place record and its SpLoc point), zip (a Place record named by the ZIP),\n"
    "           point (SpLoc only)\n"
    "  id       empty (an ID is given), or an ID that fits the plan: a ZIP 1-99999 for zip;\n"
    "           200000-11999999, or a phone ID (area 2-428 x 10000000 + local number) for points\n"
    "  name     1 to 255 bytes in Windows-1252\n"
    "  country  an ISO 3166-1 two-letter code\n"
    "  state    empty, or a code of at most 3 characters\n"
    "  fc       the feature code (decimal or 0x-hex)\n"
    "  lat, lon degrees\n"
    "Other columns are ignored. A repeated ID is refused naming both lines.\n"
    "--zips US.txt adds a ZIP record per line of GeoNames' US postal-code file (tab lines of country, ZIP,\n"
    "place, state name, state code, county name, county FIPS, two empty fields, latitude, longitude,\n"
    "accuracy), except ZIPs the TSV files give; IDName gains \"Place, ST\" under each ZIP and the county\n"
    "names under 100000 + 1000 x state FIPS + county FIPS. Places whose name stays outside Latin-1 after\n"
    "transliteration are counted and left out; the counts are printed.\n";

// The defaults named here are the initial values of count and seed in Run; change both together.
const char* kSynthHelp =
    "usage: qvloc synth --out DIR [--count N] [--seed S] [--zips US.txt | --synth-zips] [FILE.tsv...]\n"
    "Writes a seeded synthetic set of about N records (default 2000, seed 1) as `build` does: towns with\n"
    "points of interest around them, exits, a named elevation, phone-exchange points and points in tile 0\n"
    "of the southern layer, merged with the records of the TSV files (see `qvloc build --help`), whose IDs\n"
    "are kept; generated IDs skip them. --zips as for `build`. --synth-zips makes up a ZIP record for each\n"
    "US place whose state has a FIPS code: state FIPS x 1000 + n (n from 1 per state up to 999, skipping given\n"
    "ZIPs) at the place's point, \"Place, ST\" in IDName.\n";

const char* kGeoHelp =
    "usage: qvloc geo --out DIR [--cities FILE] [--zips US.txt | --synth-zips] [FILE.tsv...]\n"
    "Writes the real-data set as `build` does (see `qvloc build --help`): GeoNames' cities (CC BY 4.0) as\n"
    "place records and points, merged with the records of the TSV files, whose IDs are kept.\n"
    "The cities are the resource /com/lomiri/geonames/cities.compiled of the installed libgeonames0,\n"
    "copied out with `gresource extract` (libglib2.0-bin; the library is not loaded), or FILE holding those\n"
    "bytes. A city takes an ID from 200000 up, the type by population (Large City from 1000000, City from\n"
    "100000, Town from 10000, else Village) and as state the ISO 3166-2 subdivision (iso-codes) whose name\n"
    "matches its admin-1 name ignoring case, accents and words such as \"State of \" or \" Province\" (in the\n"
    "US its state code); none when nothing matches. Left out and counted: cities of countries iso-codes does\n"
    "not know (XK), names outside Latin-1 after transliteration, and cities whose name, country and state a\n"
    "place of the TSV files has. The points go into three SpLoc sources per layer: magnifications 0-7 (tile\n"
    "level 6) the large cities and state capitals (by feature code, the TSV files' places too), 8-13 (level\n"
    "10) the cities as well, 14-31 (level 14) every point; a source without points is left out.\n"
    "--zips as for `build`; --synth-zips as for `synth`.\n"
    "DIR/geo-report.tsv: the counts as comment lines, then one line per record written: kind, ID, GeoNames\n"
    "ID, name as written (UTF-8; a ZIP's is its five digits), state, country, latitude and longitude.\n";

const char* kOsmHelp =
    "usage: qvloc osm FILE.osm.pbf --out DIR\n"
    "Writes the nodes of the extract that have a name and an amenity, shop or tourism tag of the tag table\n"
    "(fuel, restaurant, fast_food and atm take the Radar's category codes) as SpLoc points, with the\n"
    "reference tables as `build` does (see `qvloc build --help`), and DIR/osm-report.tsv: the counts per tag\n"
    "as comment lines (kept: points written under the tag, a node's first mapped tag; tagged: named nodes\n"
    "carrying it; unmapped: named nodes carrying a tag without a category; non-latin-1: nodes left out for\n"
    "their name), then ID, latitude, longitude and name (UTF-8) of each point. Tags without a category and\n"
    "names outside Latin-1 after transliteration are left out.\n";

bool IsHelp(const char* a) { return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0; }

// Returns the exit code as well as printing, so that a caller can refuse a command line with a
// single return statement.
int Usage(const std::string& why) {
  std::fprintf(stderr, "qvloc: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// Ctrl-C (or SIGTERM, SIGHUP): before the set is written nothing of it is on disk and the process ends at
// once; while it is written, WriteSet sees the flag and removes what it staged, and the run exits 128
// plus the signal's number (130 for Ctrl-C).
bool WriteSetCaught(const std::string& out, std::vector<qvloc::InputRecord>& records, std::string& error,
                    const std::map<uint32_t, std::string>& names = {}, bool tiered = false) {
  // Held until the function returns, so the deferral spans the whole WriteSet call and ends right
  // after it, on failure as on success.
  plat::InterruptDeferral writing;
  return qvloc::WriteSet(out, records, error, names, tiered, &plat::interrupt_flag());
}

// Handles the osm command after Run has checked the arguments: reads the extract, writes the set,
// then the report. It takes no TSV records, ZIPs or names, which is why Run leaves for it before
// those stages.
int Osm(const std::string& file, const std::string& out) {
  std::vector<qvloc::InputRecord> records;
  qvloc::OsmCounts counts;
  std::string error;
  // The set is written only when reading succeeded; both steps leave their reason in the same
  // string, so one branch reports either.
  if (!qvloc::ReadOsmPoints(file, records, counts, error) || !WriteSetCaught(out, records, error)) {
    std::fprintf(stderr, "qvloc: %s\n", error.c_str());
    // WriteSet also returns false when a signal stopped it, and the flag tells that case from a
    // plain error: 1 for the error, 128 plus the signal's number for the interruption.
    return plat::interrupt_flag().load() ? plat::interrupt_status() : 1;
  }
  // Built in memory and written in one go once the set is there, so no report appears for a set
  // that failed.
  std::ostringstream report;
  // The kept counts go to the console as well as to the report; the tagged and unmapped counts
  // below go to the report only.
  for (const auto& [tag, n] : counts.kept) {
    report << "# kept\t" << tag << "\t" << n << "\n";
    std::printf("qvloc: %s %d\n", tag.c_str(), n);
  }
  for (const auto& [tag, n] : counts.tagged) report << "# tagged\t" << tag << "\t" << n << "\n";
  for (const auto& [tag, n] : counts.unmapped) report << "# unmapped\t" << tag << "\t" << n << "\n";
  report << "# non-latin-1\t" << counts.nonLatin1 << "\n";
  // Together with std::fixed this means seven digits after the decimal point, so 48.1 is written
  // as 48.1000000. Integers such as the ID are not affected.
  report.precision(7);
  // Record names are held in Windows-1252 and are turned back into UTF-8 for the report.
  for (const qvloc::InputRecord& r : records)
    report << r.id << "\t" << std::fixed << r.lat << "\t" << r.lon << "\t" << plat::cp1252_to_utf8(r.name) << "\n";
  if (!plat::replace_file(out + "/osm-report.tsv", report.str(), &error)) {
    std::fprintf(stderr, "qvloc: %s\n", error.c_str());
    return 1;
  }
  std::printf("qvloc: %zu points written to %s\n", records.size(), out.c_str());
  return 0;
}

// Writes the counts as "# " lines and then one tab-separated row per record. Run calls it after
// WriteSet, which takes the records by non-const reference, so the rows show the records as that
// call left them. `counts` holds finished lines, each a label, a tab and a number.
bool WriteGeoReport(const std::string& out, const std::vector<std::string>& counts,
                    const std::vector<qvloc::InputRecord>& records, std::string& error) {
  std::ostringstream report;
  for (const std::string& line : counts) report << "# " << line << "\n";
  // Used twice per record. The longest coordinate text for a point on the map, -90.000000 and
  // -180.000000 with two tabs and a newline, takes 24 characters and the terminator.
  char buffer[64];
  for (const qvloc::InputRecord& r : records) {
    const char* kind = r.kind == qvloc::Kind::Place ? "place" : r.kind == qvloc::Kind::Zip ? "zip" : "point";
    // A ZIP is stored as a number and loses its leading zeros: ID 501 becomes 00501 here for the
    // name column, while the ID column shows 501. Other kinds ignore this text.
    std::snprintf(buffer, sizeof buffer, "%05u", r.id);
    // A geonameId of 0 marks a record that did not come from GeoNames; its field is left empty but
    // the tab stays, so the columns keep their places.
    report << kind << "\t" << r.id << "\t" << (r.geonameId ? std::to_string(r.geonameId) : std::string()) << "\t"
           << (r.kind == qvloc::Kind::Zip ? std::string(buffer) : plat::cp1252_to_utf8(r.name)) << "\t" << r.state
           << "\t" << r.country;
    // The buffer can be filled again because the ZIP's digits have already been copied into the
    // stream.
    std::snprintf(buffer, sizeof buffer, "\t%.6f\t%.6f\n", r.lat, r.lon);
    report << buffer;
  }
  return plat::replace_file(out + "/geo-report.tsv", report.str(), &error);
}

// Runs one command: parses its arguments, checks how they combine, gathers all records in one
// vector and writes them in a single step. The order of the gathering matters: TSV records come
// first, then cities, the ZIP file, synthetic records and synthetic ZIPs, because later sources
// have to give way to, or build on, what is already there.
int Run(const std::string& command, int argc, char** argv) {
  std::string out, zips, cities;
  bool synthZips = false;
  uint32_t count = 2000, seed = 1;
  std::vector<std::string> files;
  // Options that take a value advance k themselves, so the next turn starts after the value.
  for (int k = 0; k < argc; ++k) {
    const std::string a = argv[k];
    // Arguments are handled from left to right: help ends the run with 0 unless an earlier
    // argument was already refused with 2.
    if (IsHelp(argv[k])) {
      // The synth text is the fallback, which is right only because main lets no other command
      // names through.
      std::fputs(command == "build" ? kBuildHelp : command == "osm" ? kOsmHelp : command == "geo" ? kGeoHelp : kSynthHelp,
                 stdout);
      return 0;
    }
    // A whole number in [lo, hi], digits only.
    auto value = [&](uint32_t& v, uint32_t lo, uint32_t hi) {
      // With no argument left the option is refused and k stays where it is.
      if (k + 1 >= argc) return false;
      const std::string text = argv[++k];
      uint32_t n = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      // from_chars stops at the first character it cannot use, so the end is compared too: "12x"
      // parses as 12 but is refused. "+5" and "-1" fail the first-digit test, and 4294967296 fails
      // through ec because it does not fit 32 bits.
      if (text.empty() || text[0] < '0' || text[0] > '9' || ec != std::errc() || end != text.data() + text.size() ||
          n < lo || n > hi)
        return false;
      // Assigned only after every test has passed, so a refused value never replaces the default.
      v = n;
      return true;
    };
    if (a == "--out") {
      if (k + 1 >= argc) return Usage("--out needs a folder");
      out = argv[++k];
      // An empty value gets its own message here; otherwise the check after the loop would claim
      // that --out was not given.
      if (out.empty()) return Usage("--out takes a folder, not an empty value");
    } else if (command != "osm" && a == "--zips") {
      if (k + 1 >= argc) return Usage("--zips needs a file");
      zips = argv[++k];
    } else if ((command == "synth" || command == "geo") && a == "--synth-zips") {
      synthZips = true;
    } else if (command == "geo" && a == "--cities") {
      if (k + 1 >= argc) return Usage("--cities needs a file");
      cities = argv[++k];
    } else if (command == "synth" && a == "--count") {
      // The message spells out kMaxSynthCount as digits, so a change of the constant has to be
      // made here too.
      if (!value(count, 1, kMaxSynthCount)) return Usage("--count takes a whole number from 1 to 1000000");
    } else if (command == "synth" && a == "--seed") {
      if (!value(seed, 0, 0xFFFFFFFFu)) return Usage("--seed takes a whole number from 0 to 4294967295");
    } else if (!a.empty() && a[0] == '-') {
      // An option that belongs to another command ends here as well, for example --count with
      // build, since each branch above tests the command first. So does a lone "-".
      return Usage("unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  // The combinations are checked after the loop, so options and files may come in any order.
  if (out.empty()) return Usage(command + " needs --out DIR");
  // geo and synth need no input file, because they produce records themselves; build has nothing
  // to write without one.
  if (command == "build" && files.empty() && zips.empty()) return Usage("build needs a TSV file or --zips");
  if (command == "osm" && files.size() != 1) return Usage("osm needs one extract");
  if (synthZips && !zips.empty()) return Usage("--zips and --synth-zips exclude each other");
  std::vector<qvloc::InputRecord> records;
  std::string error;
  // files[0] exists because the check above demands exactly one file for osm.
  if (command == "osm") return Osm(files[0], out);
  for (const std::string& f : files) {
    if (!qvloc::ReadTsv(f, records, error)) {
      std::fprintf(stderr, "qvloc: %s\n", error.c_str());
      return 1;
    }
  }
  // Runs once over the records of all TSV files, so IDs can be compared across files, and before
  // generated records join them: what it refuses comes from the user's input.
  if (!qvloc::CheckIDs(records, error)) {
    std::fprintf(stderr, "qvloc: %s\n", error.c_str());
    return 1;
  }
  // Filled by ReadZipFile only; for runs without --zips it reaches WriteSet empty.
  std::map<uint32_t, std::string> names;
  // Lines for geo-report.tsv. The ZIP stages add to it for each command, but only geo writes it
  // out.
  std::vector<std::string> report;
  auto fail = [](const std::string& why) {
    std::fprintf(stderr, "qvloc: %s\n", why.c_str());
    return 1;
  };
  if (command == "geo") {
    qvloc::IsoIndex iso;
    if (!qvloc::LoadIsoIndex(kIsoCodesJson, iso, error)) return fail(error);
    // `source` is the file given with --cities or the library found, and serves as the name in
    // ParseCities' messages.
    std::string bytes, source = cities;
    if (cities.empty()) {
      source = qvloc::FindGeonamesLibrary();
      if (source.empty())
        return fail(std::string(qvloc::kCitiesPackage) + " is not installed (scripts/install-deps installs it)");
      if (!qvloc::ExtractCities(source, bytes, error)) return fail(error);
    } else {
      std::ifstream in(cities, std::ios::binary);
      if (!in) return fail(cities + ": cannot read the file");
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<qvloc::City> list;
    if (!qvloc::ParseCities(bytes, source, list, error)) return fail(error);
    qvloc::GeoCounts g;
    // The TSV records must already be in the vector, since AddCities leaves out cities that match
    // a place among them.
    qvloc::AddCities(list, iso, records, g);
    // Each city read ends in exactly one of the other four groups: 10 read with 1 non-Latin-1, 1
    // of an unknown country and 2 given leaves 6 written. The matched admin-1 names are counted
    // among the written cities only.
    report = {"cities read\t" + std::to_string(g.read), "cities left out for non-Latin-1 names\t" + std::to_string(g.nonLatin1),
              "cities left out for unknown countries\t" + std::to_string(g.unknownCountry),
              "cities left out as given by the TSV files\t" + std::to_string(g.given),
              "cities written\t" + std::to_string(g.written), "admin-1 names matched\t" + std::to_string(g.admin1Matched)};
    std::printf("qvloc: cities read %d, written %d, left out: non-Latin-1 %d, unknown country %d, given %d; admin-1 "
                "names matched %d\n",
                g.read, g.written, g.nonLatin1, g.unknownCountry, g.given, g.admin1Matched);
  }
  if (!zips.empty()) {
    qvloc::ZipCounts z;
    if (!qvloc::ReadZipFile(zips, records, names, z, error)) {
      std::fprintf(stderr, "qvloc: %s\n", error.c_str());
      return 1;
    }
    std::printf("qvloc: ZIPs read %d, written %d, given by the TSV files %d, non-Latin-1 %d, without a state %d; "
                "counties %d\n",
                z.read, z.kept, z.given, z.nonLatin1, z.noState, z.counties);
    report.insert(report.end(), {"zips read\t" + std::to_string(z.read), "zips written\t" + std::to_string(z.kept),
                                 "counties\t" + std::to_string(z.counties)});
  }
  if (command == "synth") qvloc::Synthesize(seed, count, records);
  // Comes last because it derives ZIPs from the places gathered so far, the synthetic towns and
  // GeoNames' cities included.
  if (synthZips) {
    const int32_t n = qvloc::SynthesizeZips(records);
    std::printf("qvloc: ZIPs synthesised %d\n", n);
    report.push_back("zips synthesised\t" + std::to_string(n));
  }
  // The first step of Run that touches the output folder; an error in any stage above leaves it
  // unchanged. Only geo asks for the tiered set, the three SpLoc sources per layer its help
  // describes.
  if (!WriteSetCaught(out, records, error, names, command == "geo")) {
    // The value fail returns is dropped here, because an interrupted run needs the signal's status
    // instead of 1.
    fail(error);
    return plat::interrupt_flag().load() ? plat::interrupt_status() : 1;
  }
  if (command == "geo" && !WriteGeoReport(out, report, records, error)) return fail(error);
  std::printf("qvloc: %zu records written to %s\n", records.size(), out.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // This call and the next precede every look at the arguments, so help, version and usage errors
  // run under them too.
  plat::guard_standard_output("qvloc");
  plat::end_on_interrupt();
  if (argc < 2) return Usage("no command");
  const std::string command = argv[1];
  if (IsHelp(argv[1])) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("%s\n", kVersion);
    return 0;
  }
  // Run gets the arguments without the program's name and the command, so its index 0 is the first
  // option or file. Its help choice relies on this list of names.
  if (command == "build" || command == "synth" || command == "geo" || command == "osm")
    return Run(command, argc - 2, argv + 2);
  return Usage("unknown command " + command);
}
