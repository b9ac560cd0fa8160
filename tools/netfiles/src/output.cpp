/*
 * Writes a generated road dataset as an output folder and reads and writes the manifest text that
 * goes with it. WriteOutputFolder builds the whole tree in a hidden sibling folder, then swaps it
 * in with renames, so a failure before the swap leaves the earlier output as it was. The process
 * id in the hidden names lets a later run find and clear what a killed run left. ParseManifest
 * reads back the "key = value" lines that Manifest::Text makes.
 */
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/types.h>
#include <unistd.h>

#include <netfiles/region.h>
#include <plat/sys/replace_file.h>

namespace netfiles {

namespace fs = std::filesystem;

// The first entry with the key wins. A missing key gives an empty string, which a caller can't
// tell from a key stored with an empty value.
std::string Manifest::Get(const std::string& key) const {
  for (const auto& [k, v] : entries)
    if (k == key) return v;
  return {};
}

std::vector<std::string> Manifest::GetAll(const std::string& key) const {
  std::vector<std::string> out;
  for (const auto& [k, v] : entries)
    if (k == key) out.push_back(v);
  return out;
}

std::string Manifest::Text() const {
  std::string s;
  for (const auto& [k, v] : entries) s += k + " = " + v + "\n";
  return s;
}

// Clears m first, so after a failure it holds the entries before the bad line. Each line splits at
// its first " = ": "a = b = c" gives key "a" and value "b = c", so a value may contain the
// separator but a key may not.
bool ParseManifest(const std::string& text, Manifest* m, std::string* error) {
  m->entries.clear();
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find(" = ");
    if (eq == std::string::npos) {
      *error = "manifest.txt: line " + std::to_string(n) + ": no \" = \"";
      return false;
    }
    m->Add(line.substr(0, eq), line.substr(eq + 3));
  }
  return true;
}

// The trailing %c catches leftover text: "12,34" converts two fields and passes, "12,34x" converts
// three and "12" one, and both are refused. On failure *p is not touched.
bool ParsePoint(const std::string& value, geoPoint* p) {
  unsigned x = 0, y = 0;
  char tail = 0;
  if (sscanf(value.c_str(), "%u,%u%c", &x, &y, &tail) != 2) return false;
  *p = {x, y};
  return true;
}

std::string PointText(const geoPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

namespace {

constexpr char kInterrupted[] = "interrupted";

bool Raised(const std::atomic<bool>* interrupted) { return interrupted != nullptr && interrupted->load(); }

// Written in slices of 4 MiB, so that an interruption is seen within one slice.
bool WriteBytes(const fs::path& path, const std::string& bytes, const std::atomic<bool>* interrupted,
                std::string* error) {
  plat::ReplaceFile file;
  if (!file.open(path.string())) return *error = file.error(), false;
  constexpr size_t kSlice = size_t{4} << 20;
  // A 9 MiB string goes out as slices of 4, 4 and 1 MiB. Empty bytes skip the loop, and with it
  // the interruption check, but the file is still committed.
  for (size_t at = 0; at < bytes.size(); at += kSlice) {
    if (Raised(interrupted)) return *error = kInterrupted, false;
    if (!file.write(bytes.data() + at, std::min(kSlice, bytes.size() - at))) return *error = file.error(), false;
  }
  if (!file.commit()) return *error = file.error(), false;
  return true;
}

// The process PID of a hidden ".NAME.qvnet-PID.new" / ".old" folder beside the output NAME, or 0 when
// the entry is no such folder.
pid_t WriterOf(const std::string& entry, const std::string& prefix) {
  if (entry.rfind(prefix, 0) != 0) return 0;
  const size_t dot = entry.rfind('.');
  if (dot <= prefix.size()) return 0;
  const std::string kind = entry.substr(dot);
  if (kind != ".new" && kind != ".old") return 0;
  // ".out.qvnet-123.new" with prefix ".out.qvnet-" leaves "123". The limit of nine digits keeps
  // the value below 2^31, so neither stol nor the cast can overflow.
  const std::string digits = entry.substr(prefix.size(), dot - prefix.size());
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return static_cast<pid_t>(std::stol(digits));
}

// Removes the hidden folders a run that no longer exists left beside DIR (killed while it wrote). A
// left ".old" is the earlier output: it goes back into place when DIR is gone, else it is removed.
void SweepStale(const fs::path& parent, const fs::path& dir) {
  std::error_code ec;
  const std::string prefix = "." + dir.filename().string() + ".qvnet-";
  // Paths are collected first and changed after the loop, because altering a directory while
  // iterating over it gives unspecified results.
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const pid_t pid = WriterOf(name, prefix);
    if (pid <= 0 || pid == getpid()) continue;
    // Signal 0 sends nothing and only tests that the process exists. Any error but ESRCH, such as
    // EPERM for another user's process, counts as running.
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running (or not ours to judge)
    stale.push_back(it->path());
  }
  for (const fs::path& p : stale) {
    // A run killed between its two renames leaves the earlier output only under the ".old" name.
    // The test is repeated for each folder, so once one is back in place a further ".old" is
    // removed.
    if (p.extension() == ".old" && !fs::exists(dir, ec)) {
      fs::rename(p, dir, ec);
      if (!ec) continue;
    }
    fs::remove_all(p, ec);
  }
}

}  // namespace

