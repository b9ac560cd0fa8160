// CLinkNetwork: a network of links held in memory (each a polyline with its own name, class, travel
// permissions and levels; links meet where their end points are equal), and CRetrievedNetwork, which
// fills one from the roads the host's data drivers deliver for a rectangle.
//
// Search records over a link network: key = link index, tag = entry side (1 entered at A and travelled
// A to B, 2 entered at B). The record's exit point is B for tag 1, A for tag 2.
//
// Direction byte of a link: bit 0 travel A to B allowed, bit 1 B to A; bits 2 and 3 the turn sides
// allowed when leaving at B after travelling from A, bits 4 and 5 when leaving at A after travelling
// from B (the first bit of each pair side 1, the second side 2).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <kelvarn/geometry.h>
#include <kelvarn/network_access.h>
#include <qvfc/qvfc.h>

class QuorvelDataDriverProtocol;

namespace kelvarn {

class CLinkOverlay;

inline constexpr uint8_t kTwoWayDirection = 63;
inline constexpr uint8_t kOneWayDirection = 13;  // A to B, both turn sides when leaving at B
inline constexpr uint32_t kRampFeatureCode = 0x11070CB0;
inline constexpr uint32_t kRetrievalRoadCap = 30000;
inline constexpr uint32_t kStatusTooManyRoads = 23;

struct NetLink {
  geoPoint a{}, b{};
  std::vector<geoPoint> shape;  // intermediate points from A toward B
  std::string name;
  uint8_t classByte = 0;
  uint8_t direction = kTwoWayDirection;
  uint32_t levelA = 0, levelB = 0;

  uint32_t PointCount() const { return static_cast<uint32_t>(shape.size()) + 2; }
  // Point i: 0 is A, shape size + 1 is B.
  geoPoint Point(uint32_t i) const { return i == 0 ? a : i <= shape.size() ? shape[i - 1] : b; }
};

// The state of ProjectOntoLink across the links of one attachment.
struct Projection {
  geoPoint p{};
  bool classAware = false;
  uint8_t bestClass = 15;
  uint32_t bestDistance = 10000000;
  uint32_t bestLink = kNoLink;
  uint32_t atVertex = 0;
  uint32_t index = 0;  // vertex index, or segment index (1 = points 0 and 1)
  geoPoint projected{};
};

// Whether distance d improves on the best b, by the classes of the best so far and of this link.
bool BetterDistance(bool classAware, uint8_t bestClass, uint8_t linkClass, uint32_t d, uint32_t b);
// Projects ctx.p onto the link; updates the best in ctx. True on an exact hit (distance 0).
bool ProjectOntoLink(Projection* ctx, const NetLink& link, uint32_t linkIndex);

// A link's latitude range (radians, north and south) and the allowance for its segments' poleward
// bend, for the cheap latitude bound of AttachPointToAll; polar when the link reaches past 85 degrees.
struct LatitudeBox {
  double north = 0, south = 0, bend = 0;
  bool polar = false;
  bool known = false;
};

class CLinkNetwork : public CNetworkAccess {
 public:
  explicit CLinkNetwork(RouteStateContainer* state);

  // The link store. AddLink appends; SortIndexes must run before the neighbour and point lookups.
  void Clear();
  uint32_t AddLink(NetLink link);
  void SortIndexes();
  uint32_t LinkCount() const { return static_cast<uint32_t>(links_.size()); }
  const NetLink* Link(uint32_t i) const { return i < links_.size() ? &links_[i] : nullptr; }
  // A link handed out for change has its length measured again on the next LinkLength.
  NetLink* MutableLink(uint32_t i) {
    if (i >= links_.size()) return nullptr;
    lengths_[i] = kUnmeasured;
    surfaceAt_[i] = kUnmeasured;
    latitudeBoxes_[i] = LatitudeBox{};
    return &links_[i];
  }
  const std::vector<Attachment>& Attachments() const { return attachments_; }
  void ClearAttachments() { attachments_.clear(); }

  // 1 forward (from the start), 0 backward.
  void SetSearchDirection(int forward) { forward_ = forward != 0; }
  bool Forward() const { return forward_; }

  uint32_t PrepareNetwork(uint32_t* out) override;
  bool BeginLinks(const SearchNode& record, const SearchNode* parent) override;
  bool NextLink(LinkOutput* out) override;
  // Whether the last BeginLinks refused a link at the junction for the turn onto it (its turn sides
  // or the class-1/5 junction rule): an arrival by another link might take it.
  bool TurnRefused() const { return turnRefused_; }
  std::optional<NodeRecord> GetRecordNode(const SearchNode& record) override;
  geoPoint EntryPoint(const SearchNode& record) const;
  bool IsRaisedPoint(const geoPoint& p) const;

