// CRoadNetwork: read-only access to the road network of one data folder.
//
// The network is a directed graph: nodes (points where links meet or end) and links (one record per
// link leaving a node; a two-way road has a link from each end), nodes grouped into one-degree tiles.
// Six files (all little-endian, packed records):
//   ConnVer.dat   version (0-4; 5 and above refused), link-count bits b (4-9, else 4), length scale
//                 (signed, below 1 gives 10), reserved; fields present by version.
//   Nodes.ind     18-byte tile directory entries, ascending tile key: key, first node, node count (u16),
//                 block offset in NameShap.dat, names part size (u16), shapes part size (u16).
//   Nodes.dat     12-byte nodes: x, y, link word (top b bits: out-degree, low 32 - b bits: first link).
//                 Within a tile ascending y, then x.
//   Edges.dat     11-byte links: far node (0xFFFFFFFF none), length in scale units (u16), name offset
//                 (u16, above 65534 none), shape offset (u16, 65535 none), class byte.
//   NameShap.dat  per tile: names part (u8 n, n bytes) then shapes part (u8 n, n x (u32 x, u32 y)).
//   NodeIDs.dat   8 bytes per node: first and second identifier words.
//
// Open reads only ConnVer.dat and the tile directory and checks what the directory and the file lengths
// show: strictly ascending keys, every tile's node range inside Nodes.dat, ranges increasing and not
// overlapping, every names/shapes block inside NameShap.dat. Records are checked when their block loads
// (node block order and tile membership, link words inside Edges.dat, far nodes below the node count,
// names and shapes inside their part); a bad record makes the lookup give none and keeps the error
// (LastError). A node or link record that breaks what the files promise (a node outside its tile or out
// of order, links past Edges.dat, a far node past Nodes.dat, a block the file no longer gives, a link
// far shorter than the straight line to its far node) is also kept, the first since the open or the
// last ClearDamage, as the damage met at first use (Damage): a search around it answers wrongly. A
// name or shape that cannot be read only loses the name or shape. A failed open leaves the store
// closed.
//
// No pointer into a cache leaves the store: records, names and shapes are returned by value or copied
// into the caller's buffer, so a later block load can never invalidate what a caller holds.
//
// Caches: 1000 node blocks (a whole tile each) and 1000 link blocks of 128 records, recycled in ring
// order, each map emptied at its wrap; one tile's names/shapes block; one block of 4096 identifier
// records.
//
// Single-threaded: the iteration state and the caches make a store unsafe to share between threads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <kelvarn/geometry.h>
#include <sarnex/sarnex.h>

class CFile;

