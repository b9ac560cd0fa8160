/*
 * Answers map requests from features held in memory, in a cycle of begin, fetch and end. Serve
 * stores the features and builds a grid that maps cells to feature indexes; BeginRequest collects
 * the matching indexes from it, and each fetch copies one feature into the caller's output record.
 * The request is kept by pointer between begin and end, so the caller must keep it alive that
 * long. The matches are indexes into the feature list, so load or replace features only while no
 * request is open.
 */
#include <roaddata/fake_road_driver.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include <lumera/packed_points.h>
#include <netfiles/region.h>
#include <qvfc/qvfc.h>
#include <qvparam/qvparam.h>

namespace roaddata {

namespace {
constexpr int kCellShift = 17;  // grid cells of 1/64 degree

constexpr uint64_t kWideCells = 256;

// The row fills the upper 32 bits and the column the lower, so two cells cannot share a key.
uint64_t CellKey(uint32_t cx, uint32_t cy) { return (uint64_t{cy} << 32) | cx; }
}  // namespace

bool FakeRoadDriver::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = path + ": cannot be opened";
    return false;
  }
  // Read once into a string of the file's size (no growing buffer and copy out of it).
  std::string bytes;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0) {
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), size);
    // After a short read, cut the string to the bytes that arrived, so the parser sees no zero
    // padding at the end.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  }
  std::vector<netfiles::HostFeature> read;
  std::string why;
  if (!netfiles::ParseHostRoads(bytes, &read, &why)) {
    if (error != nullptr) *error = path + ": " + why;
    return false;
  }
  std::vector<ServedFeature> served;
  served.reserve(read.size());
  for (size_t i = 0; i < read.size(); ++i) {
    ServedFeature f;
    // Keys count from 1 in file order. The rectangle stays all zero here, which makes Serve
    // compute it from the points.
    f.key = static_cast<uint32_t>(i + 1);
    f.code = read[i].code;
    f.oneWay = (read[i].flags & 1) != 0;
    f.hasLevels = (read[i].flags & 2) != 0;
    f.level1 = read[i].level1;
    f.level2 = read[i].level2;
    f.name = std::move(read[i].name);
    f.points = std::move(read[i].points);
    served.push_back(std::move(f));
  }
  Serve(std::move(served));
  return true;
}

void FakeRoadDriver::Serve(std::vector<ServedFeature> features) {
  features_ = std::move(features);
  for (ServedFeature& f : features_) {
    if (f.points.empty() || (f.rect[0] | f.rect[1] | f.rect[2] | f.rect[3]) != 0) continue;
    f.rect[0] = f.rect[2] = f.points[0].x;
    f.rect[1] = f.rect[3] = f.points[0].y;
    for (const geoPoint& p : f.points) {
      f.rect[0] = std::min(f.rect[0], p.x);
      f.rect[1] = std::min(f.rect[1], p.y);
      f.rect[2] = std::max(f.rect[2], p.x);
      f.rect[3] = std::max(f.rect[3], p.y);
    }
  }
  BuildIndex();
}

// Counts the cells a rectangle touches, both ends included: x from 100000 to 300000 covers columns
// 0 to 2, so 3 columns. The corners must be in ascending order, or the unsigned subtraction wraps;
// both callers check this first.
static uint64_t CellSpan(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) {
  return (uint64_t{x2 >> kCellShift} - (x1 >> kCellShift) + 1) * (uint64_t{y2 >> kCellShift} - (y1 >> kCellShift) + 1);
}

