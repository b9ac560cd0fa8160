// CNetworkAccess: what a route search needs of a network (expanding a search record into the links
// that leave its node; lengths, names, classes and identifiers; attaching a stop to the nearest link;
// geometry for the route's shape), and CFileNetwork, its implementation over the road-network store of
// a route state container. Operations a network does not support answer 0 or false.
//
// Search records are keyed by node number; a record's tag is the index, among the links of its
// parent's node, of the link that reached it, so its link is (parent node's first link + tag).
//
// Edit flag byte per link (a link without an entry behaves as 13 = bits 0, 2, 3): bit 0 the link may
// be travelled, bit 1 never set by ApplyRoadEdits, bits 2 and 3 the turn permissions (bit 2 allows
// turns to side 1, bit 3 to side 2). A link whose entry does not have both turn bits set restricts the
// links handed out after it to straight on and the allowed sides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <kelvarn/record_cache.h>
#include <kelvarn/road_network.h>

namespace kelvarn {

class RouteStateContainer;

inline constexpr uint8_t kNoEditEntry = 13;

struct LinkOutput {
  uint32_t farNode = kNoNode;
  uint32_t linkIndex = 0;
  uint8_t classByte = 0;
  uint8_t editFlags = kNoEditEntry;
  uint8_t entrySide = 0;  // link networks: 1 the link is entered at A, 2 at B
};

// Class 1 (motorway) or class 5 (trunk road): the classes entered and left only at marked junctions.
inline bool IsClass15(uint8_t classByte) { return (classByte & 0x0F) == 1 || (classByte & 0x0F) == 5; }

// The class name that stands for an unnamed link ("Ferry", "Trail", ... "Local Road").
const char* RoadClassName(uint8_t roadClass);

// Number of the store node nearest to p in p's tile when it lies within one 512-unit cell of p in x
// and y; none otherwise (or when the store has no such node).
std::optional<uint32_t> StoreNodeNear(CRoadNetwork& net, const geoPoint& p);

// The class-1/5 junction rule: passing from a link of class byte `fromClass` to one of `toClass` when
// exactly one of the two is class 1 or 5, or when both are and their names differ, needs a marked
// junction (JunctionMarked). `sameName()` is asked only when both links are class 1 or 5. The rule is
// the same in either direction of travel.
template <class SameName>
bool JunctionNeedsMark(uint8_t fromClass, uint8_t toClass, SameName&& sameName) {
  bool from15 = IsClass15(fromClass), to15 = IsClass15(toClass);
  return from15 != to15 || (from15 && !sameName());
}
// A marked junction: the store node near p (StoreNodeNear) exists and has a non-zero second word.
inline bool JunctionMarked(CRoadNetwork& net, const geoPoint& p) {
  std::optional<uint32_t> node = StoreNodeNear(net, p);
  return node && net.GetNodeId2(*node) != 0;
}
template <class SameName>
bool JunctionAllowed(CRoadNetwork& net, const geoPoint& junction, uint8_t fromClass, uint8_t toClass,
                     SameName&& sameName) {
  return !JunctionNeedsMark(fromClass, toClass, sameName) || JunctionMarked(net, junction);
}

// A route stop attached to a link.
struct Attachment {
  uint32_t x = 0, y = 0;           // the stop
  uint32_t fromNode = kNoNode;
  uint32_t index = 0;              // segment (1 = from-node to first point) or vertex index along the link
  uint32_t segmentCount = 1;       // shape points + 1
  uint32_t atVertex = 0;
  uint32_t projX = 0, projY = 0;   // the stop projected onto the link
  uint32_t value = 0;              // the caller's value
  uint32_t farNode = kNoNode;
  uint32_t link = kNoLink;
  uint32_t reverseLink = kNoLink;
  uint32_t hasReverse = 0;
  uint32_t revIndex = 0, revSegmentCount = 1, revAtVertex = 0;
  uint32_t revProjX = 0, revProjY = 0;
  uint32_t distance = 0;           // metres from the stop to the link
};

// A position along a link's polyline (from its from-node): at vertex `index`, or on segment `index`
// (1 = from-node to the first shape point) at `point`.
struct LinkPosition {
  uint32_t index = 0;
  bool atVertex = false;
  geoPoint point{};
};

class CNetworkAccess {
 public:
  virtual ~CNetworkAccess() = default;

