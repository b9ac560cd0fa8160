/*
 * Converts map coordinates between degrees, radians and packed units, and implements the growable
 * point array and three adapters over caller buffers. Every packing ends in PackRounded, and the
 * radian conversions go through degrees, so one rounding rule holds throughout. The array changes
 * its capacity only in SetSize; copying, adding and loading build on that. Each adapter locates an
 * element through its own at() and converts only when the requested representation differs from
 * the stored one.
 */
#include <lumera/packed_points.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <plat/base/assert.h>
#include <plat/mfc/archive.h>

namespace lumera {

uint32_t PackRounded(double v) {
  // Halves round upward, not away from zero: 2.5 gives 3 and -2.5 gives -2.
  double f = std::floor(v + 0.5);
  // 2^63 is exactly representable; every finite double below it converts without overflow.
  if (!std::isfinite(f) || f < -9223372036854775808.0 || f >= 9223372036854775808.0) return 0;
  // Converting a negative double straight to an unsigned type is undefined, so the value goes
  // through int64_t first; the unsigned casts then reduce it modulo 2^32.
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(f)));
}

uint32_t PackLongitude(double degrees) { return PackRounded((degrees + 256.0) * kUnitsPerDegree); }
uint32_t PackLatitude(double degrees) { return PackRounded((256.0 - degrees) * kUnitsPerDegree); }
// Unpacking is exact: a 32-bit integer scaled by a power of two and shifted by 256 fits a double,
// so packing the result again returns the same x.
double UnpackLongitude(uint32_t x) { return x * kDegreesPerUnit - 256.0; }
double UnpackLatitude(uint32_t y) { return 256.0 - y * kDegreesPerUnit; }

PackedPoint PackDegrees(const DoublePair& d) { return {PackLongitude(d.lon), PackLatitude(d.lat)}; }
DoublePair UnpackDegrees(const PackedPoint& p) { return {UnpackLongitude(p.x), UnpackLatitude(p.y)}; }
PackedPoint PackRadians(const DoublePair& r) {
  return PackDegrees({r.lon * kDegreesPerRadian, r.lat * kDegreesPerRadian});
}
DoublePair UnpackRadians(const PackedPoint& p) {
  DoublePair d = UnpackDegrees(p);
  return {d.lon * kRadiansPerDegree, d.lat * kRadiansPerDegree};
}

bool IsPackedPointInWorld(const PackedPoint& p) {
  return p.x >= kWorldMinX && p.x <= kWorldMaxX && p.y >= kNorthPoleY && p.y <= kSouthPoleY;
}

// Because x1 <= x2 is required, a rectangle cannot run across the 180-degree meridian. Zero width
// or height is accepted.
bool IsValidRect(const PackedRect& r) {
  return IsPackedPointInWorld({r.x1, r.y1}) && IsPackedPointInWorld({r.x2, r.y2}) && r.x1 <= r.x2 &&
         r.y1 <= r.y2;
}

bool IsSamePlace(const PackedPoint& a, const PackedPoint& b) {
  return a.y == b.y && (a.x == b.x || a.y == kNorthPoleY || a.y == kSouthPoleY);
}

uint32_t CentreOfValues(uint32_t a, uint32_t b) {
  if (a == b) return a;
  // The inputs differ here, so the result is at most 0xFFFFFFFF and the cast stays in range. A
  // half rounds up: 7 and 10 give 3.5 + 5 + 0.5 = 9.
  return static_cast<uint32_t>(a * 0.5 + b * 0.5 + 0.5);
}

PackedPoint CentreOf(const PackedRect& r) { return {CentreOfValues(r.x1, r.x2), CentreOfValues(r.y1, r.y2)}; }

// ------------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(PackedPointArray, CObject)

PackedPointArray::PackedPointArray(const PackedPointArray& other) : CObject(), growBy_(other.growBy_) {
  SetSize(other.size_);
  if (size_ != 0) std::memcpy(data_, other.data_, size_t{size_} * sizeof(PackedPoint));
}

PackedPointArray& PackedPointArray::operator=(const PackedPointArray& other) {
  if (this != &other) {
    // Any growth here still uses the target's own step, since growBy_ is copied last. If SetSize
    // throws, the target keeps its old points.
    SetSize(other.size_);
    if (size_ != 0) std::memcpy(data_, other.data_, size_t{size_} * sizeof(PackedPoint));
    growBy_ = other.growBy_;
  }
  return *this;
}

PackedPointArray::~PackedPointArray() { std::free(data_); }

void PackedPointArray::SetSize(uint32_t size) {
  if (size == 0) {
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
    return;
  }
  if (size > capacity_) {
    uint32_t step = growBy_;
    if (step == 0) {
      step = size_ / 8;
      if (step < 4) step = 4;
      if (step > 1024) step = 1024;
    }
    // The sum is 64-bit so that it cannot wrap near 2^32. With size and capacity 100 the automatic
    // step is 12: a request for 101 gets 112, a request for 500 gets exactly 500.
    uint64_t grown = uint64_t{capacity_} + step;
    uint64_t cap = grown > size ? grown : size;
    if (cap > 0xFFFFFFFFu) cap = 0xFFFFFFFFu;
    // On failure realloc leaves the old block alone, so data_ is replaced only after the null
    // check and the array is still intact when the exception leaves.
    auto* p = static_cast<PackedPoint*>(std::realloc(data_, cap * sizeof(PackedPoint)));
    if (p == nullptr) AfxThrowMemoryException();
    data_ = p;
    capacity_ = static_cast<uint32_t>(cap);
  }
  // Filling from the old size also clears slots left by an earlier shrink, which keep their former
  // values inside the capacity.
  if (size > size_) std::fill_n(data_ + size_, size - size_, PackedPoint{});
  size_ = size;
}

