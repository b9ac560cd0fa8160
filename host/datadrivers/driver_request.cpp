/*
 * Asks a wrapped driver for the records in a rectangle and turns them into the map's draw records.
 * RegisterDriverDrawing ties this to a map model: on each call its source takes the model's
 * current view, makes a rectangle of it with ViewRectangle and fetches with a filter shared by the
 * whole process.
 */
#include <host/datadrivers/driver_request.h>

#include <host/map/map_geometry.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace host {

int32_t FetchDriverRecords(const QuorvelFrameworkDataDriver* wrapper, const lumera::PackedRect& rect, HFILTER filter,
                           const ParameterSet* params, std::vector<map::DrawRecord>* out) {
  // Emptied before any return, so a failure never leaves records of an earlier fetch.
  out->clear();
  QuorvelDataDriverProtocol* driver = nullptr;
  if (wrapper == nullptr) return QVDD_E_NO_DRIVER;
  if (int32_t code = wrapper->DriverOrError(&driver); code != 0) return code;

  // The driver writes into these buffers through the slots, so they must outlive the request, up
  // to EndRequest.
  char texts[kRequestTextSlots][kRequestTextBytes] = {};
  QuorvelTextSlot slots[kRequestTextSlots];
  for (int32_t i = 0; i < kRequestTextSlots; ++i) slots[i] = QuorvelTextSlot{0, kRequestTextBytes, texts[i]};
  std::vector<lumera::PackedPoint> points(kRequestPointPlaces);
  lumera::PackedPointAdapter adapter(kRequestPointPlaces, points.data());
  QuorvelMapRecord record;
  QuorvelRequest request;
  request.output = &record;
  request.kind = QVDD_KIND_REGION;
  request.x1 = rect.x1;
  request.y1 = rect.y1;
  request.x2 = rect.x2;
  request.y2 = rect.y2;

  int32_t begun = driver->BeginRequest(&request, filter, params);
  if (begun != 0) {
    // A request kept by a refused Begin is forgotten; one that someone else has open is left alone.
    if (begun != QVDD_E_ALREADY_OPEN) driver->EndRequest(0);
    return begun;
  }
  while (true) {
    // The record is set up afresh for each fetch, because the driver fills in its counts and one
    // record must not inherit those of the last.
    record.texts = slots;
    record.textCount = 0;
    record.textSlots = kRequestTextSlots;
    record.points = &adapter;
    record.pointCount = 0;
    record.pointPlaces = static_cast<int32_t>(kRequestPointPlaces);
    // Any non-zero answer ends the loop; the records gathered so far are kept and the result is 0.
    if (driver->FetchNext(0) != 0) break;
    map::DrawRecord r;
    r.id = record.key;
    r.feature = record.featureCode;
    // The length is bounded because a text that fills its slot may have no terminator.
    if (record.textCount > 0) r.label.assign(texts[0], ::strnlen(texts[0], kRequestTextBytes));
    // The driver's count is held to the buffer's size, so the copy cannot run past the points.
    int32_t n = std::clamp<int32_t>(record.pointCount, 0, static_cast<int32_t>(kRequestPointPlaces));
    r.points.assign(points.begin(), points.begin() + n);
    out->push_back(std::move(r));
  }
  driver->EndRequest(0);
  return 0;
}

HFILTER EverythingFilter() {
  static HFILTER filter = 0;
  static std::once_flag once;
  // call_once makes the first caller build the filter while others wait; it is then kept for the
  // life of the process.
  std::call_once(once, [] {
    filter = FilterCreate(QVFC_KIND_INCLUDE);
    FilterAdd(filter, 0);
  });
  return filter;
}

lumera::PackedRect ViewRectangle(const map::ViewState& view) {
  constexpr int64_t kWorldWidth = 0xB4000000LL;  // 360 degrees
  std::array<map::WidePoint, 4> corners = map::ViewCorners(view);
  int64_t x1 = corners[0].x, x2 = corners[0].x, y1 = corners[0].y, y2 = corners[0].y;
  for (const map::WidePoint& p : corners) {
    x1 = std::min(x1, p.x);
    x2 = std::max(x2, p.x);
    y1 = std::min(y1, p.y);
    y2 = std::max(y2, p.y);
  }
  y1 = std::clamp<int64_t>(y1, lumera::kNorthPoleY, lumera::kSouthPoleY);
  y2 = std::clamp<int64_t>(y2, lumera::kNorthPoleY, lumera::kSouthPoleY);
  const int64_t west = lumera::kWorldMinX, east = lumera::kWorldMaxX;
  // A view as wide as the world, or past both edges, takes the full width. Past one edge, only
  // that side is moved round, leaving x1 greater than x2: a view from 10 degrees before the west
  // edge to 10 after it becomes west + 350 to west + 10.
  if (x2 - x1 >= kWorldWidth || (x1 < west && x2 > east)) {
    x1 = west;
    x2 = east;
  } else if (x1 < west) {
    x1 += kWorldWidth;
  } else if (x2 > east) {
    x2 -= kWorldWidth;
  }
  return {static_cast<uint32_t>(x1), static_cast<uint32_t>(y1), static_cast<uint32_t>(x2), static_cast<uint32_t>(y2)};
}

void RegisterDriverDrawing(map::MapModel& model, SHORT cookie, QuorvelFrameworkDataDriver* wrapper) {
  plat::ComPtr<IUnknown> held(wrapper == nullptr ? nullptr : static_cast<IQuorvelFramework_DataDriver*>(wrapper));
  map::MapModel* m = &model;
  // The captured held reference keeps the wrapper alive as long as the source exists, while the
  // model is captured by plain address and must stay where it is. The fetch result is ignored,
  // since a failure leaves the list empty and draws nothing.
  model.highlights(cookie).source = [m, wrapper, held] {
    std::vector<map::DrawRecord> records;
    FetchDriverRecords(wrapper, ViewRectangle(m->primary()), EverythingFilter(), nullptr, &records);
    return records;
  };
}

}  // namespace host