void FakeRoadDriver::BuildIndex() {
  cells_.clear();
  wide_.clear();
  for (uint32_t i = 0; i < features_.size(); ++i) {
    const ServedFeature& f = features_[i];
    if (f.points.empty()) continue;
    if (f.rect[0] > f.rect[2] || f.rect[1] > f.rect[3]) continue;
    // A feature over many cells is tested at every request instead.
    if (CellSpan(f.rect[0], f.rect[1], f.rect[2], f.rect[3]) > kWideCells) {
      wide_.push_back(i);
      continue;
    }
    for (uint32_t cy = f.rect[1] >> kCellShift; cy <= f.rect[3] >> kCellShift; ++cy) {
      for (uint32_t cx = f.rect[0] >> kCellShift; cx <= f.rect[2] >> kCellShift; ++cx) {
        cells_[CellKey(cx, cy)].push_back(i);
      }
    }
  }
}

int32_t FakeRoadDriver::GetParameter(QuorvelDriverParam*) { return QVDD_E_PARAMETER; }
int32_t FakeRoadDriver::SetParameter(const QuorvelDriverParam*) { return QVDD_E_PARAMETER; }

int32_t FakeRoadDriver::GetName(char* buffer, int32_t size) {
  if (buffer == nullptr || size <= 0) return QVDD_E_NOT_SUPPORTED;
  // One byte is kept for the terminator, so a buffer of 4 receives "Roa" from "Roads".
  size_t n = std::min(name_.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, name_.data(), n);
  buffer[n] = '\0';
  return 0;
}

int32_t FakeRoadDriver::SetName(const char* text) {
  // A null text clears the name, and a longer text is cut to 511 bytes.
  name_ = text == nullptr ? std::string() : std::string(text, strnlen(text, 511));
  return 0;
}

int32_t FakeRoadDriver::BeginRequest(QuorvelRequest* request, int32_t filter, const ParameterSet* params) {
  // The order of these checks decides which code a caller sees when several apply: a null request
  // is reported even while the driver is disabled, and an open request before a wrong kind.
  if (request == nullptr) return QVDD_E_NO_REQUEST;
  if (flags_[0] == 0) return QVDD_E_DISABLED;
  if (active_) return QVDD_E_ALREADY_OPEN;
  if (refuse_) return QVDD_E_NOT_SUPPORTED;
  if (request->kind != QVDD_KIND_REGION) return QVDD_E_KIND;
  ++requests_;
  request_ = request;
  cursor_ = 0;
  matches_.clear();
  intptr_t v = 0;
  // The parameter carries the address of a 32-bit integer, not the number itself, so it is checked
  // for zero before it is read through.
  includeOneWay_ = params != nullptr && paramGet(params, "QVS.DataDriver.Vector.IncludeOneWay", &v) && v != 0 &&
                   *paramPtr<const int32_t>(v) != 0;
  uint32_t x1 = request->x1, y1 = request->y1, x2 = request->x2, y2 = request->y2;
  auto meets = [&](uint32_t i) {
    const ServedFeature& f = features_[i];
    if (f.points.empty() || f.rect[0] > x2 || f.rect[2] < x1 || f.rect[1] > y2 || f.rect[3] < y1) return;
    // Filter 0 admits every code; otherwise a comparison result of zero or less rejects the
    // feature.
    if (filter != 0 && FilterCompare(filter, f.code) <= 0) return;
    matches_.push_back(i);
  };
  if (x1 <= x2 && y1 <= y2) {
    // When the rectangle covers more cells than there are features, testing each feature is less
    // work than visiting the cells. Four cells and three features take this path.
    if (CellSpan(x1, y1, x2, y2) > features_.size()) {
      for (uint32_t i = 0; i < features_.size(); ++i) meets(i);
    } else {
      for (uint32_t i : wide_) meets(i);
      for (uint32_t cy = y1 >> kCellShift; cy <= y2 >> kCellShift; ++cy) {
        for (uint32_t cx = x1 >> kCellShift; cx <= x2 >> kCellShift; ++cx) {
          auto it = cells_.find(CellKey(cx, cy));
          if (it == cells_.end()) continue;
          for (uint32_t i : it->second) meets(i);
        }
      }
    }
    // The grid lists a feature once in every cell it touches, and the wide ones were added first.
    // Sorting restores file order and brings duplicates together, which unique needs to remove
    // them.
    std::sort(matches_.begin(), matches_.end());
    matches_.erase(std::unique(matches_.begin(), matches_.end()), matches_.end());
  }
  // A request that matches nothing still opens and returns 0; the first fetch then reports
  // QVDD_E_NOTHING. Only a driver without features refuses to open here.
  active_ = !features_.empty();
  return active_ ? 0 : QVDD_E_NOTHING;
}