  virtual void SetFlags(uint8_t a, uint8_t b) {
    flagA_ = a;
    flagB_ = b;
  }
  virtual bool GetFlags(uint8_t* a, uint8_t* b) const {
    if (a == nullptr || b == nullptr) return false;
    *a = flagA_;
    *b = flagB_;
    return true;
  }
  // Prepares a search; answers the key count for the record store.
  virtual uint32_t PrepareNetwork(uint32_t* out) {
    if (out != nullptr) *out = 0;
    return 0;
  }
  virtual bool RetrieveArea() { return false; }
  virtual void AddRoadsToOverlay() {}
  virtual uint32_t GetStatus() const { return status_; }

  // Starts handing out the links of the record's node; parent is the record's parent (null at a seed).
  virtual bool BeginLinks(const SearchNode& record, const SearchNode* parent) = 0;
  virtual bool NextLink(LinkOutput* out) = 0;
  virtual std::optional<NodeRecord> GetRecordNode(const SearchNode& record) = 0;

  virtual uint32_t GetCurrentLinkLength() { return 0; }
  virtual uint32_t GetLinkLength(const SearchNode& record, const SearchNode* parent) = 0;
  virtual uint32_t GetDistanceToPoint(const SearchNode& record, const geoPoint& p) = 0;
  virtual bool GetPartialLength(const Attachment&, const Attachment&, uint32_t*) { return false; }
  virtual bool GetAttachmentLength(const Attachment&, bool, bool, uint32_t*) { return false; }
  virtual bool GetLinkName(const SearchNode& record, const SearchNode* parent, std::string* text) = 0;
  virtual bool GetAttachmentName(const Attachment& a, std::string* text) = 0;
  virtual bool GetLinkClass(const SearchNode& record, const SearchNode* parent, uint8_t* classByte) = 0;
  virtual bool GetAttachmentClass(const Attachment& a, uint8_t* classByte) = 0;
  virtual bool GetAttachmentLinkInfo(const Attachment&, LinkOutput*) { return false; }
  virtual const LinkOutput& GetCurrentLinkOutput() const { return current_; }

  virtual uint32_t GetParentNodeId(const SearchNode*) { return 0; }
  virtual uint32_t GetNodeIdAtPoint(const geoPoint&) { return 0; }
  virtual uint32_t GetNodeIdOfKey(uint32_t) { return 0; }
  virtual uint32_t GetParentNodeId2(const SearchNode*) { return 0; }
  virtual uint32_t GetNodeId2AtPoint(const geoPoint&, uint8_t) { return 0; }
  virtual uint32_t GetNodeId2OfKey(uint32_t, uint8_t) { return 0; }

  virtual bool IsAttachmentClosed(const Attachment&) { return false; }
  virtual bool IsLinkUsable(const Attachment&) { return true; }
  virtual bool IsReverseUsable(const Attachment&) { return false; }
  virtual uint8_t GetUsableFlags(const Attachment& a) {
    return static_cast<uint8_t>((IsLinkUsable(a) ? 1 : 0) | (IsReverseUsable(a) ? 2 : 0));
  }
  virtual bool IsDegenerateAttachment(const Attachment&) { return false; }

