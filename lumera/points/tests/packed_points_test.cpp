/*
 * Checks coordinate packing, the rectangle and place helpers, the adapters and the point array
 * with its archive bytes. Many expected values are exact bit patterns, so a change of rounding or
 * of the stored format fails here. The archive tests work on in-memory files, and Store turns an
 * array into the bytes they compare.
 */
#include <lumera/packed_points.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <plat/mfc/archive.h>
#include <plat/mfc/exceptions.h>
#include <plat/sys/memfile.h>

using namespace lumera;

namespace {

TEST(PackedPoints, PackingTable) {
  struct Case {
    double lon, lat;
    uint32_t x, y;
    bool valid;
  } cases[] = {
      {-180.0, 0.0, 0x26000000u, 0x80000000u, true},
      {180.0, 0.0, 0xDA000000u, 0x80000000u, false},
      {0.0, 90.0, 0x80000000u, 0x53000000u, true},
      {0.0, -90.0, 0x80000000u, 0xAD000000u, true},
      {0.0, 0.0, 0x80000000u, 0x80000000u, true},
  };
  for (const Case& c : cases) {
    PackedPoint p = PackDegrees({c.lon, c.lat});
    EXPECT_EQ(p.x, c.x) << c.lon;
    EXPECT_EQ(p.y, c.y) << c.lat;
    // Longitude 180 packs to 0xDA000000, one above kWorldMaxX, so it is refused while -180, the
    // same meridian, is accepted.
    EXPECT_EQ(IsPackedPointInWorld(p), c.valid) << c.lon << "," << c.lat;
  }
}

TEST(PackedPoints, NonFiniteAndHugeValuesPackToZero) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {std::nan(""), inf, -inf, 1e30, -1e30}) {
    EXPECT_EQ(PackRounded(v), 0u) << v;
    EXPECT_FALSE(IsPackedPointInWorld(PackDegrees({v, v})));
  }
  // A finite value beyond 32 bits keeps the low 32 bits of the floor.
  EXPECT_EQ(PackRounded(4294967296.0 + 5.2), 5u);
  // floor(-1.0 + 0.5) is -1, whose low 32 bits are all ones.
  EXPECT_EQ(PackRounded(-1.0), 0xFFFFFFFFu);
}

TEST(PackedPoints, RoundTripWithinHalfUnit) {
  for (double lon = -179.9; lon < 180; lon += 17.3) {
    for (double lat = -89.9; lat <= 90; lat += 11.1) {
      DoublePair back = UnpackDegrees(PackDegrees({lon, lat}));
      // One unit is 2^-23 degree, so rounding to the nearest unit moves a value by half of that,
      // 2^-24, at most.
      EXPECT_LE(std::fabs(back.lon - lon), std::ldexp(1.0, -24));
      EXPECT_LE(std::fabs(back.lat - lat), std::ldexp(1.0, -24));
    }
  }
}

TEST(PackedPoints, SamePlaceRectAndCentre) {
  EXPECT_TRUE(IsSamePlace({0x30000000u, kNorthPoleY}, {0x70000000u, kNorthPoleY}));
  EXPECT_TRUE(IsSamePlace({0x30000000u, kSouthPoleY}, {0x70000000u, kSouthPoleY}));
  EXPECT_FALSE(IsSamePlace({0x30000000u, 0x80000000u}, {0x70000000u, 0x80000000u}));
  EXPECT_TRUE(IsSamePlace({5, 0x80000000u}, {5, 0x80000000u}));
  EXPECT_TRUE(IsValidRect({0x30000000u, 0x60000000u, 0x40000000u, 0x70000000u}));
  EXPECT_FALSE(IsValidRect({0x40000000u, 0x60000000u, 0x30000000u, 0x70000000u}));
  EXPECT_EQ(CentreOfValues(7, 7), 7u);
  EXPECT_EQ(CentreOfValues(1, 2), 2u);
  // Added as 32-bit integers these two would wrap; as doubles their halves add up to 0xFFFFFFFE.
  EXPECT_EQ(CentreOfValues(0xFFFFFFFFu, 0xFFFFFFFDu), 0xFFFFFFFEu);
  EXPECT_EQ(CentreOf({10, 20, 20, 40}), (PackedPoint{15, 30}));
}