  uint32_t GetCurrentLinkLength() override;
  uint32_t GetLinkLength(const SearchNode& record, const SearchNode* parent) override;
  // Whole metres of the link (the sum of its truncated segment distances), measured once per link.
  uint32_t LinkLength(uint32_t link) const;
  bool GetPartialLength(const Attachment& a, const Attachment& b, uint32_t* out) override;
  // towardEnd: from the attachment to B, else to A; reverse is not used on a link network.
  bool GetAttachmentLength(const Attachment& a, bool reverse, bool towardEnd, uint32_t* out) override;
  uint32_t GetDistanceToPoint(const SearchNode& record, const geoPoint& p) override;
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

  bool AddLinkShape(const SearchNode& record, const SearchNode* parent, std::vector<geoPoint>* points) override;
  bool GetLinkPoint(const Attachment& a, uint32_t i, geoPoint* out) override;
  void SetSegmentCount(Attachment* a) override;

  bool FindNodeAtPoint(const geoPoint& p, geoPoint* out, uint32_t* key) override;
  bool AttachPoint(const geoPoint& p, Attachment* out, uint32_t value) override;
  // The link with ends p1 and p2 in either order (the first in index order), or false.
  bool FindLinkBetween(const geoPoint& p1, const geoPoint& p2, uint32_t* link) const;
  // Attachments of p to the links at the smallest distance (ties included), closed links skipped, at
  // most max; none when that distance is beyond the container's link distance limit.
  uint32_t AttachPointToAll(const geoPoint& p, std::vector<Attachment>* out, uint32_t max);
  // Links whose end (A when atA, else B) is at p (every x at a pole), in index order, into *out (its
  // memory reused).
  void LinksEndingAt(const geoPoint& p, bool atA, std::vector<uint32_t>* out) const;

 protected:
  struct EndEntry {
    uint32_t x, y, link;
  };
  RouteStateContainer* state() { return state_; }
  // Links whose end (A when atA, else B) is at p, in index order.
  std::vector<uint32_t> LinksEndingAt(const geoPoint& p, bool atA) const;

 private:
  bool Candidate(const NetLink& l, uint32_t lIndex, uint8_t lTag, uint32_t kIndex, uint8_t side,
                 const geoPoint& junction);
  bool StoreOpen();
  Attachment MakeAttachment(const Projection& ctx, uint32_t value) const;

  RouteStateContainer* state_;
  std::vector<NetLink> links_;
  static constexpr uint64_t kUnmeasured = UINT64_MAX;
  mutable std::vector<uint64_t> lengths_;  // per link: LinkLength's answer, or kUnmeasured
  // Per link: its surface points and segment length bounds for AttachPointToAll, made on first use
  // (surfaceAt_ the link's place in the two lists, or kUnmeasured).
  void LinkSurface(uint32_t link, const SurfacePoint** points, const double** lengths) const;
  mutable std::vector<uint64_t> surfaceAt_;
  std::vector<LatitudeBox> latitudeBoxes_;  // per link: its part of AttachPointToAll's latitude bound
  mutable std::vector<SurfacePoint> surfacePoints_;
  mutable std::vector<double> segmentBounds_;
  // The end indexes are put in order on the first lookup after SortIndexes (the first pendingSort_
  // entries of each, 0 for none waiting): a network only walked link by link never sorts them.
  void SortPendingIndexes() const;
  mutable std::vector<EndEntry> aIndex_, bIndex_;
  mutable size_t pendingSort_ = 0;
  static void SortEnds(std::vector<EndEntry>* index, size_t n, std::vector<EndEntry>* spare);
  mutable std::vector<EndEntry> sortSpare_;
  // Per end index, made by its sort: an open-addressing table from a point to the first entry of its
  // run (place + 1, 0 for an empty slot), used while it covers the whole index (no link added since).
  static constexpr size_t kNoDirectory = SIZE_MAX;
  struct Directory {
    std::vector<uint32_t> slots;
    size_t covers = kNoDirectory;  // the index size it was made for, kNoDirectory when none
    size_t Slot(uint32_t x, uint32_t y) const;
    void Build(const std::vector<EndEntry>& index);
    const EndEntry* Find(const std::vector<EndEntry>& index, const geoPoint& p) const;
  };
  mutable Directory aDirectory_, bDirectory_;
  std::vector<LinkOutput> neighbours_;
  std::vector<uint32_t> ending_;  // BeginLinks' links at the junction
  size_t cursor_ = 0;
  bool turnRefused_ = false;
  uint32_t currentLink_ = kNoLink;
  std::vector<Attachment> attachments_;
  bool forward_ = true;
};

// A road as the retrieval hands it to a road callback.
struct RetrievedRoad {
  geoPoint a{}, b{};
  std::vector<geoPoint> shape;
  std::string name;
  uint8_t classByte = 0;
  uint32_t flags = 0;  // the class value: the class, and bit 28 when the driver flags the road one-way
  uint8_t direction = kTwoWayDirection;
  uint32_t levelA = 0, levelB = 0;
};

// The link of a retrieved road, as the link store keeps it.
inline NetLink ToNetLink(RetrievedRoad road) {
  NetLink link;
  link.a = road.a;
  link.b = road.b;
  link.shape = std::move(road.shape);
  link.name = std::move(road.name);
  link.classByte = road.classByte;
  link.direction = road.direction;
  link.levelA = road.levelA;
  link.levelB = road.levelB;
  return link;
}

class RoadCallback {
 public:
  virtual ~RoadCallback() = default;
  virtual void Road(const RetrievedRoad& road, double speed) = 0;
};

class CRetrievedNetwork : public CLinkNetwork {
 public:
  explicit CRetrievedNetwork(RouteStateContainer* state);
  ~CRetrievedNetwork() override;
  CRetrievedNetwork(const CRetrievedNetwork&) = delete;
  CRetrievedNetwork& operator=(const CRetrievedNetwork&) = delete;

