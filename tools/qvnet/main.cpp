// qvnet: makes and checks road-network output folders.
//   qvnet synth --nodes N --seed S [--origin LAT,LON] [--edits] --out DIR
//   qvnet import FILE.osm.pbf --out DIR
//   qvnet check DIR
//   qvnet info DIR
// Exit codes: 0 success; 1 bad input or data, or an I/O error (one line naming the file and the
// problem); 2 usage error (an unknown option, a missing or bad option value); 130 interrupted (Ctrl-C:
// nothing of the run is left behind).
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <netfiles/check.h>
#include <netfiles/osm_import.h>
#include <netfiles/region.h>
#include <netfiles/synth.h>
#include <plat/sys/file_identity.h>
#include <plat/sys/interrupt_guard.h>
#include <plat/sys/std_output.h>

namespace {

// A command word selects one of four handlers, which parse the remaining arguments, call the
// netfiles library and return the exit status. Synth and Import follow one path: a Region and a
// Manifest are filled, BuildDatasets turns the region into Datasets, FinishManifest adds the
// counts, and WriteOutput puts the folder on disk. Check and Info take one existing folder, vetted
// by OneFolder, and report on it. An interruption ends the process at once except inside
// WriteOutput, where it is deferred and seen through a shared flag.
constexpr int kOk = 0;
constexpr int kBadInput = 1;
constexpr int kUsage = 2;

// Ctrl-C (or SIGTERM, SIGHUP): before the output is written nothing is on disk and the process ends at
// once; while it is written, WriteOutputFolder sees the flag, removes what it wrote and the run exits 128
// plus the signal's number (130 for Ctrl-C).
// A line of the network and file layers as the user types paths here: they join paths with "\\".
std::string Shown(std::string line) {
  // The parameter is a copy, so the caller's message keeps its backslashes.
  for (char& c : line)
    if (c == '\\') c = '/';
  return line;
}

// Writes the output folder with interruptions caught; the exit status of the run.
int WriteOutput(const char* command, const std::string& out, const netfiles::Datasets& d,
                const netfiles::Manifest& manifest, const std::string& edits) {
  std::string error;
  bool ok;
  {
    // The deferral ends with this scope, so a Ctrl-C while the result is being reported is no
    // longer held back.
    plat::InterruptDeferral writing;
    ok = netfiles::WriteOutputFolder(out, d, manifest, edits, &error, &plat::interrupt_flag());
  }
  // Success is tested before the flag: a signal that comes too late to stop a finished write does
  // not turn the run into a failure.
  if (ok) return kOk;
  std::fprintf(stderr, "qvnet %s: %s\n", command, Shown(error).c_str());
  // The error may be the interruption itself, and the status then has to be 128 plus the signal's
  // number instead of 1.
  if (plat::interrupt_flag().load()) return plat::interrupt_status();
  return kBadInput;
}

// The exit codes are spelled out here as text, so a change to the constants above has to be made
// here as well.
const char kMainHelp[] =
    "usage: qvnet COMMAND [ARGS]\n"
    "Makes and checks road-network output folders for the routing engine.\n"
    "\n"
    "commands:\n"
    "  synth   generate a deterministic synthetic region\n"
    "  import  import an OpenStreetMap extract (.osm.pbf or .osm)\n"
    "  check   validate an output folder\n"
    "  info    print counts, layout values and budget use of an output folder\n"
    "\n"
    "`qvnet COMMAND --help` describes each command; `qvnet --version` prints the generator version.\n"
    "Exit codes: 0 success, 1 bad input or data or an I/O error, 2 usage error (an unknown option, a\n"
    "missing or bad option value), 130 interrupted (Ctrl-C; the output folder is left as it was).\n";

// The ranges and the default origin are plain text. CheckSynthOptions decides what is accepted,
// and Synth repeats the --nodes range in an error message, so the three have to agree.
const char kSynthHelp[] =
    "usage: qvnet synth --nodes N --seed S [--origin LAT,LON] [--edits] --out DIR\n"
    "Generates a synthetic region: towns on a lattice 20-40 km apart (number and size grow with N),\n"
    "each a grid of named streets with arterials, joined by motorways entered only by ramps, plus a\n"
    "trunk road, a ferry, a trail (set 14), a one-way dead end, a grade-separated crossing and an\n"
    "interchange with a zero second word (an intended exception listed in the manifest).\n"
    "Same arguments give identical bytes.\n"
    "\n"
    "  --nodes N        approximate number of host junctions (100 to 5000000)\n"
    "  --seed S         seed of the generator's own random sequence\n"
    "  --origin LAT,LON centre of the north-west town in degrees, latitude -80 to 80, longitude -179 to\n"
    "                   170 (default 47.15,7.85)\n"
    "  --edits          also write routing/RoadEdits.tbl with three edits\n"
    "  --out DIR        output folder: absent, empty or an earlier qvnet output; it is written beside\n"
    "                   DIR and renamed into place; anything else is refused and left untouched\n"
    "\n"
    "Output: connectivity/ (six network files), routing/Speed.tbl, roads/HostRoads.qrd, manifest.txt.\n";

// These rules are carried out by the netfiles library, not here; a change to ImportOsm or
// BuildDatasets may call for a change to this text.
const char kImportHelp[] =
    "usage: qvnet import FILE --out DIR\n"
    "Imports an OpenStreetMap extract (.osm.pbf, .osm) into an output folder (see `qvnet synth --help`).\n"
    "Kept ways: highway=motorway, trunk, primary, secondary, tertiary, their _link types,\n"
    "unclassified, residential, living_street, road, service, and route=ferry; ways tagged area=yes,\n"
    "and ways closed to cars (the most specific of motorcar, motor_vehicle, vehicle and access that is\n"
    "tagged is no or private) are left out, and so are groups of joined ways under 0.5 km in all that\n"
    "no other way reaches (no other tag excludes a way). Classes: motorway 1,\n"
    "trunk 5, primary 2, secondary and tertiary 3, links 4, the rest 9, ferry 7.\n"
    "One-way: oneway=yes/true/1, oneway=-1 (reversed), junction=roundabout, motorway, motorway_link.\n"
    "Names: name, with ref as an alternative (\"name|ref\", or ref alone), UTF-8 converted to\n"
    "Windows-1252 (\"?\" for what it lacks), cut to 254 bytes. Roads are split at every node shared by\n"
    "kept ways, at every node a way visits twice and at way ends; a feature whose ends coincide is split\n"
    "at its middle vertex; OSM nodes that pack to one point but differ get different levels. A way that\n"
    "collapses to fewer than two packed points is dropped. First identifier word: the OSM node id\n"
    "(low 32 bits). Speeds per class from the routino motorcar profile (mph): motorway 70, trunk and\n"
    "primary 60, secondary 55, tertiary 50, unclassified 40, residential 30, service 20, ferry 6; where\n"
    "types share a class, the type with the most length decides. Shapes are simplified (Douglas-Peucker,\n"
    "tolerance 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000 m) only in tiles whose shapes exceed 65535 bytes.\n"
    "A file that cannot be read, or one without a routable road, exits 1 and writes nothing.\n";

// The quoted "intended (manifest)" is the prefix that Check prints, so the two have to stay the
// same.
const char kCheckHelp[] =
    "usage: qvnet check DIR\n"
    "Checks an output folder: every structural rule of the six network files (a link is never far\n"
    "shorter than the straight line between its nodes), the host road data, the speed table (a row for\n"
    "every road-type byte used; each line the routing engine reads otherwise than written) and the rules\n"
    "tying the datasets together (every node on a host feature end, every link a chain of host features\n"
    "of the same class and name and length, two-way links paired, second words non-zero exactly where a\n"
    "class-1/5 road may be entered, known feature codes, no feature with coinciding ends, no link to its\n"
    "own node, names of at most 254 bytes). Breaches the manifest lists are printed as \"intended\n"
    "(manifest)\".\n"
    "Exits 1 when a problem is found, 0 otherwise.\n";

const char kInfoHelp[] =
    "usage: qvnet info DIR\n"
    "Prints the counts of an output folder (nodes, links, tiles, host features), the link-count bits b,\n"
    "the length scale, and per tile the node count and the names and shapes part sizes with their use\n"
    "of the 65535-byte budget.\n";

bool IsHelp(const char* a) { return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0; }

// Returning the status lets a caller report and leave in one statement. The help goes to standard
// error here, while an explicit --help prints it to standard output and succeeds.
int Usage(const char* msg, const char* help) {
  std::fprintf(stderr, "qvnet: %s\n%s", msg, help);
  return kUsage;
}

// Adds the figures that are known once BuildDatasets has run to what the generator or importer
// already entered. It must come before WriteOutput, which writes the manifest along with the data.
bool FinishManifest(const netfiles::Datasets& d, netfiles::Manifest* m) {
  m->Add("host_features", std::to_string(d.stats.hostFeatures));
  m->Add("conn_nodes", std::to_string(d.stats.connNodes));
  m->Add("conn_links", std::to_string(d.stats.connLinks));
  m->Add("conn_tiles", std::to_string(d.written.tiles.size()));
  m->Add("link_count_bits", std::to_string(d.written.bits));
  char tol[32];
  // %g leaves out trailing zeros, so a tolerance of 5 is stored as "5" and not "5.000000".
  std::snprintf(tol, sizeof tol, "%g", d.stats.toleranceMetres);
  m->Add("shape_tolerance_m", tol);
  m->Add("simplified_links", std::to_string(d.stats.simplifiedLinks));
  m->Add("shapeless_links", std::to_string(d.stats.shapelessLinks));
  // A line must have the form "key = value". It is split at the first " = ", and the 3 skips that
  // separator: "a = b = c" becomes key "a" with value "b = c".
  for (const std::string& line : d.intendedExceptions) {
    size_t eq = line.find(" = ");
    m->Add(line.substr(0, eq), line.substr(eq + 3));
  }
  return true;
}

// Whether option `a` came before (each option is given at most once); a usage error names it.
bool GivenTwice(const std::string& a, std::set<std::string>* given) { return !given->insert(a).second; }

int Synth(int argc, char** argv) {
  netfiles::SynthOptions o;
  std::string out;
  // Flags are needed because 0 is a valid seed, so the stored value cannot tell whether the option
  // was given.
  bool haveNodes = false, haveSeed = false;
  std::set<std::string> given;
  // main has already dropped the program name and the command word, so index 0 is the first
  // option.
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it, so the loop goes on with the option after it.
    // The argument is taken whatever it looks like: in "--nodes --seed 5" the value of --nodes is
    // "--seed", which is then refused as a number.
    auto value = [&](std::string* v) {
      if (i + 1 >= argc) return false;
      *v = argv[++i];
      return true;
    };
    std::string v;
    // Arguments are handled from left to right, so --help wins over any mistake that comes after
    // it but not over one before it.
    if (IsHelp(argv[i])) {
      std::fputs(kSynthHelp, stdout);
      return kOk;
    } else if (a.rfind("--", 0) == 0 && GivenTwice(a, &given)) {
      return Usage((a + " is given twice").c_str(), kSynthHelp);
    } else if (a == "--nodes") {
      if (!value(&v)) return Usage("--nodes needs a value", kSynthHelp);
      char* end = nullptr;
      unsigned long n = std::strtoul(v.c_str(), &end, 10);
      // strtoul accepts blanks and signs in front, so the first character must be a digit, and
      // *end catches a tail such as "12x". The 32-bit limit protects the cast below: 4294967396
      // would otherwise turn into 100, a valid count. The narrower range is left to
      // CheckSynthOptions.
      if (*end != 0 || v.empty() || v[0] < '0' || v[0] > '9' || n > 0xFFFFFFFFul)
        return Usage(("--nodes takes a whole number from 100 to 5000000, not \"" + v + "\"").c_str(), kSynthHelp);
      o.nodes = static_cast<uint32_t>(n);
      haveNodes = true;
    } else if (a == "--seed") {
      if (!value(&v)) return Usage("--seed needs a value", kSynthHelp);
      // from_chars reports a value too large for the seed through ec, and it stops at the first
      // character it cannot use, so end must have reached the end of the text.
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.seed);
      if (v.empty() || v[0] < '0' || v[0] > '9' || ec != std::errc() || end != v.data() + v.size())
        return Usage(("--seed takes a whole number from 0 to 18446744073709551615, not \"" + v + "\"").c_str(),
                     kSynthHelp);
      haveSeed = true;
    } else if (a == "--origin") {
      if (!value(&v)) return Usage("--origin needs LAT,LON", kSynthHelp);
      char tail = 0;
      // The extra %c detects a tail: "47,8" converts two items, "47,8x" three and "47" one, and
      // exactly two is accepted.
      if (std::sscanf(v.c_str(), "%lf,%lf%c", &o.originLat, &o.originLon, &tail) != 2)
        return Usage("--origin: expected LAT,LON", kSynthHelp);
    } else if (a == "--edits") {
      o.edits = true;
    } else if (a == "--out") {
      if (!value(&out)) return Usage("--out needs a folder", kSynthHelp);
      if (out.empty()) return Usage("--out takes a folder, not an empty value", kSynthHelp);
    } else {
      return Usage(("unknown option " + a).c_str(), kSynthHelp);
    }
  }
  // An empty out means that --out was missing, since an empty value was refused in the loop.
  if (!haveNodes || !haveSeed || out.empty()) return Usage("synth needs --nodes, --seed and --out", kSynthHelp);
  std::string range;
  // Values out of range are a usage error with status 2, found before any work is done; failures
  // from here on give 1.
  if (!netfiles::CheckSynthOptions(o, &range)) return Usage(range.c_str(), kSynthHelp);
  netfiles::Region region;
  netfiles::Manifest manifest;
  std::string edits, error;
  netfiles::Datasets d;
  // The datasets are built only from a region that was generated successfully, and both steps
  // report through the same error string.
  if (!netfiles::GenerateRegion(o, &region, &manifest, &edits, &error) ||
      !netfiles::BuildDatasets(region, &d, &error)) {
    std::fprintf(stderr, "qvnet synth: %s\n", Shown(error).c_str());
    return kBadInput;
  }
  FinishManifest(d, &manifest);
  // WriteOutput has already printed its message, so its status is passed on unchanged, including
  // the one for an interruption.
  if (int rc = WriteOutput("synth", out, d, manifest, edits); rc != kOk) return rc;
  std::printf("qvnet synth: %s: %u host features, %u nodes, %u links\n", out.c_str(), d.stats.hostFeatures,
              d.stats.connNodes, d.stats.connLinks);
  return kOk;
}

