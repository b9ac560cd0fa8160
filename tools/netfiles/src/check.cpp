/*
 * Compares the files of an output folder with each other and collects what does not agree, and
 * prints a summary of such a folder. CheckOutput first reads the manifest for the permitted
 * exceptions, then indexes the host features by the positions of their ends. It goes on to load
 * the network's nodes and links into tables, and last walks chains of features to confirm each
 * link and the second words. The later steps rest on the tables filled by the earlier ones. Most
 * findings are added to the report and the check goes on; it stops early only without a manifest
 * or when the network does not open.
 */
#include <netfiles/check.h>

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

#include <kelvarn/feature_table.h>
#include <kelvarn/geometry.h>
#include <kelvarn/road_network.h>
#include <kelvarn/speed_table.h>
#include <netfiles/region.h>

namespace netfiles {

namespace {

std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Messages are cut at 599 characters. The attribute on the declaration lets the compiler compare
// the arguments with the format.
std::string Fmt(const char* fmt, ...) {
  char buf[600];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// Packs a position into one key, x in the high half: (1, 2) becomes 0x0000000100000002. The level
// is not part of it, so the ends of roads on and under a bridge can share a key.
uint64_t PosKey(const geoPoint& p) { return uint64_t{p.x} << 32 | p.y; }

// Answers 0 for a code that neither table knows; such a feature asks for no speed row later.
uint8_t FeatureClass(uint32_t code) {
  uint8_t c = kelvarn::BuiltInFeatureClass(code);
  if (c == 0 && kelvarn::IsSet14Code(code)) c = 14;
  return c;
}

struct FeatureEnd {
  uint32_t feature;
  bool atFirst;  // the feature's first point is here
};

// The store's last error as a problem: its files named as the folder's own ("connectivity/Edges.dat: ..."
// rather than the path the store opened).
std::string StoreError(const kelvarn::CRoadNetwork& net, const std::string& conn) {
  const std::string& e = net.LastError();
  // The store joins folder and file with a backslash, so the prefix to strip ends in one. An error
  // that does not start with it is kept whole.
  const std::string prefix = conn + "\\";
  if (e.rfind(prefix, 0) == 0) return "connectivity/" + e.substr(prefix.size());
  return "connectivity: " + e;
}

}  // namespace

void CheckOutput(const std::string& dir, CheckReport* rep) {
  auto problem = [&](std::string s) { rep->problems.push_back(std::move(s)); };
  std::string err;
  Manifest manifest;
  std::string text;
  // Without the manifest an intended exception could not be told from a problem, so nothing else
  // is checked.
  if (!ReadFile(dir + "/manifest.txt", &text, &err) || !ParseManifest(text, &manifest, &err)) {
    problem(err);
    return;
  }
  // Exceptions are kept by position, the form in which the manifest lists them, and so do not
  // depend on node numbers.
  std::set<uint64_t> zeroAllowed;
  for (const std::string& v : manifest.GetAll("intended.zero_second_word")) {
    geoPoint p;
    if (ParsePoint(v, &p)) zeroAllowed.insert(PosKey(p));
  }
  std::set<uint32_t> set14Allowed;
  for (const std::string& v : manifest.GetAll("intended.set14_code")) set14Allowed.insert(static_cast<uint32_t>(std::stoul(v, nullptr, 16)));

  // Host roads.
  std::vector<HostFeature> features;
  std::string hostBytes;
  if (!ReadFile(dir + "/roads/HostRoads.qrd", &hostBytes, &err) || !ParseHostRoads(hostBytes, &features, &err)) {
    problem("roads/" + err);
    // An empty list switches off the checks that compare the network with the roads; otherwise one
    // unreadable file would be reported again for each node and link.
    features.clear();
  }
  // Keeps the note on a permitted set-14 code to one per code, however many features use it.
  std::set<uint32_t> set14Reported;
  std::unordered_map<uint64_t, std::vector<FeatureEnd>> ends;
  for (uint32_t i = 0; i < features.size(); ++i) {
    HostFeature& f = features[i];
    bool set14 = false;
    if (!IsKnownFeatureCode(f.code, &set14)) {
      problem(Fmt("roads/HostRoads.qrd: feature %u: unknown feature code (0x%08X)", i, f.code));
    } else if (set14) {
      if (set14Allowed.count(f.code) == 0) {
        problem(Fmt("roads/HostRoads.qrd: feature %u: set-14 code not listed in the manifest (0x%08X)", i, f.code));
      } else if (set14Reported.insert(f.code).second) {
        rep->intended.push_back(Fmt("roads/HostRoads.qrd: set-14 feature code 0x%08X in use", f.code));
      }
    }
    // The class is not stored in the file. It is derived from the code here because link matching
    // and the second-word rule below depend on it.
    f.roadClass = FeatureClass(f.code);
    // Only bit 0 (one-way) and bit 1 (levels present) are defined, so a value such as 0x05 is
    // reported for its bit 2.
    if ((f.flags & ~3u) != 0) problem(Fmt("roads/HostRoads.qrd: feature %u: unknown flag bits (0x%02X)", i, f.flags));
    if (!f.name.empty() && f.name[0] == '!') problem(Fmt("roads/HostRoads.qrd: feature %u: name starts with \"!\"", i));
    const geoPoint& a = f.points.front();
    const geoPoint& b = f.points.back();
    if (a.x == b.x && a.y == b.y) problem(Fmt("roads/HostRoads.qrd: feature %u: its two ends coincide (%u,%u)", i, a.x, a.y));
    for (size_t k = 0; k < f.points.size(); ++k) {
      const geoPoint& p = f.points[k];
      if (p.x < 0x26000000u || p.x > 0xD9FFFFFFu || p.y < 0x53000000u || p.y > 0xAD000000u) {
        problem(Fmt("roads/HostRoads.qrd: feature %u: point %zu outside the world (%u,%u)", i, k, p.x, p.y));
        // One point outside is enough to name the feature; its other points are not listed.
        break;
      }
    }
    // Each feature is entered under both of its ends. atFirst tells a later walk whether it would
    // enter the feature in its stored direction or against it.
    ends[PosKey(a)].push_back({i, true});
    ends[PosKey(b)].push_back({i, false});
  }

  // Speed table rows, read as the routing engine reads them: every line it reads otherwise than written.
  std::string speedText;
  kelvarn::SpeedTable speeds;
  if (!ReadFile(dir + "/routing/Speed.tbl", &speedText, &err)) {
    problem("routing/Speed.tbl: cannot read");
  } else {
    speeds.LoadSpeedTableText(speedText);
    for (const std::string& note : speeds.LoadNotes()) problem("routing/Speed.tbl: " + note);
    if (!speeds.LoadProblem().empty()) problem("routing/Speed.tbl: " + speeds.LoadProblem());
  }
  // Collects road types from both datasets: plain classes from the features here, whole class
  // bytes from the links further down.
  std::set<uint32_t> typesUsed;
  for (const HostFeature& f : features)
    if (f.roadClass != 0) typesUsed.insert(f.roadClass);

  // Raw file lengths.
  std::string conn = dir + "/connectivity";
  std::string connVer, nodesDat, edgesDat, nodesInd, nodeIds;
  for (auto [name, bytes] : {std::pair<const char*, std::string*>{"ConnVer.dat", &connVer}, {"Nodes.dat", &nodesDat},
                             {"Edges.dat", &edgesDat}, {"Nodes.ind", &nodesInd}, {"NodeIDs.dat", &nodeIds}}) {
    if (!ReadFile(conn + "/" + name, bytes, &err)) problem("connectivity/" + std::string(name) + ": cannot read");
  }
  // The lengths are judged before the store opens the files, so that each wrong length gets its
  // own message.
  const std::vector<std::string> lengths =
      kelvarn::NetworkLengthProblems({nodesDat.size(), edgesDat.size(), nodesInd.size(), nodeIds.size()});
  for (const std::string& p : lengths) problem("connectivity/" + p);

  // The open checks the lengths again and what the directory fixes (every node in a tile, in turn).
  kelvarn::CRoadNetwork net;
  if (!net.Open(conn, 9)) {
    // With a wrong length already reported, the failed open adds no second message.
    if (lengths.empty()) problem(StoreError(net, conn));
    return;
  }
  // The writer stores four words of 4 bytes in this file, hence 16.
  if (net.Version() != 4 || connVer.size() != 16) problem(Fmt("connectivity/ConnVer.dat: version %u, %zu bytes (writer writes 4, 16)", net.Version(), connVer.size()));

  // Every block loads.
  // A node of a block that did not load is left empty and not loaded.
  std::vector<kelvarn::NodeRecord> all(net.NodeCount());
  std::vector<bool> loaded(net.NodeCount(), false);
  for (int t = 0; t < net.TileCount(); ++t) {
    const kelvarn::TileEntry& e = net.Tile(t);
    std::vector<kelvarn::NodeRecord> block;
    net.ClearError();
    if (!net.LoadTileNodes(t, &block)) {
      problem(StoreError(net, conn));
      continue;
    }
    for (size_t k = 0; k < block.size() && e.firstNode + k < all.size(); ++k) {
      all[e.firstNode + k] = block[k];
      loaded[e.firstNode + k] = true;
    }
  }

  // Nodes and links.
  uint32_t runningLink = 0;
  // One row per link number, filled while the nodes are walked and used by the chain, pairing and
  // second-word checks.
  struct LinkInfo {
    uint32_t from, to;
    uint8_t classByte;
    std::string name;
    bool hasName;
    std::vector<geoPoint> shape;
    uint32_t length;
  };
  std::vector<LinkInfo> links(net.LinkCount());
  // A multimap, because two nodes may be joined by several links in the same direction.
  std::multimap<std::pair<uint32_t, uint32_t>, uint32_t> byEnds;
  std::vector<std::vector<uint32_t>> incoming(net.NodeCount());
  for (uint32_t n = 0; n < net.NodeCount(); ++n) {
    const kelvarn::NodeRecord& node = all[n];
    uint32_t first = net.FirstLinkOf(node), count = net.LinkCountOf(node);
    if (first != runningLink) problem(Fmt("connectivity/Nodes.dat: node %u: first link %u, expected %u", n, first, runningLink));
    // Links must follow node order without gaps: nodes with 2 and 3 links start at 0 and 2, and
    // the next at 5. Counting goes on from what the node itself states, so one shifted start is
    // not repeated for all nodes after it.
    runningLink = first + count;
    bool onFeatureEnd = ends.count(PosKey(node.point())) != 0;
    if (!features.empty() && !onFeatureEnd)
      problem(Fmt("connectivity/Nodes.dat: node %u: not on a host feature end (%u,%u)", n, node.x, node.y));
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t ln = first + i;
      // Errors are cleared before each call, so that a message read afterwards belongs to this
      // link and this call.
      net.ClearError();
      std::optional<kelvarn::LinkRecord> l = net.GetLink(ln);
      if (!l) {
        problem(StoreError(net, conn));
        continue;
      }
      LinkInfo& li = links[ln];
      li.from = n;
      li.to = l->farNode;
      li.classByte = l->classByte;
      li.length = l->length;
      if (l->farNode == kelvarn::kNoNode) problem(Fmt("connectivity/Edges.dat: link %u: no far node", ln));
      if (l->farNode == n) problem(Fmt("connectivity/Edges.dat: link %u: from node %u to itself", ln, n));
      if (l->classByte > 126) problem(Fmt("connectivity/Edges.dat: link %u: class byte %u above 126", ln, l->classByte));
      // The low four bits are the class and the high ones the kind nibble: 0x24 is class 4 with
      // nibble 0x20.
      uint8_t cls = l->classByte & 0x0F;
      if (!IsSelectedClass(cls)) problem(Fmt("connectivity/Edges.dat: link %u: class %u not a connectivity class", ln, cls));
      if (l->length == 0) problem(Fmt("connectivity/Edges.dat: link %u: length 0", ln));
      // Measured only to a far node whose block loaded: one that did not is named already, and its empty
      // record would blame a sound link.
      net.ClearError();
      if (l->farNode < net.NodeCount() && loaded[l->farNode] &&
          !net.LinkLengthPlausible(ln, *l, n, node, all[l->farNode]))
        problem(StoreError(net, conn));
      // The whole byte needs a speed row, not just its class, so 0x24 asks for row 36.
      typesUsed.insert(l->classByte);
      net.ClearError();
      li.hasName = net.GetLinkName(node.point(), *l, &li.name);
      // Offset 0xFFFF means the link has no name. With any other offset, a name that cannot be
      // fetched is a problem.
      if (!li.hasName && l->nameOffset <= 65534) problem(StoreError(net, conn));
      if (li.hasName && li.name.size() > 254) problem(Fmt("connectivity/NameShap.dat: link %u: name of %zu bytes", ln, li.name.size()));
      net.ClearError();
      if (!net.GetLinkShape(node.point(), *l, &li.shape) && l->shapeOffset != 0xFFFF) problem(StoreError(net, conn));
      if (l->farNode < net.NodeCount()) {
        byEnds.emplace(std::make_pair(n, l->farNode), ln);
        // A node where only one-way roads end has no links of its own; this list still ties it to
        // its roads.
        incoming[l->farNode].push_back(ln);
      }
    }
  }
  // If each node's links follow the last node's, the final count must equal the number of link
  // records.
  if (runningLink != net.LinkCount()) problem(Fmt("connectivity/Edges.dat: node links cover %u of %u links", runningLink, net.LinkCount()));

