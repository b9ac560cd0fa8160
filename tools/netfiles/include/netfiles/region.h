// The region model that both data makers (the synthetic generator and the OpenStreetMap importer)
// fill, and the one derivation of both datasets from it, so that they agree by construction:
//
// - host features ("HostRoads.qrd"): every road split at every junction, at its ends and at every
//   connectivity node; a feature whose two ends would coincide is split once more at its middle vertex;
// - the connectivity network: the roads of classes 1, 2, 3, 4, 5 and 7. Its nodes are the points where
//   these roads meet each other or any other road, their ends, and the splits the files need (at most
//   255 shape points per link, at most 65535 length units, no link from a node to itself); its links are
//   the chains of host features between two nodes, with the summed length, one shape, the road's name
//   ("Ramp" for an unnamed ramp of code 0x11070CB0) and its class byte (class | kind nibble);
// - second identifier words: non-zero exactly at connectivity nodes where a class-1/5 road meets a road
//   of another class or a class-1/5 road of another name (less the manifest's intended exceptions);
// - "Speed.tbl": one row for every road-type byte either dataset uses.
//
// Roads meet where they share a vertex at the same level: a vertex is the key (x, y, level). Two roads
// crossing at one position with different levels (a bridge) do not meet.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <netfiles/builder.h>
#include <sarnex/sarnex.h>

namespace netfiles {

inline constexpr uint32_t kCodeMotorway = 0x11070410;
inline constexpr uint32_t kCodeTrunk = 0x11070420;
inline constexpr uint32_t kCodePrimary = 0x11070810;
inline constexpr uint32_t kCodeSecondary = 0x11070840;
inline constexpr uint32_t kCodeTertiary = 0x11070C10;
inline constexpr uint32_t kCodeRamp = 0x11070CB0;
inline constexpr uint32_t kCodeLinkRoad = 0x11070C20;
inline constexpr uint32_t kCodeStreet = 0x11070C40;
inline constexpr uint32_t kCodeService = 0x11070C50;
inline constexpr uint32_t kCodeFerry = 0x11070CA0;
inline constexpr uint32_t kCodeTrail = 0x11071C10;

struct Road {
  std::vector<geoPoint> points;
  std::vector<int8_t> levels;  // per point; empty = all 0
  std::string name;            // Windows-1252; "|" between alternatives; empty = none
  uint32_t featureCode = kCodeStreet;
  uint8_t roadClass = 9;
  uint8_t kind = 0;  // 0-7
  bool oneWay = false;
  uint32_t firstId = 0;             // identifier words of the road's points (OSM node ids, or 0)
  std::vector<uint32_t> pointIds;   // per point; empty = running numbers
  std::vector<size_t> splitAt;      // point indexes where the road must be split (a node if selected)
  int8_t level(size_t i) const { return levels.empty() ? 0 : levels[i]; }
};

struct NamedPoint {
  std::string name;
  geoPoint point{};
};

struct Region {
  std::vector<Road> roads;
  std::vector<NamedPoint> namedPoints;
  // Connectivity node positions where the second word must stay 0 although rule 3 says otherwise
  // (listed in the manifest as intended exceptions).
  std::vector<geoPoint> zeroSecondWordAt;
  std::map<uint8_t, uint32_t> classSpeeds;  // mph per class; classes absent take the defaults
};

// The kind nibble of a kind 0-7 (0x00, 0x10, 0x20, 0x40, 0x30, 0x50, 0x60, 0x70).
uint8_t KindNibble(uint8_t kind);
bool IsSelectedClass(uint8_t roadClass);
// Feature codes the routing retrieval routes on: the built-in mode-1 table, or set 14.
bool IsKnownFeatureCode(uint32_t code, bool* set14 = nullptr);
uint32_t DefaultSpeedMph(uint8_t roadClass);

struct HostFeature {
  uint32_t code = 0;
  uint8_t flags = 0;  // bit 0 one-way first -> last, bit 1 levels present
  uint8_t level1 = 0;
  uint8_t level2 = 0;
  std::string name;
  std::vector<geoPoint> points;
  uint8_t roadClass = 0;  // not stored in the file
};

struct DatasetStats {
  uint32_t hostFeatures = 0;
  uint32_t connNodes = 0;
  uint32_t connLinks = 0;
  uint32_t simplifiedLinks = 0;  // shapes simplified to fit the budget
  uint32_t shapelessLinks = 0;   // links left without shape
  double toleranceMetres = 0;    // the simplification tolerance that made every tile fit
};

struct Datasets {
  std::vector<HostFeature> features;
  NetworkBuilder network;
  WrittenNetwork written;
  NetworkImage image;
  std::string speedTable;
  std::vector<std::string> intendedExceptions;  // "key = value" lines for the manifest
  DatasetStats stats;
};

bool BuildDatasets(const Region& region, Datasets* out, std::string* error);

// The manifest: "key = value" lines in a fixed order.
struct Manifest {
  std::vector<std::pair<std::string, std::string>> entries;
  void Add(const std::string& key, const std::string& value) { entries.emplace_back(key, value); }
  // The first value of a key, or empty.
  std::string Get(const std::string& key) const;
  std::vector<std::string> GetAll(const std::string& key) const;
  std::string Text() const;
};
bool ParseManifest(const std::string& text, Manifest* m, std::string* error);
bool ParsePoint(const std::string& value, geoPoint* p);
std::string PointText(const geoPoint& p);

// Writes an output folder: connectivity/ (six files), routing/Speed.tbl, routing/RoadEdits.tbl (when
// editsText is not empty), roads/HostRoads.qrd and manifest.txt. DIR must be absent, empty or an
// earlier output (holding manifest.txt); anything else is refused and left untouched. The folder is
// written beside DIR (".NAME.qvnet-PID.new") and renamed into place; a failed run removes what it wrote,
// and such folders that a run no longer alive left beside DIR are swept first. When *interrupted is
// raised (a Ctrl-C handler sets it), the write stops within a few MiB, what it wrote is removed, DIR is
// left as it was and the error is "interrupted".
bool WriteOutputFolder(const std::string& dir, const Datasets& d, const Manifest& manifest,
                       const std::string& editsText, std::string* error,
                       const std::atomic<bool>* interrupted = nullptr);

// "Speed.tbl" text: one row per road-type byte, LF line ends, lines of at most 78 characters.
std::string SpeedTableText(const std::map<uint8_t, uint32_t>& mphByType);

// "HostRoads.qrd".
std::string HostRoadsBytes(const std::vector<HostFeature>& features);
bool ParseHostRoads(const std::string& bytes, std::vector<HostFeature>* features, std::string* error);

}  // namespace netfiles
