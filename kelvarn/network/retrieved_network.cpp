#include <kelvarn/link_network.h>

#include <algorithm>
#include <cstring>

#include <kelvarn/geometry.h>
#include <kelvarn/link_overlay.h>
#include <kelvarn/route_state.h>
#include <lumera/packed_points.h>
#include <qvparam/qvparam.h>
#include <typelibs/host/data_driver.h>

namespace kelvarn {

namespace {
constexpr uint32_t kRoadGroup = 0x11070000;
constexpr int32_t kPointPlaces = 8192;
constexpr int32_t kTextSlots = 10;
constexpr int32_t kTextBytes = 256;
constexpr uint32_t kDriverOneWayClassBit = 0x10000000;
constexpr double kKmPerMile = 1.609344;

// The retrieval parameters every query carries.
const int32_t kOne = 1;
const int32_t kZero = 0;

bool Inside(const geoPoint& p, const uint32_t area[4]) {
  return p.x >= area[0] && p.x <= area[2] && p.y >= area[1] && p.y <= area[3];
}

// A flag byte for the link stored the other way round: bits 0 and 1 swap, and so do the turn pairs.
uint8_t ReversedDirection(uint8_t f) {
  return static_cast<uint8_t>((f & 1) << 1 | (f & 2) >> 1 | (f & 0x0C) << 2 | (f & 0x30) >> 2 | (f & 0xC0));
}
}  // namespace

// Where the roads of one retrieval go: into the link store, or to a road callback.
struct CRetrievedNetwork::Sink {
  CRetrievedNetwork* network = nullptr;  // slot 3
  RoadCallback* callback = nullptr;      // slot 4
  CLinkOverlay* overlay = nullptr;       // slot 5
  int32_t speedMode = 0;
  uint32_t count = 0;
  uint32_t cap = kRetrievalRoadCap;
};

CRetrievedNetwork::CRetrievedNetwork(RouteStateContainer* state) : CLinkNetwork(state) {}

// The filter held now is destroyed, whoever made it; the own one too when it is not the one held, so
// it never leaks. A handle already destroyed elsewhere (the other retrieved network held the same one)
// is stale by then, and destroying it again does nothing.
CRetrievedNetwork::~CRetrievedNetwork() {
  if (filter_ != 0) FilterDestroy(filter_);
  if (ownFilter_ > 0 && ownFilter_ != filter_) FilterDestroy(ownFilter_);
}

// Destroys nothing: the previous handle may have been handed out (GetRoadFilter, old) and be set again.
void CRetrievedNetwork::SetRoadFilter(HFILTER filter, HFILTER* old) {
  if (old != nullptr) *old = filter_;
  filter_ = filter;
}

uint32_t CRetrievedNetwork::PrepareNetwork(const geoPoint& c1, const geoPoint& c2, uint32_t* status) {
  Sink sink;
  sink.network = this;
  uint32_t st = 0;
  bool ok = Retrieve(c1, c2, sink, &st);
  if (status != nullptr) *status = st;
  if (!ok) {
    Clear();
    return 0;
  }
  SortIndexes();
  ApplyRoadEdits();
  return LinkCount();
}

bool CRetrievedNetwork::RetrieveArea(const geoPoint& c1, const geoPoint& c2, RoadCallback* callback) {
  if (callback == nullptr) return false;
  Sink sink;
  sink.callback = callback;
  sink.cap = UINT32_MAX;  // the road callback is handed every road
  uint32_t st = 0;
  return Retrieve(c1, c2, sink, &st);
}

bool CRetrievedNetwork::AddRoadsToOverlay(const geoPoint& c1, const geoPoint& c2, CLinkOverlay* overlay,
                                          int32_t speedMode) {
  if (overlay == nullptr) return false;
  Sink sink;
  sink.overlay = overlay;
  sink.speedMode = speedMode;
  uint32_t st = 0;
  return Retrieve(c1, c2, sink, &st);
}

bool CRetrievedNetwork::Retrieve(const geoPoint& c1, const geoPoint& c2, Sink& sink, uint32_t* status) {
  RouteStateContainer* st = state();
  // Set-up on first use: the road filter, the point buffer and the text buffers. No filter set (or 0
  // set) means the own filter of the road group, made once.
  if (filter_ == 0) {
    if (ownFilter_ <= 0) {
      ownFilter_ = FilterCreate(QVFC_KIND_INCLUDE);
      if (ownFilter_ > 0) FilterAdd(ownFilter_, kRoadGroup);
    }
    filter_ = ownFilter_;
  }
  if (pointBuffer_.empty()) pointBuffer_.assign(size_t{kPointPlaces} * 16, 0);
  if (textBuffers_.empty()) textBuffers_.assign(kTextSlots, std::vector<char>(kTextBytes, 0));

  ParameterSet params;
  params.Set("QVS.DataDriver.Vector.BlockRetrieval", paramFromPtr(&kOne));
  params.Set("QVS.DataDriver.Vector.DoNotParseName", paramFromPtr(&kZero));
  params.Set("QVS.DataDriver.Vector.IncludeOneWay", paramFromPtr(&kZero));
  params.Set("QVS.DataDriver.Vector.Clip", 0);
  Clear();
  featuresRead_ = 0;
  area_[0] = std::min(c1.x, c2.x);
  area_[1] = std::min(c1.y, c2.y);
  area_[2] = std::max(c1.x, c2.x);
  area_[3] = std::max(c1.y, c2.y);
  status_ = 0;
  *status = 0;
  if (st == nullptr) return true;

  std::unique_ptr<lumera::PointArrayAdapter> adapter;
  if (format_ == 4) {
    adapter = std::make_unique<lumera::DegreePointAdapter>(kPointPlaces, reinterpret_cast<lumera::DoublePair*>(pointBuffer_.data()));
  } else if (format_ == 5) {
    adapter = std::make_unique<lumera::RadianPointAdapter>(kPointPlaces, reinterpret_cast<lumera::DoublePair*>(pointBuffer_.data()));
  } else {
    adapter = std::make_unique<lumera::PackedPointAdapter>(kPointPlaces, reinterpret_cast<lumera::PackedPoint*>(pointBuffer_.data()));
  }
  QuorvelTextSlot slots[kTextSlots];
  QuorvelAttributeEntry attributes[4];

  for (QuorvelDataDriverProtocol* driver : st->drivers()) {
    QuorvelMapRecord record;
    QuorvelRequest request;
    request.output = &record;
    request.kind = QVDD_KIND_REGION;
    request.x1 = area_[0];
    request.y1 = area_[1];
    request.x2 = area_[2];
    request.y2 = area_[3];
    int32_t begun = driver->BeginRequest(&request, filter_, &params);
    if (begun != 0) {
      // A request that found nothing stays stored in the driver until it is ended.
      if (begun == QVDD_E_NOTHING) driver->EndRequest(0);
      continue;
    }
    for (;;) {
      for (int32_t i = 0; i < kTextSlots; ++i) {
        textBuffers_[static_cast<size_t>(i)][0] = '\0';
        slots[i] = {0, kTextBytes, textBuffers_[static_cast<size_t>(i)].data()};
      }
      record = QuorvelMapRecord{};
      record.texts = slots;
      record.textSlots = kTextSlots;
      record.points = adapter.get();
      record.pointPlaces = kPointPlaces;
      record.attributes = attributes;
      record.attributePlaces = 4;
      if (driver->FetchNext(0) != 0) break;
      ++featuresRead_;
      uint8_t cls = 0;
      if (!st->features().GetFeatureRoadClass(record.featureCode, &cls) || cls == 0) continue;
      // A driver's count is never trusted past the buffer; a road needs two points.
      int32_t n = std::min({record.pointCount, record.pointPlaces, kPointPlaces});
      if (n < 2) continue;
      auto point = [&](int32_t i) {
        lumera::PackedPoint p = adapter->GetPacked(static_cast<uint32_t>(i));
        return geoPoint{p.x, p.y};
      };
      RetrievedRoad road;
      road.a = point(0);
      road.b = point(n - 1);
      road.shape.reserve(static_cast<size_t>(n - 2));
      for (int32_t i = 1; i < n - 1; ++i) road.shape.push_back(point(i));
      if (record.textCount > 0 && record.texts != nullptr && record.texts[0].text != nullptr && record.texts[0].length > 0) {
        const char* t = record.texts[0].text;
        road.name.assign(t, strnlen(t, static_cast<size_t>(record.texts[0].length)));
      }
      road.direction = kTwoWayDirection;
      if (!road.name.empty() && road.name[0] == '!') {
        road.name.erase(0, 1);
        road.direction = kOneWayDirection;
      }
      if (road.name.empty() && record.featureCode == kRampFeatureCode) road.name = "Ramp";
      road.classByte = cls;
      road.flags = cls | ((record.flags & QVDD_FLAG_ONE_WAY) ? kDriverOneWayClassBit : 0);
      if ((record.flags & QVDD_FLAG_LEVELS) != 0 && record.attributes != nullptr) {
        int32_t used = std::min(record.attributeCount, record.attributePlaces);
        for (int32_t i = 0; i < used; ++i) {
          if (record.attributes[i].kind == QVDD_ATTRIBUTE_LEVELS) {
            road.levelA = record.attributes[i].bytes[0];
            road.levelB = record.attributes[i].bytes[1];
            break;
          }
        }
      }
      // The link store and the overlay stop past the road cap; the road callback takes every road.
      if (++sink.count > sink.cap) {
        status_ = kStatusTooManyRoads;
        *status = kStatusTooManyRoads;
        driver->EndRequest(0);
        return false;
      }
      if (sink.network != nullptr) {
        AddLink(ToNetLink(std::move(road)));
      } else if (sink.overlay != nullptr) {
        double speed = sink.speedMode == 1 ? st->speeds().RowForType(cls).speed * kKmPerMile : 1.0;
        sink.overlay->AddRoad(road, speed);
      } else {
        sink.callback->Road(road, static_cast<double>(st->speeds().RowForType(cls).speed));
      }
    }
    driver->EndRequest(0);
  }
  return true;
}

void CRetrievedNetwork::ApplyRoadEdits() {
  RouteStateContainer* st = state();
  if (st == nullptr) return;
  for (const RoadEdit& e : st->edits().edits()) {
    geoPoint a{e.ax, e.ay}, b{e.bx, e.by};
    if (!Inside(a, area_) && !Inside(b, area_)) continue;
    uint8_t flags = static_cast<uint8_t>(e.flags);
    for (uint32_t i : LinksEndingAt(a, true)) {
      if (SameEndPoint(Link(i)->b, b)) MutableLink(i)->direction = flags;
    }
    // A link stored from B to A takes the edit's bits for its own direction.
    for (uint32_t i : LinksEndingAt(b, true)) {
      if (SameEndPoint(Link(i)->b, a)) MutableLink(i)->direction = ReversedDirection(flags);
    }
  }
}

}  // namespace kelvarn