  // The points between two stops attached to one link (or A to a link and B to its reverse link), in
  // the direction of travel from A to B, onto the array; false, adding nothing, when they are not on one
  // link or the link may not be travelled that way.
  virtual bool AddAttachmentShape(const Attachment&, const Attachment&, std::vector<geoPoint>*) { return false; }
  // The points of the attachment's link from one position on it to another (in either order): the first
  // position's point, the link's points between them, the second position's point.
  virtual bool AddPartialShape(const Attachment&, const LinkPosition&, const LinkPosition&, std::vector<geoPoint>*) {
    return false;
  }
  virtual bool AddNodePoint(uint32_t, std::vector<geoPoint>*) { return false; }
  virtual bool AddLinkShape(const SearchNode&, const SearchNode*, std::vector<geoPoint>*) { return false; }
  virtual geoPoint GetAttachmentPoint(const Attachment& a) { return {a.projX, a.projY}; }
  virtual bool GetLinkPoint(const Attachment&, uint32_t, geoPoint*) { return false; }
  virtual void SetSegmentCount(Attachment*) {}

  virtual bool FindNodeAtPoint(const geoPoint&, geoPoint*, uint32_t*) { return false; }
  virtual bool AttachPoint(const geoPoint& p, Attachment* out, uint32_t value) = 0;
  virtual void SetSkipClass15(int32_t) {}
  virtual bool IsDuplicatePosition(uint32_t) { return false; }
  virtual void CollectNodesInRect(uint32_t, uint32_t, uint32_t, uint32_t, std::vector<RectNode>* list) { list->clear(); }
  virtual void SetValueA(uint32_t v) { valueA_ = v; }
  virtual void SetValueB(uint32_t v) { valueB_ = v; }
  uint32_t ValueA() const { return valueA_; }
  uint32_t ValueB() const { return valueB_; }

 protected:
  uint8_t flagA_ = 1, flagB_ = 1;
  uint32_t status_ = 0;
  LinkOutput current_;
  uint32_t valueA_ = 0, valueB_ = 0;
};

class CFileNetwork : public CNetworkAccess {
 public:
  explicit CFileNetwork(RouteStateContainer* state);

  void SetMetres(bool metres) { metres_ = metres; }
  bool Metres() const { return metres_; }

  // Runs ApplyRoadEdits when the container marks its edits as changed; answers the node count.
  uint32_t PrepareNetwork(uint32_t* out) override;
  bool BeginLinks(const SearchNode& record, const SearchNode* parent) override;
  bool NextLink(LinkOutput* out) override;
  // Whether NextLink has passed over a link of the node since BeginLinks because the turn onto it is
  // refused (an arrival by another link might take it).
  bool TurnRefused() const { return turnRefused_; }
  std::optional<NodeRecord> GetRecordNode(const SearchNode& record) override;

  uint32_t GetCurrentLinkLength() override;
  uint32_t GetLinkLength(const SearchNode& record, const SearchNode* parent) override;
  uint32_t GetDistanceToPoint(const SearchNode& record, const geoPoint& p) override;
  bool GetPartialLength(const Attachment& a, const Attachment& b, uint32_t* out) override;
  bool GetAttachmentLength(const Attachment& a, bool reverse, bool towardEnd, uint32_t* out) override;
  bool GetLinkName(const SearchNode& record, const SearchNode* parent, std::string* text) override;
  bool GetAttachmentName(const Attachment& a, std::string* text) override;
  bool GetLinkClass(const SearchNode& record, const SearchNode* parent, uint8_t* classByte) override;
  bool GetAttachmentClass(const Attachment& a, uint8_t* classByte) override;
  bool GetAttachmentLinkInfo(const Attachment& a, LinkOutput* out) override;

  uint32_t GetParentNodeId(const SearchNode* parent) override;
  uint32_t GetNodeIdAtPoint(const geoPoint& p) override;
  uint32_t GetNodeIdOfKey(uint32_t key) override;
  uint32_t GetParentNodeId2(const SearchNode* parent) override;
  uint32_t GetNodeId2AtPoint(const geoPoint& p, uint8_t linkClassByte) override;
  uint32_t GetNodeId2OfKey(uint32_t key, uint8_t linkClassByte) override;