// The returned index survives later growth; pointers and references into the array may not,
// because realloc can move the block.
uint32_t PackedPointArray::Add(const PackedPoint& p) {
  uint32_t i = size_;
  SetSize(size_ + 1);
  data_[i] = p;
  return i;
}

PackedPoint& PackedPointArray::operator[](uint32_t i) {
  PLAT_ASSERT(i < size_);
  return data_[i];
}

const PackedPoint& PackedPointArray::operator[](uint32_t i) const {
  PLAT_ASSERT(i < size_);
  return data_[i];
}

void PackedPointArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(size_);
    for (uint32_t i = 0; i < size_; ++i) ar << static_cast<DWORD>(data_[i].x) << static_cast<DWORD>(data_[i].y);
    return;
  }
  RemoveAll();
  try {
    DWORD count = ar.ReadCount(8);  // refuses a count whose points are not in the archive
    SetSize(count);
    for (DWORD i = 0; i < count; ++i) {
      DWORD x = 0, y = 0;
      ar >> x >> y;
      data_[i] = {x, y};
    }
  } catch (...) {
    // A read can fail after SetSize has made room, so the partly filled points are dropped before
    // the same exception goes on to the caller.
    RemoveAll();
    throw;
  }
}

// ------------------------------------------------------------------------------------------------
PackedPoint* PackedPointAdapter::at(uint32_t i) const {
  PLAT_ASSERT(i < count_);
  return static_cast<PackedPoint*>(data_) + i;
}
DoublePair PackedPointAdapter::GetRadians(uint32_t i) const { return UnpackRadians(*at(i)); }
DoublePair PackedPointAdapter::GetDegrees(uint32_t i) const { return UnpackDegrees(*at(i)); }
PackedPoint PackedPointAdapter::GetPacked(uint32_t i) const { return *at(i); }
void PackedPointAdapter::SetRadians(uint32_t i, const DoublePair& r) { *at(i) = PackRadians(r); }
void PackedPointAdapter::SetDegrees(uint32_t i, const DoublePair& d) { *at(i) = PackDegrees(d); }
void PackedPointAdapter::SetPacked(uint32_t i, const PackedPoint& p) { *at(i) = p; }

DoublePair* DegreePointAdapter::at(uint32_t i) const {
  PLAT_ASSERT(i < count_);
  return static_cast<DoublePair*>(data_) + i;
}
DoublePair DegreePointAdapter::GetRadians(uint32_t i) const {
  const DoublePair& d = *at(i);
  return {d.lon * kRadiansPerDegree, d.lat * kRadiansPerDegree};
}
DoublePair DegreePointAdapter::GetDegrees(uint32_t i) const { return *at(i); }
// Detail finer than one unit is rounded away in the returned point, while the stored degree pair
// keeps it.
PackedPoint DegreePointAdapter::GetPacked(uint32_t i) const { return PackDegrees(*at(i)); }
void DegreePointAdapter::SetRadians(uint32_t i, const DoublePair& r) {
  *at(i) = {r.lon * kDegreesPerRadian, r.lat * kDegreesPerRadian};
}
void DegreePointAdapter::SetDegrees(uint32_t i, const DoublePair& d) { *at(i) = d; }
void DegreePointAdapter::SetPacked(uint32_t i, const PackedPoint& p) { *at(i) = UnpackDegrees(p); }

DoublePair* RadianPointAdapter::at(uint32_t i) const {
  PLAT_ASSERT(i < count_);
  return static_cast<DoublePair*>(data_) + i;
}
DoublePair RadianPointAdapter::GetRadians(uint32_t i) const { return *at(i); }
DoublePair RadianPointAdapter::GetDegrees(uint32_t i) const {
  const DoublePair& r = *at(i);
  return {r.lon * kDegreesPerRadian, r.lat * kDegreesPerRadian};
}
PackedPoint RadianPointAdapter::GetPacked(uint32_t i) const { return PackRadians(*at(i)); }
void RadianPointAdapter::SetRadians(uint32_t i, const DoublePair& r) { *at(i) = r; }
void RadianPointAdapter::SetDegrees(uint32_t i, const DoublePair& d) {
  *at(i) = {d.lon * kRadiansPerDegree, d.lat * kRadiansPerDegree};
}
// The rounding of the radian conversion is far below half a unit, so for any p a later GetPacked
// returns p again.
void RadianPointAdapter::SetPacked(uint32_t i, const PackedPoint& p) { *at(i) = UnpackRadians(p); }

}  // namespace lumera
