// The road-network store over arbitrary bytes: one input split into the six files, then every lookup
// over every tile, the straight-line rule on every link included. Refusals are a failed open or a lookup
// that gives none; a crash, a hang, an out-of-bounds read or an answer inconsistent with the files (a
// refused link whose damage is not kept) is a finding.
//
// Input: six little-endian u16 lengths (ConnVer.dat, Nodes.ind, Nodes.dat, Edges.dat, NameShap.dat;
// NodeIDs.dat takes the rest), then the files' bytes. Inputs with more than 64 tiles or 4096 records
// in a file are skipped so that one run stays in milliseconds.
#include <kelvarn/road_network.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  static const char* const names[6] = {"ConnVer.dat", "Nodes.ind", "Nodes.dat", "Edges.dat", "NameShap.dat", "NodeIDs.dat"};
  kelvarn::MemoryFileSystem files;
  size_t at = 10;
  for (int i = 0; i < 6; ++i) {
    size_t len = i < 5 ? (data[2 * i] | data[2 * i + 1] << 8) : size - at;
    if (len > size - at) len = size - at;
    files.files[names[i]].assign(reinterpret_cast<const char*>(data + at), len);
    at += len;
  }
  if (files.files["Nodes.ind"].size() > 64 * 18 || files.files["Nodes.dat"].size() > 4096 * 12 ||
      files.files["Edges.dat"].size() > 4096 * 11 || files.files["NodeIDs.dat"].size() > 4096 * 8)
    return 0;
  kelvarn::CRoadNetwork net(&files);
  if (!net.Open("fuzz", 9)) return 0;
  if (!net.Damage().empty()) __builtin_trap();  // the open reads no record
  std::vector<kelvarn::NodeRecord> nodes;
  std::vector<geoPoint> shape;
  std::vector<kelvarn::RectNode> rect;
  std::string name;
  for (int t = 0; t < net.TileCount(); ++t) {
    const kelvarn::TileEntry e = net.Tile(t);
    if (!net.LoadTileNodes(t, &nodes)) continue;
    if (nodes.size() != e.nodeCount) __builtin_trap();
    for (size_t i = 0; i < nodes.size(); ++i) {
      const kelvarn::NodeRecord& n = nodes[i];
      uint32_t number = e.firstNode + static_cast<uint32_t>(i);
      std::optional<kelvarn::NodeRecord> again = net.GetNode(number);
      if (!again || !(*again == n)) __builtin_trap();
      uint32_t found = kelvarn::kNoNode;
      if (!net.FindNodeAt(n.point(), &found)) __builtin_trap();
      net.GetNodeId(number);
      net.GetNodeId2(number);
      net.HasRoadLink(n);
      for (uint32_t k = 0; k < net.LinkCountOf(n); ++k) {
        std::optional<kelvarn::LinkRecord> l = net.GetLink(net.FirstLinkOf(n) + k);
        if (!l) continue;
        if (net.GetLinkName(n.point(), *l, &name) && name.size() > 255) __builtin_trap();
        if (net.GetLinkShape(n.point(), *l, &shape) && shape.size() > 255) __builtin_trap();
        net.MeasureLink(n.point(), n, number, *l, kelvarn::kNoDistance);
        // A link refused as too short for its far node is kept as the damage.
        std::optional<kelvarn::NodeRecord> far = l->farNode == kelvarn::kNoNode ? std::nullopt : net.GetNode(l->farNode);
        if (far && !net.LinkLengthPlausible(net.FirstLinkOf(n) + k, *l, number, n, *far) && net.Damage().empty())
          __builtin_trap();
      }
      if (i < 4) {
        uint32_t link = 0, dist = 0;
        geoPoint p{n.x + 1000, n.y + 1000};
        net.SetSkipClass15(i % 2 == 1);
        net.FindNearestLink(p, 3218, 1, true, &link, &dist);
        net.NearestNodeInTile(p);
        kelvarn::CRoadNetwork::NearestNode nn;
        net.SearchNearestNode(p, 2, 0, &nn);
      }
    }
    uint32_t shift = 23;
    uint32_t x = (e.key & 0xFFFF) << shift, y = (e.key >> 16) << shift;
    net.CollectNodesInRect(x, y, x + ((1u << shift) - 1), y + ((1u << shift) - 1), &rect);
  }
  net.GetNode(0xFFFFFFFFu);
  net.GetLink(0xFFFFFFFFu);
  return 0;
}
