// `qvhost gps replay` (a capture file fed through the GPS receiver engine) and the JSON lines it shares
// with `qvhost gps watch`.
#pragma once

#include <plat/win/winuser.h>

#include "options.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace gps {
struct CGpsDevice;
}
namespace plat {
class PseudoTerminal;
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
// The --protocol value of the gps commands: one of GpsProtocolNames().
OptionValue GpsProtocolValue(const GpsProtocolInfo** into);

// The date and time a line shows; year 0 while the receiver has no date.
struct GpsTimeValues {
  int32_t year = 0;  // four digits
  int32_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const GpsTimeValues&) const = default;
};

// A position in plain values, metric: what a fix line shows.
struct GpsFixValues {
  GpsTimeValues time;
  double lat = 0, lon = 0;
  double altM = 0;      // metres
  double speedKmh = 0;  // km/h
  double course = 0;    // degrees
  int32_t status = 0;
  int32_t satsUsed = 0;
  bool operator==(const GpsFixValues&) const = default;
};

struct GpsSatValues {
  int32_t prn = 0, elevation = 0, azimuth = 0, snr = 0;
  bool used = false;
  bool operator==(const GpsSatValues&) const = default;
};

// A satellite view in plain values: what a sky line shows.
struct GpsSkyValues {
  GpsTimeValues time;
  std::vector<GpsSatValues> sats;
  bool operator==(const GpsSkyValues&) const = default;
};

// The values of the engine's receiver record (the engine path).
GpsFixValues GpsFixOf(const gps::CGpsDevice& d);
GpsSkyValues GpsSkyOf(const gps::CGpsDevice& d);

// One line (no line end) describing a position ("class":"fix") or a satellite view ("class":"sky");
// JSON or plain text. The engine path and the component path build their lines with these.
std::string FormatGpsFix(const GpsFixValues& v, const GpsProtocolInfo& p, bool json);
std::string FormatGpsSky(const GpsSkyValues& v, const GpsProtocolInfo& p, bool json);

// Runs `gps replay FILE --protocol NAME [--make MAKE] [--json] [--gpl OUT.gpl] [--rinex DIR]` (args without
// "gps"): 0 done, 1 the file cannot be read or the replay failed, 2 usage error (an unknown protocol, an
// unknown make or one no receiver of the protocol has, among them).
int run_gps_replay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The bytes a feeder sends: the "#" lines at the top removed and, for text, a CR before every bare LF.
std::string GpsFeedBytes(const std::string& bytes, bool text);

// `gps replay FILE --component --protocol NAME [--make MAKE] [--speed K] [--baud N] [--seconds S] [--json]
// [--map] [--gpl OUT.gpl] [--rinex DIR] [--auto-log] [--save-log PATH]` (args without "gps"): the capture
// through the GPS component as `gps watch` runs a receiver (RunGpsComponent), written into a
// pseudo-terminal mapped as COM 5 at the port's byte rate times K. 0 done, 1 the file cannot be read /
// the component is not registered / it did not start, 2 usage error, 130 ended by Ctrl-C.
int run_gps_replay_component(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The "GPS through the component" demo step: DIR/gps/sample-nmea.log with --map for 5 seconds, the
// first fixes and map lines; false when no fix is drawn (a GPS object that is not registered is only
// reported).
bool demo_gps_through_component(const std::string& data_dir, std::ostream& out);

// Writes into `port` the bytes of `capture` due `elapsedMs` after the start at `bytesPerSecond`, from
// *written on (advanced by what was written; what the port cannot take now waits for the next call).
// Answers 1 while bytes remain, 0 when every byte is written, −1 when the port fails.
int WriteCaptureDue(plat::PseudoTerminal& port, const std::string& capture, double bytesPerSecond, uint64_t elapsedMs,
                    size_t* written);
// As WriteCaptureDue, then returns only once the slave's side can read what this call wrote (at most 2 s),
// since a pseudo-terminal hands bytes on asynchronously. A feeder that writes between the steps of a
// virtual clock, while the reader waits on that clock, thus gives each poll of the reader a fixed set of
// bytes. −1 also when the bytes did not arrive in time.
int WriteCaptureSettled(plat::PseudoTerminal& port, const std::string& capture, double bytesPerSecond,
                        uint64_t elapsedMs, size_t* written);

// `gps replay FILE --component --panes --protocol NAME [--baud N] [--seconds S]` (args without "gps"):
// the GPS object and its control run by the host, the Settings pane driven as a user (the Device
// sub-dialog, "Auto Detect GPS" cleared, "Start GPS"), then the capture written into a pseudo-terminal
// mapped as COM 5 at baud / 10 bytes a second for at most S seconds (default 10), until 1.5 s after its
// last byte, or until Ctrl-C ("interrupted: ending the run"; the run then ends as at its end, and answers
// 0, as `gps watch` does at Ctrl-C). Prints the pane's window
// dump, "started: " with the caption of the start button, one line per new position, once a second a
// "status: " line of what the Status pane shows (speed and heading digits read from their display lists,
// the unit and T/M labels, the fix text, the read-out's rows read from its display list), then, before the
// receiver stops, "satellite info:" and the window dump of the Satellite Info view (DOP values, the
// satellite and channel list boxes one line per entry, tabs kept), and a count; a message box (a refused
// settings text, a failed start) is printed and answers 1; 2 usage. After the host's shutdown, "stopped: the
// GPS component shut down".
int run_gps_replay_panes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// What the Status pane's painted windows showed at their last paint (painted now when due), read from
// their display lists: the characters of a digit display (each blit matched against the cells of its
// strip: digits, blank, minus; "?" for a blit no cell matches; leading blanks dropped), and the rows of a
// position read-out (caption, value, caption, value, ...).
std::string GpsDigitsShown(HWND display);
std::vector<std::string> GpsReadoutRows(HWND readout);

// The GPS control's Settings pane (its Settings tab clicked when another tab is shown) and its Status
// pane; null when the control has none.
HWND GpsSettingsPane(HWND control);
HWND GpsStatusPane(HWND control);
// Clears the option "Auto Detect GPS" of the Settings pane when it is checked, as a user does, so that a
// start opens the chosen port of the chosen make.
void ClearGpsAutoDetect(HWND settings);
// One line of what the GPS control's Status pane shows: "status: " with the speed and heading digits,
// their unit and T/M labels, the fix text and the read-out's rows, each caption with its value. Empty when
// the pane is not shown; *fix_shown (when given) is set when the fix text is 2-D or 3-D.
std::string GpsStatusLine(HWND control, bool* fix_shown = nullptr);

// The "GPS panes" demo step: DIR/gps/sample-nmea.log through the panes for 5 seconds; false (and "the GPS
// panes step failed") when the start fails or the Status pane showed no fix (a GPS object that is not
// registered is only reported).
bool demo_gps_panes(const std::string& data_dir, std::ostream& out);

// Replays DIR/gps/sample-nmea.log: the first fixes and the number decoded; false when none is.
bool demo_gps_replay(const std::string& data_dir, std::ostream& out);
// Replays DIR/gps/sample-garmin.log (Garmin position reports); false when no fix is decoded.
bool demo_gps_replay_garmin(const std::string& data_dir, std::ostream& out);
// Replays DIR/gps/sample-sirf.log with a RINEX log into a temporary folder: the epochs written and the
// first epoch line; false when none is written.
bool demo_gps_rinex(const std::string& data_dir, std::ostream& out);

}  // namespace host
