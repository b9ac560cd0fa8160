#include <host/scenario/trip.h>

#include <ostream>

namespace host::scenario {

TripRecord RunTrip(const TripFacts&, const TripOptions&, std::ostream& out) {
  // The steps are being joined; until then the trip reports that it has none.
  TripRecord record;
  StepOutcome start;
  start.heading = "Start the host";
  start.status = StepStatus::Failed;
  start.why = "the trip's steps are not built yet";
  out << "== 1. " << start.heading << "\n  " << start.why << "\n";
  record.steps.push_back(start);
  return record;
}

bool TripSucceeded(const TripRecord& record) {
  if (record.stopped || record.steps.empty()) return false;
  for (const StepOutcome& s : record.steps)
    if (s.status != StepStatus::Ok) return false;
  return true;
}

}  // namespace host::scenario
