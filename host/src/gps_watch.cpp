// `qvhost gps watch` and the "Play a track log" demo step.
#include "gps_watch.h"

#include "gps_makes.h"
#include "gps_replay.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>

// The engine is linked into the host library when its build lists it; until then the command says so.
#if __has_include(<gps/engine/manager.h>)
#define QVHOST_HAS_GPS_ENGINE 1
#include <gps/engine/device.h>
#include <gps/engine/dispatch.h>
#include <gps/engine/manager.h>
#include <gps/engine/track_log.h>

#include <plat/sys/clock.h>
#include <plat/sys/serial.h>
#endif

#include <atomic>
#include <map>
#include <optional>

namespace host {

// This text is written by hand beside the tables it describes. The protocol list of gps watch here
// and the one in the unknown-protocol message of ParseWatch both repeat kProtocolNames, so a
// change to that table needs the same change in both.
const char* const kGpsHelp =
    "  gps watch (--port N | --device PATH) [--protocol NAME | --auto] [--make MAKE] [--baud N] [--seconds S]\n"
    "            [--json]\n"
    "                   watch a receiver: one line per new position and per satellite view, until\n"
    "                   Ctrl-C or S seconds; protocols: nmea garmin zodiac navcore lsi100 taip npp sirf p8\n"
    "  gps replay FILE --protocol NAME [--make MAKE] [--json] [--gpl OUT.gpl] [--rinex DIR]\n"
    "                   feed a capture through the engine and print each position and satellite view\n"
    "                   the receiver record holds; the \"#\" lines at the top are skipped, and for the\n"
    "                   text protocols (nmea, taip) bare LF line ends are replayed as CR LF; --gpl\n"
    "                   records the fixes as a track log stamped with the receiver's date and time;\n"
    "                   --rinex writes the raw measurements and ephemerides (SiRF, Zodiac, Garmin) as\n"
    "                   RINEX 2 observation and navigation files into DIR, one epoch a second of the\n"
    "                   receiver's time (nothing when the capture has none);\n"
    "                   protocols: nmea taip npp lsi100 garmin zodiac navcore sirf voskarn (lsi100\n"
    "                   carries transfers only; voskarn frames never arrive through a port)\n"
    "                   --make MAKE (watch and replay) names the receiver's make, a number or a name:\n"
    "                   vandrell 0, zodiac 1, nmea 2, garmin-nmea-wpt 3, garmin-nmea 4, garmin 5,\n"
    "                   rockwell 6, trimble 7, magellan-wpt 8, magellan 9, eagle 10, brunton 11;\n"
    "                   nmea takes vandrell nmea garmin-nmea-wpt garmin-nmea magellan-wpt magellan\n"
    "                   eagle, garmin takes garmin, zodiac zodiac, navcore rockwell, lsi100 eagle,\n"
    "                   taip trimble, npp brunton; sirf and voskarn take none. A Magellan make takes\n"
    "                   the position of every valid RMC into use (an RMC-only receiver). Default:\n"
    "                   replay runs nmea, taip, zodiac and navcore as make 2, garmin 5, lsi100 10,\n"
    "                   npp 11, sirf and voskarn as makes of their own; watch runs as make 0\n"
    "  gps replay FILE --component --panes --protocol NAME [--baud N] [--seconds S]\n"
    "                   the GPS component and its control run by the host; acting as a user on the\n"
    "                   Settings pane (Device sub-dialog: the protocol's make, COM5 and the settings\n"
    "                   text with --baud; Auto Detect GPS cleared; Start GPS), it prints the pane, the\n"
    "                   start's outcome, then the positions of the capture written into COM5 at the\n"
    "                   port's byte rate for at most S seconds (default 10)\n";

namespace {

// The position in this table is the protocol number handed to the engine, and GetType answers are
// looked up here the same way, so the order must not change. A tenth name would also need the 9 in
// ParseWatch's loop and the 9 in Watch's remainders raised.
const char* const kProtocolNames[] = {"nmea", "garmin", "zodiac", "navcore", "lsi100", "taip", "npp", "sirf", "p8"};

// Set by the signal handler and polled by Watch. The handler does nothing but this store, because
// little else is allowed inside a signal handler; the loop then ends in the ordinary way and stops
// the engine itself.
std::atomic<bool> g_interrupted{false};
extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

struct WatchOptions {
  // 0 stands for "not given", which is why --port refuses 0.
  int port = 0;
  std::string device;
  int protocol = -1;  // −1: auto-detect
  // 0 leaves the rate to the one the engine's device already carries for its protocol.
  unsigned baud = 0;
  double seconds = 0;  // 0: until Ctrl-C
  bool json = false;
  std::optional<std::string> make;  // the --make text, resolved once the protocol is known
  int16_t makeValue = 0;
};

// 0 parsed; 2 a usage error (message on err).
int ParseWatch(const std::vector<std::string>& args, WatchOptions* o, std::ostream& err) {
  // True when a value follows the option at i. The caller then takes it with ++i, so the loop goes
  // on after the value.
  auto need = [&](size_t i) {
    if (i + 1 >= args.size()) {
      err << "qvhost gps watch: " << args[i] << " needs a value\n";
      return false;
    }
    return true;
  };
  // Starts at 1 because args[0] is the word "watch" itself.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    char* end = nullptr;
    if (a == "--port") {
      if (!need(i)) return 2;
      long v = std::strtol(args[++i].c_str(), &end, 10);
      // *end catches trailing text such as "12x". An empty text converts to 0 and a number too
      // large for a long is clamped to the limit, so the range test refuses both.
      if (*end || v < 1 || v > 255) {
        err << "qvhost gps watch: --port takes a COM number from 1 to 255\n";
        return 2;
      }
      o->port = static_cast<int>(v);
    } else if (a == "--device") {
      if (!need(i)) return 2;
      o->device = args[++i];
    } else if (a == "--protocol") {
      if (!need(i)) return 2;
      const std::string name = args[++i];
      // −2 marks a name that matched nothing. It has to differ from −1, which is a valid value
      // meaning auto-detection.
      o->protocol = -2;
      for (int p = 0; p < 9; ++p)
        if (name == kProtocolNames[p]) o->protocol = p;
      if (o->protocol == -2) {
        err << "qvhost gps watch: unknown protocol \"" << name
            << "\" (nmea, garmin, zodiac, navcore, lsi100, taip, npp, sirf, p8)\n";
        return 2;
      }
    } else if (a == "--auto") {
      // The last of --auto and --protocol wins: "--protocol sirf --auto" detects, the other order
      // watches sirf.
      o->protocol = -1;
    } else if (a == "--baud") {
      if (!need(i)) return 2;
      unsigned long v = std::strtoul(args[++i].c_str(), &end, 10);
      // strtoul accepts a minus sign and wraps the value, so "-1" becomes a huge number and is
      // refused by the upper limit.
      if (*end || v == 0 || v > 4000000) {
        err << "qvhost gps watch: --baud takes a baud rate\n";
        return 2;
      }
      o->baud = static_cast<unsigned>(v);
    } else if (a == "--seconds") {
      if (!need(i)) return 2;
      double v = std::strtod(args[++i].c_str(), &end);
      // Written as !(v > 0) so that NaN is refused too. The upper limit keeps out infinity and
      // lets Watch turn the seconds into whole milliseconds without overflow.
      if (*end || !(v > 0) || v > 1e7) {
        err << "qvhost gps watch: --seconds takes a positive number\n";
        return 2;
      }
      o->seconds = v;
    } else if (a == "--make") {
      if (!need(i)) return 2;
      o->make = args[++i];
    } else if (a == "--json") {
      o->json = true;
    } else {
      err << "qvhost gps watch: unknown option " << a << "\n";
      return 2;
    }
  }
  // Both sides are true when neither option was given and both are false when both were, so
  // equality is the error in either case. An empty --device text counts as not given.
  if ((o->port == 0) == o->device.empty()) {
    err << "qvhost gps watch: give either --port N or --device PATH\n";
    return 2;
  }
  // With auto-detection the make is not checked against a protocol.
  if (o->make)
    return ResolveGpsMake(*o->make, o->protocol, o->protocol >= 0 ? kProtocolNames[o->protocol] : "",
                          "qvhost gps watch", &o->makeValue, err);
  // Without --make, makeValue keeps its 0.
  return 0;
}

#ifdef QVHOST_HAS_GPS_ENGINE

// The row that says how a protocol's record reads (a protocol without a replay row reads as UTC with an
// altitude of unknown reference).
const GpsProtocolInfo& InfoOf(int protocol) {
  // Static because the function returns a reference: the row has to outlive the call.
  static GpsProtocolInfo fallback{"", 0, 0, false, "utc", "unknown", 0, true};
  const GpsProtocolInfo* p = FindGpsProtocol(protocol);
  return p ? *p : fallback;
}

// The row is chosen by the device's current protocol and not by the options, since auto-detection
// can change it during the run. The text is built inside the WithDevice callback and written after
// it, so a slow output does not prolong the callback.
void PrintPosition(gps::CGpsManager& m, bool json, std::ostream& out) {
  std::string line;
  m.WithDevice(1, [&](gps::CGpsDevice& d) { line = FormatGpsFix(d, InfoOf(d.m_nProtocol), json); });
  out << line << "\n" << std::flush;  // a line at a time, also into a pipe
}

void PrintSatellites(gps::CGpsManager& m, bool json, std::ostream& out) {
  std::string line;
  m.WithDevice(1, [&](gps::CGpsDevice& d) { line = FormatGpsSky(d, InfoOf(d.m_nProtocol), json); });
  out << line << "\n" << std::flush;
}

int Watch(const WatchOptions& o, std::ostream& out, std::ostream& err) {
  gps::RegisterBuiltinProtocols();
  uint32_t com = static_cast<uint32_t>(o.port);
  if (!o.device.empty()) {
    // The device is the only mapped number for this run, so auto-detect never wanders onto another port.
    com = 1;
    plat::set_com_map_override(std::map<uint32_t, std::string>{{com, o.device}});
  }
  // Clears the port override on every way out of Watch, the failed start included. It is declared
  // before the manager, so it is destroyed after it and the mapping holds for the manager's whole
  // life.
  struct MapReset {
    bool active;
    ~MapReset() {
      if (active) plat::set_com_map_override(std::nullopt);
    }
  } map_reset{!o.device.empty()};
  const std::string where = o.device.empty() ? "COM" + std::to_string(com) : o.device;

  gps::CGpsManager m;
  // Auto-detection begins from protocol 0, nmea.
  const int protocol = o.protocol < 0 ? 0 : o.protocol;
  m.CreateDevice(1, "qvhost", static_cast<int16_t>(protocol), gps::kPortSerial);
  m.SetAutoDetect(o.protocol < 0 ? 1 : 0);
  gps::GpsInitRecord init{};
  init.protocol = protocol;
  init.make = o.makeValue;
  init.comPort = static_cast<uint8_t>(com);
  init.reserved10 = 10;
  int baud = 0;
  // Reads the rate the new device came with; it is used only when --baud is absent. With --baud
  // 4800 the settings text becomes "4800,8,N,1".
  m.WithDevice(1, [&](gps::CGpsDevice& d) { baud = static_cast<int>(d.m_port.baud); });
  std::snprintf(init.settings, sizeof init.settings, "%u,8,N,1", o.baud ? o.baud : static_cast<unsigned>(baud));
  // Only 1 means started. The error code is read before Stop is called on the device.
  if (m.Start(1, init) != 1) {
    err << "qvhost gps watch: cannot open the receiver port " << where << " (code " << m.GetLastError(1) << ")\n";
    m.Stop(1);
    return 1;
  }
  // The remainder keeps the index inside the nine names whatever type the engine reports.
  out << "watching " << where << " as " << kProtocolNames[m.GetType(1) % 9]
      << (o.protocol < 0 ? " (auto-detect)" : "") << "\n" << std::flush;
  // Cleared before the handler is installed, so an interrupt left from an earlier watch in this
  // process does not end this one at once.
  g_interrupted = false;
  auto previous = std::signal(SIGINT, OnInterrupt);
  m.StartWorker();
  const uint64_t start = plat::TickNowMs();
  int last_protocol = m.GetType(1), last_com = m.GetComPort(1);
  // No real coordinate has this value, so the first fix always differs and is printed.
  double last_lat = 1e9, last_lon = 1e9;
  std::string last_time;
  bool seen = false;
  while (!g_interrupted.load()) {
    // The limit is looked at once per pass, about every 100 ms, so a watch can run slightly over:
    // 2.5 seconds ends at the first pass at or after 2500 ms.
    if (o.seconds > 0 && plat::TickNowMs() - start >= static_cast<uint64_t>(o.seconds * 1000)) break;
    plat::SleepFor(100);
    if (m.GetType(1) != last_protocol || m.GetComPort(1) != last_com) {
      last_protocol = m.GetType(1);
      last_com = m.GetComPort(1);
      out << "auto-detect: trying " << kProtocolNames[last_protocol % 9] << " on COM" << last_com << "\n";
    }
    if (m.IsConnected(1) != 1) continue;
    // Stays true once set: a receiver that falls silent later still makes the watch end with 0.
    seen = true;
    double lat = m.GetLatitude(1), lon = m.GetLongitude(1);
    std::string t = m.GetTimeText(1);
    // The time text is compared as well, so a receiver standing still prints a line whenever its
    // clock text changes.
    if (lat != last_lat || lon != last_lon || t != last_time) {
      last_lat = lat;
      last_lon = lon;
      last_time = t;
      PrintPosition(m, o.json, out);
    }
    if (m.GetLastGsv(1) == 1) {
      PrintSatellites(m, o.json, out);
      // Lowered after printing; otherwise the same satellite view would be printed again on every
      // pass.
      m.WithDevice(1, [](gps::CGpsDevice& d) { d.m_bLastGsv = 0; });
    }
  }
  // The earlier handler returns first, so Ctrl-C during the stopping acts as it did before the
  // watch. The worker is then stopped before the device it serves.
  std::signal(SIGINT, previous);
  m.StopWorker();
  m.Stop(1);
  if (!seen) {
    err << "qvhost gps watch: no receiver data was recognised on " << where << "\n";
    return 1;
  }
  return 0;
}

#endif

}  // namespace