void FakeRoadDriver::Deliver(const ServedFeature& f) {
  QuorvelMapRecord* out = request_->output;
  out->key = f.key;
  out->featureCode = f.code;
  std::copy(std::begin(f.values), std::end(f.values), out->values);
  std::copy(std::begin(f.rect), std::end(f.rect), out->rect);
  out->textCount = 0;
  if (out->texts != nullptr && out->textSlots > 0 && out->texts[0].length > 0 && out->texts[0].text != nullptr) {
    std::string text = (f.oneWay ? "!" : "") + f.name;
    size_t n = std::min(text.size(), static_cast<size_t>(out->texts[0].length - 1));
    std::memcpy(out->texts[0].text, text.data(), n);
    out->texts[0].text[n] = '\0';
    out->texts[0].id = 0;
    out->textCount = 1;
  }
  // Both the stated places and the array's own count limit the writes, so the smaller one wins.
  int32_t places = out->points == nullptr ? 0 : std::min<int32_t>(out->pointPlaces, static_cast<int32_t>(out->points->GetCount()));
  int32_t n = std::min(places, static_cast<int32_t>(f.points.size()));
  for (int32_t i = 0; i < n; ++i) out->points->SetPacked(static_cast<uint32_t>(i), f.points[static_cast<size_t>(i)].x, f.points[static_cast<size_t>(i)].y);
  out->pointCount = reportFull_ ? static_cast<int32_t>(f.points.size()) : n;
  out->flags = (f.oneWay && includeOneWay_ ? QVDD_FLAG_ONE_WAY : 0) | (f.hasLevels ? QVDD_FLAG_LEVELS : 0);
  out->attributeCount = 0;
  if (f.hasLevels && out->attributes != nullptr && out->attributePlaces > 0) {
    out->attributes[0].kind = QVDD_ATTRIBUTE_LEVELS;
    out->attributes[0].bytes[0] = f.level1;
    out->attributes[0].bytes[1] = f.level2;
    out->attributeCount = 1;
  }
  ++delivered_;
}

int32_t FakeRoadDriver::FetchNext(intptr_t) {
  if (flags_[0] == 0) return QVDD_E_DISABLED;
  if (!active_ || request_ == nullptr) return QVDD_E_NOT_OPEN;
  // Both cases return before the cursor moves, so a fetch without an output record does not skip a
  // feature.
  if (request_->output == nullptr || cursor_ >= matches_.size()) return QVDD_E_NOTHING;
  Deliver(features_[matches_[cursor_++]]);
  return 0;
}

int32_t FakeRoadDriver::FetchCurrent(intptr_t) {
  if (flags_[0] == 0) return QVDD_E_DISABLED;
  if (!active_ || request_ == nullptr) return QVDD_E_NOT_OPEN;
  // The cursor already points past the last fetched feature, so at least one FetchNext must come
  // first. A repeat does not advance, but it counts as a delivery.
  if (request_->output == nullptr || cursor_ == 0 || cursor_ > matches_.size()) return QVDD_E_NOTHING;
  Deliver(features_[matches_[cursor_ - 1]]);
  return 0;
}

int32_t FakeRoadDriver::EndRequest(intptr_t) {
  // While the driver is disabled the request stays open, so it must be ended after the flag is set
  // again.
  if (flags_[0] == 0) return QVDD_E_DISABLED;
  bool was = active_;
  request_ = nullptr;
  cursor_ = 0;
  matches_.clear();
  active_ = false;
  return was ? 0 : QVDD_E_NOT_OPEN;
}

}  // namespace roaddata