  bool IsAttachmentClosed(const Attachment& a) override;
  bool IsLinkUsable(const Attachment& a) override;
  bool IsReverseUsable(const Attachment& a) override;
  bool IsDegenerateAttachment(const Attachment& a) override;

  bool AddAttachmentShape(const Attachment& a, const Attachment& b, std::vector<geoPoint>* points) override;
  bool AddPartialShape(const Attachment& a, const LinkPosition& from, const LinkPosition& to,
                       std::vector<geoPoint>* points) override;
  bool AddNodePoint(uint32_t key, std::vector<geoPoint>* points) override;
  bool AddLinkShape(const SearchNode& record, const SearchNode* parent, std::vector<geoPoint>* points) override;
  geoPoint GetAttachmentPoint(const Attachment& a) override;
  bool GetLinkPoint(const Attachment& a, uint32_t i, geoPoint* out) override;
  void SetSegmentCount(Attachment* a) override;

  bool FindNodeAtPoint(const geoPoint& p, geoPoint* out, uint32_t* key) override;
  bool AttachPoint(const geoPoint& p, Attachment* out, uint32_t value) override;
  void SetSkipClass15(int32_t mode) override;
  bool IsDuplicatePosition(uint32_t node) override;
  void CollectNodesInRect(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, std::vector<RectNode>* list) override;

  // The stored link nearest p within maxMetres. Candidates are the stored nodes of the square of
  // maxMetres around p, nearest first; the links of at most `limit` of them are measured. Answers the
  // rank of the winning link's from-node among the candidates (below limit) with the link's from-node
  // and far node, or -1 when no examined link lies within maxMetres.
  int32_t NearestStoredLink(const geoPoint& p, uint32_t maxMetres, uint32_t limit, uint32_t* fromNode,
                            uint32_t* farNode);

  // Rebuilds the edit map from the container's road edits: each edit's point M is attached; an edit
  // more than 200 m from the network, or whose class differs from the link's, is passed over. The link
  // takes the A->B bits when its from-node is nearer A than B, else the B->A bits; its reverse link the
  // others.
  void ApplyRoadEdits();
  // The edit flag byte of a link (13 without an entry), and whether it has one.
  uint8_t EditFlags(uint32_t link, bool* hasEntry = nullptr) const;
  void ClearAttachments() { attachments_.clear(); }
  size_t AttachmentCount() const { return attachments_.size(); }

 private:
  CRoadNetwork& net();
  uint32_t Unit(uint32_t metres) const;
  uint32_t StoredLength(uint32_t units) const;
  uint32_t RecordLink(const SearchNode& record, const SearchNode* parent);
  bool LinkName(const geoPoint& from, const LinkRecord& l, std::string* text);
  std::vector<geoPoint> Polyline(uint32_t link, uint32_t* fromNode = nullptr);
  bool Project(const std::vector<geoPoint>& line, const geoPoint& p, uint32_t* index, uint32_t* atVertex,
               geoPoint* proj, uint32_t* metres);

  RouteStateContainer* state_;
  bool metres_ = false;
  // Iteration state (by value: nothing points into the store's caches).
  NodeRecord node_{};
  uint32_t nodeNumber_ = kNoNode;
  uint32_t first_ = 0;
  uint32_t count_ = 0;
  uint32_t cursor_ = 0;
  uint32_t parentNode_ = kNoNode;
  bool hasParent_ = false;
  bool turnRestricted_ = false;
  bool turnRefused_ = false;
  int inOctant_ = 0;
  uint8_t allowedSides_ = 0;
  uint32_t currentLink_ = kNoLink;
  NodeRecord currentFar_{};  // the far node of currentLink_
  std::unordered_map<uint32_t, uint8_t> editMap_;
  std::vector<Attachment> attachments_;
};

}  // namespace kelvarn