namespace kelvarn {

inline constexpr uint32_t kNoNode = 0xFFFFFFFFu;
inline constexpr uint32_t kNoLink = 0xFFFFFFFFu;
inline constexpr uint32_t kNoDistance = 10000000u;  // "nothing found" of the nearest-link search
inline constexpr int kCacheSlots = 1000;
inline constexpr uint32_t kLinkBlockRecords = 128;

struct NodeRecord {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t linkWord = 0;
  geoPoint point() const { return {x, y}; }
  friend bool operator==(const NodeRecord&, const NodeRecord&) = default;
};

struct LinkRecord {
  uint32_t farNode = kNoNode;
  uint16_t length = 0;
  uint16_t nameOffset = 0xFFFF;
  uint16_t shapeOffset = 0xFFFF;
  uint8_t classByte = 0;
  uint8_t roadClass() const { return classByte & 0x0F; }
  friend bool operator==(const LinkRecord&, const LinkRecord&) = default;
};

struct TileEntry {
  uint32_t key = 0;
  uint32_t firstNode = 0;
  uint16_t nodeCount = 0;
  uint32_t blockOffset = 0;
  uint16_t namesSize = 0;
  uint16_t shapesSize = 0;
};

struct RectNode {
  uint32_t node = 0;
  uint32_t x = 0;
  uint32_t y = 0;
  friend bool operator==(const RectNode&, const RectNode&) = default;
};

// How the store opens its files: the platform file layer by default; tests and fuzz targets hand in
// files held in memory. Open answers null and fills *error when the file cannot be opened.
class NetworkFileSystem {
 public:
  virtual ~NetworkFileSystem() = default;
  virtual std::unique_ptr<CFile> OpenRead(const std::string& path, std::string* error) = 0;
};

// Opens through CFile (paths with `\` mapped by the platform file layer).
NetworkFileSystem& PlatformFileSystem();

// Files held in memory, found by the last component of the path asked for (tests, fuzz targets).
class MemoryFileSystem : public NetworkFileSystem {
 public:
  std::map<std::string, std::string> files;
  std::unique_ptr<CFile> OpenRead(const std::string& path, std::string* error) override;
};

// The lengths of four network files. Each holds whole records, and NodeIDs.dat one 8-byte entry per
// node of Nodes.dat: a file that breaks this is cut or damaged.
struct NetworkFileLengths {
  uint64_t nodesDat = 0;
  uint64_t edgesDat = 0;
  uint64_t nodesInd = 0;
  uint64_t nodeIds = 0;
};
// One text per breach, "<file name>: <what>" (empty when the lengths agree). CRoadNetwork::Open fails on
// the first; the folder validator reports them all.
std::vector<std::string> NetworkLengthProblems(const NetworkFileLengths& lengths);

class CRoadNetwork {
 public:
  explicit CRoadNetwork(NetworkFileSystem* files = nullptr);
  ~CRoadNetwork();
  CRoadNetwork(const CRoadNetwork&) = delete;
  CRoadNetwork& operator=(const CRoadNetwork&) = delete;

  // Opens the folder's six files (a trailing `\` or `/` dropped). False with LastError() set; the store
  // is then closed (no files, no directory, empty caches). Besides the version file and the tile
  // directory, the open checks what the files' lengths and the directory fix (cheap: no record is read):
  // the lengths above and tiles that hold every node of Nodes.dat in turn. A file cut inside a record, or
  // a Nodes.dat, Nodes.ind or NodeIDs.dat cut or emptied, thus fails the open, naming it.
  bool Open(const std::string& folder, int tileKeyBits = 9);
  void Close();
  bool IsOpen() const { return open_; }
  std::string GetFolderName() const { return folder_; }
  // The last error: of the failed open, or of a record that failed its checks (empty when none).
  const std::string& LastError() const { return error_; }
  void ClearError() { error_.clear(); }
  // The first damage met at first use since the open or ClearDamage: "<file path>: <record>: <rule
  // broken>" (empty when none). A route search that met it cannot be trusted (CRouteEngine refuses it).
  const std::string& Damage() const { return damage_; }
  void ClearDamage() { damage_.clear(); }

  uint32_t Version() const { return version_; }
  uint32_t LinkCountBits() const { return bits_; }
  uint32_t LinkShift() const { return 32 - bits_; }
  uint32_t LinkMask() const { return (1u << (32 - bits_)) - 1; }
  int32_t LengthScale() const { return scale_; }
  uint32_t NodeCount() const { return nodeCount_; }
  uint32_t LinkCount() const { return linkCount_; }
  int TileCount() const { return static_cast<int>(tiles_.size()); }
  const TileEntry& Tile(int i) const { return tiles_[static_cast<size_t>(i)]; }
  uint32_t TileKeyOf(const geoPoint& p) const;
  uint32_t TileSize() const { return 1u << (32 - keyBits_); }

  int FindTileOfPoint(const geoPoint& p) const;
  int FindTileByKey(uint32_t key) const;
  int FindTileOfNode(uint32_t node);

  // The tile's nodes (a copy), or false.
  bool LoadTileNodes(int tile, std::vector<NodeRecord>* nodes);
  std::optional<NodeRecord> GetNode(uint32_t node);
  std::optional<NodeRecord> FindNodeAt(const geoPoint& p, uint32_t* nodeNumber = nullptr);
  // The node of p's tile nearest to p by PointDistance, the first in block order among equals. Walks
  // out from p's row in both directions and stops where the meridian bound passes the best distance;
  // a node whose chord already passes it is not measured (see ToSurfacePoint).
  std::optional<NodeRecord> NearestNodeInTile(const geoPoint& p);
  // The same answer by measuring every node of the tile (the reference for tests).
  std::optional<NodeRecord> NearestNodeInTileByScan(const geoPoint& p);