  for (uint32_t t : typesUsed)
    if (!speeds.HasRow(t)) problem(Fmt("routing/Speed.tbl: no row for road type %u", t));

  // Class and full name must agree, alternatives included. An unnamed feature with the ramp code
  // also fits a link named "Ramp", since the network gives such ramps that name. A link without a
  // name fits only unnamed features.
  auto linkMatchesFeature = [&](const LinkInfo& li, const HostFeature& f) {
    if ((li.classByte & 0x0F) != f.roadClass) return false;
    if (li.hasName) return li.name == f.name || (li.name == "Ramp" && f.name.empty() && f.code == kCodeRamp);
    return f.name.empty();
  };

  // Links against chains of host features.
  std::set<uint64_t> nodePositions;
  for (const auto& node : all) nodePositions.insert(PosKey(node.point()));
  if (!features.empty()) {
    for (uint32_t ln = 0; ln < links.size(); ++ln) {
      const LinkInfo& li = links[ln];
      if (li.to >= net.NodeCount()) continue;
      geoPoint from = all[li.from].point(), to = all[li.to].point();
      bool matched = false, twoWay = false;
      double bestMetres = 0;
      // Tries each feature end at the from-node as the start of a chain, and the first chain that
      // reaches the far node and holds the link's shape is taken. bestMetres is thus the length of
      // that first fit, not the best of several.
      for (const FeatureEnd& start : ends[PosKey(from)]) {
        const HostFeature& f0 = features[start.feature];
        if (!linkMatchesFeature(li, f0)) continue;
        // A one-way feature can be entered only at its first point.
        if (!start.atFirst && (f0.flags & 1)) continue;
        // Walk the chain.
        uint32_t fi = start.feature;
        bool forward = start.atFirst;
        std::vector<geoPoint> verts;
        double metres = 0;
        bool oneWay = false;
        size_t steps = 0;
        for (;;) {
          const HostFeature& f = features[fi];
          oneWay = oneWay || (f.flags & 1);
          std::vector<geoPoint> pts = f.points;
          if (!forward) std::reverse(pts.begin(), pts.end());
          for (size_t k = 0; k + 1 < pts.size(); ++k) metres += geoDistance(pts[k], pts[k + 1]) * 1000.0;
          // Takes inner vertices only. The joint to the next feature is added further down, so the
          // two end nodes never get into verts, just as a link's shape holds only intermediate
          // points.
          for (size_t k = 1; k + 1 < pts.size(); ++k) verts.push_back(pts[k]);
          geoPoint e = pts.back();
          if (e.x == to.x && e.y == to.y) break;
          // A link runs from one node to the next, so meeting another node first rules this start
          // out. The step limit ends a walk around a ring that never comes to a node. kNone in fi
          // marks the failure for the test after the loop.
          if (nodePositions.count(PosKey(e)) != 0 || ++steps > 100000) {
            fi = kNone;
            break;
          }
          verts.push_back(e);
          uint32_t next = kNone;
          // Continues with the first other feature at this point that fits the link and may be
          // driven from this end. There is no going back to try a second choice.
          for (const FeatureEnd& c : ends[PosKey(e)]) {
            if (c.feature == fi) continue;
            const HostFeature& g = features[c.feature];
            if (!linkMatchesFeature(li, g) || (!c.atFirst && (g.flags & 1))) continue;
            next = c.feature;
            forward = c.atFirst;
            break;
          }
          if (next == kNone) {
            fi = kNone;
            break;
          }
          fi = next;
        }
        if (fi == kNone) continue;
        // The link's shape points are chain vertices, in order.
        bool inOrder = true;
        // The shape must be a subsequence of the chain, as simplifying may have dropped points.
        // With chain A B C D, shape B D passes and D B fails. An empty shape fits any chain.
        size_t q = 0;
        for (const geoPoint& sp : li.shape) {
          while (q < verts.size() && (verts[q].x != sp.x || verts[q].y != sp.y)) ++q;
          if (q == verts.size()) {
            inOrder = false;
            break;
          }
          ++q;
        }
        if (!inOrder) continue;
        matched = true;
        twoWay = !oneWay;
        bestMetres = metres;
        break;
      }
      if (!matched) {
        problem(Fmt("connectivity/Edges.dat: link %u (node %u -> %u, class byte 0x%02X, name \"%s\"): no chain of host features", ln, li.from, li.to, li.classByte, li.name.c_str()));
        continue;
      }
      double units = bestMetres / net.LengthScale();
      int64_t expect = std::max<int64_t>(1, std::llround(units));
      // One unit of difference is allowed because BuildLink holds whole metres: at scale 10, 25 m
      // is 3 units where a measured 24.6 m is 2. A chain of 1234.6 m expects 123, so 122 to 124
      // pass.
      if (std::llabs(expect - static_cast<int64_t>(li.length)) > 1)
        problem(Fmt("connectivity/Edges.dat: link %u: length %u units, host features give %.1f m", ln, li.length, bestMetres));
      // The chain is two-way only if none of its features is one-way. Then a link back with the
      // same class byte and name must exist; its shape is not compared.
      if (twoWay) {
        bool paired = false;
        auto range = byEnds.equal_range({li.to, li.from});
        for (auto it = range.first; it != range.second && !paired; ++it) {
          const LinkInfo& r = links[it->second];
          paired = r.classByte == li.classByte && r.hasName == li.hasName && r.name == li.name;
        }
        if (!paired) problem(Fmt("connectivity/Edges.dat: link %u (node %u -> %u): two-way road without its reverse link", ln, li.from, li.to));
      }
    }
  }

