// Packed map coordinates and arrays of points.
//
// A packed map coordinate is an unsigned 32-bit fixed-point number with 2^23 units per degree:
//   x = floor((longitude + 256) * 2^23 + 0.5)     longitude = x * 2^-23 - 256     (x grows eastward)
//   y = floor((256 - latitude) * 2^23 + 0.5)      latitude  = 256 - y * 2^-23     (y grows southward)
// 0x80000000 is 0 degrees on both axes. The packed value is the low 32 bits of the 64-bit floor; a NaN,
// an infinity or a value beyond the 64-bit range packs to 0, which is outside the world range, so such
// input gives an invalid point instead of undefined behaviour.
//
// World range: 0x26000000 <= x <= 0xD9FFFFFF (longitude -180 up to, not including, +180) and
// 0x53000000 <= y <= 0xAD000000 (latitude +90 down to -90, both included).
//
// Double pairs are (longitude, latitude), in degrees or in radians.
#pragma once

#include <cstdint>

#include <plat/mfc/cobject.h>

class CArchive;

namespace lumera {

inline constexpr uint32_t kUnitsPerDegree = 8388608u;  // 2^23
inline constexpr double kDegreesPerUnit = 1.1920928955078125e-7;  // 2^-23
inline constexpr double kRadiansPerDegree = 0.017453292519943295;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

inline constexpr uint32_t kWorldMinX = 0x26000000u;
inline constexpr uint32_t kWorldMaxX = 0xD9FFFFFFu;
inline constexpr uint32_t kNorthPoleY = 0x53000000u;
inline constexpr uint32_t kSouthPoleY = 0xAD000000u;

struct PackedPoint {
  uint32_t x = 0;
  uint32_t y = 0;
  friend bool operator==(const PackedPoint&, const PackedPoint&) = default;
};

struct PackedRect {
  uint32_t x1 = 0;
  uint32_t y1 = 0;
  uint32_t x2 = 0;
  uint32_t y2 = 0;
  friend bool operator==(const PackedRect&, const PackedRect&) = default;
};

// (longitude, latitude), in degrees or radians as the context says.
struct DoublePair {
  double lon = 0.0;
  double lat = 0.0;
};

// floor(v + 0.5) as the low 32 bits of the 64-bit result; 0 for NaN, infinities and values outside
// the signed 64-bit range.
uint32_t PackRounded(double v);

uint32_t PackLongitude(double degrees);
uint32_t PackLatitude(double degrees);
double UnpackLongitude(uint32_t x);
double UnpackLatitude(uint32_t y);

PackedPoint PackDegrees(const DoublePair& degrees);
DoublePair UnpackDegrees(const PackedPoint& p);
PackedPoint PackRadians(const DoublePair& radians);
DoublePair UnpackRadians(const PackedPoint& p);

bool IsPackedPointInWorld(const PackedPoint& p);
bool IsValidRect(const PackedRect& r);
// Equal y and either equal x or y at a pole (where every longitude meets).
bool IsSamePlace(const PackedPoint& a, const PackedPoint& b);
// Per axis: a when a == b, otherwise trunc(a * 0.5 + b * 0.5 + 0.5).
uint32_t CentreOfValues(uint32_t a, uint32_t b);
PackedPoint CentreOf(const PackedRect& r);

// A growable array of packed points that owns its buffer. When it must grow, the new capacity is the
// larger of the requested size and capacity + step; step 0 means automatic: size / 8, clamped to
// 4 ... 1024. New elements are zero.
//
// Archive form (Serialize, called directly, never as an object record): the size as an archive count,
// then size x (u32 x, u32 y). Loading checks the count against the bytes left before it allocates; a
// short or hostile archive raises the archive's end-of-file error and leaves the array empty.
class PackedPointArray : public CObject {
  DECLARE_DYNAMIC(PackedPointArray)

 public:
  PackedPointArray() = default;
  PackedPointArray(const PackedPointArray& other);
  PackedPointArray& operator=(const PackedPointArray& other);
  ~PackedPointArray() override;

