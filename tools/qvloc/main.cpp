// qvloc: makes locator folders for the location library.
//
// Exit codes: 0 success; 1 bad input (a one-line message naming the file and line) or an I/O error;
// 2 usage error.
#include "osm_points.h"
#include "record_set.h"
#include "zip_file.h"

#include <plat/text/codepage.h>

#include <fstream>
#include <map>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kVersion = "qvloc 1.1";

const char* kUsage =
    "usage: qvloc COMMAND [ARGS]\n"
    "Commands:\n"
    "  build --out DIR [--zips US.txt] FILE.tsv...   records of TSV files into one locator folder\n"
    "  synth --out DIR [--count N] [--seed S] [--zips US.txt] [FILE.tsv...]   a seeded synthetic set, merged\n"
    "                                with the files\n"
    "  osm FILE.osm.pbf --out DIR    the named points of interest of an OpenStreetMap extract\n"
    "`qvloc COMMAND --help` describes each command; `qvloc --version` prints the version.\n"
    "Exit codes: 0 success, 1 bad input or an I/O error, 2 usage error.\n";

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

const char* kSynthHelp =
    "usage: qvloc synth --out DIR [--count N] [--seed S] [--zips US.txt] [FILE.tsv...]\n"
    "Writes a seeded synthetic set of about N records (default 2000, seed 1) as `build` does: towns with\n"
    "points of interest around them, exits, a named elevation, phone-exchange points and points in tile 0\n"
    "of the southern layer, merged with the records of the TSV files (see `qvloc build --help`), whose IDs\n"
    "are kept; generated IDs skip them. --zips as for `build`.\n";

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

int Usage(const std::string& why) {
  std::fprintf(stderr, "qvloc: %s\n%s", why.c_str(), kUsage);
  return 2;
}

int Osm(const std::string& file, const std::string& out) {
  std::vector<qvloc::InputRecord> records;
  qvloc::OsmCounts counts;
  std::string error;
  if (!qvloc::ReadOsmPoints(file, records, counts, error) || !qvloc::WriteSet(out, records, error)) {
    std::fprintf(stderr, "qvloc: %s\n", error.c_str());
    return 1;
  }
  std::ofstream report(out + "/osm-report.tsv", std::ios::binary | std::ios::trunc);
  for (const auto& [tag, n] : counts.kept) {
    report << "# kept\t" << tag << "\t" << n << "\n";
    std::printf("qvloc: %s %d\n", tag.c_str(), n);
  }
  for (const auto& [tag, n] : counts.tagged) report << "# tagged\t" << tag << "\t" << n << "\n";
  for (const auto& [tag, n] : counts.unmapped) report << "# unmapped\t" << tag << "\t" << n << "\n";
  report << "# non-latin-1\t" << counts.nonLatin1 << "\n";
  report.precision(7);
  for (const qvloc::InputRecord& r : records)
    report << r.id << "\t" << std::fixed << r.lat << "\t" << r.lon << "\t" << plat::cp1252_to_utf8(r.name) << "\n";
  report.close();
  if (!report) {
    std::fprintf(stderr, "qvloc: %s/osm-report.tsv: cannot write the file\n", out.c_str());
    return 1;
  }
  std::printf("qvloc: %zu points written to %s\n", records.size(), out.c_str());
  return 0;
}

int Run(const std::string& command, int argc, char** argv) {
  std::string out, zips;
  uint32_t count = 2000, seed = 1;
  std::vector<std::string> files;
  for (int k = 0; k < argc; ++k) {
    const std::string a = argv[k];
    if (IsHelp(argv[k])) {
      std::fputs(command == "build" ? kBuildHelp : command == "osm" ? kOsmHelp : kSynthHelp, stdout);
      return 0;
    }
    auto value = [&](uint32_t& v) {
      if (k + 1 >= argc) return false;
      char* end = nullptr;
      const unsigned long n = std::strtoul(argv[++k], &end, 10);
      if (!end || *end || n > 0xFFFFFFFFul) return false;
      v = static_cast<uint32_t>(n);
      return true;
    };
    if (a == "--out" && k + 1 < argc) {
      out = argv[++k];
    } else if (command != "osm" && a == "--zips") {
      if (k + 1 >= argc) return Usage("--zips needs a file");
      zips = argv[++k];
    } else if (command == "synth" && a == "--count") {
      if (!value(count)) return Usage("--count needs a number");
    } else if (command == "synth" && a == "--seed") {
      if (!value(seed)) return Usage("--seed needs a number");
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (out.empty()) return Usage(command + " needs --out DIR");
  if (command == "build" && files.empty() && zips.empty()) return Usage("build needs a TSV file or --zips");
  if (command == "osm" && files.size() != 1) return Usage("osm needs one extract");
  std::vector<qvloc::InputRecord> records;
  std::string error;
  if (command == "osm") return Osm(files[0], out);
  for (const std::string& f : files) {
    if (!qvloc::ReadTsv(f, records, error)) {
      std::fprintf(stderr, "qvloc: %s\n", error.c_str());
      return 1;
    }
  }
  if (!qvloc::CheckIDs(records, error)) {
    std::fprintf(stderr, "qvloc: %s\n", error.c_str());
    return 1;
  }
  std::map<uint32_t, std::string> names;
  if (!zips.empty()) {
    qvloc::ZipCounts z;
    if (!qvloc::ReadZipFile(zips, records, names, z, error)) {
      std::fprintf(stderr, "qvloc: %s\n", error.c_str());
      return 1;
    }
    std::printf("qvloc: ZIPs read %d, written %d, given by the TSV files %d, non-Latin-1 %d, without a state %d; "
                "counties %d\n",
                z.read, z.kept, z.given, z.nonLatin1, z.noState, z.counties);
  }
  if (command == "synth") qvloc::Synthesize(seed, count, records);
  if (!qvloc::WriteSet(out, records, error, names)) {
    std::fprintf(stderr, "qvloc: %s\n", error.c_str());
    return 1;
  }
  std::printf("qvloc: %zu records written to %s\n", records.size(), out.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
  if (command == "build" || command == "synth" || command == "osm") return Run(command, argc - 2, argv + 2);
  return Usage("unknown command " + command);
}