int Import(int argc, char** argv) {
  std::string file, out;
  std::set<std::string> given;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (IsHelp(argv[i])) {
      std::fputs(kImportHelp, stdout);
      return kOk;
    } else if (a == "--out") {
      if (GivenTwice(a, &given)) return Usage("--out is given twice", kImportHelp);
      if (i + 1 >= argc) return Usage("--out needs a folder", kImportHelp);
      out = argv[++i];
      if (out.empty()) return Usage("--out takes a folder, not an empty value", kImportHelp);
    } else if (!a.empty() && a[0] == '-') {
      // A lone "-" ends here too, as there is no reading from standard input. A file whose name
      // starts with a dash can be given as "./-name.osm".
      return Usage(("unknown option " + a).c_str(), kImportHelp);
    } else if (file.empty()) {
      file = a;
    } else {
      return Usage("import takes one input file", kImportHelp);
    }
  }
  if (file.empty() || out.empty()) return Usage("import needs FILE and --out", kImportHelp);
  // The output folder is replaced whole: an extract inside it would go with it.
  std::error_code ec;
  // Goes up through the folders above the input file. The path is made absolute first, because a
  // bare "a.osm" has no parent to start from. With /data/out as the output, /data/out/in/a.osm is
  // refused at the second step.
  for (std::filesystem::path up = std::filesystem::absolute(file, ec).parent_path(); !up.empty();
       up = up.parent_path()) {
    // Comparing the files themselves instead of their names also catches an output folder that is
    // spelled differently or reached through a link.
    if (plat::same_file(up.string(), out)) {
      std::fprintf(stderr, "qvnet import: %s lies in the output folder %s, which is replaced; not imported\n",
                   file.c_str(), out.c_str());
      return kBadInput;
    }
    // The parent of the root is the root again, so the loop would not end without this.
    if (up == up.root_path()) break;
  }
  netfiles::Region region;
  netfiles::Manifest manifest;
  netfiles::Datasets d;
  std::string error;
  // A failed import skips the build, and nothing has been written to the output folder by then.
  if (!netfiles::ImportOsm(file, &region, &manifest, &error) || !netfiles::BuildDatasets(region, &d, &error)) {
    std::fprintf(stderr, "qvnet import: %s\n", Shown(error).c_str());
    return kBadInput;
  }
  FinishManifest(d, &manifest);
  // An import has no road edits, so that text is empty.
  if (int rc = WriteOutput("import", out, d, manifest, ""); rc != kOk) return rc;
  // The count of kept ways comes from the manifest, where the import left it, while the other
  // figures come from the dataset statistics.
  std::printf("qvnet import: %s: %s ways kept, %u host features, %u nodes, %u links\n", out.c_str(),
              manifest.Get("osm_ways_kept").c_str(), d.stats.hostFeatures, d.stats.connNodes, d.stats.connLinks);
  return kOk;
}

