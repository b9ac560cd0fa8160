// CRoadOverlay: the routing component's overlay of added points and polylines, as C++ methods with the
// outcomes of the component's overlay interface (HRESULT codes; the COM face forwards to them). Points
// are (x, y) pairs of packed 32-bit coordinates; points added here carry the third value 0.
//
// The overlay starts empty with next id 1; LoadArea replaces its links (the roads of a rectangle,
// retrieved through the road callback) and empties its items, next id 0. Ids are never reused between
// two loads. Costs are travel times in the unit of the retrieved network's speed values.
#pragma once

#include <cstdint>
#include <vector>

#include <kelvarn/link_network.h>
#include <kelvarn/link_overlay.h>
#include <plat/base/hresult.h>
#include <sarnex/sarnex.h>

namespace kelvarn {

class CRoadOverlay {
 public:
  // network: the retrieved network the roads come from (the engine's second, so that an overlay path
  // held in the first stays untouched); null when the component has no road network.
  explicit CRoadOverlay(CRetrievedNetwork* network);

  // E_FAIL for a null rectangle; S_OK and nothing without a road network. Otherwise the roads of the
  // rectangle. A failed retrieval (more than 30000 roads) leaves no links and no items: E_FAIL.
  HRESULT LoadArea(const geoRect* rect);
  // pairs: count (x, y) pairs. E_POINTER for a null id; E_FAIL for null pairs or a count below 1.
  HRESULT AddPolyline(const uint32_t* pairs, int32_t count, uint32_t* id);
  // pair: one (x, y) pair. E_POINTER for a null id; E_FAIL for a null pair.
  HRESULT AddPoint(const uint32_t* pair, uint32_t* id);
  // An id no item has is ignored: S_OK.
  HRESULT Remove(uint32_t id);
  // Removes every item; the links and the next id stay.
  HRESULT Clear();
  // Update of every item, in list order, against the position; E_FAIL for a null pair.
  HRESULT UpdateAll(const uint32_t* pair);
  // E_FAIL for a null pair; an id no item has changes nothing.
  HRESULT Update(uint32_t id, const uint32_t* pair);
  // E_POINTER for a null out; the number of the item's points; an id no item has leaves *count as it is.
  HRESULT GetPointCount(uint32_t id, int32_t* count);
  // E_POINTER for a null out; *points receives the item's points (an id no item has leaves it as it is).
  // The caller writes at most as many as it has room for.
  HRESULT GetPoints(uint32_t id, std::vector<geoPoint>* points);

  const CLinkOverlay& overlay() const { return overlay_; }

 private:
  // Hands each retrieved road to the overlay (CLinkOverlay::AddRoad).
  struct Loader : RoadCallback {
    CLinkOverlay* overlay = nullptr;
    void Road(const RetrievedRoad& road, double speed) override;
  };

  CRetrievedNetwork* network_;
  CLinkOverlay overlay_;
};

}  // namespace kelvarn