  // Second identifier words (rule 3).
  if (!features.empty()) {
    for (uint32_t n = 0; n < net.NodeCount(); ++n) {
      geoPoint p = all[n].point();
      // The level group of the node: the level of the ends of features matching one of its links.
      std::map<uint8_t, std::vector<uint32_t>> byLevel;
      for (const FeatureEnd& e : ends[PosKey(p)]) {
        const HostFeature& f = features[e.feature];
        byLevel[e.atFirst ? f.level1 : f.level2].push_back(e.feature);
      }
      const std::vector<uint32_t>* group = nullptr;
      if (byLevel.size() == 1) {
        group = &byLevel.begin()->second;
      } else {
        // With several levels, the node belongs to the first one that has a feature fitting one of
        // its links, outgoing or incoming. If none fits, or no feature ends here, the node is
        // skipped.
        std::vector<uint32_t> mine;
        uint32_t first = net.FirstLinkOf(all[n]);
        for (uint32_t i = 0; i < net.LinkCountOf(all[n]); ++i) mine.push_back(first + i);
        for (uint32_t in : incoming[n]) mine.push_back(in);
        for (auto& [lv, fs] : byLevel) {
          for (uint32_t fi : fs)
            for (uint32_t ln : mine)
              if (ln < links.size() && linkMatchesFeature(links[ln], features[fi])) group = &fs;
          if (group != nullptr) break;
        }
      }
      if (group == nullptr) continue;
      bool expect = false;
      // Looks for a class-1 or class-5 feature beside one of another class or name. Two class-1
      // pieces named "A1" expect a zero word; add an unnamed class-4 ramp and the word must be
      // non-zero. A feature compared with itself changes nothing.
      for (uint32_t a : *group) {
        const HostFeature& m = features[a];
        if (m.roadClass != 1 && m.roadClass != 5) continue;
        for (uint32_t b : *group) {
          const HostFeature& o = features[b];
          if (o.roadClass != m.roadClass || o.name != m.name) expect = true;
        }
      }
      uint32_t id2 = net.GetNodeId2(n);
      if (expect && id2 == 0) {
        // The manifest excuses only a missing word. A non-zero word where none is expected is
        // always a problem.
        if (zeroAllowed.count(PosKey(p)) != 0) {
          rep->intended.push_back(Fmt("connectivity/NodeIDs.dat: node %u: second word 0 where class 1/5 may be entered (%u,%u)", n, p.x, p.y));
        } else {
          problem(Fmt("connectivity/NodeIDs.dat: node %u: second word 0 where class 1/5 may be entered (%u,%u)", n, p.x, p.y));
        }
      } else if (!expect && id2 != 0) {
        problem(Fmt("connectivity/NodeIDs.dat: node %u: second word %u where no class-1/5 road may be entered (%u,%u)", n, id2, p.x, p.y));
      }
    }
  }
  rep->notes.push_back(Fmt("%u nodes, %u links, %d tiles, %zu host features", net.NodeCount(), net.LinkCount(), net.TileCount(), features.size()));
}

bool InfoText(const std::string& dir, std::string* text, std::string* error) {
  kelvarn::CRoadNetwork net;
  std::string conn = dir + "/connectivity";
  // Only a network that does not open makes this fail; an unreadable roads file or manifest still
  // leaves a summary.
  if (!net.Open(conn, 9)) {
    *error = net.LastError();
    return false;
  }
  std::string s;
  s += Fmt("folder: %s\n", dir.c_str());
  s += Fmt("version: %u\nlink-count bits b: %u\nlength scale: %d\n", net.Version(), net.LinkCountBits(), net.LengthScale());
  s += Fmt("nodes: %u\nlinks: %u\ntiles: %d\n", net.NodeCount(), net.LinkCount(), net.TileCount());
  std::string hostBytes, err;
  std::vector<HostFeature> features;
  // A roads file that cannot be read is said, not left out: a folder without its host roads routes only
  // over the stored network.
  if (!ReadFile(dir + "/roads/HostRoads.qrd", &hostBytes, &err)) {
    s += "host features: none read: " + err + "\n";
  } else if (!ParseHostRoads(hostBytes, &features, &err)) {
    s += "host features: none read: roads/" + err + "\n";
  } else {
    s += Fmt("host features: %zu\n", features.size());
  }
  std::string manifestText;
  Manifest m;
  if (ReadFile(dir + "/manifest.txt", &manifestText, &err) && ParseManifest(manifestText, &m, &err)) {
    // Entries that are absent or empty are left out, so the lines shown depend on which maker
    // wrote the folder.
    for (const char* k : {"arguments", "shape_tolerance_m", "simplified_links", "shapeless_links", "osm_ways_kept"}) {
      std::string v = m.Get(k);
      if (!v.empty()) s += Fmt("%s: %s\n", k, v.c_str());
    }
  }
  s += "tile        nodes  names(B) names%  shapes(B) shapes%  node%\n";
  for (int t = 0; t < net.TileCount(); ++t) {
    const kelvarn::TileEntry& e = net.Tile(t);
    // Percentages are shares of 65535, the limit per tile for nodes and for the bytes of each
    // part: 32768 bytes of names show as 50.0.
    s += Fmt("0x%08X %6u %9u %6.1f %10u %7.1f %6.1f\n", e.key, e.nodeCount, e.namesSize, e.namesSize * 100.0 / 65535,
             e.shapesSize, e.shapesSize * 100.0 / 65535, e.nodeCount * 100.0 / 65535);
  }
  *text = s;
  return true;
}

}  // namespace netfiles
