/*
 * Turns the nodes and links collected in a NetworkBuilder into the bytes of six binary files and
 * puts these in a folder. BuildImage numbers the nodes, groups the links by from-node and picks
 * the bit split of the node word, then emits one tile after another in a single pass. The order
 * matters: node numbers must be final before a link can store its far node, and links must follow
 * node order so that a count and a first link are enough for a node. WriteNetwork touches the
 * folder only once the whole image has been built.
 */
#include <netfiles/builder.h>
#include <plat/sys/replace_file.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <unistd.h>

namespace netfiles {

namespace {

// Appends the lowest byte first, whatever the machine's own byte order: 0x00B6010B becomes 0B 01
// B6 00.
void Put32(std::string& s, uint32_t v) {
  char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
               static_cast<char>(v >> 24)};
  s.append(b, 4);
}
void Put16(std::string& s, uint16_t v) {
  char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
  s.append(b, 2);
}

std::string Hex(uint32_t v) {
  char b[16];
  snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

}  // namespace

// The top nine bits of y are the tile's row and those of x its column, so a tile is 2^23 units
// wide and high and ascending keys run row by row. For x 0x85912345 and y 0x5B000000 the column is
// 0x10B, the row 0xB6 and the key 0x00B6010B.
uint32_t TileKey(uint32_t x, uint32_t y) { return (y >> 23) << 16 | (x >> 23); }

// The answer is the position in nodes_, which links store; removing or reordering entries through
// mutable_nodes() would make links point to other nodes.
uint32_t NetworkBuilder::AddNode(uint32_t x, uint32_t y, uint32_t id1, uint32_t id2) {
  nodes_.push_back({x, y, id1, id2});
  return static_cast<uint32_t>(nodes_.size() - 1);
}

// Nothing is checked here. Node indexes and limits are tested in BuildImage, so a link may be
// added before its nodes are.
uint32_t NetworkBuilder::AddLink(BuildLink link) {
  links_.push_back(std::move(link));
  return static_cast<uint32_t>(links_.size() - 1);
}

uint32_t NetworkBuilder::AddRoad(uint32_t a, uint32_t b, uint32_t metres, uint8_t classByte,
                                 std::optional<std::string> name, std::vector<geoPoint> shape, bool twoWay) {
  // Name and shape are copied into the forward link because the reverse link below still needs
  // them and moves them away.
  BuildLink fwd{a, b, metres, classByte, name, shape};
  uint32_t n = AddLink(std::move(fwd));
  if (twoWay) {
    std::reverse(shape.begin(), shape.end());
    AddLink({b, a, metres, classByte, std::move(name), std::move(shape)});
  }
  return n;
}

bool BuildImage(const NetworkBuilder& b, const WriteOptions& options, NetworkImage* image, WrittenNetwork* out,
                std::string* error) {
  const auto& nodes = b.nodes();
  const auto& links = b.links();
  // After a failure the image may hold part of the bytes, while *out is still as the caller passed
  // it.
  auto fail = [&](std::string m) {
    *error = std::move(m);
    return false;
  };
  if (nodes.empty()) return fail("network: no nodes");
  if (options.scale < 1) return fail("network: length scale below 1");
  // Node order: tile key, then y, then x, then insertion order.
  std::vector<uint32_t> order(nodes.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t i, uint32_t j) {
    const BuildNode& a = nodes[i];
    const BuildNode& c = nodes[j];
    uint32_t ka = TileKey(a.x, a.y), kc = TileKey(c.x, c.y);
    if (ka != kc) return ka < kc;
    if (a.y != c.y) return a.y < c.y;
    return a.x < c.x;
  });
  WrittenNetwork w;
  w.scale = options.scale;
  w.nodeNumber.assign(nodes.size(), kNone);
  // Inverts the sorted order: order {2, 0, 1} gives nodeNumber {1, 2, 0}.
  for (uint32_t n = 0; n < order.size(); ++n) w.nodeNumber[order[n]] = n;
  // Links grouped by from-node number, stable within a node.
  std::vector<std::vector<uint32_t>> out_links(nodes.size());
  for (uint32_t i = 0; i < links.size(); ++i) {
    const BuildLink& l = links[i];
    if (l.from >= nodes.size()) return fail("link " + std::to_string(i) + ": from-node " + std::to_string(l.from) + " does not exist");
    if (l.to != kNone && l.to >= nodes.size()) return fail("link " + std::to_string(i) + ": far node " + std::to_string(l.to) + " does not exist");
    // The groups are indexed by node number, not builder index, so the writing loop below can walk
    // them in file order.
    out_links[w.nodeNumber[l.from]].push_back(i);
  }
  uint32_t maxDegree = 0;
  for (const auto& v : out_links) maxDegree = std::max<uint32_t>(maxDegree, static_cast<uint32_t>(v.size()));
  uint32_t bits = 0;
  // The smallest b leaves the most bits for link numbers. An out-degree of 20 fails b = 4 (below
  // 16) and takes b = 5, provided there are fewer than 2^27 links.
  for (uint32_t cand = 4; cand <= 9; ++cand) {
    if (maxDegree < (1u << cand) && uint64_t{links.size()} < (uint64_t{1} << (32 - cand))) {
      bits = cand;
      break;
    }
  }
  if (bits == 0)
    return fail("network: out-degree " + std::to_string(maxDegree) + " or link count " + std::to_string(links.size()) + " cannot be encoded");
  w.bits = bits;
  w.linkNumber.assign(links.size(), kNone);

