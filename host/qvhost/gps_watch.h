// `qvhost gps watch` (a receiver on a serial or USB port watched through the GPS component), the run of
// the GPS component that `gps watch` and `gps replay --component` share, and the "Play a track log" step
// of `qvhost demo` (on the GPS receiver engine).
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace host {

extern const char* const kGpsHelp;

// Runs `gps watch ...`: 0 after a watch that saw data, 1 the component is not registered / the port
// was not opened / nothing was recognised (a sentence on err), 2 usage error (an unknown protocol, a
// make the component starts with another protocol, among them), 130 ended by Ctrl-C.
int run_gps(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The make the GPS component starts for a protocol (the engine's index), and the protocol it starts a
// make with: its make tables, which are not inverses (make 10 speaks NMEA, protocol 4 names make 10;
// no make speaks protocol 8).
int16_t GpsComponentMakeFor(int protocol);
int GpsComponentProtocolOf(int make);

// One run of "Quorvel.TB2003.GPS" as the host runs it: created by ProgID through the class registry,
// given its settings key, connected and started by the host's lifecycle, its 100 ms timer delivered on
// this thread; receiver 1 started with SetAutoDetect and StartEx2 on COM `com` (eNO_AUTO_LOG unless
// autoLog), then SetDisplayPosition(1, 1). Until Ctrl-C, `seconds`, or the feed's end (every byte
// written, then a second without a new fix), it prints one line per GpsUpdate whose fix differs from the
// last and per complete satellite view that differs from the last printed (the lines of FormatGpsFix and
// FormatGpsSky, values read in metric units), and with `map` one line per change of the host map
// (centre, rotation, trail points, which mark). Then StopEx(1) and the host's shutdown.
struct GpsComponentRun {
  const char* command = "qvhost gps watch";  // starts every sentence on err
  const char* verb = "watching";             // the first line: "<verb> <where> as <protocol>"
  uint32_t com = 1;
  std::string where;       // the port as the lines name it
  int protocol = -1;       // the engine's index; −1 auto-detection
  int16_t make = 2;
  unsigned baud = 0;       // 0: the device list's settings text of the make
  double seconds = 0;      // 0: no bound
  bool json = false;
  bool map = false;
  bool autoLog = false;
  std::string gpl;         // RecordLog into this file; "" none
  std::string rinex;       // StartRinexLog into this file; "" none
  std::string saveLog;     // the answer to "Save GPS Log File As"; "" cancel
  std::string input;       // the file or device the run reads (the capture, the port's device); no output may be it
  // Ctrl-C cuts the run short (a replay): the outputs are then said to be partial. For a watch Ctrl-C is
  // the normal end of a recording.
  bool interruptCutsShort = false;
  // A replay's writer: called once the start has returned and on every pass with the milliseconds since
  // then and the baud rate of the settings text the receiver was started with; answers 1 while bytes
  // remain, 0 when all are written, −1 on a failure. Null for a watch.
  std::function<int(uint64_t elapsedMs, unsigned baud)> feed;
};

struct GpsComponentCounts {
  uint64_t fixes = 0, skies = 0, maps = 0;
  bool dataSeen = false;  // the receiver's port delivered data it recognised
  bool fedAll = false;    // the feed wrote every byte
};

// 0 when the run's options go together: `make` (−1: none given) starts the run's protocol (−1:
// auto-detection, which any make may start) in the component, and --gpl and --auto-log are not both
// given; run->make is then the make to start. 2 with a sentence on err otherwise; `named` names the
// protocol in it.
int CheckGpsComponentRun(GpsComponentRun* run, int16_t make, const char* named, std::ostream& err);

// 0 ran; 1 not registered, an output that cannot be written or that is the input (checked before any is
// made), a track log, RINEX or automatic log write that failed (the file and the system's reason; the
// files the failed run wrote are removed), not started, the feed failed, or the automatic log not saved
// where --save-log said (a sentence on err); 130 ended by Ctrl-C (with interruptCutsShort, a sentence
// saying which outputs are partial). `line` receives every output line (no line
// end).
int RunGpsComponent(const GpsComponentRun& run, const std::function<void(const std::string&)>& line,
                    std::ostream& err, GpsComponentCounts* counts);

// Plays DIR/gps/sample.gpl at rate 600, stepped every 100 ms: the record count, the first and the last
// record shown, the end. False when any of that does not happen.
bool demo_gps_track_log(const std::string& data_dir, std::ostream& out);

}  // namespace host