// Parses the arguments shared by check and info. It returns kOk with *dir set to an existing
// folder, -1 when the help was printed and the caller should end successfully, or an exit status
// after a reported error.
int OneFolder(int argc, char** argv, const char* help, std::string* dir) {
  for (int i = 0; i < argc; ++i) {
    if (IsHelp(argv[i])) {
      std::fputs(help, stdout);
      return -1;
    }
    if (argv[i][0] == '-') return Usage((std::string("unknown option ") + argv[i]).c_str(), help);
    // An empty *dir means no folder has been seen yet, so an empty argument counts as none and
    // leads to "a folder is needed".
    if (!dir->empty()) return Usage("one folder expected", help);
    *dir = argv[i];
  }
  if (dir->empty()) return Usage("a folder is needed", help);
  std::error_code ec;
  // The error_code forms keep a failed lookup from throwing. The answer is kept because the
  // message below depends on it.
  const bool exists = std::filesystem::exists(*dir, ec);
  if (!exists || !std::filesystem::is_directory(*dir, ec)) {
    // The command line was well formed and the data is what is lacking, so the status is 1 and not
    // 2.
    std::fprintf(stderr, "qvnet: %s %s\n", dir->c_str(), exists ? "is not a folder" : "does not exist");
    return kBadInput;
  }
  return kOk;
}

