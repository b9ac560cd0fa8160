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

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace host::scenario {

enum class StepStatus { Ok, Failed, Skipped };

// One step's outcome, for the demo's closing summary.
struct StepOutcome {
  std::string heading;  // "Start the host", "Find the destination", ...
  StepStatus status = StepStatus::Skipped;
  std::string why;  // the failure, or "needs <step>" for a skipped step
  double seconds = 0;  // wall time of the step (real clock, also under the virtual clock)
};

struct TripOptions {
  std::string data_dir;     // holds trip.txt, network/, reference/, poi/
  std::string scratch_dir;  // the run's own files (the capture, the registry sandbox when asked)
  std::string docs_dir;     // the documents folder (the drive's automatic track log)
  bool virtual_clock = false;  // the end-to-end test: the platform clock is a VirtualClock it steps
  const std::atomic<bool>* stop = nullptr;  // a stop request (Ctrl-C); null: none
};

// What the trip did, step by step, as data. Each step fills its own part.
struct TripRecord {
  std::vector<StepOutcome> steps;
  bool stopped = false;  // a stop request ended the trip
};

// Runs the trip described by `facts`, printing each step under "== N. <heading>" with its lines indented
// by two blanks. Answers the record; the trip succeeded when every step is Ok.
TripRecord RunTrip(const TripFacts& facts, const TripOptions& options, std::ostream& out);

// True when every step of the record is Ok and the trip was not stopped.
bool TripSucceeded(const TripRecord& record);

}  // namespace host::scenario
