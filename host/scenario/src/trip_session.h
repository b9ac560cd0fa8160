// What the trip's steps share while the trip runs: the facts and options, the record each step fills,
// the host with its search services and the route report, and what the shut-down step compares with.
#pragma once

#include <host/framework.h>
#include <host/report/report_host.h>
#include <host/scenario/trip.h>
#include <host/search/item_list.h>
#include <plat/com/unknown.h>
#include <plat/sys/sequence.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "../../qvhost/search_setup.h"

namespace host::scenario {

struct TripSession {
  TripSession(const TripFacts& f, const TripOptions& o, TripRecord& r) : facts(f), options(o), record(r) {}
  const TripFacts& facts;
  const TripOptions& options;
  TripRecord& record;

  // The host's search services outlive the host that holds them.
  std::unique_ptr<HostSearch> search;
  std::unique_ptr<Host> host;
  std::unique_ptr<report::ReportHost> report;
  // The host's choice lists (places or regions to choose from); the Find step answers them.
  search::ItemListService* choices = nullptr;
  plat::ComPtr<IUnknown> choices_held;

  // The calls the Route step made on the routing interface to calculate the trip's route.
  plat::SequencedLog<std::string> routing_calls;

  // What the steps made available: "host", "report", "destination", "route".
  std::set<std::string> provided;

  // Before the trip: the process's threads and open file descriptors.
  int64_t threads_before = 0;
  int64_t descriptors_before = 0;
  int32_t objects_before = 0;  // the host's own COM objects (its class factories among them)

  // A stop request (Ctrl-C) has been made.
  bool StopRequested() const { return options.stop && options.stop->load(); }
};

// The steps, one file each. Each prints its lines to `out` (the runner indents them), fills its part of
// the record and answers false with `why` when it failed.
bool StartHost(TripSession& s, std::ostream& out, std::string* why);
bool FindDestination(TripSession& s, std::ostream& out, std::string* why);
bool RouteToDestination(TripSession& s, std::ostream& out, std::string* why);
bool ShowDirections(TripSession& s, std::ostream& out, std::string* why);
bool FindStopAlongTheWay(TripSession& s, std::ostream& out, std::string* why);
bool DriveIt(TripSession& s, std::ostream& out, std::string* why);
bool ShutDown(TripSession& s, std::ostream& out, std::string* why);

// Before the host starts: the GPS settings of the drive written under the GPS component's key below
// `registry_root` (printed, and kept in the record) and the documents folder of the run made the
// process's, where the GPS component keeps its logs.
void WriteDriveSettings(TripSession& s, const std::string& registry_root, std::ostream& out);
// The GPS component's settings key below `registry_root`.
std::string GpsSettingsKey(const std::string& registry_root);

// The process's threads and open file descriptors now.
int64_t ThreadCount();
int64_t DescriptorCount();

// Delivers what is due on the host's thread (messages, timers).
void Deliver();

// The host shows the active control alone in its control area: the control window that holds `inside`
// is shown, the other components' control windows are hidden (the map and the report stay).
void ShowControlAlone(TripSession& s, HWND inside);

}  // namespace host::scenario
