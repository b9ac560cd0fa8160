// Points of interest within a radius of one or more origins, asked of the host's data sources.
#include <wendle/wendle.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// The borders belong to the world.
bool InWorld(const geoPoint& p) {
  return p.x >= GEO_WORLD_MIN_X && p.x <= GEO_WORLD_MAX_X && p.y >= GEO_WORLD_MIN_Y && p.y <= GEO_WORLD_MAX_Y;
}

// Halving in double avoids the overflow that a + b could have in 32 bits. The added 0.5 rounds a
// half upwards: 10 and 13 give 12.
uint32_t Centre1(uint32_t a, uint32_t b) {
  if (a == b) return a;
  return static_cast<uint32_t>(static_cast<double>(a) * 0.5 + static_cast<double>(b) * 0.5 + 0.5);
}

// The pieces of a search rectangle inside the world range: one, or two when it crosses +-180 degrees
// (x1 > x2 after wrapping).
void SplitAtAntimeridian(const geoRect& r, std::vector<geoRect>& out) {
  geoRect a = r;
  // The y values are sorted, but the x values must not be: x1 > x2 is the sign that the box
  // crosses the antimeridian.
  a.p1.y = std::clamp(std::min(r.p1.y, r.p2.y), GEO_WORLD_MIN_Y, GEO_WORLD_MAX_Y);
  a.p2.y = std::clamp(std::max(r.p1.y, r.p2.y), GEO_WORLD_MIN_Y, GEO_WORLD_MAX_Y);
  a.p1.x = std::clamp(r.p1.x, GEO_WORLD_MIN_X, GEO_WORLD_MAX_X);
  a.p2.x = std::clamp(r.p2.x, GEO_WORLD_MIN_X, GEO_WORLD_MAX_X);
  if (a.p1.x <= a.p2.x) {
    out.push_back(a);
    return;
  }
  // The crossing box becomes one piece from x1 to the eastern edge and one from the western edge
  // to x2.
  geoRect east = a;
  east.p2.x = GEO_WORLD_MAX_X;
  geoRect west = a;
  west.p1.x = GEO_WORLD_MIN_X;
  out.push_back(east);
  out.push_back(west);
}

int32_t Refuse(CString& error, const char* text) {
  error = text;
  return -1;
}

}  // namespace

geoPoint WDLRectCentre(const geoRect& r) {
  return geoPoint{Centre1(r.p1.x, r.p2.x), Centre1(r.p1.y, r.p2.y)};
}

