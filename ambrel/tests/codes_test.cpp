// Type codes and feature codes: the packing, levels, parents and ancestor lists.
#include <ambrel/qvl_codes.h>
#include <gtest/gtest.h>

#include <random>

namespace {

TEST(FeatureCodes, EdgeCases) {
  // The fields take 2, 3, 4, 7, 6, 6 and 4 bits from the top: form 1 gives 0x08000000, format 1
  // 0x00800000, class 1 0x00010000, group 2 0x800, type 3 0x30 and subtype 4 the last digit.
  EXPECT_EQ(QVLMakeFC(0, 1, 1, 1, 2, 3, 4), 0x08810834u);
  struct Step {
    uint32_t fc;
    int level;
    uint32_t parent;
  };
  const Step chain[] = {{0x08810834, 6, 0x08810830}, {0x08810830, 5, 0x08810800}, {0x08810800, 4, 0x08810000},
                        {0x08810000, 3, 0x08800000}, {0x08800000, 2, 0x08000000}, {0x08000000, 1, 0},
                        {0, 0, 0},                   {0x40000000, 0, 0}};
  // Each step up clears the lowest field that is set; a code with scope alone is already at level
  // 0.
  for (const Step& s : chain) {
    SCOPED_TRACE(s.fc);
    EXPECT_EQ(QVLGetTypecodeLevelFC(s.fc), s.level);
    EXPECT_EQ(QVLGetParentFC(s.fc), s.parent);
  }
  EXPECT_FALSE(QVLIsParentCode(0x40000000, 0));
  EXPECT_TRUE(QVLIsParentCode(0x08000000, 0));
  EXPECT_FALSE(QVLIsParentCode(0x08810834, 0x08810834));
  // A zero type code stops at the group level because it has no outer fields; a zero feature code
  // goes up to the scope.
  EXPECT_EQ(QVLGetTypecodeLevel(0), QVL_LEVEL_GROUP);
  EXPECT_EQ(QVLGetTypecodeLevelFC(0), QVL_LEVEL_SCOPE);
  EXPECT_EQ(QVLGetLevelFC(6, 0x12345678), 0x12345678u);
  EXPECT_EQ(QVLGetLevelFC(9, 0x12345678), 0x12345678u);
  EXPECT_EQ(QVLGetLevelFC(5, 0x1234567F), 0x12345670u);
  // Type 64 needs a seventh bit, and 64 << 4 is 0x0400, which reads back as group 1, type 0.
  EXPECT_EQ(QVLMakeTypeCode(0, 64, 0), 0x0400);
  EXPECT_EQ(QVLExtractGroup(0x0400), 1);
  EXPECT_EQ(QVLExtractType(0x0400), 0);
  EXPECT_EQ(QVLGetParentLevel(0), 0);
  EXPECT_EQ(QVLGetChildLevel(6), 6);
  EXPECT_EQ(QVLLegacyFC(0x0834), 0x08810834u);

  CDWordArray a;
  QVLFindAncestorFCs(0x08810834, a, FALSE, 3);
  ASSERT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a[0], 0x08810834u);
  EXPECT_EQ(a[3], 0x08810000u);
  // FALSE refills the array: levels 6 down to 0 make seven entries, where appending to the four
  // above would make eleven.
  QVLFindAncestorFCs(0x08810834, a, FALSE, 0);
  ASSERT_EQ(a.GetSize(), 7);
  EXPECT_EQ(a[4], 0x08800000u);
  EXPECT_EQ(a[5], 0x08000000u);
  EXPECT_EQ(a[6], 0x00000000u);
  QVLFindAncestorFCs(0x08810800, a, TRUE, 5);  // lowest level above the FC's own: nothing appended
  EXPECT_EQ(a.GetSize(), 7);
}

TEST(FeatureCodes, StoreOrsValuesIn) {
  uint32_t fc = 0;
  QVLStoreScope(fc, 1);
  QVLStoreForm(fc, 1);
  QVLStoreFormat(fc, 1);
  QVLStoreClass(fc, 1);
  QVLStoreGroup(fc, 2);
  QVLStoreType(fc, 3);
  QVLStoreSubtype(fc, 4);
  EXPECT_EQ(fc, 0x48810834u);
  // The 16-bit forms use the same positions as the low half of a feature code: 15 << 10 is 0x3C00,
  // 2 << 4 is 0x20, and 10 is 0xA.
  uint16_t code = 0;
  QVLStoreGroup(code, 15);
  QVLStoreType(code, 2);
  QVLStoreSubtype(code, 10);
  EXPECT_EQ(code, 0x3C2A);
}

TEST(FeatureCodes, RandomFieldsRoundTripAndOrderAncestors) {
  std::mt19937 rng(7);
  for (int i = 0; i < 5000; ++i) {
    // The moduli are the field widths, so no value spills into its neighbour and an exact round
    // trip can be expected.
    uint16_t f[7] = {static_cast<uint16_t>(rng() % 4),  static_cast<uint16_t>(rng() % 8),
                     static_cast<uint16_t>(rng() % 16), static_cast<uint16_t>(rng() % 128),
                     static_cast<uint16_t>(rng() % 64), static_cast<uint16_t>(rng() % 64),
                     static_cast<uint16_t>(rng() % 16)};
    uint32_t fc = QVLMakeFC(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
    uint16_t g[7];
    QVLDecodeFC(fc, g[0], g[1], g[2], g[3], g[4], g[5], g[6]);
    for (int k = 0; k < 7; ++k) ASSERT_EQ(f[k], g[k]);
    uint16_t code = QVLMakeTypeCode(f[4], f[5], f[6]);
    uint16_t gr, ty, su;
    QVLDecodeTypeCode(code, gr, ty, su);
    ASSERT_EQ(gr, f[4]);
    ASSERT_EQ(ty, f[5]);
    ASSERT_EQ(su, f[6]);
    for (uint32_t p = fc; QVLGetTypecodeLevelFC(p) > 0;) {
      uint32_t parent = QVLGetParentFC(p);
      // A strictly falling level is also what ends this walk.
      ASSERT_LT(QVLGetTypecodeLevelFC(parent), QVLGetTypecodeLevelFC(p));
      ASSERT_LE(parent, fc);
      ASSERT_TRUE(QVLIsParentCode(fc, parent) || QVLGetTypecodeLevelFC(fc) == 0);
      p = parent;
    }
  }
}

}  // namespace
