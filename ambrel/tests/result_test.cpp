// CQVLResult and the place-record order.
#include <ambrel/qvl_result.h>
#include <ambrel/qvl_util.h>

#include <gtest/gtest.h>

namespace {

// Checks how a result record formats, validates, finds its centre, copies and clears, then how
// place records sort. Sample returns by value a record that passes Validate and whose two corners
// coincide, so a test can change single fields and tie a changed outcome to them.
CQVLResult Sample() {
  CQVLResult r;
  r.m_strName = "Portland";
  r.m_strState = "ME";
  r.m_strCountry = "US";
  r.m_nID = 4101;
  r.m_nLat1 = r.m_nLat2 = 0x5A000000u;
  r.m_nLon1 = r.m_nLon2 = 0x5B000000u;
  r.m_nZIP = 4101;
  r.m_nFIPS = 23;
  r.m_nTypeCode = 0x0501;
  return r;
}

}  // namespace

TEST(Result, FormatSelf) {
  struct Case {
    int32_t dLat, dLon;
    std::string tail;
  };
  const Case cases[] = {
      {0, 0, "Lat1=1509949440; Lon1=1526726656; Lat/lon 2 are identical"},
      {1, 0, "Lat1=1509949440; Lon1=1526726656; Lat2=1509949441 (diff=1); Lon2=1526726656 (diff=0)"},
      {-1, 0, "Lat1=1509949440; Lon1=1526726656; Lat2=1509949439 (diff=-1); Lon2=1526726656 (diff=0)"},
      {0, -1, "Lat1=1509949440; Lon1=1526726656; Lat2=1509949440 (diff=0); Lon2=1526726655 (diff=-1)"},
  };
  for (const Case& c : cases) {
    CQVLResult r = Sample();
    // Casting -1 gives 0xFFFFFFFF, and the unsigned addition wraps: 1509949440 becomes 1509949439,
    // which must print as a signed diff of -1.
    r.m_nLat2 += static_cast<uint32_t>(c.dLat);
    r.m_nLon2 += static_cast<uint32_t>(c.dLon);
    CString out;
    r.FormatSelf(out, QVL_FORMAT_DEBUG);
    // The ZIP is padded to five digits (4101 prints as 04101) while the ID is not. Group, type and
    // subtype come from the getters, so this test does not fix how 0x0501 splits.
    EXPECT_EQ(std::string(out), "Name:Portland, ME (US)\nID=4101; ZIP=04101; FIPS=23; Grp=" +
                                    std::to_string(r.GetTypecodeGroup()) + "; Typ=" +
                                    std::to_string(r.GetTypecodeType()) + ", Sub=" +
                                    std::to_string(r.GetTypecodeSubtype()) + "; \n" + c.tail);
  }
  CQVLResult r = Sample();
  CString out = "> ";
  r.FormatSelf(out, QVL_FORMAT_NAME);
  EXPECT_EQ(out, "> Portland, ME (US)");
  r.m_strName.Empty();
  // FormatSelf appends to its output, as the kept "> " shows, so the string is emptied before
  // reuse.
  out.Empty();
  r.FormatSelf(out, QVL_FORMAT_DISPLAY);
  EXPECT_EQ(out, "ME (US)");
}

TEST(Result, ValidateCenterPointAndCopy) {
  CQVLResult r = Sample();
  EXPECT_TRUE(r.Validate());
  r.m_nZIP = 100000;
  EXPECT_FALSE(r.Validate());
  r.m_nZIP = 0;
  EXPECT_TRUE(r.Validate());
  r.m_nLat1 = r.m_nLat2 = 1;
  r.m_nLon1 = 1;
  r.m_nLon2 = 2;
  QVLPackedPoint c{};
  r.GetCenter(c);
  EXPECT_EQ(c.x, 2u);  // 1.5 rounded up
  EXPECT_EQ(c.y, 1u);
  // The ZIP is still 0, which passed above, so the corner values cause this failure.
  EXPECT_FALSE(r.Validate());
  // Points: equal corners, or a pole whatever the longitudes.
  r.m_nLat1 = r.m_nLat2 = QVL_MIN_Y;
  EXPECT_TRUE(r.bIsPoint());
  r.m_nLat1 = r.m_nLat2 = QVL_MAX_Y;
  EXPECT_TRUE(r.bIsPoint());
  // The longitudes are still 1 and 2; away from the poles that makes two distinct corners.
  r.m_nLat1 = r.m_nLat2 = 0x70000000u;
  EXPECT_FALSE(r.bIsPoint());
  r.m_nScanBlock = 3;
  r.m_nScanRecord = 7;
  CQVLResult copy(r);
  EXPECT_EQ(copy.m_nScanRecord, 7);
  EXPECT_EQ(copy.m_nLon2, 2u);
  copy.Clear();
  EXPECT_EQ(copy.m_nID, 0u);
  EXPECT_EQ(copy.m_nScanRecord, -1);
  EXPECT_EQ(copy.m_nMaxMag, 31);
}

TEST(Result, PlaceRecordOrder) {
  QVLPlaceRecord a, b, c;
  a.m_strName = "portland";
  a.m_strCountry = "US";
  a.m_strState = "OR";
  b.m_strName = "Portland";
  b.m_strCountry = "US";
  b.m_strState = "ME";
  c.m_strName = "Portland";
  c.m_strCountry = "AU";
  c.m_strState = "VIC";
  EXPECT_GT(QVLPlaceRecordOrder(a, b), 0);  // name without case, then country, then state
  // AU sorts before US, which settles the order before VIC and ME are compared.
  EXPECT_LT(QVLPlaceRecordOrder(c, b), 0);
  QVLPlaceRecord* items[] = {&a, nullptr, &b, &c};
  // qsort hands the comparator pointers to the array slots, so it receives pointers to pointers
  // and must accept a slot that holds null.
  qsort(items, 4, sizeof items[0], QVLComparePlaceRecords);
  EXPECT_EQ(items[0], nullptr);
  EXPECT_EQ(items[1], &c);
  EXPECT_EQ(items[2], &b);
  EXPECT_EQ(items[3], &a);
}