  using CLinkNetwork::PrepareNetwork;
  // Retrieves the roads of the rectangle of the two corners into the link store, sorts the indexes,
  // applies the road edits of the area; answers the link count (0 with status 23 past 30000 roads).
  uint32_t PrepareNetwork(const geoPoint& c1, const geoPoint& c2, uint32_t* status);
  // Retrieves the roads of the rectangle and hands every one of them to the callback (no road cap:
  // the callback keeps what it is given); false without a callback.
  bool RetrieveArea(const geoPoint& c1, const geoPoint& c2, RoadCallback* callback);
  // Retrieves the roads of the rectangle and adds each to the overlay (AddLink: one-way when the
  // direction code, the low 2 bits of the direction byte, is 1 or 2), with speed value 1.0 in speed
  // mode 0 and the class's speed in km/h in speed mode 1. False without an overlay, or past 30000 roads
  // (status 23; the roads up to there stay added).
  bool AddRoadsToOverlay(const geoPoint& c1, const geoPoint& c2, CLinkOverlay* overlay, int32_t speedMode);
  using CNetworkAccess::AddRoadsToOverlay;

  // The road filter (a qvfc handle). A supplied filter is used instead of the own one, made on first
  // use; 0 means the own one again. Setting destroys nothing; the destructor destroys the filter held
  // then, and the own one.
  void SetRoadFilter(HFILTER filter, HFILTER* old);
  HFILTER GetRoadFilter() const { return filter_; }
  // Buffer format of the points the drivers write: 4 degrees, 5 radians, anything else packed.
  void SetPointFormat(int32_t format) { format_ = format; }

  // The rectangle of the last retrieval (x1, y1, x2, y2).
  bool RetrievedArea(const geoPoint& c1, const geoPoint& c2) const {
    return area_[0] == std::min(c1.x, c2.x) && area_[1] == std::min(c1.y, c2.y) && area_[2] == std::max(c1.x, c2.x) &&
           area_[3] == std::max(c1.y, c2.y);
  }

  // Test hook: features read from the drivers in the last retrieval (with or without a class).
  uint32_t FeaturesRead() const { return featuresRead_; }

 private:
  struct Sink;
  bool Retrieve(const geoPoint& c1, const geoPoint& c2, Sink& sink, uint32_t* status);
  void ApplyRoadEdits();

  HFILTER filter_ = 0;     // the filter retrievals use; 0 until the first one or after 0 is set
  HFILTER ownFilter_ = 0;  // the road-group filter made on first need, kept until destruction
  int32_t format_ = 0;
  std::vector<unsigned char> pointBuffer_;
  std::vector<std::vector<char>> textBuffers_;
  uint32_t area_[4] = {0, 0, 0, 0};
  uint32_t featuresRead_ = 0;
};

}  // namespace kelvarn
