// Network builder and writer: a directed road graph, as the makers of test data and the hand-made
// fixtures of the tests describe it, written as the six connectivity files that CRoadNetwork reads.
//
// The writer refuses, with a message naming the element, anything the files cannot encode, and never
// truncates silently:
// - nodes are numbered in ascending tile-key order, within a tile by (y, x) (nodes at one position
//   adjacent, in the order they were added); at most 65535 nodes per tile;
// - links are grouped by from-node in node order (a node's links in the order they were added); link
//   word = (out-degree << (32 - b)) | first link; b is the smallest value in 4-9 with every out-degree
//   below 2^b and the link count below 2^(32 - b);
// - length = round(metres / scale), at least 1, at most 65535;
// - names at most 254 bytes, deduplicated per tile; shapes at most 255 points; each part at most 65535
//   bytes per tile, name and shape offsets at most 65534;
// - class byte at most 126 (a speed-table row).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sarnex/sarnex.h>

namespace netfiles {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;
inline constexpr int32_t kDefaultScale = 10;

struct BuildNode {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t id1 = 0;
  uint32_t id2 = 0;
};

struct BuildLink {
  uint32_t from = kNone;  // builder node index
  uint32_t to = kNone;    // builder node index, or kNone (a link without far node)
  uint32_t metres = 0;
  uint8_t classByte = 0;
  std::optional<std::string> name;  // Windows-1252 bytes; none = no name
  std::vector<geoPoint> shape;      // intermediate points, from toward to
};

class NetworkBuilder {
 public:
  uint32_t AddNode(uint32_t x, uint32_t y, uint32_t id1 = 0, uint32_t id2 = 0);
  uint32_t AddLink(BuildLink link);
  // A road: the link a -> b, and for a two-way road the reverse link b -> a with the reversed shape and
  // the same class byte and name. Answers the number of the a -> b link.
  uint32_t AddRoad(uint32_t a, uint32_t b, uint32_t metres, uint8_t classByte, std::optional<std::string> name,
                   std::vector<geoPoint> shape = {}, bool twoWay = true);

  const std::vector<BuildNode>& nodes() const { return nodes_; }
  const std::vector<BuildLink>& links() const { return links_; }
  std::vector<BuildNode>& mutable_nodes() { return nodes_; }
  std::vector<BuildLink>& mutable_links() { return links_; }

 private:
  std::vector<BuildNode> nodes_;
  std::vector<BuildLink> links_;
};

struct TileStats {
  uint32_t key = 0;
  uint32_t nodes = 0;
  uint32_t namesBytes = 0;
  uint32_t shapesBytes = 0;
};

// What the writer decided: file numbers of the builder's nodes and links, b, scale, per-tile use.
struct WrittenNetwork {
  std::vector<uint32_t> nodeNumber;  // builder node index -> node number
  std::vector<uint32_t> linkNumber;  // builder link index -> link number
  uint32_t bits = 4;
  int32_t scale = kDefaultScale;
  std::vector<TileStats> tiles;
};

struct WriteOptions {
  int32_t scale = kDefaultScale;
};

// The six files' bytes, in memory (used by the writer and by tests and fuzz seeds).
struct NetworkImage {
  std::string connVer, nodesInd, nodesDat, edgesDat, nameShap, nodeIds;
};

bool BuildImage(const NetworkBuilder& b, const WriteOptions& options, NetworkImage* image, WrittenNetwork* out,
                std::string* error);
// Writes the six files into an existing folder (POSIX path).
bool WriteImage(const NetworkImage& image, const std::string& folder, std::string* error);
bool WriteNetwork(const NetworkBuilder& b, const std::string& folder, const WriteOptions& options,
                  WrittenNetwork* out, std::string* error);

uint32_t TileKey(uint32_t x, uint32_t y);

bool ReadFile(const std::string& path, std::string* bytes, std::string* error);

}  // namespace netfiles