  image->connVer.clear();
  Put32(image->connVer, 4);
  Put32(image->connVer, bits);
  Put32(image->connVer, static_cast<uint32_t>(options.scale));
  Put32(image->connVer, 0);
  image->nodesInd.clear();
  image->nodesDat.clear();
  image->edgesDat.clear();
  image->nameShap.clear();
  image->nodeIds.clear();

  uint32_t nextLink = 0;
  size_t n = 0;
  while (n < order.size()) {
    const BuildNode& firstNode = nodes[order[n]];
    uint32_t key = TileKey(firstNode.x, firstNode.y);
    // The nodes are sorted by key, so a tile is one unbroken run from n up to, not including, end.
    size_t end = n;
    while (end < order.size() && TileKey(nodes[order[end]].x, nodes[order[end]].y) == key) ++end;
    if (end - n > 65535) return fail("tile " + Hex(key) + ": " + std::to_string(end - n) + " nodes (at most 65535)");
    std::string names, shapes;
    // Starts empty for each tile, because name offsets count from the start of the tile's own
    // names part.
    std::map<std::string, uint16_t> nameOffsets;
    for (size_t k = n; k < end; ++k) {
      const BuildNode& node = nodes[order[k]];
      const auto& ls = out_links[k];
      Put32(image->nodesDat, node.x);
      Put32(image->nodesDat, node.y);
      // The two halves cannot overlap, since b was chosen to fit both. With b = 4, three links
      // starting at link 100 give 0x30000064. A node without links still stores the next link
      // number.
      Put32(image->nodesDat, static_cast<uint32_t>(ls.size()) << (32 - bits) | nextLink);
      Put32(image->nodeIds, node.id1);
      Put32(image->nodeIds, node.id2);
      for (uint32_t li : ls) {
        const BuildLink& l = links[li];
        std::string what = "link " + std::to_string(li) + " (node " + std::to_string(k) + ")";
        // 0xFFFF stands for no name or no shape, which is why a real offset may be 65534 at most.
        uint16_t nameOff = 0xFFFF, shapeOff = 0xFFFF;
        if (l.name) {
          if (l.name->size() > 254) return fail(what + ": name of " + std::to_string(l.name->size()) + " bytes (at most 254)");
          auto it = nameOffsets.find(*l.name);
          if (it != nameOffsets.end()) {
            nameOff = it->second;
          } else {
            if (names.size() > 65534) return fail("tile " + Hex(key) + ": name offset beyond 65534 at " + what);
            nameOff = static_cast<uint16_t>(names.size());
            // A name is a length byte and its bytes: "Main" at offset 0 takes 5 bytes, so the next
            // new name starts at 5. An empty name still takes its length byte and an offset,
            // unlike a missing one.
            names.push_back(static_cast<char>(l.name->size()));
            names += *l.name;
            if (names.size() > 65535) return fail("tile " + Hex(key) + ": names part beyond 65535 bytes at " + what);
            nameOffsets.emplace(*l.name, nameOff);
          }
        }
        if (!l.shape.empty()) {
          if (l.shape.size() > 255) return fail(what + ": shape of " + std::to_string(l.shape.size()) + " points (at most 255)");
          if (shapes.size() > 65534) return fail("tile " + Hex(key) + ": shape offset beyond 65534 at " + what);
          shapeOff = static_cast<uint16_t>(shapes.size());
          // A shape takes 1 + 8 * points bytes. One of 255 points is 2041 bytes, so 32 such shapes
          // fit in a tile (65312 bytes) and a 33rd is refused.
          shapes.push_back(static_cast<char>(l.shape.size()));
          for (const geoPoint& p : l.shape) {
            Put32(shapes, p.x);
            Put32(shapes, p.y);
          }
          if (shapes.size() > 65535) return fail("tile " + Hex(key) + ": shapes part beyond 65535 bytes at " + what);
        }
        if (l.classByte > 126) return fail(what + ": class byte " + std::to_string(l.classByte) + " above 126");
        // Halves round up: at scale 10, 25 m gives 3 units. 4 m would give 0 and is raised to 1,
        // and 655355 m is the first length refused.
        int64_t units = std::llround(static_cast<double>(l.metres) / options.scale);
        if (units < 1) units = 1;
        if (units > 65535) return fail(what + ": length " + std::to_string(l.metres) + " m beyond 65535 units");
        Put32(image->edgesDat, l.to == kNone ? kNone : w.nodeNumber[l.to]);
        Put16(image->edgesDat, static_cast<uint16_t>(units));
        Put16(image->edgesDat, nameOff);
        Put16(image->edgesDat, shapeOff);
        image->edgesDat.push_back(static_cast<char>(l.classByte));
        // Counts on across tiles, in step with the records appended to edgesDat.
        w.linkNumber[li] = nextLink++;
      }
    }
    Put32(image->nodesInd, key);
    Put32(image->nodesInd, static_cast<uint32_t>(n));
    Put16(image->nodesInd, static_cast<uint16_t>(end - n));
    // Must be taken before the two parts are appended, as it is the offset of this tile's names;
    // its shapes start at this offset plus the names size.
    Put32(image->nodesInd, static_cast<uint32_t>(image->nameShap.size()));
    Put16(image->nodesInd, static_cast<uint16_t>(names.size()));
    Put16(image->nodesInd, static_cast<uint16_t>(shapes.size()));
    image->nameShap += names;
    image->nameShap += shapes;
    w.tiles.push_back({key, static_cast<uint32_t>(end - n), static_cast<uint32_t>(names.size()),
                       static_cast<uint32_t>(shapes.size())});
    n = end;
  }
  if (out != nullptr) *out = std::move(w);
  return true;
}

