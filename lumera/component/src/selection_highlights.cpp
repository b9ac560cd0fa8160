// Selection highlights (codes 27 and 28): the outlines of the results the panes selected, drawn on the
// host map as records of the component's own data driver. Each change of the drawing table is followed
// by a redraw request to the host (ResultHost slot 4).
//
// Record layout in the driver's table (the host's map record): word 0 the record kind 12, word 1 the
// feature code, word 2 reserved 0, word 3 the record id (0x2000000 + a running serial), word 4 the
// request word; a label goes into text slot 0 with id 1 and the record is added with kind 1 ("has a
// label"), else kind 0.
#include <lumera/component/lumera_component.h>

#include <plat/com/bstr.h>
#include <qvfc/qvfc.h>
#include <sarnex/sarnex.h>

#include <algorithm>
#include <cstring>

namespace lumera {

namespace {

constexpr uint32_t kRoadWithSecondList = 0x11101412;
constexpr uint32_t kRoad = 0x11101411;
constexpr uint32_t kShape = 0x11101432;
constexpr uint32_t kSinglePoint = 0x08860C60;
constexpr uint32_t kSinglePointWidth = 2000;
constexpr uint32_t kSinglePointHeight = 200000;

bool InWorldWindow(const PackedPoint& p) {
  return p.x >= kWorldMinX && p.x <= kWorldMaxX && p.y >= kNorthPoleY && p.y <= kSouthPoleY;
}

// The label: the text up to the first "|", at most 255 bytes.
std::string LabelOf(const std::string& name) {
  std::string label = name.substr(0, name.find('|'));
  if (label.size() > 255) label.resize(255);
  return label;
}

// The area-part query of a type code, 0 when the type has none.
LONG AreaQueryKind(uint32_t type) {
  switch (type) {
    case 0x08813010: return 1;
    case 0x08813030: return 3;
    case 0x08813040: return 6;
    case 0x08813061: return 7;
    case 0x088130A0: case 0x088130A1: case 0x088130A2: return 10;
    default: return 0;
  }
}

}  // namespace

void CLumeraComponent::AddDrawingRecord(const DrawingRecord& r) {
  QuorvelMapRecord record;
  record.key = kDrawingRecordKind;
  record.featureCode = r.featureCode;
  record.values[0] = 0;
  record.values[1] = r.id;
  record.values[2] = r.requestWord;
  char label[256] = {};
  QuorvelTextSlot slot{1, static_cast<int32_t>(sizeof label), label};
  if (!r.label.empty()) {
    std::memcpy(label, r.label.data(), std::min<size_t>(r.label.size(), sizeof label - 1));
    record.texts = &slot;
    record.textCount = 1;
    record.textSlots = 1;
  }
  std::vector<PackedPoint> points;
  points.reserve(std::min<size_t>(r.points.size(), StoredMapRecord::kPointPlaces));
  for (const PackedPoint& p : r.points) {
    if (points.size() >= StoredMapRecord::kPointPlaces) break;
    if (InWorldWindow(p)) points.push_back(p);
  }
  PackedPointAdapter adapter(static_cast<uint32_t>(points.size()), points.data());
  record.points = &adapter;
  record.pointCount = static_cast<int32_t>(points.size());
  record.pointPlaces = static_cast<int32_t>(points.size());
  m_searchDataDriver.AddRecord(record, r.label.empty() ? 0 : 1);
}

void CLumeraComponent::RedrawDrawingLayer() {
  if (!m_framework) return;
  plat::ComPtr<IQuorvelFramework_ResultHost> host;
  toolkit::FindFrameworkService(IID_IQuorvelFramework_ResultHost, m_componentCookie, m_framework, host.put());
  if (host) host->RedrawComponentLayer(m_componentCookie);
}

void CLumeraComponent::ClearSelectionHighlights() {
  if (!m_highlightsShown) return;
  m_searchDataDriver.ClearRecords();
  RedrawDrawingLayer();
  m_highlightsShown = false;
}

// Code 28 with redraw; without (the reset of the settings and the component's end) the table is only
// emptied.
void CLumeraComponent::ClearHighlights(bool redraw) {
  if (redraw) {
    ClearSelectionHighlights();
    return;
  }
  if (m_highlightsShown) m_searchDataDriver.ClearRecords();
  m_highlightsShown = false;
}

bool CLumeraComponent::HighlightWindowOpen(int32_t magnification, int32_t minMag, int32_t maxMag) const {
  return magnification >= minMag && magnification <= maxMag;
}

void CLumeraComponent::ApplySelectionHighlights() {
  std::vector<IUnknown*>& pending = m_selections;
  const bool anyPending = std::any_of(pending.begin(), pending.end(), [](IUnknown* p) { return p != nullptr; });
  // 1.
  if (!anyPending && !m_highlightsShown) {
    RedrawDrawingLayer();
    return;
  }
  // 2.
  ClearSelectionHighlights();
  // 3.
  int32_t magnification = 0, pair[2] = {0, 0};
  const bool haveMag = GetMapMagnification(&magnification, pair);
  const int32_t minMag = m_state.m_nMinHighlightMag, maxMag = m_state.m_nMaxHighlightMag;
  if (haveMag && HighlightWindowOpen(magnification, minMag, maxMag)) {
    // 4. Each record's window is adjusted afresh from the component's limits.
    for (IUnknown* entry : pending) {
      if (!entry) continue;
      plat::ComPtr<IQuorvelFramework_ResultItem> item;
      if (FAILED(entry->QueryInterface(IID_IQuorvelFramework_ResultItem, item.put_void())) || !item) continue;
      int32_t lo = minMag, hi = maxMag;
      Bstr country, subdivision;
      if (SUCCEEDED(item->GetRegionCodes(country.put(), subdivision.put())) && !country.empty()) {
        const std::string region = country.ToString() + subdivision.ToString();
        if (auto it = m_regionMinMag.find(region); it != m_regionMinMag.end() && it->second >= 0 && it->second <= 31 &&
                                                    it->second > lo)
          lo = it->second;
        if (auto it = m_regionMaxMag.find(region); it != m_regionMaxMag.end() && it->second >= 0 && it->second <= 31 &&
                                                    it->second < hi)
          hi = it->second;
      }
      if (HighlightWindowOpen(magnification, lo, hi)) BuildOutline(item.get(), std::string());
    }
    m_highlightsShown = true;
  }
  // 5. Every entry's reference (taken by the pane when it added it) is released.
  for (IUnknown*& entry : pending) {
    if (entry) entry->Release();
    entry = nullptr;
  }
  m_highlightsShown = m_highlightsShown || m_searchDataDriver.records().size() > 0;
  // 6.
  RedrawDrawingLayer();
}

bool CLumeraComponent::QueryAreaParts(IQuorvelFramework_ResultItem* item, std::vector<InfoItem>* parts) {
  parts->clear();
  LONG typeCode = 0;
  if (FAILED(item->GetTypeCode(&typeCode))) return false;
  const LONG kind = AreaQueryKind(static_cast<uint32_t>(typeCode));
  if (kind == 0) return false;
  std::string key;
  Bstr first, second;
  LONG number = 0;
  switch (kind) {
    case 1:
      if (SUCCEEDED(item->GetKeyText(0, first.put()))) key = first.ToString();
      break;
    case 3:
    case 10:
      if (SUCCEEDED(item->GetKeyText(0, first.put())) && SUCCEEDED(item->GetKeyText(1, second.put())))
        key = first.ToString() + second.ToString();
      break;
    case 6:
      if (SUCCEEDED(item->GetKeyText(0, first.put())) && SUCCEEDED(item->GetKeyNumber(&number)) && !first.empty())
        key = first.ToString() + std::to_string(number);
      break;
    case 7:
      if (auto* results = svc<IQuorvelFramework_HostService9>(kSvcHostService9))
        if (SUCCEEDED(results->GetFieldText(0, item, first.put()))) key = first.ToString();
      break;
  }
  return !key.empty() && QueryResultInfo(kind, key, parts);
}

void CLumeraComponent::BuildOutline(IQuorvelFramework_ResultItem* item, const std::string& label) {
  // 1. A record the host cannot describe is skipped.
  LONG typeCode = 0;
  if (FAILED(item->GetTypeCode(&typeCode))) return;
  const uint32_t type = static_cast<uint32_t>(typeCode);
  std::vector<DrawingRecord> records;
  // 6. Area parts.
  std::vector<InfoItem> parts;
  if (QueryAreaParts(item, &parts)) {
    for (InfoItem& part : parts) {
      DrawingRecord r;
      r.featureCode = kShape;
      r.requestWord = 2;
      r.label = LabelOf(part.name);
      r.points = std::move(part.points);
      records.push_back(std::move(r));
    }
  }
  if (records.empty()) {
    // 2. The geometry.
    auto readList = [&](LONG list, std::vector<PackedPoint>* out) {
      LONG count = 0;
      if (FAILED(item->GetShapeCount(list, &count)) || count <= 0) return;
      out->reserve(static_cast<size_t>(std::min<LONG>(count, StoredMapRecord::kPointPlaces)));
      for (LONG i = 0; i < count; ++i) {
        QvMapPoint p{0, 0};
        if (SUCCEEDED(item->GetShapePoint(list, i, &p))) out->push_back(PackedPoint{p.x, p.y});
      }
    };
    std::vector<PackedPoint> shape, secondList;
    readList(0, &shape);
    readList(1, &secondList);
    bool frame = false;
    if (shape.empty()) {
      QvMapRect rect{0, 0, 0, 0};
      if (FAILED(item->GetRect(&rect))) return;
      const uint32_t west = std::min(rect.x1, rect.x2), east = std::max(rect.x1, rect.x2);
      const uint32_t north = std::min(rect.y1, rect.y2), south = std::max(rect.y1, rect.y2);
      if (east - west == kSinglePointWidth && south - north == kSinglePointHeight) {
        // 3. No host service gives an object's extent at a point: the point stays a point.
        shape.push_back(PackedPoint{CentreOfValues(west, east), CentreOfValues(north, south)});
      } else {
        shape = {{west, north}, {east, north}, {east, south}, {west, south}, {west, north}};
        frame = true;
      }
    }
    // 4. and 5.
    const bool road = m_categoryFilter && FilterCompare(m_categoryFilter, type) != 0;
    const bool lineShape = shape.size() >= 2;
    DrawingRecord r;
    r.requestWord = static_cast<uint32_t>(type);
    r.label = label;
    if (road && !secondList.empty() && lineShape)
      r.featureCode = kRoadWithSecondList;
    else if (road)
      r.featureCode = kRoad;
    else if (lineShape)
      r.featureCode = kShape;
    else
      r.featureCode = kSinglePoint;
    if (frame) r.featureCode = m_state.m_nFrameFC;
    const bool withSecond = r.featureCode == kRoadWithSecondList;
    r.points = std::move(shape);
    // The second point list: a road record with the same label and request word. Both records are
    // moved into the list, their points never copied.
    DrawingRecord second;
    if (withSecond) {
      second.featureCode = kRoad;
      second.requestWord = r.requestWord;
      second.label = r.label;
      second.points = std::move(secondList);
    }
    records.push_back(std::move(r));
    if (withSecond) records.push_back(std::move(second));
  }
  // 8. The search region: a record is drawn when one of its points lies inside the region's polygon.
  std::vector<geoPoint> ring;
  ring.reserve(m_highlightRegion.size());
  for (const PackedPoint& p : m_highlightRegion) ring.push_back(geoPoint{p.x, p.y});
  for (DrawingRecord& r : records) {
    if (!ring.empty()) {
      // A negative tolerance counts points within 10 m outside the boundary as inside.
      const bool inside = std::any_of(r.points.begin(), r.points.end(), [&](const PackedPoint& p) {
        return geoPtInPoly(geoPoint{p.x, p.y}, ring.data(), static_cast<int32_t>(ring.size()), -0.01) != 0;
      });
      if (!inside) continue;
    }
    // 9.
    r.id = kDrawingIdBase + m_highlightSerial++;
    AddDrawingRecord(r);
  }
}

}  // namespace lumera