  uint32_t GetSize() const { return size_; }
  uint32_t GetCapacity() const { return capacity_; }
  void SetGrowBy(uint32_t step) { growBy_ = step; }
  // Resizes; new elements are zero. Size 0 frees the buffer.
  void SetSize(uint32_t size);
  void RemoveAll() { SetSize(0); }
  uint32_t Add(const PackedPoint& p);
  // Index checks are the caller's (asserted).
  PackedPoint& operator[](uint32_t i);
  const PackedPoint& operator[](uint32_t i) const;
  PackedPoint* GetData() { return data_; }
  const PackedPoint* GetData() const { return data_; }

  void Serialize(CArchive& ar) override;

 private:
  PackedPoint* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
  uint32_t growBy_ = 0;
};

// A view on a caller's buffer of points in one representation. The adapter does not own the buffer;
// index checks are the caller's: the index must be below GetCount().
class PointArrayAdapter {
 public:
  PointArrayAdapter(uint32_t count, void* data) : count_(count), data_(data) {}
  virtual ~PointArrayAdapter() = default;

  virtual DoublePair GetRadians(uint32_t i) const = 0;
  virtual DoublePair GetDegrees(uint32_t i) const = 0;
  virtual PackedPoint GetPacked(uint32_t i) const = 0;
  virtual void GetPacked(uint32_t i, PackedPoint* out) const { *out = GetPacked(i); }
  virtual void SetRadians(uint32_t i, const DoublePair& radians) = 0;
  virtual void SetDegrees(uint32_t i, const DoublePair& degrees) = 0;
  virtual void SetPacked(uint32_t i, const PackedPoint& p) = 0;
  virtual void SetPacked(uint32_t i, uint32_t x, uint32_t y) { SetPacked(i, PackedPoint{x, y}); }
  virtual uint32_t ElementSize() const = 0;
  uint32_t GetCount() const { return count_; }

 protected:
  uint32_t count_;
  void* data_;
};

// Buffer of packed points (8 bytes each).
class PackedPointAdapter : public PointArrayAdapter {
 public:
  PackedPointAdapter(uint32_t count, PackedPoint* data) : PointArrayAdapter(count, data) {}
  DoublePair GetRadians(uint32_t i) const override;
  DoublePair GetDegrees(uint32_t i) const override;
  PackedPoint GetPacked(uint32_t i) const override;
  using PointArrayAdapter::GetPacked;
  void SetRadians(uint32_t i, const DoublePair& radians) override;
  void SetDegrees(uint32_t i, const DoublePair& degrees) override;
  void SetPacked(uint32_t i, const PackedPoint& p) override;
  using PointArrayAdapter::SetPacked;
  uint32_t ElementSize() const override { return 8; }

 private:
  PackedPoint* at(uint32_t i) const;
};

// Buffer of (longitude, latitude) degree pairs (16 bytes each).
class DegreePointAdapter : public PointArrayAdapter {
 public:
  DegreePointAdapter(uint32_t count, DoublePair* data) : PointArrayAdapter(count, data) {}
  DoublePair GetRadians(uint32_t i) const override;
  DoublePair GetDegrees(uint32_t i) const override;
  PackedPoint GetPacked(uint32_t i) const override;
  using PointArrayAdapter::GetPacked;
  void SetRadians(uint32_t i, const DoublePair& radians) override;
  void SetDegrees(uint32_t i, const DoublePair& degrees) override;
  void SetPacked(uint32_t i, const PackedPoint& p) override;
  using PointArrayAdapter::SetPacked;
  uint32_t ElementSize() const override { return 16; }

 private:
  DoublePair* at(uint32_t i) const;
};

// Buffer of (longitude, latitude) radian pairs (16 bytes each).
class RadianPointAdapter : public PointArrayAdapter {
 public:
  RadianPointAdapter(uint32_t count, DoublePair* data) : PointArrayAdapter(count, data) {}
  DoublePair GetRadians(uint32_t i) const override;
  DoublePair GetDegrees(uint32_t i) const override;
  PackedPoint GetPacked(uint32_t i) const override;
  using PointArrayAdapter::GetPacked;
  void SetRadians(uint32_t i, const DoublePair& radians) override;
  void SetDegrees(uint32_t i, const DoublePair& degrees) override;
  void SetPacked(uint32_t i, const PackedPoint& p) override;
  using PointArrayAdapter::SetPacked;
  uint32_t ElementSize() const override { return 16; }

 private:
  DoublePair* at(uint32_t i) const;
};

}  // namespace lumera
