/*
 * Starts a host with its own data component, plus the find component when that is registered, and
 * prints what the two have set up between them. The host's driver list is printed first, then the
 * count of point-of-interest drivers taken from the data component decides what follows: it bounds
 * the tracked-driver listing and supplies the sources of the region query. A missing prerequisite
 * becomes a line of output, not a failure, so the result is true on every path that returns.
 */
#include "find_data_drivers.h"

#include "network_manifest.h"

#include <host/datadrivers/host_data_component.h>
#include <host/framework.h>
#include <plat/text/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace host {

namespace {

constexpr char kFindProgId[] = "Quorvel.TB2003.Lumera_Component";
constexpr uint32_t kComponentWrapperUsage = 0x10000001u;

}  // namespace

bool demo_find_data_drivers(const std::string& data_dir, std::ostream& out) {
  CLSID clsid;
  bool find = SUCCEEDED(CLSIDFromProgIDA(kFindProgId, &clsid));
  HostConfig config;
  config.settings_folder = data_dir;
  config.annotation_component = false;
  config.events_component = true;
  Host host(config);
  std::vector<std::string> ids = {kHostDataProgId};
  if (find) ids.push_back(kFindProgId);
  host.start(ids);
  if (!find) out << "the find component is not registered: the host's drivers only\n";

  out << "drivers the host learned:\n";
  if (host.data_drivers().empty()) out << "  none\n";
  for (const KnownDriver& d : host.data_drivers()) {
    out << plat::format("  from component %d: usage 0x%08X", static_cast<int>(d.announcer), d.usage);
    if (d.usage == kComponentWrapperUsage) out << " (a component's own wrapper: the find component's results)";
    if (d.usage == kPoiDriverUsage) out << " (points of interest)";
    out << "\n";
  }

  HostDataComponent* data = nullptr;
  // The loop stops at the first entry that is the data component; with no match, data ends up
  // null.
  for (ComponentEntry& e : host.framework().entries())
    if ((data = HostDataComponent::From(e.component.get())) != nullptr) break;
  // A null data component counts as zero drivers, which keeps the loops below from dereferencing
  // it.
  size_t pois = data == nullptr ? 0 : data->PoiDriverCount();
  out << "point-of-interest drivers the find component tracks (both sinks advised):\n";
  size_t tracked = 0;
  for (size_t i = 0; i < pois; ++i) {
    // A driver with one sink is skipped, so "none" can be printed even when pois is above zero.
    if (data->PoiWrapper(i) == nullptr || data->PoiWrapper(i)->SinkCount() < 2) continue;
    out << "  " << data->PoiName(i) << "\n";
    ++tracked;
  }
  if (tracked == 0) out << "  none\n";

  geoPoint town{};
  bool haveTown = ManifestPoint(data_dir + "/network/manifest.txt", "town.0", &town);
  // With the error code passed in, a failed lookup reads as no directory instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_directory(data_dir + "/reference", ec)) {
    out << "no spatial data in " << data_dir << "/reference: no region query\n";
  } else if (pois == 0) {
    out << "no point-of-interest driver serves " << data_dir << "/reference: no region query\n";
  } else if (!haveTown) {
    out << "no point.town.0 in the network manifest: no region query\n";
  } else {
    CArray<WDLRegionSource*, WDLRegionSource*> sources;
    for (size_t i = 0; i < pois; ++i) sources.Add(static_cast<WDLRegionSource*>(data->PoiSource(i)));
    CArray<WDLPOIInfo, WDLPOIInfo&> origins, found;
    CArray<geoRect, geoRect&> rects;
    WDLPOIInfo origin;
    // Both corners are the town, so the origin is a point with no extent.
    origin.rect = geoRect{town, town};
    origins.Add(origin);
    CString error;
    int32_t n = WendleRegionQuery(sources, 20, rects, 30.0, 0, 0, origins, found, error, nullptr, nullptr, 1, 1, nullptr);
    out << plat::format("region query, 30 km around point.town.0: %d found\n", static_cast<int>(n));
    for (int i = 0; i < found.GetSize(); ++i)
      out << plat::format("  %s  %.1f km\n", static_cast<const char*>(found[i].name), found[i].distance);
  }
  host.shutdown();
  return true;
}

}  // namespace host