  bool SetCurrentTile(const geoPoint& p);
  std::optional<NodeRecord> NextNodeOfTile(uint32_t* nodeNumber = nullptr);

  // None for a number at or above the link count, a block that cannot be read, or a far node at or
  // above the node count (other than 0xFFFFFFFF).
  std::optional<LinkRecord> GetLink(uint32_t link);
  // Links out of a node: count and first link from its link word.
  uint32_t LinkCountOf(const NodeRecord& n) const { return n.linkWord >> LinkShift(); }
  uint32_t FirstLinkOf(const NodeRecord& n) const { return n.linkWord & LinkMask(); }

  // The straight-line rule for a link handed out from `from` (node number fromNumber) to `far`: its
  // stored length is never far below the straight line between its nodes. A road's length follows the
  // road and is rounded to the length scale, so it is at least the straight line less half a unit;
  // kShortLinkRatio leaves room for measuring and writing errors. False, with the damage kept, when the
  // link is shorter: its far node is not the node its length and shape were written for.
  static constexpr double kShortLinkRatio = 0.5;
  bool LinkLengthPlausible(uint32_t link, const LinkRecord& l, uint32_t fromNumber, const NodeRecord& from,
                           const NodeRecord& far);

  // The link's name (at most 255 bytes, Windows-1252), or false when it has none or cannot be read.
  bool GetLinkName(const geoPoint& fromNode, const LinkRecord& link, std::string* name);
  // The link's intermediate points (from-node toward far node), or false when it has none.
  bool GetLinkShape(const geoPoint& fromNode, const LinkRecord& link, std::vector<geoPoint>* shape);

  uint32_t GetNodeId(uint32_t node);
  uint32_t GetNodeId2(uint32_t node);

  bool HasRoadLink(const std::optional<NodeRecord>& node);

  struct NearestNode {
    geoPoint point{};
    uint32_t distance = 0;
    uint32_t id1 = 0;
    uint32_t id2 = 0;
  };
  bool SearchNearestNode(const geoPoint& p, int radiusTiles, uint32_t minDistance, NearestNode* out);

  // The from-node of the nearest link, its number and distance; none when no link lies within maxDist.
  std::optional<NodeRecord> FindNearestLink(const geoPoint& p, uint32_t maxDist, uint32_t radiusTiles, bool square,
                                            uint32_t* linkNumber, uint32_t* distance,
                                            uint32_t* fromNodeNumber = nullptr);
  // The distance rules of the nearest-link search for one link (for tests and the validator).
  uint32_t MeasureLink(const geoPoint& p, const NodeRecord& from, uint32_t fromNumber, const LinkRecord& link,
                       uint32_t bestSoFar);

  void CollectNodesInRect(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, std::vector<RectNode>* list);

  void SetSkipClass15(bool skip) { skipClass15_ = skip; }
  bool SkipClass15() const { return skipClass15_; }

  // Test hooks: file reads performed (every block and record read), and the tile map's size.
  uint64_t ReadCount() const { return reads_; }
  size_t TileMapSize() const { return tileMap_.size(); }

 private:
  struct NodeSlot {
    int tile = -1;
  };
  // Uninitialised storage for decoded records, reserved once and touched only where records are written
  // (large ones in huge pages where the system gives them, so a walk takes few page faults); it never
  // moves, so a block stays where it is until the store closes.
  struct RecordArena {
    RecordArena() = default;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;
    ~RecordArena() { Release(); }
    bool Reserve(size_t bytes);
    void Release();
    void* data = nullptr;
  };
  struct LinkSlot {
    uint32_t start = 0;
    uint32_t count = 0;  // records decoded into the slot's place in linkArena_; 0 when none
  };
  struct IterState {
    int tile = -1;
    uint32_t next = 0;
  };
  // The bytes last read from one file. A read that continues forward from them reads ahead
  // (kReadAhead bytes) so that a sequential walk costs a few large reads; any other read reads exactly
  // what it asks for. The buffer is not zero-filled: only the bytes the file gave are ever looked at.
  struct FileWindow {
    std::unique_ptr<uint8_t[]> data;
    uint32_t capacity = 0;
    uint64_t start = 0;
    uint32_t size = 0;
  };
  static constexpr uint32_t kReadAhead = 128 * 1024;

