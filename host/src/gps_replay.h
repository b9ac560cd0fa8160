// `qvhost gps replay` (a capture file fed through the GPS receiver engine) and the JSON lines it shares
// with `qvhost gps watch`.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace gps {
struct CGpsDevice;
}

namespace host {

// What the output says of one protocol: its name on the command line, the engine's index and the make
// a replay runs it as, whether its captures are text (CR LF restored), the time scale of its date and
// time, the reference of its altitude, and the members it never sets.
struct GpsProtocolInfo {
  const char* name;
  int16_t protocol;
  int16_t make;
  bool text;
  const char* timescale;  // "utc" or "gps"
  const char* altRef;     // "msl", "ellipsoid" or "unknown"
  uint32_t never;         // kGpsNever* bits
  bool skyByGroup;        // a satellite view is complete when the record's last-group flag is set
};

inline constexpr uint32_t kGpsNeverAltitude = 1;
inline constexpr uint32_t kGpsNeverSpeed = 2;
inline constexpr uint32_t kGpsNeverCourse = 4;
inline constexpr uint32_t kGpsNeverSatellites = 8;   // no satellite view and no sats_used
inline constexpr uint32_t kGpsNeverSatDetails = 16;  // a view of PRNs only (no el, az, snr, used)
inline constexpr uint32_t kGpsNeverSatsUsed = 32;
inline constexpr uint32_t kGpsNeverPosition = 64;    // a transfer-only protocol

// The protocol by its command-line name, or by the engine's index; nullptr when unknown.
const GpsProtocolInfo* FindGpsProtocol(const std::string& name);
const GpsProtocolInfo* FindGpsProtocol(int protocol);
// The names a replay accepts, for messages ("nmea, taip, ...").
std::string GpsProtocolNames();

// One line (no line end) describing the record: a position ("class":"fix") or a satellite view
// ("class":"sky"); JSON or plain text.
std::string FormatGpsFix(const gps::CGpsDevice& d, const GpsProtocolInfo& p, bool json);
std::string FormatGpsSky(const gps::CGpsDevice& d, const GpsProtocolInfo& p, bool json);

// Runs `gps replay FILE --protocol NAME [--make MAKE] [--json] [--gpl OUT.gpl] [--rinex DIR]` (args without
// "gps"): 0 done, 1 the file cannot be read or the replay failed, 2 usage error (an unknown protocol, an
// unknown make or one no receiver of the protocol has, among them).
int run_gps_replay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The bytes a feeder sends: the "#" lines at the top removed and, for text, a CR before every bare LF.
std::string GpsFeedBytes(const std::string& bytes, bool text);

// `gps replay FILE --component --panes --protocol NAME [--baud N] [--seconds S]` (args without "gps"):
// the GPS object and its control run by the host, the Settings pane driven as a user (the Device
// sub-dialog, "Auto Detect GPS" cleared, "Start GPS"), then the capture written into a pseudo-terminal
// mapped as COM 5 at baud / 10 bytes a second for at most S seconds (default 10). Prints the pane's window
// dump, "started: " with the caption of the start button, one line per new position and a count; a
// message box (a refused settings text, a failed start) is printed and answers 1; 2 usage.
int run_gps_replay_panes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The "GPS Settings pane" demo step: DIR/gps/sample-nmea.log through the pane for 3 seconds; false when
// the start fails (a GPS object that is not registered is only reported).
bool demo_gps_panes(const std::string& data_dir, std::ostream& out);

// Replays DIR/gps/sample-nmea.log: the first fixes and the number decoded; false when none is.
bool demo_gps_replay(const std::string& data_dir, std::ostream& out);
// Replays DIR/gps/sample-garmin.log (Garmin position reports); false when no fix is decoded.
bool demo_gps_replay_garmin(const std::string& data_dir, std::ostream& out);
// Replays DIR/gps/sample-sirf.log with a RINEX log into a temporary folder: the epochs written and the
// first epoch line; false when none is written.
bool demo_gps_rinex(const std::string& data_dir, std::ostream& out);

}  // namespace host
