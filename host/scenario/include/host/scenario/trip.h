// The trip on the sample data, as one library that `qvhost demo` and the end-to-end test both run: start
// the host with every deliverable, find the destination, route to it, read the directions, find a stop
// along the way, drive the route with a GPS receiver, shut down. Each step prints under its heading and
// answers what it printed as data (TripRecord), so a test can check the values, not the text.
//
// The scenario drives the user interface only through queued input (key, character, click, right-click,
// double-click), the platform's responders (message boxes, menus, save dialogs) and the host's own
// actions; it never calls a pane or component method directly.
//
// Steps run in order. A step that fails prints why under its heading; the later steps that depend on it
// print "skipped: needs <step>" and are recorded as skipped. The shut-down step always runs. A stop
// request (TripOptions::stop, set from a signal handler) ends the running step at its next check, skips
// the rest and runs the shut-down step; the record then says `stopped`.
#pragma once

#include <host/scenario/trip_facts.h>
#include <plat/sys/sequence.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace host {
class Host;
class HostSearch;
namespace report {
class ReportHost;
}
}  // namespace host

namespace host::scenario {

enum class StepStatus { Ok, Failed, Skipped };

// One step's outcome, for the demo's closing summary.
struct StepOutcome {
  std::string heading;  // "Start the host", "Find the destination", ...
  StepStatus status = StepStatus::Skipped;
  std::string why;  // the failure, or "needs <step>" for a skipped step
  double seconds = 0;  // wall time of the step (real clock, also under the virtual clock)
};

// What a test sets for the drive (step 6); left as they are, the drive runs as `qvhost demo` runs it.
struct DriveOptions {
  // Under the virtual clock: moves it by the given milliseconds (the test's VirtualClock::advance); empty:
  // the drive moves it with plat::SleepFor.
  std::function<void(uint32_t ms)> advance_clock;
  std::string com_path;         // not empty: COM 5 mapped to this path instead of the pseudo-terminal's slave
  bool without_fixes = false;   // the capture keeps only its satellite views: no valid fix in it
};

// What an observer sees of the running trip: the host, its search services and the route report while
// they exist (null before the Start step made them and after the Shut-down step let them go).
struct TripView {
  Host* host = nullptr;
  HostSearch* search = nullptr;
  report::ReportHost* report = nullptr;
  const plat::SequencedLog<std::string>* routing_calls = nullptr;  // the Route step's calls on the routing interface
};

// Called on the host's thread before and after each step that runs (not for a skipped step), with the
// step's number (from 0) and heading: the end-to-end test reads the host's logs there and watches windows.
struct TripObserver {
  std::function<void(size_t step, const std::string& heading, const TripView& view)> before_step;
  std::function<void(size_t step, const std::string& heading, const TripView& view)> after_step;
};

struct TripOptions {
  std::string data_dir;     // holds trip.txt, network/, reference/, poi/
  std::string scratch_dir;  // the run's own files (the capture, the registry sandbox when asked)
  std::string docs_dir;     // the documents folder (the drive's automatic track log)
  bool virtual_clock = false;  // the end-to-end test: the platform clock is a VirtualClock it steps
  const std::atomic<bool>* stop = nullptr;  // a stop request (Ctrl-C); null: none
  // Built libraries the Start step leaves out of the registration ("libpellastor.so"): a deliverable
  // that is not registered, as a user's registry may lack it.
  std::vector<std::string> leave_unregistered;
  DriveOptions drive;
  TripObserver observer;  // empty: none
};

// One component the host started: "ProgID #cookie caption control".
struct StartedComponent {
  std::string prog_id;
  int16_t cookie = -1;
  std::string caption;          // the control's caption (its string), "" without a control
  std::string control_prog_id;  // "" without a control
};

// 1. Start the host.
struct StartRecord {
  std::vector<std::string> registered;  // the library files registered into the run's registry
  std::vector<StartedComponent> components;  // in list order
  bool report = false;                  // the route report control runs
  int16_t report_cookie = 0;
  std::vector<std::string> report_setup;  // the report's set-up calls in the order made
  std::string location_version;           // the location library's version, "major.minor build"
  std::string description_version;        // the description library's
  int32_t route_id = 0;                   // the trip's route, the host's current route
  std::vector<std::string> lifecycle;     // the host's record of the start ("ProgID #cookie call = hr")
};

// 2. Find the destination.
struct FindRecord {
  std::string typed;        // what the input box held when ENTER was pressed
  int32_t hint = 0;          // the host's classifier's answer (HostService13 slot 3)
  int32_t parse_code = 0;    // the place parser's (HostService11 slot 3)
  int32_t result_count = 0;  // the executor's (HostService13 slot 9)
  std::vector<std::string> search_calls;  // the search services' log of the step
  std::vector<std::vector<std::string>> rows;  // the QuickSearch pane's result rows, their cells
  std::string pane;                 // the pane's window dump
  std::string message;              // the component's message when the search failed
  uint32_t centre_x = 0, centre_y = 0;  // the map's centre after the double-click (packed)
  bool map_tag = false;             // a MapTag stands on the map
  int32_t map_tags = 0;             // how many
  std::string map_tag_label;
  uint32_t finish_x = 0, finish_y = 0;  // the finish the route editor received (slot 30)
  std::string finish_name;              // its name (slot 34)
  std::vector<std::string> route_editor;  // the route editor's calls during the step
};

// 3. Route to it.
struct RouteRecord {
  std::string start, destination;
  double km = 0;
  int32_t seconds = 0;
  int32_t step_count = 0;
  std::vector<std::string> step_names;  // each step's as the routing interface answers it
  std::vector<double> step_km;
  std::vector<int32_t> step_seconds;
  std::vector<std::string> lines;  // as `qvhost route` prints the route
  int32_t status = 0;              // the routing status of a failed calculation
  std::string failure;             // its sentence
  std::vector<std::string> route_events;  // what the host fired to the components ("route changed(1, 1, 8)")
  int32_t route_sinks = 0;                 // the components' sinks advised for route changes
  bool calculated = false;         // the route list's route 1 is calculated
  int32_t drawn_route = 0;         // the route the map draws as its route line (0 none)
  size_t drawn_points = 0;         // the line's shape points
  int32_t active = 0;              // the route list's active route
};

// 4. The directions.
struct DirectionsRecord {
  std::string leg_label;  // "<start> To <destination>"
  std::vector<std::string> tree;  // the route tree's labels, each indented two blanks a level
  std::vector<std::vector<std::string>> rows;  // the list's rows after the leg click, their cells
  std::string dump;  // the report as a user sees it
  std::vector<std::string> report_events;  // the events the report fired while it loaded the route
  std::vector<std::string> report_errors;  // events with another cookie than the host gave, refused calls
};

// 5. A stop along the way.
struct StopRecord {
  uint32_t click_x = 0, click_y = 0;  // the route's shape point halfway along it, right-clicked (packed)
  int32_t hits = 0;                   // the route lines under the click
  std::vector<std::pair<uint32_t, uint32_t>> route_shape;  // the route's line as the map draws it (x, y)
  std::vector<std::string> menu;      // the map menu's entries as shown, indented two blanks a level
  std::string chosen;                 // the "Within ..." entry chosen under "Along the Way"
  double chosen_km = 0;               // its distance
  double needed_km = 0;               // what the entry had to reach: the stop's distance and a margin
  std::string confirmation;           // the question the component asked ("Find items along <b>...</b>?")
  std::string corridor;               // the executor's log line of the query
  int32_t corridor_route = 0;         // the route, shape point count and distance the query went with
  int32_t corridor_shape = 0;
  double corridor_km = 0;
  int32_t corridor_count = 0;         // what it found
  std::vector<std::vector<std::string>> rows;  // the Results pane's rows, their cells
  std::vector<uint32_t> row_ids;      // each row's record ID (0: none)
  uint32_t record_id = 0;             // the first row's item: its record ID and feature code
  uint32_t feature_code = 0;
  std::string description;            // as `qvhost poi-description --truck-stop ID` prints it
  double stop_km = -1;                // the trip's stop's distance from the route (km)
  std::string pane;                   // the Results pane as a user sees it
};

// 6. Drive it: one drawn fix.
struct DrivenFix {
  double time = 0;           // the fix's time as the GPS host service gave it
  int32_t capture_index = -1;  // the capture's fix it is (the first at its position from the last one on)
  uint32_t utc = 0;          // that fix's time, seconds since 1970
  int32_t phase = -1;        // its part of the drive: 0 the road, 1 to the stop, 2 at it, 3 back; -1 none
  uint32_t x = 0, y = 0;     // packed
  double lat = 0, lon = 0;   // degrees
  bool on_route = false;     // nearer the route's shape than the off-route tolerance
  double km = 0;             // the distance to the route's shape
  int32_t step = 0;          // the route step of the nearest shape segment (from 0)
  uint32_t centre_x = 0, centre_y = 0;  // the map's centre after the fix (packed)
  std::string row;           // the report's GPS row (its selected row), cells joined by " | "
};

// 6. Drive it.
struct DriveRecord {
  std::vector<std::string> settings;  // the GPS settings written before the host started ("Prefs\\X = v")
  std::string capture;       // the capture's path
  size_t capture_bytes = 0;
  int32_t fix_interval = 1;   // the capture holds every n-th second of the drive
  int32_t capture_fixes = 0;  // the capture's fixes
  int32_t stop_fixes = 0;     // of them standing at the stop
  int32_t speedup = 0;        // K: the capture is written at 480 bytes a second times K
  double tolerance_km = 0;    // the off-route tolerance given to the report
  std::vector<std::string> boxes;  // the message boxes shown ("caption: text")
  bool started = false;       // "Start GPS" started the receiver
  std::vector<DrivenFix> fixes;
  int32_t off_route = 0;      // drawn fixes off the route
  int32_t pans = 0;           // drawn fixes after which the map's centre had moved
  std::vector<std::string> turn_view;  // the turn view's fields at the stop (its window dump's lines)
  std::string last_row;       // the report's GPS row at the end
  std::string status;         // the Status pane's read-out of the last fix
  bool stopped = false;       // "Stop GPS" stopped the receiver
  std::vector<std::string> save_dialogs;  // what the save dialog's responder answered
};

// 7. Shut down.
struct ShutdownRecord {
  std::vector<std::string> lifecycle;  // the host's record of the shut-down
  std::vector<std::string> busy_libraries;  // deliverables whose DllCanUnloadNow did not answer S_OK
  int32_t host_objects = 0;  // the host's own COM objects still alive
  size_t windows = 0;        // windows left
  size_t host_timers = 0;    // the framework's timers left
  size_t thread_timers = 0;  // 1 when a window or thread timer is still set on the host's thread
  int64_t threads = 0;       // threads more than before the trip
  int64_t descriptors = 0;   // file descriptors more than before the trip
};

// What the trip did, step by step, as data. Each step fills its own part.
struct TripRecord {
  std::vector<StepOutcome> steps;
  bool stopped = false;  // a stop request ended the trip
  StartRecord start;
  FindRecord find;
  RouteRecord route;
  DirectionsRecord directions;
  StopRecord stop;
  DriveRecord drive;
  ShutdownRecord shutdown;
};

// Runs the trip described by `facts`, printing each step under "== N. <heading>" with its lines indented
// by two blanks. Answers the record; the trip succeeded when every step is Ok.
TripRecord RunTrip(const TripFacts& facts, const TripOptions& options, std::ostream& out);

// True when every step of the record is Ok and the trip was not stopped.
bool TripSucceeded(const TripRecord& record);

}  // namespace host::scenario
