// Route state container: everything a route calculation reads besides the stops. The search values and
// their defaults, the feature table, the speed table, the road edits, the road network store, the list
// of the host's data drivers, the leg-end map, the edits-changed flags, and the progress call-back with
// its stop flag.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <kelvarn/feature_table.h>
#include <kelvarn/road_edits.h>
#include <kelvarn/road_network.h>
#include <kelvarn/speed_table.h>

// The host's data-driver protocol (declared with the host's interfaces); the container keeps the drivers
// themselves, non-owning, compared by identity.
class QuorvelDataDriverProtocol;

namespace kelvarn {

inline constexpr int32_t kNetworkStatusOpen = 0;
inline constexpr int32_t kNetworkStatusFailed = 3;

// Progress call-back: (context, percent, out stop) -> result code passed back by EndProgress.
using ProgressFunction = int32_t (*)(void* context, int32_t percent, bool* stop);

struct SearchValues {
  bool localSearch = true;
  bool connectivitySearch = true;
  uint16_t retrievalParameter = 12;
  uint32_t linkDistanceLimit = 3218;
  uint32_t snapDistance = 3218;
  uint32_t snapRadius = 0;
  uint32_t limitA = 1;
  uint32_t limitB = 100;
  uint32_t limitA2 = 70;
  uint32_t limitB2 = 200;
  uint32_t limitA3 = 300;
  uint32_t searchOption = 250412;
  bool searchFlag = true;
  bool searchFlag2 = true;
  bool searchFlag3 = false;
  bool searchFlag4 = false;
  // Engine options that only the sources read; the engine keeps them for the caller.
  bool networkFlag = false;
  bool cacheOption = false;
  bool cacheOption2 = false;
  int32_t cacheOption2Value = 0;
};

class RouteStateContainer {
 public:
  explicit RouteStateContainer(NetworkFileSystem* files = nullptr);
  RouteStateContainer(const RouteStateContainer&) = delete;
  RouteStateContainer& operator=(const RouteStateContainer&) = delete;

  SearchValues& values() { return values_; }
  const SearchValues& values() const { return values_; }
  FeatureTable& features() { return features_; }
  const FeatureTable& features() const { return features_; }
  SpeedTable& speeds() { return speeds_; }
  const SpeedTable& speeds() const { return speeds_; }
  RoadEditStore& edits() { return edits_; }
  CRoadNetwork& network() { return network_; }

  // Drivers: null and duplicates refused; RemoveDriver(null) empties the list.
  bool AddDriver(QuorvelDataDriverProtocol* driver);
  bool RemoveDriver(QuorvelDataDriverProtocol* driver);
  const std::vector<QuorvelDataDriverProtocol*>& drivers() const { return drivers_; }

  // Opens the store with 9 tile-key bits: success sets the network-open flag and status 0; failure clears
  // the flag (the store is closed) and sets status 3.
  bool OpenNetwork(const std::string& folder);
  bool NetworkOpen() const { return networkOpen_; }
  int32_t NetworkStatus() const { return networkStatus_; }
  std::string GetNetworkFolder() const { return network_.GetFolderName(); }

  bool LoadRoadEdits(const std::string& folder, std::string* error = nullptr) { return edits_.LoadRoadEdits(folder, error); }
  bool SaveRoadEdits(const std::string& folder, std::string* error = nullptr) { return edits_.SaveRoadEdits(folder, error); }
  bool RoadEditsLoaded() const { return edits_.Loaded(); }
  // The two edits-changed flags: [0] read by the network code, [1] by the retrieval.
  bool* editsChanged() { return editsChanged_; }

  std::map<int32_t, std::pair<geoPoint, geoPoint>>& legEnds() { return legEnds_; }
  const std::map<int32_t, std::pair<geoPoint, geoPoint>>& legEnds() const { return legEnds_; }

  // Progress.
  void SetProgressCallback(ProgressFunction fn, void* context);
  void BeginProgress();
  int32_t EndProgress();
  void SetReportInterval(int32_t n);
  bool ReportTick();
  void ReportProgress(int32_t percent);
  bool StopRequested() const { return stopRequested_; }
  void SetStopRequested(bool stop) { stopRequested_ = stop; }
  int32_t HighestPercent() const { return highestPercent_; }

 private:
  SearchValues values_;
  FeatureTable features_;
  SpeedTable speeds_;
  bool editsChanged_[2] = {true, true};
  RoadEditStore edits_;
  CRoadNetwork network_;
  std::vector<QuorvelDataDriverProtocol*> drivers_;
  std::map<int32_t, std::pair<geoPoint, geoPoint>> legEnds_;
  bool networkOpen_ = false;
  int32_t networkStatus_ = 0;
  ProgressFunction progress_ = nullptr;
  void* progressContext_ = nullptr;
  int32_t highestPercent_ = 0;
  int32_t countdown_ = 0;
  int32_t period_ = 0;
  bool stopRequested_ = false;
};

}  // namespace kelvarn