bool ReadFile(const std::string& path, std::string* bytes, std::string* error) {
  // Binary mode keeps the bytes as they are on platforms that would translate line ends.
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *error = path + ": cannot open";
    return false;
  }
  std::ostringstream ss;
  ss << f.rdbuf();
  *bytes = ss.str();
  return true;
}

bool WriteImage(const NetworkImage& image, const std::string& folder, std::string* error) {
  const std::pair<const char*, const std::string*> files[] = {
      {"ConnVer.dat", &image.connVer}, {"Nodes.ind", &image.nodesInd},   {"Nodes.dat", &image.nodesDat},
      {"Edges.dat", &image.edgesDat},  {"NameShap.dat", &image.nameShap}, {"NodeIDs.dat", &image.nodeIds}};
  // Stops at the first file that fails, when the files before it in the list have already been
  // handled.
  for (const auto& [name, bytes] : files) {
    if (!plat::replace_file(folder + "/" + name, *bytes, error)) return false;
  }
  return true;
}

bool WriteNetwork(const NetworkBuilder& b, const std::string& folder, const WriteOptions& options,
                  WrittenNetwork* out, std::string* error) {
  NetworkImage image;
  if (!BuildImage(b, options, &image, out, error)) return false;
  return WriteImage(image, folder, error);
}

}  // namespace netfiles