  bool Fail(std::string message);
  // Fail, and keeps the message as the damage when none is kept.
  void Damaged(std::string message);
  bool ReadVersionFile();
  bool OpenFiles();
  bool ReadTileDirectory();
  // count bytes at offset of f, pointing into w (valid until the next View of w), or null when the
  // file cannot give them all.
  const uint8_t* View(CFile* f, FileWindow& w, uint64_t offset, uint32_t count);
  // The tile's nodes, checked; none when the tile is out of range or its block fails.
  std::optional<std::span<const NodeRecord>> LoadBlock(int tile);
  bool LoadNameShape(int tile);
  void NearestLinkInTile(const geoPoint& p, uint32_t maxDist, std::optional<NodeRecord>* best, uint32_t* bestNode,
                         uint32_t* bestLink, uint32_t* bestDist, bool* exact);
  const uint8_t* IdRecord(uint32_t node);
  std::string FilePath(const char* name) const;

  NetworkFileSystem* files_;
  bool open_ = false;
  std::string folder_;
  std::string error_;
  std::string damage_;
  int keyBits_ = 9;
  uint32_t version_ = 0;
  uint32_t bits_ = 4;
  int32_t scale_ = 10;
  std::unique_ptr<CFile> edges_, nameShape_, nodeIds_, nodesDat_, nodesInd_;
  uint64_t edgesLength_ = 0, nameShapeLength_ = 0, nodeIdsLength_ = 0;
  uint32_t nodeCount_ = 0;
  uint32_t linkCount_ = 0;
  std::vector<TileEntry> tiles_;
  FileWindow edgesWin_, nameShapeWin_, nodeIdsWin_, nodesDatWin_, nodesIndWin_;

  std::vector<NodeSlot> nodeSlots_;
  std::unordered_map<int, int> tileMap_;
  int nodeRing_ = 0;
  // Decoded nodes, each at its node number (the size of Nodes.dat): tiles' ranges never overlap
  // (checked at open), so a tile's block has its own place and a reload rewrites only that place.
  RecordArena nodeArena_;
  NodeRecord* NodeAt(uint32_t number) const { return static_cast<NodeRecord*>(nodeArena_.data) + number; }
  std::vector<LinkSlot> linkSlots_;
  std::unordered_map<uint32_t, int> linkMap_;
  int linkRing_ = 0;
  RecordArena linkArena_;  // kLinkBlockRecords decoded links per link slot, slot after slot
  LinkRecord* SlotLinks(int slot) const {
    return static_cast<LinkRecord*>(linkArena_.data) + size_t(slot) * kLinkBlockRecords;
  }
  int lastLinkSlot_ = -1;

  int nameShapeTile_ = -1;
  std::vector<uint8_t> names_, shapes_;

  // Identifier records are read in blocks of kIdBlockRecords (one read instead of one per node); a
  // record beyond the file reads as 0, as a single-record read would.
  static constexpr uint32_t kIdBlockRecords = 4096;
  uint32_t idBlockStart_ = kNoNode;
  std::vector<uint8_t> idBlock_;

  // Surface points of a tile's nodes in block order, made on the first nearest-node lookup in the tile
  // and kept while the store is open (the files do not change).
  const std::vector<SurfacePoint>& TileSurfacePoints(int tile, std::span<const NodeRecord> block);
  std::unordered_map<int, std::vector<SurfacePoint>> surfacePoints_;

  IterState iter_;
  int hintTile_ = -1;  // where FindTileOfNode starts
  mutable int lastKeyTile_ = -1;  // the tile FindTileByKey found last
  bool skipClass15_ = false;
  uint64_t reads_ = 0;
};

}  // namespace kelvarn
