/*
 * Holds the state around a route calculation: the feature table, the road edits, the drivers, the
 * network and the progress callback. The edit store works through pointers to features_ and
 * editsChanged_ in the same object, so these must stay in place as long as the store is used.
 * Progress runs from BeginProgress through ReportTick and ReportProgress to EndProgress.
 */
#include <kelvarn/route_state.h>

#include <algorithm>

namespace kelvarn {

RouteStateContainer::RouteStateContainer(NetworkFileSystem* files)
    : edits_(&features_, editsChanged_), network_(files) {
  features_.SetRoadClassMode(1);
  editsChanged_[0] = editsChanged_[1] = true;
}

bool RouteStateContainer::AddDriver(QuorvelDataDriverProtocol* driver) {
  if (driver == nullptr || std::find(drivers_.begin(), drivers_.end(), driver) != drivers_.end()) return false;
  drivers_.push_back(driver);
  return true;
}

// A null driver removes all drivers and succeeds even when there are none.
bool RouteStateContainer::RemoveDriver(QuorvelDataDriverProtocol* driver) {
  if (driver == nullptr) {
    drivers_.clear();
    return true;
  }
  auto it = std::find(drivers_.begin(), drivers_.end(), driver);
  if (it == drivers_.end()) return false;
  drivers_.erase(it);
  return true;
}

bool RouteStateContainer::OpenNetwork(const std::string& folder) {
  bool ok = network_.Open(folder, 9);
  networkOpen_ = ok;
  networkStatus_ = ok ? kNetworkStatusOpen : kNetworkStatusFailed;
  return ok;
}

void RouteStateContainer::SetProgressCallback(ProgressFunction fn, void* context) {
  progress_ = fn;
  progressContext_ = fn != nullptr ? context : nullptr;
}

void RouteStateContainer::BeginProgress() {
  if (progress_ != nullptr) {
    bool stop = false;
    progress_(progressContext_, 0, &stop);
  }
  highestPercent_ = 0;
}

int32_t RouteStateContainer::EndProgress() {
  int32_t result = 0;
  if (progress_ != nullptr) {
    bool stop = false;
    result = progress_(progressContext_, 100, &stop);
  }
  highestPercent_ = 0;
  return result;
}

void RouteStateContainer::SetReportInterval(int32_t n) { countdown_ = period_ = n; }

// With an interval of 3, every third call returns true; an interval of 1 or less makes each call
// do so.
bool RouteStateContainer::ReportTick() {
  if (progress_ == nullptr) return false;
  if (--countdown_ <= 0) {
    countdown_ = period_;
    return true;
  }
  return false;
}

void RouteStateContainer::ReportProgress(int32_t percent) {
  if (progress_ == nullptr) return;
  // The reported figure never falls: 40 followed by 35 reports 40 twice.
  highestPercent_ = std::max(highestPercent_, percent);
  bool stop = false;
  progress_(progressContext_, highestPercent_, &stop);
  // The request is only ever set here, so a later call that does not ask to stop cannot cancel it.
  if (stop) stopRequested_ = true;
}

}  // namespace kelvarn