// The whole argument list goes on to the replay, its first word included. The watch options are
// parsed before the engine is asked for, so a usage error gives 2 even in a build without the
// engine, where a correct command gives 1.
int run_gps(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args[0] == "replay") return run_gps_replay(args, out, err);
  if (args.empty() || args[0] != "watch") {
    err << "usage: qvhost gps watch (--port N | --device PATH) [--protocol NAME | --auto] [--make MAKE] "
           "[--baud N] [--seconds S] [--json]\n"
           "       qvhost gps replay FILE --protocol NAME [--make MAKE] [--json] [--gpl OUT.gpl] [--rinex DIR]\n";
    return 2;
  }
  WatchOptions o;
  if (int rc = ParseWatch(args, &o, err)) return rc;
#ifdef QVHOST_HAS_GPS_ENGINE
  return Watch(o, out, err);
#else
  (void)out;
  err << "qvhost gps watch: this qvhost was built without the GPS engine\n";
  return 1;
#endif
}

bool demo_gps_track_log(const std::string& data_dir, std::ostream& out) {
#ifdef QVHOST_HAS_GPS_ENGINE
  const std::string path = data_dir + "/gps/sample.gpl";
  // Counted before playing, so that a log without records gets its own message.
  const uint32_t count = gps::CountGpsLogRecords(path.c_str());
  out << "track log: " << path << "\nrecords: " << count << "\n";
  if (count == 0) {
    out << "error: the track log is missing or empty\n";
    return false;
  }
  gps::CGpsLogFile log;
  if (!log.Play(path.c_str(), 600)) {
    out << "error: the track log does not play\n";
    return false;
  }
  auto show = [&](const char* what) {
    char buf[1024];  // two texts of up to 119 bytes and the numbers
    // Going forward the index names the record after the one shown: the shown one's number from 1.
    std::snprintf(buf, sizeof buf, "%s record (%d of %u): %s %s  lat %.6f  lon %.6f  elevation %.1f ft  speed %.1f mph\n",
                  what, log.GetRecordIndex(), count, log.GetDateText(), log.GetTimeText(), log.GetLatitude(),
                  log.GetLongitude(), log.GetElevation(1), log.GetSpeed(1));
    out << buf;
  };
  show("first");
  log.SetSpeed(600);
  // One step covers 60 recorded seconds, so count / 60 steps are enough for a log with one record
  // a second, and 50 more are spare. 3600 records give 60 + 50 = 110 steps, about 11 seconds. The
  // bound keeps a log that never ends from hanging the demo.
  const uint32_t bound = count / 60 + 50;  // steps of 100 ms at 600 recorded seconds a second
  for (uint32_t i = 0; i < bound && log.IsPlaying(); ++i) {
    plat::SleepFor(100);
    log.PlaybackStep();
  }
  // The loop also ends when its bound is used up or playing stops early, so reaching the end is
  // tested separately.
  if (!log.IsAtEnd()) {
    out << "error: the end of the track log was not reached\n";
    log.Stop();
    return false;
  }
  // Shown before Stop, while the log still stands at its last record.
  show("last");
  out << "end of the track log reached\n";
  log.Stop();
  return true;
#else
  out << "the GPS engine is not linked into this qvhost\n";
  (void)data_dir;
  return false;
#endif
}

}  // namespace host
