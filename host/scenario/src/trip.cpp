/*
 * Runs the trip's steps in table order and returns a record with one outcome per step, whether it
 * ran or was skipped. The steps share one TripSession, which carries the host, the record they
 * fill and the set of names they have provided; a step runs once its needs are in that set.
 * Thread, descriptor and object counts are taken before the first step, and the shut-down step
 * subtracts them from its own to find what is left over. The helpers for pumping messages and
 * showing one control serve the step functions.
 */
#include <host/scenario/trip.h>

#include <host/datadrivers/host_data_component.h>
#include <host/fixed_gps.h>
#include <host/map/map_model.h>
#include <host/scenario/indenting_buffer.h>
#include <host/search/item_set.h>
#include <host/search/point_collection.h>
#include <host/ui_dump.h>
#include <plat/com/unknown.h>
#include <plat/win/winuser.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>

#include "trip_session.h"

namespace host::scenario {

namespace {

// Writes through to another stream buffer with two blanks before every line.
using StepFunction = bool (*)(TripSession&, std::ostream&, std::string*);

struct Step {
  const char* heading;
  StepFunction run;  // null: not built yet
  std::vector<const char*> needs;     // what earlier steps must have made available
  std::vector<const char*> provides;  // what this step makes available (named for the skips)
  bool always = false;                // runs whatever happened before (the shut-down step)
};

// The needs are checked against the names the step functions insert into the session's provided
// set, so the spellings must agree. The provides lists grant nothing; they just tell a skipped
// step whom to name.
const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"Start the host", StartHost, {}, {"host", "report"}},
      {"Find the destination", FindDestination, {"host"}, {"destination"}},
      {"Route to it", RouteToDestination, {"destination"}, {"route"}},
      {"The directions", ShowDirections, {"route", "report"}, {}},
      {"A stop along the way", FindStopAlongTheWay, {"route"}, {"stop"}},
      {"Drive it", DriveIt, {"route"}, {}},
      {"Shut down", ShutDown, {}, {}, true},
  };
  return steps;
}

// What the observer sees of the session.
TripView View(TripSession& s) { return TripView{s.host.get(), s.search.get(), s.report.get(), &s.routing_calls}; }

}  // namespace

namespace {

// The entries of a folder of /proc; 0 when it cannot be read.
int64_t EntryCount(const char* folder) {
  std::error_code ec;
  int64_t n = 0;
  // Both the constructor and increment report through the error code, so a failed read ends the
  // count instead of throwing.
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

}  // namespace

int64_t ThreadCount() { return EntryCount("/proc/self/task"); }
int64_t DescriptorCount() { return EntryCount("/proc/self/fd") - 1; }  // less the listing's own descriptor

void Deliver() { PumpDue(); }

// Climbs from the given window to the direct child of the top window that holds it, shows that
// child and hides its siblings, except the map and the report, which keep their state. A window
// not below the top one ends the climb at null, and then the siblings are all hidden.
void ShowControlAlone(TripSession& s, HWND inside) {
  const HWND top = s.host->top_window();
  HWND control = inside;
  while (control && GetParent(control) != top) control = GetParent(control);
  for (HWND c = GetWindow(top, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c == s.host->map().window() || (s.report && c == s.report->window())) continue;
    ShowWindow(c, c == control ? SW_SHOW : SW_HIDE);
  }
  Deliver();
}

TripRecord RunTrip(const TripFacts& facts, const TripOptions& options, std::ostream& out) {
  TripRecord record;
  TripSession session(facts, options, record);
  session.threads_before = ThreadCount();
  session.descriptors_before = DescriptorCount();
  // The host's class factories live as long as the process: registered before the count is taken.
  RegisterHostDataClasses();
  search::RegisterItemSetClass();
  search::RegisterPointCollectionClass();
  RegisterFixedGpsClass();
  session.objects_before = plat::module_object_count();
  // Which step makes each thing available, for "skipped: needs <step>".
  std::map<std::string, std::string> providedBy;
  for (const Step& step : Steps())
    for (const char* p : step.provides) providedBy[p] = step.heading;

  for (size_t i = 0; i < Steps().size(); ++i) {
    const Step& step = Steps()[i];
    StepOutcome outcome;
    outcome.heading = step.heading;
    out << "== " << i + 1 << ". " << step.heading << "\n";
    IndentingBuffer indent(out.rdbuf());
    std::ostream lines(&indent);
    const auto began = std::chrono::steady_clock::now();
    std::string missing;
    // Just the first missing need is named. If the destination is not found, routing reports
    // "needs Find the destination" and the drive "needs Route to it".
    for (const char* need : step.needs)
      if (missing.empty() && !session.provided.count(need)) missing = providedBy[need];
    // Tested before the needs, so after a stop request the remaining steps say "stopped" rather
    // than blame an earlier step; the shut-down still runs.
    if (!step.always && session.StopRequested()) {
      record.stopped = true;
      outcome.why = "stopped";
    } else if (!step.always && !missing.empty()) {
      outcome.why = "needs " + missing;
    } else if (!step.run) {
      outcome.why = "not built yet";
    } else {
      std::string why;
      if (options.observer.before_step) options.observer.before_step(i, step.heading, View(session));
      const bool ok = step.run(session, lines, &why);
      if (options.observer.after_step) options.observer.after_step(i, step.heading, View(session));
      outcome.status = ok ? StepStatus::Ok : StepStatus::Failed;
      if (!ok) outcome.why = why.empty() ? std::string("failed") : why;
      // A stop during a step marks the trip as stopped even when that step itself ended well.
      if (session.StopRequested()) record.stopped = true;
    }
    // The time includes the observer's callbacks, as the clock starts before them.
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (outcome.status == StepStatus::Skipped)
      lines << "skipped: " << outcome.why << "\n";
    else if (outcome.status == StepStatus::Failed)
      lines << "failed: " << outcome.why << "\n";
    lines.flush();
    record.steps.push_back(outcome);
  }
  return record;
}

// A skipped step counts against success just as a failed one does, and a record without steps is
// no success.
bool TripSucceeded(const TripRecord& record) {
  if (record.stopped || record.steps.empty()) return false;
  for (const StepOutcome& s : record.steps)
    if (s.status != StepStatus::Ok) return false;
  return true;
}

}  // namespace host::scenario