int Check(int argc, char** argv) {
  std::string dir;
  int rc = OneFolder(argc, argv, kCheckHelp, &dir);
  // The -1 for printed help must not reach the shell as a status, so it becomes 0.
  if (rc != kOk) return rc < 0 ? kOk : rc;
  netfiles::CheckReport rep;
  netfiles::CheckOutput(dir, &rep);
  for (const std::string& s : rep.intended) std::printf("intended (manifest): %s\n", Shown(s).c_str());
  for (const std::string& s : rep.problems) std::printf("problem: %s\n", Shown(s).c_str());
  for (const std::string& s : rep.notes) std::printf("%s\n", Shown(s).c_str());
  std::printf("qvnet check: %s: %zu problem(s), %zu intended exception(s)\n", dir.c_str(), rep.problems.size(),
              rep.intended.size());
  // Breaches that the manifest lists as intended are printed and counted but do not affect the
  // status.
  return rep.problems.empty() ? kOk : kBadInput;
}

int Info(int argc, char** argv) {
  std::string dir;
  int rc = OneFolder(argc, argv, kInfoHelp, &dir);
  if (rc != kOk) return rc < 0 ? kOk : rc;
  std::string text, error;
  // The whole text is built before any of it is printed, so a failure leaves standard output
  // empty.
  if (!netfiles::InfoText(dir, &text, &error)) {
    std::fprintf(stderr, "qvnet info: %s\n", Shown(error).c_str());
    return kBadInput;
  }
  std::fputs(text.c_str(), stdout);
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the first output, so the help and version texts are covered as well.
  plat::guard_standard_output("qvnet");
  if (argc < 2) return Usage("a command is needed", kMainHelp);
  std::string cmd = argv[1];
  if (IsHelp(argv[1])) {
    std::fputs(kMainHelp, stdout);
    return kOk;
  }
  if (cmd == "--version") {
    std::printf("%d\n", netfiles::kGeneratorVersion);
    return kOk;
  }
  // From here a signal ends the process at once, until WriteOutput defers it for the length of the
  // write.
  plat::end_on_interrupt();
  // The check on argc above guarantees at least two arguments, so the count passed on cannot be
  // negative.
  if (cmd == "synth") return Synth(argc - 2, argv + 2);
  if (cmd == "import") return Import(argc - 2, argv + 2);
  if (cmd == "check") return Check(argc - 2, argv + 2);
  if (cmd == "info") return Info(argc - 2, argv + 2);
  return Usage(("unknown command " + cmd).c_str(), kMainHelp);
}
