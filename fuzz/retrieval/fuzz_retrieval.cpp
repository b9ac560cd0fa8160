// Arbitrary feature streams through the host's data-driver protocol into a road retrieval and a
// short-leg search, and the same roads through the retrieval into an overlay of added points (its
// refresh, costs to nodes, ways, reversal) and into the component-side overlay: point counts from 0 to
// 9000 (also counts larger than the points delivered), odd names, unknown codes, levels, one-ways and a
// road edit. Nothing may crash, hang or misbehave.
//
// Input: two stop offsets (4 bytes), an edit selector (1 byte), then records of
//   code selector, flags, level 1, level 2, name length, name bytes, point count (u16), points as
//   (dx, dy) byte pairs;
// points the input does not hold continue the last direction, so short inputs still make long roads.
#include <cstdint>
#include <string>
#include <vector>

#include <cmath>

#include <kelvarn/link_overlay.h>
#include <kelvarn/local_search.h>
#include <kelvarn/road_overlay.h>
#include <kelvarn/route_state.h>
#include <lumera/packed_points.h>
#include <roaddata/fake_road_driver.h>

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  bool More() const { return at < n; }
  uint8_t U8() { return at < n ? p[at++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
};

constexpr uint32_t kCodes[] = {0x11070C40, 0x11070410, 0x11070420, 0x11070CB0, 0x11070CA0, 0x11071C10,
                               0x11070810, 0x12345678, 0, 0xFFFFFFFF};
constexpr uint32_t kUnit = 1u << 12;  // about 50 m

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  lumera::PackedPoint base = lumera::PackDegrees({8.0, 47.0});
  geoPoint from{base.x + in.U8() * kUnit, base.y + in.U8() * kUnit};
  geoPoint to{base.x + in.U8() * kUnit, base.y + in.U8() * kUnit};
  uint8_t editSelector = in.U8();
  std::vector<roaddata::ServedFeature> features;
  bool reportFull = false;
  while (in.More() && features.size() < 200) {
    roaddata::ServedFeature f;
    f.code = kCodes[in.U8() % (sizeof kCodes / sizeof kCodes[0])];
    uint8_t flags = in.U8();
    f.oneWay = (flags & 1) != 0;
    f.hasLevels = (flags & 2) != 0;
    reportFull = reportFull || (flags & 4) != 0;
    f.level1 = in.U8();
    f.level2 = in.U8();
    uint8_t nameLength = in.U8();
    for (uint8_t i = 0; i < nameLength; ++i) f.name.push_back(static_cast<char>(in.U8()));
    uint32_t count = in.U16() % 9001;
    geoPoint p{base.x + in.U8() * kUnit, base.y + in.U8() * kUnit};
    int32_t dx = 1, dy = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (in.More()) {
        dx = static_cast<int8_t>(in.U8());
        dy = static_cast<int8_t>(in.U8());
      }
      f.points.push_back(p);
      p.x += static_cast<uint32_t>(dx * 256);
      p.y += static_cast<uint32_t>(dy * 256);
    }
    features.push_back(std::move(f));
  }
  roaddata::FakeRoadDriver driver;
  driver.Serve(std::move(features));
  driver.ReportFullPointCount(reportFull);

  kelvarn::RouteStateContainer state;
  state.AddDriver(&driver);
  if (editSelector & 1) {
    kelvarn::RoadEdit e;
    e.ax = from.x, e.ay = from.y, e.bx = to.x, e.by = to.y;
    e.mx = from.x / 2 + to.x / 2, e.my = from.y / 2 + to.y / 2;
    e.flags = editSelector >> 1;
    e.featureCode = 0x11070C40;
    state.edits().AddRoadEdit(&e);
  }
  kelvarn::CRetrievedNetwork net(&state);
  kelvarn::CNetworkRecordCache store(4096);
  kelvarn::CLocalSearch search(&state, &net, &store);
  kelvarn::SearchLeg leg;
  leg.start = from;
  leg.end = to;
  leg.mode = editSelector % 4;
  if (search.RunSearch(&leg)) {
    for (const kelvarn::PathLink& l : search.Path()) {
      if (net.Link(l.link) == nullptr) __builtin_trap();
    }
  }

  // The overlay: the roads of a box holding every feature, the edit as a flagged segment, the first stop
  // added and asked for the second stop's node, then the same over reversed links.
  geoPoint c1{base.x - (1u << 22), base.y - (1u << 22)};
  geoPoint c2{base.x + (1u << 23), base.y + (1u << 23)};
  kelvarn::CLinkOverlay overlay;
  GP start{from.x, from.y, -1}, goal{to.x, to.y, -1};
  auto check = [&](int32_t item) {
    double cost = -1.0;
    int32_t link = -1;
    if (overlay.CostToNode(item, goal, &cost, &link) == 0) {
      if (!(cost >= 0.0 && cost < kelvarn::kOverlayNoCost) || link < 0 ||
          static_cast<size_t>(link) >= overlay.Links().size()) {
        __builtin_trap();
      }
      if (!overlay.Update(item, goal) || overlay.ItemPoints(item).empty()) __builtin_trap();
      for (const kelvarn::OverlayStep& s : overlay.ItemSteps(item)) {
        if (s.link < 0 || static_cast<size_t>(s.link) >= overlay.Links().size() || !(s.km >= 0.0)) __builtin_trap();
      }
    }
  };
  if (overlay.LoadArea(net, c1, c2, (editSelector & 2) != 0)) {
    overlay.ApplySegmentFlags(state.edits().edits());
    int32_t item = overlay.FindItem(overlay.AddPoint(start));
    check(item);
    overlay.AddItem({goal, start});
    overlay.ReverseLinks();
    overlay.Refresh();
    check(item);
  }
  kelvarn::CRoadOverlay component(&net);
  geoRect box{c1, c2};
  uint32_t id = 0;
  uint32_t pair[2] = {from.x, from.y}, position[2] = {to.x, to.y};
  if (component.LoadArea(&box) == S_OK && component.AddPoint(pair, &id) == S_OK) {
    component.UpdateAll(position);
    int32_t count = -1;
    std::vector<geoPoint> points;
    component.GetPointCount(id, &count);
    component.GetPoints(id, &points);
    if (count < 1 || static_cast<size_t>(count) != points.size()) __builtin_trap();
  }
  return 0;
}
