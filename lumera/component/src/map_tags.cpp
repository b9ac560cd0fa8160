// The result MapTags (codes 6, 7, 19-22): tags on the host map that mark found places, one per result,
// held in the component's annotation object; the MapTag layer shows them for editing. After every
// change of the tags the host's annotation list is told to redraw (slot 27 with 0).
#include <lumera/component/lumera_component.h>

#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <sarnex/sarnex.h>
#include <toolkit/map/map_tag.h>

#include <algorithm>

namespace lumera {

namespace {

// Each tag lives twice: as a record in m_mapTags and as an object in m_mapObject, matched by the
// pair id1 and id2. Adding and deleting must keep the two in step. UpdateMapTagCounts copies the
// object's count into the state and, when no tag is left, ends edit mode, which in turn destroys
// the editing layer through UpdateMapTagDisplay. Records also hold the result item, which serves
// to detect duplicates and to read the labels again.
void RedrawAnnotations() {
  if (auto* list = toolkit::MapAnnotationService()) list->Redraw(0);
}

bool InWorldWindow(const PackedPoint& p) {
  return p.x >= kWorldMinX && p.x <= kWorldMaxX && p.y >= kNorthPoleY && p.y <= kSouthPoleY;
}

std::vector<geoPoint> Ring(const std::vector<PackedPoint>& points) {
  std::vector<geoPoint> ring;
  ring.reserve(points.size());
  for (const PackedPoint& p : points) ring.push_back(geoPoint{p.x, p.y});
  return ring;
}

}  // namespace

void CLumeraComponent::SetMapTagEditMode(bool on) {
  m_state.MapTagEditMode = on ? 1 : 0;
  UpdateMapTagDisplay();
}

// In edit mode the layer is built again on every call, so calling this twice is a rebuild and not
// a no-op.
void CLumeraComponent::UpdateMapTagDisplay() {
  if (m_state.MapTagEditMode)
    m_mapTagLayer.Recreate(m_mapObject);
  else if (m_mapTagLayer.layer())
    m_mapTagLayer.DestroyLayer();
}

void CLumeraComponent::ShowResultMapTags(bool show) {
  if (show)
    m_mapObject.Show();
  else
    m_mapObject.Hide();
  UpdateMapTagCounts();
}

// Edit mode is ended before the selection is counted, so the layer is not asked for a count just
// after it was destroyed. Outside edit mode the selected count keeps its last value.
void CLumeraComponent::UpdateMapTagCounts() {
  m_state.MapTagCount = m_mapObject.GetObjectCount();
  if (m_state.MapTagCount == 0 && m_state.MapTagEditMode) SetMapTagEditMode(false);
  if (m_state.MapTagEditMode) m_state.MapTagSelectedCount = m_mapTagLayer.GetSelectedCount();
}

// MapTagCount and the edit mode stay as they are here until UpdateMapTagCounts runs.
void CLumeraComponent::DeleteAllMapTags() {
  m_mapTags.clear();
  m_mapObject.ClearObjects(true);
  RedrawAnnotations();
}

// The layer deletes the objects first; the records to drop are then found by asking which objects
// no longer exist. In the other order every object would still exist and no record would go.
void CLumeraComponent::DeleteSelectedMapTags() {
  m_mapTagLayer.DeleteSelected();
  std::erase_if(m_mapTags, [&](const std::unique_ptr<toolkit::MapTagRecord>& tag) {
    return !m_mapObject.ObjectExists(static_cast<LONG>(tag->id1), static_cast<LONG>(tag->id2));
  });
  RedrawAnnotations();
}

// Both ids must match a record, or nothing is changed and false comes back. The object itself is
// deleted by id2 alone. Deleting the last tag also ends edit mode, through UpdateMapTagCounts.
bool CLumeraComponent::DeleteMapTag(uint32_t id1, uint32_t id2) {
  auto it = std::find_if(m_mapTags.begin(), m_mapTags.end(),
                         [&](const auto& tag) { return tag->id1 == id1 && tag->id2 == id2; });
  if (it == m_mapTags.end()) return false;
  m_mapObject.DeleteObject(static_cast<LONG>(id2));
  m_mapTags.erase(it);
  RedrawAnnotations();
  UpdateMapTagCounts();
  RefreshPanes(0);
  return true;
}

// The return value tells whether automatic tags are switched on, not whether a tag was made; that
// is in *added. With automatic tags on and an item already tagged, the result is true with *added
// 0.
bool CLumeraComponent::AddMapTag(IUnknown* itemValue, const PackedPoint& given, int32_t mode, bool callerFlag,
                                 bool testOnly, int32_t* added) {
  *added = 0;
  const bool automatic = m_state.AutoMapTagsState != 0;
  // 1.
  plat::ComPtr<IQuorvelFramework_ResultItem> item;
  if (!itemValue || FAILED(itemValue->QueryInterface(IID_IQuorvelFramework_ResultItem, item.put_void())) || !item)
    return automatic;
  // With callerFlag set, the item need not report a position of its own; the given point is used
  // as it is.
  if (!callerFlag) {
    SHORT has = 0;
    if (FAILED(item->HasPosition(&has)) || has == 0) return automatic;
  }
  // 2.
  std::string name, detail;
  ResultTexts(itemValue, mode, &name, &detail);
  PackedPoint point = given;
  // 3. A result whose area comes in parts (of any kind with an area query) gets its tag inside the area.
  std::vector<InfoItem> parts;
  if (QueryAreaParts(item.get(), &parts)) {
    bool inside = false;
    const InfoItem* largest = nullptr;
    double largestArea = -1;
    for (const InfoItem& part : parts) {
      // Fewer than three points enclose no area, so such a part neither contains the point nor
      // competes for largest.
      if (part.points.size() < 3) continue;
      const std::vector<geoPoint> ring = Ring(part.points);
      if (geoPtInPoly(geoPoint{point.x, point.y}, ring.data(), static_cast<int32_t>(ring.size()), -0.01)) inside = true;
      const double area = geoArea(ring.data(), static_cast<int32_t>(ring.size()), GEO_KILOMETERS);
      // The start value of -1 lets a part of area 0 still be picked when there is no bigger one.
      if (area > largestArea) {
        largestArea = area;
        largest = &part;
      }
    }
    // The given point stays if it lies in at least one part. Otherwise the largest part supplies
    // the point: with parts of 12 and 30 square kilometres, the second ring is used. If no tag
    // point is found in it, or it falls outside the world window, the given point is kept.
    if (!inside && largest) {
      const std::vector<geoPoint> ring = Ring(largest->points);
      geoPoint tag{0, 0};
      if (polyTagPoint(ring.data(), static_cast<int32_t>(ring.size()), &tag) && InWorldWindow({tag.x, tag.y}))
        point = PackedPoint{tag.x, tag.y};
    }
  }
  // 4.
  const bool tagged = std::any_of(m_mapTags.begin(), m_mapTags.end(),
                                  [&](const auto& tag) { return tag->item.get() == itemValue; });
  // An item counts as tagged when a record holds the same interface pointer. testOnly stops here,
  // before any object is made.
  if (!InWorldWindow(point) || !automatic || testOnly || tagged) return automatic;
  toolkit::MapTagRecord record = m_mapObject.AddTagObject(static_cast<LONG>(point.y), static_cast<LONG>(point.x),
                                                          name.c_str(), detail.empty() ? nullptr : detail.c_str());
  // Two zero ids mean that no object was made, so no record may be stored.
  if (record.id1 == 0 && record.id2 == 0) return automatic;
  auto tag = std::make_unique<toolkit::MapTagRecord>(std::move(record));
  tag->item = plat::ComPtr<IUnknown>(itemValue);
  tag->label1 = name;
  tag->label2 = detail;
  LONG resultType = 0;
  // The flag marks the tags that ReformatMapTags handles; if the type cannot be read it is 0.
  tag->item_flag = SUCCEEDED(item->GetResultType(&resultType)) && resultType == 7 ? 1 : 0;
  tag->x = point.x;
  tag->y = point.y;
  m_mapTags.push_back(std::move(tag));
  RedrawAnnotations();
  *added = 1;
  return automatic;
}

// Works in two passes over the tags with item_flag 1: the host first reformats their items as one
// set, then the texts are read again and written to both record and object. The order matters,
// since texts read earlier would still have the old format. If the set cannot be created, the
// second pass still runs.
void CLumeraComponent::ReformatMapTags() {
  if (m_mapTags.empty()) return;
  plat::ComPtr<IQuorvelFramework_ItemSet> set;
  if (SUCCEEDED(CoCreateInstance(CLSID_QuorvelFrameworkItemSet, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IQuorvelFramework_ItemSet, set.put_void())) &&
      set) {
    for (const auto& tag : m_mapTags)
      if (tag->item_flag == 1 && tag->item) set->AddItem(tag->item.get());
    if (auto* results = svc<IQuorvelFramework_HostService9>(kSvcHostService9)) results->ReformatResults(set.get());
  }
  for (const auto& tag : m_mapTags) {
    if (tag->item_flag != 1 || !tag->item) continue;
    std::string name, detail;
    ResultTexts(tag->item.get(), 0, &name, &detail);
    tag->label1 = name;
    tag->label2 = detail;
    m_mapObject.SetTagLabels(tag->id1, tag->id2, name.c_str(), detail.c_str());
  }
  RedrawAnnotations();
}

}  // namespace lumera