TEST(PackedPoints, AdaptersAgree) {
  PackedPoint packed[2] = {PackDegrees({8.5, 47.1}), PackDegrees({-77.0, 39.3})};
  DoublePair degrees[2];
  DoublePair radians[2];
  PackedPointAdapter pa(2, packed);
  DegreePointAdapter da(2, degrees);
  RadianPointAdapter ra(2, radians);
  PointArrayAdapter* all[] = {&pa, &da, &ra};
  for (uint32_t i = 0; i < 2; ++i) {
    // The points pass from packed to degrees to radians, so the radian buffer carries the rounding
    // of the whole chain and must still pack to the same units.
    da.SetPacked(i, pa.GetPacked(i));
    ra.SetDegrees(i, da.GetDegrees(i));
  }
  for (PointArrayAdapter* a : all) {
    EXPECT_EQ(a->GetCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(a->GetPacked(i), packed[i]);
      PackedPoint second;
      a->GetPacked(i, &second);
      EXPECT_EQ(second, packed[i]);
      EXPECT_NEAR(a->GetRadians(i).lat, UnpackRadians(packed[i]).lat, 1e-12);
    }
  }
  EXPECT_EQ(pa.ElementSize(), 8u);
  EXPECT_EQ(da.ElementSize(), 16u);
  EXPECT_EQ(ra.ElementSize(), 16u);
  // This runs after the comparisons because it overwrites point 0. The overload taking x and y
  // forwards to the virtual SetPacked that takes a point.
  ra.SetPacked(0, 0x80000000u, 0x80000000u);
  EXPECT_DOUBLE_EQ(ra.GetDegrees(0).lon, 0.0);
}

TEST(PackedPointArray, GrowthAndZeroFill) {
  PackedPointArray a;
  a.SetSize(3);
  EXPECT_EQ(a.GetCapacity(), 4u);  // automatic step at least 4
  EXPECT_EQ(a[2], (PackedPoint{0, 0}));
  // Capacity 4 plus step 4 would be only 8, so the requested 100 becomes the capacity.
  a.SetSize(100);
  a.SetSize(101);
  EXPECT_EQ(a.GetCapacity(), 112u);  // 100 + 100 / 8
  a.SetGrowBy(1000);
  a.SetSize(113);
  EXPECT_EQ(a.GetCapacity(), 1112u);
  a.SetSize(0);
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_TRUE(a.IsKindOf(RUNTIME_CLASS(PackedPointArray)));
  // DECLARE_DYNAMIC supplies run-time type information but no schema for object records.
  EXPECT_FALSE(a.IsSerializable());
}

std::string Store(const PackedPointArray& a) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    // Serialize is one non-const method for both directions; when storing it only reads the array,
    // so the cast changes nothing.
    const_cast<PackedPointArray&>(a).Serialize(ar);
    // The archive buffers its output, so it is closed before the file's bytes are taken.
    ar.Close();
  }
  return std::string(f.view());
}

TEST(PackedPointArray, ArchiveFormsAndRoundTrip) {
  PackedPointArray a;
  a.Add({1, 2});
  a.Add({0xFFFFFFFFu, 0x80000000u});
  std::string bytes = Store(a);
  ASSERT_EQ(bytes.size(), 2u + 16u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x02\x00", 2));
  CMemFile f(bytes);
  CArchive ar(&f, CArchive::load);
  PackedPointArray b;
  b.Serialize(ar);
  ASSERT_EQ(b.GetSize(), 2u);
  EXPECT_EQ(b[1], (PackedPoint{0xFFFFFFFFu, 0x80000000u}));

  PackedPointArray big;
  // 0xFFFF is the smallest count that cannot use the two-byte form: those two bytes announce a
  // 32-bit count, which makes six bytes in all.
  big.SetSize(0xFFFF);
  std::string longForm = Store(big);
  ASSERT_EQ(longForm.size(), 6u + 0xFFFFu * 8u);
  EXPECT_EQ(longForm.substr(0, 6), std::string("\xFF\xFF\xFF\xFF\x00\x00", 6));
}

TEST(PackedPointArray, HostileOrShortArchiveLeavesEmpty) {
  const std::string inputs[] = {
      std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6),          // count 0x7FFFFFFF, no points
      std::string("\x02\x00\x01\x00\x00\x00\x02\x00", 8),  // two points announced, half of one there
  };
  for (const std::string& in : inputs) {
    PackedPointArray a;
    // The array starts with a point so that the size check below proves that a failed load also
    // drops the old contents.
    a.Add({9, 9});
    CMemFile f(in);
    CArchive ar(&f, CArchive::load);
    try {
      a.Serialize(ar);
      ADD_FAILURE() << "no exception";
    } catch (CArchiveException* e) {
      EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
      // The exception is thrown by pointer, so the handler that ends it must delete it.
      e->Delete();
    }
    EXPECT_EQ(a.GetSize(), 0u);
  }
}

}  // namespace
