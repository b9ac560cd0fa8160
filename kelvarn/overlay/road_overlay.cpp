/*
 * Puts a road overlay behind HRESULT calls that check their pointers first. LoadArea fills the
 * overlay with the roads of a rectangle, while the other calls add, move, read and remove items
 * laid over them. Items are addressed by id, which is turned into an index on each call, and an id
 * that isn't found still returns S_OK.
 */
#include <kelvarn/road_overlay.h>

namespace kelvarn {

namespace {
GP Interface(const uint32_t* pair) { return GP{pair[0], pair[1], 0}; }
}  // namespace

CRoadOverlay::CRoadOverlay(CRetrievedNetwork* network) : network_(network) { overlay_.SetNextId(1); }

void CRoadOverlay::Loader::Road(const RetrievedRoad& road, double speed) { overlay->AddRoad(road, speed); }

HRESULT CRoadOverlay::LoadArea(const geoRect* rect) {
  if (rect == nullptr) return E_FAIL;
  if (network_ == nullptr) return S_OK;
  overlay_.Clear();
  Loader loader;
  loader.overlay = &overlay_;
  // The loader adds roads while the retrieval runs, so a failure can come after some are in; the
  // second Clear drops them.
  if (!network_->RetrieveArea(rect->p1, rect->p2, &loader)) {
    overlay_.Clear();
    return E_FAIL;
  }
  // Duplicates go first so that the rebuild works on the final set of links.
  overlay_.RemoveDuplicateLinks();
  overlay_.Rebuild();
  return S_OK;
}

// The count is in points, not values: pairs must hold 2 * count numbers, and the third point is
// read from pairs[4] and pairs[5].
HRESULT CRoadOverlay::AddPolyline(const uint32_t* pairs, int32_t count, uint32_t* id) {
  if (id == nullptr) return E_POINTER;
  if (pairs == nullptr || count < 1) return E_FAIL;
  std::vector<GP> points;
  points.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) points.push_back(Interface(pairs + 2 * static_cast<size_t>(i)));
  *id = overlay_.AddItem(points);
  overlay_.Refresh();
  return S_OK;
}

HRESULT CRoadOverlay::AddPoint(const uint32_t* pair, uint32_t* id) {
  if (id == nullptr) return E_POINTER;
  if (pair == nullptr) return E_FAIL;
  *id = overlay_.AddPoint(Interface(pair));
  return S_OK;
}

HRESULT CRoadOverlay::Remove(uint32_t id) {
  overlay_.RemoveItem(overlay_.FindItem(id));
  return S_OK;
}

HRESULT CRoadOverlay::Clear() {
  overlay_.ClearItems();
  return S_OK;
}

HRESULT CRoadOverlay::UpdateAll(const uint32_t* pair) {
  if (pair == nullptr) return E_FAIL;
  for (int32_t i = 0; i < overlay_.ItemCount(); ++i) overlay_.Update(i, Interface(pair));
  return S_OK;
}

HRESULT CRoadOverlay::Update(uint32_t id, const uint32_t* pair) {
  if (pair == nullptr) return E_FAIL;
  int32_t item = overlay_.FindItem(id);
  if (item >= 0) overlay_.Update(item, Interface(pair));
  return S_OK;
}

HRESULT CRoadOverlay::GetPointCount(uint32_t id, int32_t* count) {
  if (count == nullptr) return E_POINTER;
  int32_t item = overlay_.FindItem(id);
  // For an unknown id the count keeps whatever the caller had in it, so set it beforehand.
  if (item >= 0) *count = static_cast<int32_t>(overlay_.ItemPoints(item).size());
  return S_OK;
}

HRESULT CRoadOverlay::GetPoints(uint32_t id, std::vector<geoPoint>* points) {
  if (points == nullptr) return E_POINTER;
  int32_t item = overlay_.FindItem(id);
  // Returning before the clear leaves the caller's vector unchanged for an unknown id.
  if (item < 0) return S_OK;
  points->clear();
  for (const GP& p : overlay_.ItemPoints(item)) points->push_back(geoPoint{p.x, p.y});
  return S_OK;
}

}  // namespace kelvarn
