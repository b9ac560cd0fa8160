// `qvhost gps watch` (through the GPS component) and the "Play a track log" demo step (on the engine).
#include "gps_watch.h"

#include "gps_makes.h"
#include "gps_replay.h"
#include "options.h"

#include <gps/engine/track_log.h>

#include <plat/sys/clock.h>
#include <plat/sys/serial.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>

namespace host {

// Turns the watch arguments into a run of the GPS component, and plays a recorded track log
// directly on the engine. run_gps sends "replay" on to run_gps_replay; for "watch" it calls
// ParseWatch, tests a --device path with NotASerialDevice and only then lets Watch set the COM map
// and call RunGpsComponent. Usage errors come back as 2 and a bad device or a silent receiver as
// 1. The track log demo shares none of this and steps a CGpsLogFile itself. The help text is one
// string from which the parsers take their sections through help_part, by words such as "watch" or
// "--panes", so those words must stay in it.
const char* const kGpsHelp =
    "  gps watch (--port N | --device PATH) [--protocol NAME | --auto] [--make MAKE] [--baud N] [--seconds S]\n"
    "            [--json] [--map] [--gpl OUT.gpl] [--auto-log] [--save-log PATH]\n"
    "                   watch a receiver through the GPS component (Quorvel.TB2003.GPS, registered with\n"
    "                   qvhost register), run as the host runs it (settings, Connect, Start, its 100 ms\n"
    "                   timer): one line per new position and per satellite view, until Ctrl-C or S\n"
    "                   seconds; protocols: nmea garmin zodiac navcore taip npp sirf (lsi100 and p8:\n"
    "                   the component starts no receiver that speaks them); --device makes PATH the only\n"
    "                   mapped COM number; --baud replaces the baud rate of the make's settings text;\n"
    "                   --map adds a line whenever the host map changes (centre, rotation, trail points,\n"
    "                   mark); --gpl records a track log through the component; --auto-log lets the\n"
    "                   component start its automatic log, which --save-log saves as PATH when it stops\n"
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
    "                   npp 11, sirf and voskarn as makes of their own; through the component (watch,\n"
    "                   replay --component) nmea runs as make 2, garmin 5, zodiac 1, navcore 6, taip 7,\n"
    "                   npp 11, sirf 12, and a make the component starts with another protocol is refused\n"
    "  gps replay FILE --component --protocol NAME [--make MAKE] [--speed K] [--baud N] [--seconds S]\n"
    "            [--json] [--map] [--gpl OUT.gpl] [--rinex DIR] [--auto-log] [--save-log PATH]\n"
    "                   the capture through the GPS component as watch runs a receiver: written into a\n"
    "                   pseudo-terminal mapped as COM5 at the port's byte rate (baud / 10 bytes a second,\n"
    "                   times K; default 1) once the receiver has started, until every byte is written\n"
    "                   and a second passes without a new fix (or S seconds, or Ctrl-C); --gpl and\n"
    "                   --rinex follow the component's own clock (one track-log record a second stamped\n"
    "                   with the computer's time; RINEX epochs by the timer's elapsed time), so a replay\n"
    "                   faster than the capture (K above 1) records fewer fixes and epochs than it\n"
    "                   decodes; --rinex writes DIR/<capture name>.obs\n"
    "  gps replay FILE --component --panes --protocol NAME [--baud N] [--seconds S]\n"
    "                   the GPS component and its control run by the host; acting as a user on the\n"
    "                   Settings pane (Device sub-dialog: the protocol's make, COM5 and the settings\n"
    "                   text with --baud; Auto Detect GPS cleared; Start GPS), it prints the pane, the\n"
    "                   start's outcome, then the positions of the capture written into COM5 at the\n"
    "                   port's byte rate for at most S seconds (default 10) and, once a second, what the\n"
    "                   Status pane shows (\"status: speed\" and heading digits with the unit and T/M\n"
    "                   labels, the fix text, the read-out's rows); at the end (S seconds, 1.5 s after\n"
    "                   the capture's last byte, or Ctrl-C, which exits 130), before the receiver\n"
    "                   stops, the Satellite Info view's lines (DOP values, satellites, channels)\n";

namespace {

// The position in this array is the protocol number kept in GpsComponentRun::protocol, and
// ParseWatch indexes the array with it to get the name back. "taip", for example, is 5. Inserting
// or reordering names changes the numbers the run receives.
const char* const kProtocolNames[] = {"nmea", "garmin", "zodiac", "navcore", "lsi100", "taip", "npp", "sirf", "p8"};

struct WatchOptions {
  // 0 means that no --port was given; the parser accepts 1 to 255.
  int port = 0;
  std::string device;
  std::optional<std::string> make;  // the --make text, resolved once the protocol is known
  GpsComponentRun run;              // its protocol −1 (auto-detect) and its seconds 0 (until Ctrl-C) at first
};

// 0 parsed; 2 a usage error (message on err); -1 the usage was printed (--help).
int ParseWatch(const std::vector<std::string>& args, WatchOptions* o, std::ostream& out, std::ostream& err) {
  Options options("qvhost gps watch", help_part(kGpsHelp, "watch"));
  int64_t port = 0, baud = 0;
  // Kept apart from the run until parsing is over, so that the run's protocol changes only when
  // --protocol was really given.
  int protocol = -1;
  bool protocolGiven = false, autoGiven = false;
  std::string makeText;
  options.value("--port", int_value(&port, 1, 255, "a COM number"))
      .value("--device", path_value(&o->device, "a device path"))
      .value("--protocol", noted(choice_value(&protocol, {std::begin(kProtocolNames), std::end(kProtocolNames)}), &protocolGiven))
      .flag("--auto", &autoGiven)
      .value("--baud", int_value(&baud, 1, 4000000, "a baud rate"))
      .value("--seconds", number_value(&o->run.seconds, 0.001, 1e7))
      .value("--make", text_value(&makeText, "a make"))
      .value("--gpl", path_value(&o->run.gpl))
      .value("--save-log", path_value(&o->run.saveLog))
      .flag("--json", &o->run.json)
      .flag("--map", &o->run.map)
      .flag("--auto-log", &o->run.autoLog);
  // A result here ends the command. Code 0 is turned into -1, because 0 from this function means
  // that there is a run to start.
  if (std::optional<int> rc = options.parse(args, out, err, 1)) return *rc == 0 ? -1 : *rc;
  if (protocolGiven && autoGiven) return options.usage_error(err, "--protocol and --auto exclude each other");
  // Without --protocol the run keeps its -1, so leaving out both options means the same as --auto.
  if (protocolGiven) o->run.protocol = protocol;
  o->port = static_cast<int>(port);
  // As the range starts at 1, a baud of 0 means the option was absent and the settings text of the
  // make decides.
  if (baud) o->run.baud = static_cast<unsigned>(baud);
  if (!makeText.empty()) o->make = makeText;
  if (!o->run.saveLog.empty() && !o->run.autoLog) return options.usage_error(err, "--save-log needs --auto-log");
  // True when both or neither are given: no port and no device compares true with true, a port and
  // a device false with false. Exactly one of them passes.
  if ((o->port == 0) == o->device.empty()) {
    err << "qvhost gps watch: give either --port N or --device PATH\n";
    return 2;
  }
  // Auto-detection has protocol -1, which must not be used as an index, so the name is empty then.
  const char* named = o->run.protocol >= 0 ? kProtocolNames[o->run.protocol] : "";
  // With auto-detection the make is not checked against a protocol.
  int16_t make = -1;
  // This has to follow the protocol handling above, since the make is resolved against the
  // protocol's number and name. A non-zero code is passed on as the exit code.
  if (o->make)
    if (int rc = ResolveGpsMake(*o->make, o->run.protocol, named, "qvhost gps watch", &make, err)) return rc;
  // Called even when no make was named, with make still -1. It gets the run by pointer, so the
  // options must not be copied for use before it has returned.
  return CheckGpsComponentRun(&o->run, make, named, err);
}

// Why PATH cannot be a receiver's port ("does not exist", "is a folder", "is not a serial device"), or "".
std::string NotASerialDevice(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a terminal device is judged by its target.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? "does not exist" : std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "is a folder";
  // Only character devices are opened, so that testing a FIFO or a regular file has no side
  // effects. O_NOCTTY keeps the port from becoming the controlling terminal, and O_NONBLOCK keeps
  // the open from waiting for a carrier signal.
  const int fd = S_ISCHR(st.st_mode) ? ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
  termios settings {};
  // Being a character device is not enough: /dev/null opens, but tcgetattr fails on it because it
  // is no terminal, and so it is reported as not a serial device.
  const bool serial = fd >= 0 && ::tcgetattr(fd, &settings) == 0;
  // Closed here in both cases, so the test holds no descriptor when the component opens the port
  // itself.
  if (fd >= 0) ::close(fd);
  return serial ? "" : "is not a serial device";
}

int Watch(const WatchOptions& o, std::ostream& out, std::ostream& err) {
  // A copy, because the port, the place name and the input are filled in here while the options
  // stay constant.
  GpsComponentRun run = o.run;
  run.com = static_cast<uint32_t>(o.port);
  if (!o.device.empty()) {
    // The device is the only mapped number for this run, so auto-detect never wanders onto another port.
    run.com = 1;
    plat::set_com_map_override(std::map<uint32_t, std::string>{{run.com, o.device}});
  }
  // Clears the override on each way out of Watch, the early returns included. With --port it is
  // inactive, so a mapping set elsewhere is left alone.
  struct MapReset {
    bool active;
    ~MapReset() {
      if (active) plat::set_com_map_override(std::nullopt);
    }
  } map_reset{!o.device.empty()};
  run.where = o.device.empty() ? "COM" + std::to_string(run.com) : o.device;
  // For a COM number this is the path it is mapped to, or an empty string when it has no mapping.
  run.input = o.device.empty() ? plat::com_port_path(run.com).value_or(std::string()) : o.device;
  GpsComponentCounts counts;
  // Flushed line by line, so that a reader on a pipe sees each position when it comes and not when
  // a buffer fills.
  const int rc = RunGpsComponent(run, [&](const std::string& l) { out << l << "\n" << std::flush; }, err, &counts);
  // The run's own failure wins; the test for data below applies only to a run that ended with 0.
  if (rc != 0) return rc;
  // A run can end normally without having recognised anything, for instance with the wrong baud
  // rate; that is reported as a failure so that scripts notice it.
  if (!counts.dataSeen) {
    err << "qvhost gps watch: no receiver data was recognised on " << run.where << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int run_gps(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The arguments are passed on whole, with "replay" still in front.
  if (!args.empty() && args[0] == "replay") return run_gps_replay(args, out, err);
  if (args.empty() || args[0] != "watch") {
    err << "usage: qvhost gps watch (--port N | --device PATH) [--protocol NAME | --auto] [--make MAKE] "
           "[--baud N] [--seconds S] [--json] [--map] [--gpl OUT.gpl] [--auto-log] [--save-log PATH]\n"
           "       qvhost gps replay FILE --protocol NAME [--make MAKE] [--json] [--gpl OUT.gpl] [--rinex DIR]\n";
    return 2;
  }
  WatchOptions o;
  if (int rc = ParseWatch(args, &o, out, err)) return rc < 0 ? 0 : rc;
  // Tested before the component is started, so that a mistyped path gets a precise message. A
  // --port number is not tested here.
  if (!o.device.empty())
    if (const std::string why = NotASerialDevice(o.device); !why.empty()) {
      err << "qvhost gps watch: --device " << o.device << " " << why << "\n";
      return 1;
    }
  return Watch(o, out, err);
}

bool demo_gps_track_log(const std::string& data_dir, std::ostream& out) {
  const std::string path = data_dir + "/gps/sample.gpl";
  std::error_code ec;
  // The overload with an error code does not throw. A missing path simply gives false and is
  // caught by the record count of 0 below.
  if (std::filesystem::is_directory(path, ec)) {
    out << "error: the track log " << path << " is a folder\n";
    return false;
  }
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
  // One step of 100 ms at speed 600 covers 60 recorded seconds, so a log with one record a second
  // needs count / 60 steps; 50 more are spare. 3600 records give 110 steps, about 11 seconds at
  // most. The bound keeps the demo from hanging if the log never finishes.
  const uint32_t bound = count / 60 + 50;  // steps of 100 ms at 600 recorded seconds a second
  for (uint32_t i = 0; i < bound && log.IsPlaying(); ++i) {
    plat::SleepFor(100);
    log.PlaybackStep();
  }
  // The loop also ends when the bound is used up or playing stops early, so reaching the end has
  // to be asked for separately.
  if (!log.IsAtEnd()) {
    out << "error: the end of the track log was not reached\n";
    log.Stop();
    return false;
  }
  // Shown before Stop, while the log still stands at the record that playback reached.
  show("last");
  out << "end of the track log reached\n";
  log.Stop();
  return true;
}

}  // namespace host
