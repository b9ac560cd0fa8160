/*
 * Gives searches access to the stored road network, with the road edits laid over its links as
 * direction and turn flags. PrepareNetwork applies pending edits first; then BeginLinks takes a
 * node and its incoming turn rule, repeated NextLink calls hand out the permitted links, and the
 * current-link getters answer for the last one. A found record's name, class, length and shape are
 * looked up again from its tag and its parent. Points off the network are attached to a near link
 * and, where one is found, its reverse; these attachments are remembered and feed the partial
 * lengths and shapes.
 */
#include <kelvarn/network_access.h>

#include <algorithm>
#include <cmath>

#include <kelvarn/geometry.h>
#include <kelvarn/route_state.h>
#include <lumera/packed_points.h>

namespace kelvarn {

namespace {
constexpr uint32_t kEditReach = 200;  // metres: an edit farther from the network is passed over

// Sums the segments from vertex a to vertex b; 0 when a is not below b. Vertex b must exist in
// pts, since the last step reads it.
double LineMetres(const std::vector<geoPoint>& pts, size_t a, size_t b) {
  double m = 0;
  for (size_t i = a; i < b; ++i) m += PointDistance(pts[i], pts[i + 1]);
  return m;
}
}  // namespace

// Supplies LinkName's text for a link the store has no name for. Classes without a word of their
// own, 0 to 6 among them, all read "Local Road".
const char* RoadClassName(uint8_t cls) {
  switch (cls) {
    case 7: return "Ferry";
    case 10: return "Rail";
    case 11: return "Air";
    case 12: return "Primary Air";
    case 13: return "Minor Air";
    case 14: return "Trail";
    default: return "Local Road";
  }
}

// Accepts the tile's nearest node only when it lies in the same or an adjoining 512-unit cell on
// both axes. The units between them can thus reach 1023: 512 is in cell 1 and 1535 in cell 2,
// which still counts as near.
std::optional<uint32_t> StoreNodeNear(CRoadNetwork& net, const geoPoint& p) {
  std::optional<NodeRecord> near = net.NearestNodeInTile(p);
  if (!near) return std::nullopt;
  // Subtracts the smaller cell from the larger, because an unsigned difference the other way round
  // would wrap to a huge number.
  auto close = [](uint32_t a, uint32_t b) {
    uint32_t ca = a >> 9, cb = b >> 9;
    return (ca > cb ? ca - cb : cb - ca) <= 1;
  };
  if (!close(near->x, p.x) || !close(near->y, p.y)) return std::nullopt;
  uint32_t n = kNoNode;
  // The nearest-node lookup answers a record without its number, so the number is found by the
  // record's exact position.
  if (!net.FindNodeAt(near->point(), &n)) return std::nullopt;
  return n;
}

CFileNetwork::CFileNetwork(RouteStateContainer* state) : state_(state) {}

CRoadNetwork& CFileNetwork::net() { return state_->network(); }

// Brings measured metres to the unit in which StoredLength reports link lengths, so the two can be
// added and compared. With metres off, 1234 m at a scale of 10 becomes 123, the rest being
// dropped; a scale below 1 counts as 10.
uint32_t CFileNetwork::Unit(uint32_t metres) const {
  if (metres_) return metres;
  int32_t scale = state_->network().LengthScale();
  return metres / static_cast<uint32_t>(scale < 1 ? 10 : scale);
}

// Counterpart of Unit for lengths read from the store: multiplied by the scale when metres are
// wanted, otherwise passed on as stored.
uint32_t CFileNetwork::StoredLength(uint32_t units) const {
  return metres_ ? units * static_cast<uint32_t>(state_->network().LengthScale()) : units;
}

// The edits are matched to links only while edits-changed flag 0 is set. The route state starts
// with it set, so the first call builds the edit map; later calls reuse that map until the flag is
// raised again.
uint32_t CFileNetwork::PrepareNetwork(uint32_t* out) {
  if (out != nullptr) *out = 0;
  if (state_->editsChanged()[0]) {
    ApplyRoadEdits();
    state_->editsChanged()[0] = false;
  }
  return net().NodeCount();
}

// hasEntry tells a link without an edit from an edited one, which the flags alone need not show.
// In an entry, bit 1 opens the link in its own direction, and bits 4 and 8 allow the two turn
// sides at its far end.
uint8_t CFileNetwork::EditFlags(uint32_t link, bool* hasEntry) const {
  auto it = editMap_.find(link);
  if (hasEntry != nullptr) *hasEntry = it != editMap_.end();
  return it == editMap_.end() ? kNoEditEntry : it->second;
}

// A record's tag is the place of its link among the parent's links, so a parent whose first link
// is 40 and a tag of 2 give link 42. A start record has no parent and so no link; a tag past the
// parent's link count is refused as well.
uint32_t CFileNetwork::RecordLink(const SearchNode& record, const SearchNode* parent) {
  if (parent == nullptr) return kNoLink;
  std::optional<NodeRecord> p = net().GetNode(parent->key);
  if (!p || record.tag >= net().LinkCountOf(*p)) return kNoLink;
  return net().FirstLinkOf(*p) + record.tag;
}

// Starts the enumeration that NextLink continues. All per-node state is reset before the node is
// read, so a failed read leaves a count of 0 and NextLink hands out nothing.
bool CFileNetwork::BeginLinks(const SearchNode& record, const SearchNode* parent) {
  nodeNumber_ = record.key;
  hasParent_ = false;
  turnRestricted_ = false;
  turnRefused_ = false;
  parentNode_ = kNoNode;
  count_ = 0;
  cursor_ = 0;
  currentLink_ = kNoLink;
  std::optional<NodeRecord> n = net().GetNode(record.key);
  if (!n) return false;
  node_ = *n;
  first_ = net().FirstLinkOf(node_);
  count_ = net().LinkCountOf(node_);
  if (parent != nullptr) {
    hasParent_ = true;
    parentNode_ = parent->key;
    uint32_t incoming = RecordLink(record, parent);
    bool entry = false;
    uint8_t flags = incoming == kNoLink ? kNoEditEntry : EditFlags(incoming, &entry);
    // Turns need checking only when the edit on the incoming link withholds at least one side;
    // with both bits 4 and 8 set, every turn is open.
    if (entry && (flags & 0x0C) != 0x0C) {
      std::optional<NodeRecord> pn = net().GetNode(parent->key);
      if (pn) {
        turnRestricted_ = true;
        inOctant_ = DirectionOctant(pn->point(), node_.point());
        // Moves bits 4 and 8 down to 1 and 2, the side values NextLink computes. Flags of 0x05
        // give 1: only side 1 is allowed.
        allowedSides_ = static_cast<uint8_t>((flags >> 2) & 3);
      }
    }
  }
  // A node without links hands out nothing; the result is true when there is more than one link.
  return count_ > 1;
}

// Passes over links that are closed, lead back to the parent, have an implausible length or need a
// refused turn, and stops at the first that remains. The link and its far node are kept for the
// length and distance getters.
bool CFileNetwork::NextLink(LinkOutput* out) {
  while (cursor_ < count_) {
    uint32_t index = cursor_++;
    uint32_t ln = first_ + index;
    std::optional<LinkRecord> l = net().GetLink(ln);
    if (!l || l->farNode == kNoNode) continue;
    bool entry = false;
    uint8_t flags = EditFlags(ln, &entry);
    // Only an edit can close a link here; one without an entry goes on to the next tests whatever
    // its flags value is.
    if (entry && (flags & 1) == 0) continue;
    if (hasParent_ && l->farNode == parentNode_) continue;  // no U-turn
    // A link far shorter than the straight line to its far node would let the search jump across the
    // map: it is passed over and the store keeps the damage, which ends the calculation.
    std::optional<NodeRecord> far = net().GetNode(l->farNode);
    if (!far || !net().LinkLengthPlausible(ln, *l, nodeNumber_, node_, *far)) continue;
    if (hasParent_) {
      if (turnRestricted_) {
        int outOctant = DirectionOctant(node_.point(), far->point());
        // Going on in the same octant is no turn and is allowed even when both sides are withheld.
        if (outOctant != inOctant_) {
          // Coming in on octant 2, leaving on 1 gives a difference of 1 and side 1; leaving on 3
          // gives 7 and side 2. The added 8 keeps the remainder from going negative. The exact
          // opposite, a difference of 4, counts as side 2.
          uint8_t side = ((inOctant_ - outOctant + 8) % 8) < 4 ? 1 : 2;
          if ((allowedSides_ & side) == 0) {
            // Stays set until the next BeginLinks, so it tells that some turn at this node was
            // refused even if other links were handed out.
            turnRefused_ = true;
            continue;
          }
        }
      }
    }
    currentLink_ = ln;
    currentFar_ = *far;
    // The index handed out is the place among the node's links, the value RecordLink expects as
    // the tag of a record made from this link.
    current_ = {l->farNode, index, l->classByte, flags};
    if (out != nullptr) *out = current_;
    return true;
  }
  return false;
}

std::optional<NodeRecord> CFileNetwork::GetRecordNode(const SearchNode& record) { return net().GetNode(record.key); }

// Answers for the link NextLink handed out last, and 0 between BeginLinks and the first link.
uint32_t CFileNetwork::GetCurrentLinkLength() {
  std::optional<LinkRecord> l = currentLink_ == kNoLink ? std::nullopt : net().GetLink(currentLink_);
  return l ? StoredLength(l->length) : 0;
}

// Length of the link that led from the parent to the record. A start record gives 0, as does a
// link that cannot be read.
uint32_t CFileNetwork::GetLinkLength(const SearchNode& record, const SearchNode* parent) {
  uint32_t ln = RecordLink(record, parent);
  std::optional<LinkRecord> l = ln == kNoLink ? std::nullopt : net().GetLink(ln);
  return l ? StoredLength(l->length) : 0;
}

uint32_t CFileNetwork::GetDistanceToPoint(const SearchNode& record, const geoPoint& p) {
  // The far node of the link handed out last is at hand (the search measures it next).
  if (currentLink_ != kNoLink && record.key == current_.farNode) return Unit(PointDistance(currentFar_.point(), p));
  std::optional<NodeRecord> n = net().GetNode(record.key);
  return n ? Unit(PointDistance(n->point(), p)) : 0;
}

// Falls back to the road class's general name, so the result is true even for a link the store has
// no name for.
bool CFileNetwork::LinkName(const geoPoint& from, const LinkRecord& l, std::string* text) {
  if (net().GetLinkName(from, l, text)) return true;
  *text = RoadClassName(l.roadClass());
  return true;
}

// The name is read with the position of the link's from-node, which here is the parent; a start
// record therefore has no name and answers false.
bool CFileNetwork::GetLinkName(const SearchNode& record, const SearchNode* parent, std::string* text) {
  uint32_t ln = RecordLink(record, parent);
  std::optional<LinkRecord> l = ln == kNoLink ? std::nullopt : net().GetLink(ln);
  std::optional<NodeRecord> from = parent ? net().GetNode(parent->key) : std::nullopt;
  if (!l || !from) return false;
  return LinkName(from->point(), *l, text);
}

bool CFileNetwork::GetAttachmentName(const Attachment& a, std::string* text) {
  std::optional<LinkRecord> l = net().GetLink(a.link);
  std::optional<NodeRecord> from = net().GetNode(a.fromNode);
  if (!l || !from) return false;
  return LinkName(from->point(), *l, text);
}

bool CFileNetwork::GetLinkClass(const SearchNode& record, const SearchNode* parent, uint8_t* classByte) {
  uint32_t ln = RecordLink(record, parent);
  std::optional<LinkRecord> l = ln == kNoLink ? std::nullopt : net().GetLink(ln);
  if (!l || classByte == nullptr) return false;
  *classByte = l->classByte;
  return true;
}

bool CFileNetwork::GetAttachmentClass(const Attachment& a, uint8_t* classByte) {
  std::optional<LinkRecord> l = net().GetLink(a.link);
  if (!l || classByte == nullptr) return false;
  *classByte = l->classByte;
  return true;
}

// The index in the output is 0 and not the link's place among its node's links, so it must not be
// used as a record's tag.
bool CFileNetwork::GetAttachmentLinkInfo(const Attachment& a, LinkOutput* out) {
  std::optional<LinkRecord> l = net().GetLink(a.link);
  if (!l || out == nullptr) return false;
  *out = {l->farNode, 0, l->classByte, EditFlags(a.link)};
  return true;
}

uint32_t CFileNetwork::GetParentNodeId(const SearchNode* parent) { return parent ? net().GetNodeId(parent->key) : 0; }
uint32_t CFileNetwork::GetParentNodeId2(const SearchNode* parent) { return parent ? net().GetNodeId2(parent->key) : 0; }
uint32_t CFileNetwork::GetNodeIdOfKey(uint32_t key) { return net().GetNodeId(key); }

// Takes the node exactly at the point or else a near one, as FindNodeAtPoint does; 0 means that
// neither was found.
uint32_t CFileNetwork::GetNodeIdAtPoint(const geoPoint& p) {
  geoPoint at{};
  uint32_t key = kNoNode;
  return FindNodeAtPoint(p, &at, &key) ? net().GetNodeId(key) : 0;
}

// The second id is given only for links whose class, the low four bits, is 1 or 5. Other classes
// answer 0 before any node is looked up.
uint32_t CFileNetwork::GetNodeId2AtPoint(const geoPoint& p, uint8_t linkClassByte) {
  uint8_t c = linkClassByte & 0x0F;
  if (c != 1 && c != 5) return 0;
  geoPoint at{};
  uint32_t key = kNoNode;
  return FindNodeAtPoint(p, &at, &key) ? net().GetNodeId2(key) : 0;
}

uint32_t CFileNetwork::GetNodeId2OfKey(uint32_t key, uint8_t linkClassByte) {
  uint8_t c = linkClassByte & 0x0F;
  return (c == 1 || c == 5) ? net().GetNodeId2(key) : 0;
}

// Closed means barred both ways: the link needs an edit entry without its open bit, and so does
// the reverse if there is one. Edit flags of 0x3C give 0x0C in both directions, turn bits but no
// open bit, and so close the road.
bool CFileNetwork::IsAttachmentClosed(const Attachment& a) {
  bool entry = false;
  uint8_t f = EditFlags(a.link, &entry);
  if (!entry || (f & 3) != 0) return false;
  if (a.hasReverse) {
    bool revEntry = false;
    uint8_t r = EditFlags(a.reverseLink, &revEntry);
    if (!revEntry || (r & 3) != 0) return false;
  }
  return true;
}

bool CFileNetwork::IsLinkUsable(const Attachment& a) { return (EditFlags(a.link) & 1) != 0; }

// Without a reverse link the attachment cannot be travelled against its own link, whatever the
// edits say.
bool CFileNetwork::IsReverseUsable(const Attachment& a) {
  return a.hasReverse != 0 && (EditFlags(a.reverseLink) & 1) != 0;
}

bool CFileNetwork::IsDegenerateAttachment(const Attachment& a) {
  std::optional<NodeRecord> from = net().GetNode(a.fromNode), far = net().GetNode(a.farNode);
  return from && far && SameEndPoint(from->point(), far->point());
}

// Appends the two positions and the vertices strictly between them, in order from "from" to "to",
// even against the link's direction. From a point on segment 1 (rank 1) to one on segment 3 (rank
// 5) it adds the point, vertices 1 and 2, then the other point.
bool CFileNetwork::AddPartialShape(const Attachment& a, const LinkPosition& from, const LinkPosition& to,
                                   std::vector<geoPoint>* points) {
  if (points == nullptr) return false;
  uint32_t fromNode = a.fromNode;
  std::vector<geoPoint> line = Polyline(a.link, &fromNode);
  // Ranks along the line: vertex i is 2i, a point on segment s (vertices s - 1 and s) is 2s - 1.
  auto rank = [&](const LinkPosition& p) -> int64_t {
    if (p.atVertex) return p.index < line.size() ? int64_t{2} * p.index : -1;
    return p.index >= 1 && p.index < line.size() ? int64_t{2} * p.index - 1 : -1;
  };
  int64_t rf = rank(from), rt = rank(to);
  // Both positions are checked before anything is appended, so a false result leaves the caller's
  // points as they were.
  if (line.size() < 2 || rf < 0 || rt < 0) return false;
  auto at = [&](const LinkPosition& p) { return p.atVertex ? line[p.index] : p.point; };
  points->push_back(at(from));
  if (rf <= rt) {
    for (int64_t v = rf / 2 + 1; 2 * v < rt; ++v) points->push_back(line[static_cast<size_t>(v)]);
  } else {
    // Mirror of the forward walk: from rank 5 to rank 1 it starts at vertex 2 and ends with vertex
    // 1.
    for (int64_t v = (rf - 1) / 2; 2 * v > rt; --v) points->push_back(line[static_cast<size_t>(v)]);
  }
  // One vertex given as both ends is added once. Two points on one segment share a rank but can
  // lie apart, so both are added.
  if (rf != rt || !from.atVertex) points->push_back(at(to));
  return true;
}

// Joins two stops on one road. B may be attached to the same link or to its reverse; in the second
// case both must name each other as reverse, and B's reverse projection then gives its place on
// A's link.
bool CFileNetwork::AddAttachmentShape(const Attachment& a, const Attachment& b, std::vector<geoPoint>* points) {
  if (points == nullptr) return false;
  LinkPosition pa{a.index, a.atVertex != 0, {a.projX, a.projY}};
  LinkPosition pb;
  if (b.link == a.link) {
    pb = {b.index, b.atVertex != 0, {b.projX, b.projY}};
  } else if (a.hasReverse && b.link == a.reverseLink && b.hasReverse && b.reverseLink == a.link) {
    pb = {b.revIndex, b.revAtVertex != 0, {b.revProjX, b.revProjY}};  // B's place on A's link
  } else {
    return false;
  }
  // A point on a segment names the segment by its far vertex, 1 or more; segment 0 does not exist.
  if ((!pa.atVertex && pa.index == 0) || (!pb.atVertex && pb.index == 0)) return false;
  // Forward (from-node to far node) when A lies before B; on one segment, when A's point is nearer its
  // start.
  uint32_t rankA = pa.atVertex ? 2 * pa.index : 2 * pa.index - 1;
  uint32_t rankB = pb.atVertex ? 2 * pb.index : 2 * pb.index - 1;
  bool forward = rankA <= rankB;
  // Equal ranks on a segment do not tell which point comes first, so the distances from the
  // segment's start vertex, pa.index - 1, decide.
  if (rankA == rankB && !pa.atVertex) {
    geoPoint start{};
    if (!GetLinkPoint(a, pa.index - 1, &start)) return false;
    forward = PointDistance(pa.point, start) <= PointDistance(pb.point, start);
  }
  // Travel must be open in the direction found: flag 1 along A's link, flag 2 against it.
  if ((GetUsableFlags(a) & (forward ? 1 : 2)) == 0) return false;
  return AddPartialShape(a, pa, pb, points);
}

bool CFileNetwork::AddNodePoint(uint32_t key, std::vector<geoPoint>* points) {
  std::optional<NodeRecord> n = net().GetNode(key);
  if (!n) return false;
  points->push_back(n->point());
  return true;
}

// Appends the link backwards: inner points s1, s2 come out as s2, s1, then the parent's point. The
// record's own point is left out, so links added from a path's end back through its parents join
// without doubled nodes.
bool CFileNetwork::AddLinkShape(const SearchNode& record, const SearchNode* parent, std::vector<geoPoint>* points) {
  uint32_t ln = RecordLink(record, parent);
  std::optional<LinkRecord> l = ln == kNoLink ? std::nullopt : net().GetLink(ln);
  std::optional<NodeRecord> from = parent ? net().GetNode(parent->key) : std::nullopt;
  if (!l || !from) return false;
  std::vector<geoPoint> shape;
  net().GetLinkShape(from->point(), *l, &shape);
  points->insert(points->end(), shape.rbegin(), shape.rend());
  points->push_back(from->point());
  return true;
}

// From-node, inner shape points, then far node, so vertex 0 is the from-node in every index used
// on it. The result is empty when the link or its from-node cannot be read, and ends at the last
// shape point when there is no far node.
std::vector<geoPoint> CFileNetwork::Polyline(uint32_t link, uint32_t* fromNode) {
  std::vector<geoPoint> line;
  std::optional<LinkRecord> l = net().GetLink(link);
  if (!l) return line;
  uint32_t from = fromNode != nullptr ? *fromNode : kNoNode;
  std::optional<NodeRecord> f = net().GetNode(from);
  if (!f) return line;
  line.push_back(f->point());
  std::vector<geoPoint> shape;
  net().GetLinkShape(f->point(), *l, &shape);
  line.insert(line.end(), shape.begin(), shape.end());
  if (std::optional<NodeRecord> far = l->farNode == kNoNode ? std::nullopt : net().GetNode(l->farNode))
    line.push_back(far->point());
  return line;
}

// A place on a vertex is answered with the vertex itself; the projection remains as the answer
// when that vertex cannot be read.
geoPoint CFileNetwork::GetAttachmentPoint(const Attachment& a) {
  if (!a.atVertex) return {a.projX, a.projY};
  geoPoint p{a.projX, a.projY};
  GetLinkPoint(a, a.index, &p);
  return p;
}

bool CFileNetwork::GetLinkPoint(const Attachment& a, uint32_t i, geoPoint* out) {
  uint32_t from = a.fromNode;
  std::vector<geoPoint> line = Polyline(a.link, &from);
  if (i >= line.size()) return false;
  *out = line[i];
  return true;
}

// Inner points plus one: three shape points make four segments. An unreadable link counts as one
// segment.
void CFileNetwork::SetSegmentCount(Attachment* a) {
  std::optional<LinkRecord> l = net().GetLink(a->link);
  std::optional<NodeRecord> from = net().GetNode(a->fromNode);
  std::vector<geoPoint> shape;
  if (l && from) net().GetLinkShape(from->point(), *l, &shape);
  a->segmentCount = static_cast<uint32_t>(shape.size()) + 1;
}

// Finds the place on the line nearest to p. A place within a segment is named by the segment's far
// vertex, so its index is at least 1; the distance is in whole metres, cut off and not rounded.
bool CFileNetwork::Project(const std::vector<geoPoint>& line, const geoPoint& p, uint32_t* index, uint32_t* atVertex,
                           geoPoint* proj, uint32_t* metres) {
  if (line.size() < 2) return false;
  geoPoint near{};
  int32_t segment = 0;
  double km = geoDistanceToLine(p, line.data(), static_cast<int32_t>(line.size()), &near, &segment);
  *metres = static_cast<uint32_t>(km * 1000.0);
  *proj = near;
  *index = static_cast<uint32_t>(segment < 1 ? 1 : segment);
  *atVertex = 0;
  // A projection that coincides with a vertex is recorded as that vertex. The first match wins, so
  // a line that closes on itself reports its start and not its end.
  for (size_t i = 0; i < line.size(); ++i) {
    if (SameEndPoint(line[i], near)) {
      *index = static_cast<uint32_t>(i);
      *atVertex = 1;
      break;
    }
  }
  return true;
}

// Length of road between two attachments on one link, or on a link and its reverse. The order of
// the two does not matter, since the larger position less the smaller is taken.
bool CFileNetwork::GetPartialLength(const Attachment& a, const Attachment& b, uint32_t* out) {
  if (out == nullptr) return false;
  bool reverse = b.link != a.link;
  if (reverse && !(a.hasReverse && b.link == a.reverseLink)) return false;
  // Metres from the start of a line to a position on it (a vertex, or a point on a segment).
  auto along = [](const std::vector<geoPoint>& line, uint32_t index, bool at, const geoPoint& proj) -> double {
    // The value -1 marks a position that does not fit the line; the check on pa and pb below turns
    // it into a false result.
    if (line.size() < 2 || index >= line.size() + (at ? 0 : 1) || (!at && index == 0)) return -1;
    return at ? LineMetres(line, 0, index) : LineMetres(line, 0, index - 1) + PointDistance(line[index - 1], proj);
  };
  uint32_t from = a.fromNode;
  std::vector<geoPoint> line = Polyline(a.link, &from);
  double pa = along(line, a.index, a.atVertex != 0, {a.projX, a.projY});
  double pb;
  if (!reverse) {
    pb = along(line, b.index, b.atVertex != 0, {b.projX, b.projY});
  } else {
    uint32_t bFrom = b.fromNode;
    std::vector<geoPoint> rline = Polyline(b.link, &bFrom);
    double r = along(rline, b.index, b.atVertex != 0, {b.projX, b.projY});
    // Turns a place on the reverse line into one on A's line by measuring from the other end. On a
    // 500 m link, 120 m along the reverse is 380 m along the link; with A at 100 m the result is
    // 280 m.
    pb = r < 0 ? -1 : LineMetres(line, 0, line.size() - 1) - r;
  }
  if (pa < 0 || pb < 0) return false;
  *out = Unit(static_cast<uint32_t>(pa > pb ? pa - pb : pb - pa));
  return true;
}

// Length from the attachment to the end of its line, or from the line's start to it, on the link
// or its reverse. The index used must come from a projection on that same line, as AttachPoint
// stores it.
bool CFileNetwork::GetAttachmentLength(const Attachment& a, bool reverse, bool towardEnd, uint32_t* out) {
  if (out == nullptr || (reverse && !a.hasReverse)) return false;
  uint32_t link = reverse ? a.reverseLink : a.link;
  // The reverse link starts at the attachment's far node, so its line has to be built from there.
  uint32_t from = reverse ? a.farNode : a.fromNode;
  std::vector<geoPoint> line = Polyline(link, &from);
  if (line.size() < 2) return false;
  uint32_t index = reverse ? a.revIndex : a.index;
  bool at = reverse ? a.revAtVertex != 0 : a.atVertex != 0;
  geoPoint proj = reverse ? geoPoint{a.revProjX, a.revProjY} : geoPoint{a.projX, a.projY};
  double m;
  if (at) {
    m = towardEnd ? LineMetres(line, index, line.size() - 1) : LineMetres(line, 0, index);
  } else if (towardEnd) {
    // The index names the far vertex of the segment, so the way to the end is the rest of this
    // segment plus all later ones.
    m = PointDistance(proj, line[index]) + LineMetres(line, index, line.size() - 1);
  } else {
    m = LineMetres(line, 0, index - 1) + PointDistance(line[index - 1], proj);
  }
  *out = Unit(static_cast<uint32_t>(m));
  return true;
}

// An exact position wins over a near one. Both outputs keep their values when no node is found.
bool CFileNetwork::FindNodeAtPoint(const geoPoint& p, geoPoint* out, uint32_t* key) {
  uint32_t n = kNoNode;
  if (std::optional<NodeRecord> r = net().FindNodeAt(p, &n)) {
    *out = r->point();
    *key = n;
    return true;
  }
  std::optional<uint32_t> near = StoreNodeNear(net(), p);
  if (!near) return false;
  n = *near;
  std::optional<NodeRecord> r = net().GetNode(n);
  if (!r) return false;
  *out = r->point();
  *key = n;
  return true;
}

// Ties a point to the network. A point attached before gets the remembered attachment, with the
// value of its first call and not the one passed now; a failed attempt is not remembered.
bool CFileNetwork::AttachPoint(const geoPoint& p, Attachment* out, uint32_t value) {
  for (const Attachment& a : attachments_) {
    if (SameEndPoint({a.x, a.y}, p)) {
      *out = a;
      return true;
    }
  }
  const SearchValues& v = state_->values();
  uint32_t link = kNoLink, dist = 0, from = kNoNode;
  std::optional<NodeRecord> fromNode =
      net().FindNearestLink(p, v.snapDistance, v.snapRadius, true, &link, &dist, &from);
  if (!fromNode) return false;
  std::optional<LinkRecord> l = net().GetLink(link);
  if (!l) return false;
  Attachment a;
  a.x = p.x;
  a.y = p.y;
  a.fromNode = from;
  a.value = value;
  a.farNode = l->farNode;
  a.link = link;
  std::vector<geoPoint> line = Polyline(link, &from);
  geoPoint proj{};
  // The distance is measured again on the link's full line, and the snap limit applies to this
  // figure, which is the one the attachment keeps.
  if (!Project(line, p, &a.index, &a.atVertex, &proj, &a.distance) || a.distance > v.snapDistance) return false;
  a.projX = proj.x;
  a.projY = proj.y;
  a.segmentCount = static_cast<uint32_t>(line.size() >= 2 ? line.size() - 1 : 1);
  if (l->farNode != kNoNode) {
    std::optional<NodeRecord> far = net().GetNode(l->farNode);
    std::string name, otherName;
    bool named = net().GetLinkName(fromNode->point(), *l, &name);
    if (far) {
      // Looks among the far node's links for the same road back: it must lead to the from-node
      // with an equal class byte and an equal name, or both must be unnamed. The link itself is
      // skipped, as it would be met here if it ended where it starts.
      for (uint32_t i = 0; i < net().LinkCountOf(*far); ++i) {
        uint32_t rn = net().FirstLinkOf(*far) + i;
        if (rn == link) continue;
        std::optional<LinkRecord> r = net().GetLink(rn);
        if (!r || r->farNode != from || r->classByte != l->classByte) continue;
        bool otherNamed = net().GetLinkName(far->point(), *r, &otherName);
        if (otherNamed != named || (named && otherName != name)) continue;
        uint32_t farNumber = l->farNode;
        std::vector<geoPoint> rline = Polyline(rn, &farNumber);
        geoPoint rproj{};
        uint32_t rdist = 0;
        if (Project(rline, p, &a.revIndex, &a.revAtVertex, &rproj, &rdist)) {
          a.reverseLink = rn;
          a.hasReverse = 1;
          a.revProjX = rproj.x;
          a.revProjY = rproj.y;
          a.revSegmentCount = static_cast<uint32_t>(rline.size() - 1);
        }
        // The first matching link ends the search, even when the point could not be projected on
        // it and no reverse was recorded.
        break;
      }
    }
  }
  attachments_.push_back(a);
  *out = a;
  return true;
}

void CFileNetwork::SetSkipClass15(int32_t mode) { net().SetSkipClass15(mode == 1); }

// Compares only with the records numbered just before and after, so an equal position elsewhere in
// the numbering goes unnoticed. The bounds keep n - 1 from wrapping at node 0 and n + 1 inside the
// store.
bool CFileNetwork::IsDuplicatePosition(uint32_t n) {
  std::optional<NodeRecord> node = net().GetNode(n);
  if (!node) return false;
  if (n > 0) {
    std::optional<NodeRecord> prev = net().GetNode(n - 1);
    if (prev && prev->x == node->x && prev->y == node->y) return true;
  }
  if (n + 1 < net().NodeCount()) {
    std::optional<NodeRecord> next = net().GetNode(n + 1);
    if (next && next->x == node->x && next->y == node->y) return true;
  }
  return false;
}

void CFileNetwork::CollectNodesInRect(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, std::vector<RectNode>* list) {
  net().CollectNodesInRect(x1, y1, x2, y2, list);
}

// Answers the place, in order of distance from p, of the node whose link comes nearest, or -1 when
// no link lies within maxMetres. Only links leaving the nearest "limit" nodes of the box are
// measured. The node outputs may be null and are written only when a link is found.
int32_t CFileNetwork::NearestStoredLink(const geoPoint& p, uint32_t maxMetres, uint32_t limit, uint32_t* fromNode,
                                        uint32_t* farNode) {
  // Metres to packed units: a degree of latitude is about 111320 m; a degree of longitude shrinks with
  // the cosine of the latitude (kept above 0.05 near the poles).
  double perMetre = static_cast<double>(lumera::kUnitsPerDegree) / 111320.0;
  double cosLat = std::max(0.05, std::cos(lumera::UnpackLatitude(p.y) * 3.14159265358979323846 / 180.0));
  // Clamps to the 32-bit range, so a box at the edge of the map is cut off there and does not wrap
  // to the other side.
  auto span = [](uint32_t c, double half, bool up) {
    double v = up ? c + half : c - half;
    return static_cast<uint32_t>(std::clamp(v, 0.0, 4294967295.0));
  };
  // At 60 degrees of latitude the cosine is 0.5, so the box spans twice as many units in x as in y
  // for the same metres.
  double hx = maxMetres * perMetre / cosLat, hy = maxMetres * perMetre;
  std::vector<RectNode> nodes;
  net().CollectNodesInRect(span(p.x, hx, false), span(p.y, hy, false), span(p.x, hx, true), span(p.y, hy, true), &nodes);
  std::vector<std::pair<uint32_t, uint32_t>> ranked;  // (metres to p, node number)
  ranked.reserve(nodes.size());
  for (const RectNode& n : nodes) ranked.push_back({PointDistance(p, geoPoint{n.x, n.y}), n.node});
  // Nodes at equal distance are ordered by number, so the same query gives the same answer each
  // time.
  std::sort(ranked.begin(), ranked.end());
  int32_t best = -1;
  uint32_t bestDist = maxMetres;
  for (size_t i = 0; i < ranked.size() && i < limit; ++i) {
    // A link at 0 metres is beaten by none (a later link must be strictly nearer).
    if (best >= 0 && bestDist == 0) break;
    std::optional<NodeRecord> from = net().GetNode(ranked[i].second);
    if (!from) continue;
    uint32_t first = net().FirstLinkOf(*from), count = net().LinkCountOf(*from);
    for (uint32_t k = 0; k < count && !(best >= 0 && bestDist == 0); ++k) {
      std::optional<LinkRecord> l = net().GetLink(first + k);
      if (!l || l->farNode == kNoNode) continue;
      uint32_t d = net().MeasureLink(p, *from, ranked[i].second, *l, bestDist);
      // The first link may lie exactly at maxMetres; after that only a strictly nearer one
      // replaces it, so on a tie the link of the nearer node stays.
      if (d <= bestDist && (best < 0 || d < bestDist)) {
        best = static_cast<int32_t>(i);
        bestDist = d;
        if (fromNode != nullptr) *fromNode = ranked[i].second;
        if (farNode != nullptr) *farNode = l->farNode;
      }
    }
  }
  return best;
}

// Rebuilds the edit map from nothing, so edits since removed lose their effect. Each edit is tied
// to a link through its point m; when two edits fall on one link, the later one overwrites the
// earlier.
void CFileNetwork::ApplyRoadEdits() {
  editMap_.clear();
  for (const RoadEdit& e : state_->edits().edits()) {
    Attachment a;
    geoPoint m{e.mx, e.my};
    // Attach without remembering the edit's point as a route stop.
    size_t before = attachments_.size();
    bool ok = AttachPoint(m, &a, 0);
    // Removed only if this call added it: when the edit's point was already attached as a stop,
    // the list did not grow and that stop stays.
    if (attachments_.size() > before) attachments_.pop_back();
    if (!ok || a.distance > kEditReach) continue;
    std::optional<LinkRecord> l = net().GetLink(a.link);
    // The edit's class must equal the link's, so an edit is not laid on a road of another class
    // that happens to lie nearest.
    if (!l || e.roadClass < 1 || e.roadClass > 14 || e.roadClass != l->roadClass()) continue;
    std::optional<NodeRecord> from = net().GetNode(a.fromNode);
    if (!from) continue;
    uint8_t ab = static_cast<uint8_t>((e.flags & 0x1) | (e.flags & 0x4) | (e.flags & 0x8));
    // Moves the B-to-A bits 0x2, 0x10 and 0x20 to 1, 4 and 8, the layout ab already has. Flags of
    // 0x1D give ab 0x0D, open with both sides, and ba 0x04, which NextLink passes over because bit
    // 1 is missing.
    uint8_t ba = static_cast<uint8_t>(((e.flags & 0x2) >> 1) | ((e.flags & 0x10) >> 2) | ((e.flags & 0x20) >> 2));
    // The edit's ends A and B need not follow the link's direction. When the link starts nearer to
    // A it runs from A to B and takes ab, and its reverse takes ba; otherwise, a tie included,
    // they are swapped.
    bool nearerA = PointDistance(from->point(), geoPoint{e.ax, e.ay}) < PointDistance(from->point(), geoPoint{e.bx, e.by});
    editMap_[a.link] = nearerA ? ab : ba;
    if (a.hasReverse) editMap_[a.reverseLink] = nearerA ? ba : ab;
  }
}

}  // namespace kelvarn
