// `qvhost gps replay FILE --component`: a capture written into a pseudo-terminal that is the receiver's
// COM port, with the GPS component run by the host as `gps watch` runs it, and the demo step.
#include "capture_stream.h"
#include "gps_replay.h"
#include "gps_makes.h"
#include "gps_watch.h"

#include <host/cli.h>
#include <plat/com/classreg.h>
#include <plat/sys/pty.h>
#include <plat/sys/serial.h>
#include <typelibs/gps/gps_component.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

namespace host {

namespace {

// Replays a capture by writing it into a pseudo-terminal whose slave end is mapped to a COM
// number, so that the GPS component reads it as it would a port. Parse fills the options; Run
// copies them into a GpsComponentRun, has it checked, opens the capture and the terminal, sets the
// COM map override and leaves the loop to RunGpsComponent, which calls back for bytes and lines.
// The command and the demo step both go through Run and differ in what they do with each line. The
// two WriteCapture functions pace a capture held in memory and keep their position in the caller's
// counter.
constexpr uint32_t kReplayCom = 5;  // the COM number the pseudo-terminal is mapped to
constexpr char kCommand[] = "qvhost gps replay";
constexpr char kUsage[] =
    "usage: qvhost gps replay FILE --component --protocol NAME [--make MAKE] [--speed K] [--baud N] [--seconds S]\n"
    "       [--json] [--map] [--gpl OUT.gpl] [--rinex DIR] [--auto-log] [--save-log PATH]\n";

struct ComponentReplayOptions {
  std::string file;
  // Run dereferences this without a check, so it must be set first; Parse refuses a command line
  // that leaves it null.
  const GpsProtocolInfo* protocol = nullptr;
  std::optional<std::string> make;
  double speed = 1;
  std::string rinex;    // a folder
  GpsComponentRun run;  // the options the run takes as they are
};

// 0 parsed; 2 a usage error; -1 the usage was printed (--help).
int Parse(const std::vector<std::string>& args, ComponentReplayOptions* o, std::ostream& out, std::ostream& err) {
  bool haveFile = false;
  Options options(kCommand, help_part(kGpsHelp, "--component"));
  int64_t baud = 0;
  std::string make;
  options.flag("--component", [] {})
      .flag("--json", &o->run.json)
      .flag("--map", &o->run.map)
      .flag("--auto-log", &o->run.autoLog)
      .value("--protocol", GpsProtocolValue(&o->protocol))
      .value("--make", text_value(&make, "a make"))
      .value("--speed", number_value(&o->speed, 0.001, 1000))
      .value("--baud", int_value(&baud, 1, 4000000, "a baud rate"))
      .value("--seconds", number_value(&o->run.seconds, 0.001, 1e7))
      .value("--gpl", path_value(&o->run.gpl))
      .value("--rinex", path_value(&o->rinex, "a folder name"))
      .value("--save-log", path_value(&o->run.saveLog))
      .word("FILE", &o->file, &haveFile);
  // A finished parse with code 0 becomes -1, because 0 from this function means "go on and run".
  if (std::optional<int> rc = options.parse(args, out, err, 1)) return *rc == 0 ? -1 : *rc;
  if (!make.empty()) o->make = make;
  // The accepted range starts at 1, so 0 can only mean that --baud was not given, and run.baud
  // then keeps its own default.
  if (baud) o->run.baud = static_cast<unsigned>(baud);
  if (!o->run.saveLog.empty() && !o->run.autoLog) return options.usage_error(err, "--save-log needs --auto-log");
  if (o->file.empty() || !o->protocol) {
    err << kUsage;
    return 2;
  }
  return 0;
}

// Runs the options; `line` receives every output line.
int Run(const ComponentReplayOptions& o, const std::function<void(const std::string&)>& line, std::ostream& err,
        GpsComponentCounts* counts) {
  GpsComponentRun run = o.run;
  run.command = kCommand;
  run.verb = "replaying";
  run.protocol = o.protocol->protocol;
  // Stays -1 when no --make was given; the check below receives it either way.
  int16_t make = -1;
  if (o.make)
    if (int rc = ResolveGpsMake(*o.make, o.protocol->protocol, o.protocol->name, kCommand, &make, err)) return rc;
  if (int rc = CheckGpsComponentRun(&run, make, o.protocol->name, err)) return rc;
  // The capture is read as it is due, a block at a time: a capture of any size, or an endless one.
  CaptureFeed feed(o.protocol->text);
  std::string why;
  if (!feed.Open(o.file, &why)) {
    err << kCommand << ": cannot read " << o.file << ": " << why << "\n";
    return 1;
  }
  plat::PseudoTerminal pty;
  if (!pty.ok()) {
    err << kCommand << ": no pseudo-terminal can be opened\n";
    return 1;
  }
  // The mapping has to exist before the component opens its port. There is no early return between
  // here and the reset below, so the override does not outlive a normal run.
  plat::set_com_map_override(std::map<uint32_t, std::string>{{kReplayCom, pty.slave_path()}});
  run.com = kReplayCom;
  run.where = o.file + " through COM" + std::to_string(kReplayCom);
  // Only the last extension is dropped: DIR "out" with FILE "logs/day1.log" gives "out/day1.obs".
  if (!o.rinex.empty())
    run.rinex = (std::filesystem::path(o.rinex) / std::filesystem::path(o.file).stem()).string() + ".obs";
  run.input = o.file;
  run.interruptCutsShort = true;
  run.feed = [&](uint64_t elapsedMs, unsigned baud) {
    // A byte takes ten bits on the line (start, eight data, stop), hence baud / 10: 4800 baud at
    // speed 2 gives 960 bytes a second. The baud comes from the run at each call, not from the
    // options.
    const int due = feed.WriteDue(pty, baud / 10.0 * o.speed, elapsedMs);
    if (due < 0 && !feed.read_error().empty()) err << kCommand << ": reading " << o.file << " failed: " << feed.read_error() << "\n";
    return due;
  };
  const int rc = RunGpsComponent(run, line, err, counts);
  plat::set_com_map_override(std::nullopt);
  return rc;
}

}  // namespace

int WriteCaptureDue(plat::PseudoTerminal& port, const std::string& capture, double bytesPerSecond, uint64_t elapsedMs,
                    size_t* written) {
  // The target is counted from the start of the replay, not from the last call, so a late call or
  // a short write is made up by the next one. At 480 bytes a second, 250 ms makes 120 bytes due.
  const double due = std::floor(bytesPerSecond * static_cast<double>(elapsedMs) / 1000.0);
  // Compared as doubles before the cast, since converting a double too large for size_t is
  // undefined.
  const size_t until = due >= static_cast<double>(capture.size()) ? capture.size() : static_cast<size_t>(due);
  if (*written < until) {
    const long n = port.write_some(capture.data() + *written, until - *written);
    if (n < 0) return -1;
    *written += static_cast<size_t>(n);
  }
  // 1 means bytes remain, 0 that the whole capture is written; a failed write has already returned
  // -1.
  return *written < capture.size() ? 1 : 0;
}

// Writes what is due, then waits until the slave side can read all of it. With 30 bytes unread
// before and 120 written, it waits for 150, so nothing may read the slave during the call or the
// count is not reached. A wait that fails gives -1 although the counter has moved on.
int WriteCaptureSettled(plat::PseudoTerminal& port, const std::string& capture, double bytesPerSecond,
                        uint64_t elapsedMs, size_t* written) {
  const long before = port.slave_readable();
  if (before < 0) return -1;
  const size_t from = *written;
  const int due = WriteCaptureDue(port, capture, bytesPerSecond, elapsedMs, written);
  if (due < 0) return -1;
  if (*written > from && !port.wait_slave_readable(static_cast<size_t>(before) + (*written - from), 2000)) return -1;
  return due;
}

int run_gps_replay_component(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ComponentReplayOptions o;
  if (int rc = Parse(args, &o, out, err)) return rc < 0 ? 0 : rc;
  GpsComponentCounts counts;
  const int rc = Run(o, [&](const std::string& l) { out << l << "\n" << std::flush; }, err, &counts);
  // An interrupted run still gets its summary. With --json it is left out, so that this plain
  // sentence does not mix with the JSON lines.
  if ((rc == 0 || rc == kExitInterrupted) && !o.run.json)
    out << "replayed " << o.file << " through the GPS component: " << counts.fixes << " fix lines, " << counts.skies
        << " satellite views" << (o.run.map ? ", " + std::to_string(counts.maps) + " map lines" : std::string()) << "\n";
  return rc;
}

bool demo_gps_through_component(const std::string& data_dir, std::ostream& out) {
  CLSID clsid;
  // An unregistered component counts as a passed step, since there is nothing to test.
  if (FAILED(CLSIDFromProgIDA(kGpsIndependentProgId, &clsid))) {
    out << kGpsIndependentProgId << " is not registered: nothing to run\n";
    return true;
  }
  ComponentReplayOptions o;
  o.file = data_dir + "/gps/sample-nmea.log";
  o.protocol = FindGpsProtocol("nmea");
  o.run.map = true;
  o.run.seconds = 5;
  out << "capture: " << o.file << "\n";
  int fixesShown = 0, mapsShown = 0;
  bool drawn = false;
  std::ostringstream err;
  GpsComponentCounts counts;
  const int rc = Run(
      o,
      [&](const std::string& l) {
        // Only the first three lines of each kind are printed, but every map line is still
        // examined, because the mark may appear later than the third.
        if (l.rfind("fix ", 0) == 0 && fixesShown < 3) {
          out << l << "\n";
          ++fixesShown;
        } else if (l.rfind("map ", 0) == 0) {
          // A fix is drawn once the map shows a mark or a trail point.
          drawn |= l.find("mark none") == std::string::npos || l.find("trail 0 ") == std::string::npos;
          if (mapsShown < 3) {
            out << l << "\n";
            ++mapsShown;
          }
        }
      },
      err, &counts);
  // The demo has a single stream, so the collected error text is shown there before the verdict.
  out << err.str();
  out << "fix lines: " << counts.fixes << ", map lines: " << counts.maps << "\n";
  if (rc != 0) return false;
  if (counts.fixes == 0 || !drawn) {
    out << "error: no fix was drawn on the map\n";
    return false;
  }
  return true;
}

}  // namespace host
