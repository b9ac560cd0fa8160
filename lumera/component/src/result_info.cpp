// The result-info layer (codes 29 and 30): the areas of a ZIP Code, asked of the host's result-info
// service (HostService11 slots 7-9) and, when ControlState m_nShowZIPForGoTo is on, drawn as records of
// the component's data driver. The same queries give the area parts of the selection highlights.
//
// Loading and clearing empty the whole drawing table, the selection highlights with it; the ids of the
// info records (0x2000000 + the key's number + the item index) may meet those of the highlights. Both
// only affect what is drawn.
#include <lumera/component/lumera_component.h>

#include <plat/com/bstr.h>

#include <cstdlib>

namespace lumera {

bool CLumeraComponent::QueryResultInfo(LONG kind, const std::string& key, std::vector<InfoItem>* items) {
  items->clear();
  auto* info = svc<IQuorvelFramework_HostService11>(kSvcHostService11);
  if (!info || key.empty()) return false;
  Bstr text(key);
  plat::ComPtr<IUnknown> query;
  LONG count = 0;
  if (FAILED(info->OpenInfoQuery(kind, text, query.put(), &count)) || count <= 0) return false;
  // The count comes from the host: the list grows as items arrive, not by the count up front.
  for (LONG i = 0; i < count; ++i) {
    LONG points = 0, value = 0;
    Bstr name;
    if (FAILED(info->GetInfoItem(query.get(), i, &points, &value, name.put()))) continue;
    InfoItem item;
    item.value = value;
    item.name = name.ToString();
    for (LONG k = 0; k < points; ++k) {
      QvMapPoint p{0, 0};
      if (FAILED(info->GetInfoPoint(query.get(), i, k, &p))) break;
      const PackedPoint packed{p.x, p.y};
      if (packed.x >= kWorldMinX && packed.x <= kWorldMaxX && packed.y >= kNorthPoleY && packed.y <= kSouthPoleY)
        item.points.push_back(packed);
      if (item.points.size() >= StoredMapRecord::kPointPlaces) break;
    }
    items->push_back(std::move(item));
  }
  return !items->empty();
}

void CLumeraComponent::ClearResultInfo() {
  m_searchDataDriver.ClearRecords();
  m_highlightsShown = false;
  m_infoKey.clear();
  m_infoItems.clear();
  RedrawDrawingLayer();
}

void CLumeraComponent::LoadResultInfo(const std::string& key) {
  // 1.
  if (key == m_infoKey) return;
  // 2.
  ClearResultInfo();
  // 3.
  if (key.empty()) return;
  m_infoKey = key;
  if (!QueryResultInfo(7, key, &m_infoItems)) return;
  // 6.
  const int32_t show = m_state.m_nShowZIPForGoTo;
  if (show == 0) return;
  const uint32_t number = static_cast<uint32_t>(std::strtoul(key.c_str(), nullptr, 10));
  for (size_t i = 0; i < m_infoItems.size(); ++i) {
    DrawingRecord r;
    r.featureCode = kDrawingAreaCode;
    r.id = kDrawingIdBase + number + static_cast<uint32_t>(i);
    r.requestWord = static_cast<uint32_t>(show);
    r.label = m_infoItems[i].name.substr(0, m_infoItems[i].name.find('|'));
    if (r.label.size() > 255) r.label.resize(255);
    r.points = m_infoItems[i].points;
    AddDrawingRecord(r);
  }
  RedrawDrawingLayer();
}

}  // namespace lumera