// Asks each source about the boxes around the origins, then narrows the answers to the true radius
// and the filters. Refused arguments return -1 with a text in `error`; otherwise the result is the
// number of candidates.
int32_t WendleRegionQuery(const CArray<WDLRegionSource*, WDLRegionSource*>& sources, int32_t maxCandidates,
                          CArray<geoRect, geoRect&>& searchRects, double radiusKm, HFILTER include,
                          HFILTER exclude, const CArray<WDLPOIInfo, WDLPOIInfo&>& origins,
                          CArray<WDLPOIInfo, WDLPOIInfo&>& candidates, CString& error,
                          WDLRegionProgress progress, void* progressData, int32_t sortByDistance,
                          int32_t unique, const CArray<geoPoint, geoPoint&>* corridor) {
  // The outputs are cleared before the arguments are checked, so a refused call leaves no old
  // results behind.
  searchRects.RemoveAll();
  candidates.RemoveAll();
  error.Empty();
  if (!std::isfinite(radiusKm) || radiusKm <= 0.0) return Refuse(error, "The search radius must be above 0.");
  if (maxCandidates < 1) return Refuse(error, "The candidate limit must be at least 1.");
  if (corridor) return Refuse(error, "Corridor region queries are not supported.");
  if (sources.GetSize() == 0) return Refuse(error, "There is no data source for the region query.");
  std::vector<geoPoint> centres;
  for (int i = 0; i < origins.GetSize(); ++i) {
    const geoPoint c = WDLRectCentre(origins[i].rect);
    if (InWorld(c)) centres.push_back(c);
  }
  if (centres.empty()) return Refuse(error, "The region query has no valid origin.");

  std::vector<geoRect> pieces;
  for (const geoPoint& c : centres) {
    geoRect box{};
    // An origin whose box cannot be made adds no search rectangle, but it stays in `centres` and
    // still counts for the distances below.
    if (geoPointMBR(c, radiusKm, &box, 0) != 0) continue;
    SplitAtAntimeridian(box, pieces);
  }
  for (geoRect& piece : pieces) searchRects.Add(piece);

  std::vector<WDLPOIInfo> found;
  const int32_t total = static_cast<int32_t>(pieces.size()) * sources.GetSize();
  int32_t done = 0;
  int32_t failures = 0;
  CString firstFailure;
  bool stopped = false;
  for (const geoRect& piece : pieces) {
    for (int s = 0; s < sources.GetSize() && !stopped; ++s) {
      WDLRegionSource* source = sources[s];
      CArray<WDLPOIInfo, WDLPOIInfo&> answer;
      CString sourceError;
      // A null source counts as a failed one, so `done` still reaches `total`.
      const int32_t status = source ? source->QueryRegion(piece, include, answer, sourceError) : -1;
      if (status < 0) {
        if (failures++ == 0) firstFailure = sourceError.IsEmpty() ? CString("Region query failed.") : sourceError;
      } else {
        for (int k = 0; k < answer.GetSize(); ++k) found.push_back(answer[k]);
      }
      ++done;
      // A nonzero answer from the callback stops the search; what was found so far is still
      // filtered and returned.
      if (progress && progress(progressData, done, total) != 0) stopped = true;
    }
    if (stopped) break;
  }
  // Single failures are passed over. Only if every query made has failed is the first message
  // reported, and the result is then 0, not -1.
  if (done > 0 && failures == done) error = firstFailure;

  std::vector<WDLPOIInfo> kept;
  for (WDLPOIInfo& poi : found) {
    const geoPoint c = WDLRectCentre(poi.rect);
    if (!InWorld(c)) continue;
    double best = -1.0;
    const geoPoint* from = nullptr;
    for (const geoPoint& o : centres) {
      const double d = geoDistance(o, c);
      if (from == nullptr || d < best) best = d, from = &o;
    }
    // The corners of a box lie outside the circle, so the distance to the nearest origin decides.
    // The negated form also drops a NaN distance, which would upset the sort.
    if (!(best <= radiusKm)) continue;
    if (include != 0 && FilterCompare(include, poi.featureCode) == 0) continue;
    if (exclude != 0 && FilterCompare(exclude, poi.featureCode) != 0) continue;
    poi.distance = best;
    poi.bearing = geoBearing(*from, c, 1);
    kept.push_back(std::move(poi));
  }
  if (unique) {
    std::vector<WDLPOIInfo> single;
    std::unordered_map<uint32_t, size_t> slot;
    for (WDLPOIInfo& poi : kept) {
      // Overlapping boxes can return the same place twice. The map holds the index of each id in
      // `single`; a later copy replaces the first only if it is nearer and takes over its
      // position.
      const auto [at, isNew] = slot.emplace(poi.id, single.size());
      if (isNew) single.push_back(std::move(poi));
      else if (poi.distance < single[at->second].distance) single[at->second] = std::move(poi);
    }
    kept = std::move(single);
  }
  if (sortByDistance) {
    std::stable_sort(kept.begin(), kept.end(), [](const WDLPOIInfo& a, const WDLPOIInfo& b) {
      // Name and then id settle equal distances, so the order there does not depend on which
      // source answered first.
      if (a.distance != b.distance) return a.distance < b.distance;
      const int byName = a.name.Compare(b.name);
      if (byName != 0) return byName < 0;
      return a.id < b.id;
    });
  }
  // The limit comes last, so after sorting it keeps the nearest places; without sorting it keeps
  // the first ones found.
  if (static_cast<int32_t>(kept.size()) > maxCandidates) kept.resize(static_cast<size_t>(maxCandidates));
  for (WDLPOIInfo& poi : kept) candidates.Add(poi);
  return candidates.GetSize();
}