bool WriteOutputFolder(const std::string& dirText, const Datasets& d, const Manifest& manifest,
                       const std::string& editsText, std::string* error, const std::atomic<bool>* interrupted) {
  std::error_code ec;
  fs::path dir(dirText);
  while (dir.has_filename() == false && dir.has_parent_path() && dir != dir.root_path()) dir = dir.parent_path();
  // A link to the output folder is followed: the folder it names is replaced, the link stays.
  dir = plat::follow_links(dir.string());
  // Must come before the existence checks below, since it may put an earlier output back at dir.
  SweepStale(dir.has_parent_path() ? dir.parent_path() : fs::path("."), dir);
  bool exists = fs::exists(dir, ec);
  if (exists) {
    if (!fs::is_directory(dir, ec)) {
      *error = dir.string() + ": exists and is not a folder";
      return false;
    }
    // Only an empty folder or one holding manifest.txt may be replaced, so a mistyped path doesn't
    // cost the user an unrelated folder.
    if (!fs::is_empty(dir, ec) && !fs::exists(dir / "manifest.txt", ec)) {
      *error = dir.string() + ": not empty and not an earlier qvnet output (no manifest.txt); left untouched";
      return false;
    }
  }
  fs::path parent = dir.has_parent_path() ? dir.parent_path() : fs::path(".");
  std::string tag = "." + dir.filename().string() + ".qvnet-" + std::to_string(getpid());
  fs::path fresh = parent / (tag + ".new");
  fs::path old = parent / (tag + ".old");
  // SweepStale skips this process's own id, so leftovers under the same id are cleared here. The
  // calls below need that too: create_directories returns false for a folder that already exists.
  fs::remove_all(fresh, ec);
  auto cleanup = [&](const std::string& message) {
    *error = message;
    fs::remove_all(fresh, ec);
    return false;
  };
  if (!fs::create_directories(fresh / "connectivity", ec) || !fs::create_directories(fresh / "routing", ec) ||
      !fs::create_directories(fresh / "roads", ec))
    return cleanup(fresh.string() + ": cannot create folders (" + ec.message() + ")");
  const std::pair<const char*, const std::string*> files[] = {
      {"connectivity/ConnVer.dat", &d.image.connVer},   {"connectivity/Nodes.ind", &d.image.nodesInd},
      {"connectivity/Nodes.dat", &d.image.nodesDat},    {"connectivity/Edges.dat", &d.image.edgesDat},
      {"connectivity/NameShap.dat", &d.image.nameShap}, {"connectivity/NodeIDs.dat", &d.image.nodeIds},
      {"routing/Speed.tbl", &d.speedTable}};
  std::string err;
  for (const auto& [name, bytes] : files)
    if (!WriteBytes(fresh / name, *bytes, interrupted, &err)) return cleanup(err);
  if (!editsText.empty() && !WriteBytes(fresh / "routing/RoadEdits.tbl", editsText, interrupted, &err))
    return cleanup(err);
  if (!WriteBytes(fresh / "roads/HostRoads.qrd", HostRoadsBytes(d.features), interrupted, &err)) return cleanup(err);
  // Written last, so a manifest.txt in the hidden folder means the other files were committed
  // before it.
  if (!WriteBytes(fresh / "manifest.txt", manifest.Text(), interrupted, &err)) return cleanup(err);
  // The last point at which an interruption is honoured; the renames that follow run to their end.
  if (Raised(interrupted)) return cleanup(kInterrupted);
  if (exists) {
    fs::remove_all(old, ec);
    fs::rename(dir, old, ec);
    if (ec) return cleanup(dir.string() + ": cannot move the earlier output aside (" + ec.message() + ")");
  }
  fs::rename(fresh, dir, ec);
  if (ec) {
    // The message is built before the rename back, which overwrites ec.
    std::string m = dir.string() + ": cannot rename the new output into place (" + ec.message() + ")";
    if (exists) fs::rename(old, dir, ec);
    return cleanup(m);
  }
  // A failure here is ignored, as the new output is already in place; SweepStale in a later
  // process can remove the rest.
  if (exists) fs::remove_all(old, ec);
  return true;
}

}  // namespace netfiles
