// The fake road driver answers the host's data-driver protocol: result codes in the protocol's order,
// records carried through unchanged, the category filter and the one-way parameter honoured.
#include <gtest/gtest.h>

#include <lumera/packed_points.h>
#include <qvfc/qvfc.h>
#include <qvparam/qvparam.h>
#include <roaddata/fake_road_driver.h>

namespace {

geoPoint Deg(double lon, double lat) {
  lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
  return {p.x, p.y};
}

// An output record wired to buffers in the same object, with room for 16 points and 255 characters
// plus the terminator. The record points into this object, so it must stay in place and not be
// copied.
struct Output {
  Output() {
    slot = {0, 256, text};
    record.texts = &slot;
    record.textSlots = 1;
    record.points = &adapter;
    record.pointPlaces = 16;
    record.attributes = &attribute;
    record.attributePlaces = 1;
  }
  char text[256] = {};
  QuorvelTextSlot slot{};
  lumera::PackedPoint points[16] = {};
  lumera::PackedPointAdapter adapter{16, points};
  QuorvelAttributeEntry attribute{};
  QuorvelMapRecord record;
};

// Builds a short road of two points on one latitude. The rectangle is left all zero, so Serve
// derives it from the points.
roaddata::ServedFeature Road(uint32_t code, double lat, const char* name, bool oneWay = false) {
  roaddata::ServedFeature f;
  f.code = code;
  f.points = {Deg(8.0, lat), Deg(8.01, lat)};
  f.name = name;
  f.oneWay = oneWay;
  return f;
}

TEST(FakeRoadDriver, ResultCodesInProtocolOrder) {
  roaddata::FakeRoadDriver d;
  Output out;
  QuorvelRequest req;
  req.output = &out.record;
  EXPECT_EQ(d.BeginRequest(nullptr, 0, nullptr), QVDD_E_NO_REQUEST);
  d.SetFlag1(0);
  EXPECT_EQ(d.BeginRequest(nullptr, 0, nullptr), QVDD_E_NO_REQUEST);  // the request is checked first
  EXPECT_EQ(d.BeginRequest(&req, 0, nullptr), QVDD_E_DISABLED);
  EXPECT_EQ(d.FetchNext(0), QVDD_E_DISABLED);
  d.SetFlag1(1);
  EXPECT_EQ(d.FetchNext(0), QVDD_E_NOT_OPEN);
  EXPECT_EQ(d.BeginRequest(&req, 0, nullptr), QVDD_E_NOTHING);  // nothing served at all
  // A begin that returned QVDD_E_NOTHING opened no request, so there is nothing to end.
  EXPECT_EQ(d.EndRequest(0), QVDD_E_NOT_OPEN);
  d.Serve({Road(0x11070C40, 47.0, "A")});
  // Packed y grows southwards, so the first corner takes the northern latitude 47.1 and the second
  // 46.9. The other way round, y1 would exceed y2 and nothing would match.
  req.x1 = Deg(7.9, 47.1).x, req.y1 = Deg(7.9, 47.1).y, req.x2 = Deg(8.1, 46.9).x, req.y2 = Deg(8.1, 46.9).y;
  EXPECT_EQ(d.BeginRequest(&req, 0, nullptr), 0);
  EXPECT_EQ(d.BeginRequest(&req, 0, nullptr), QVDD_E_ALREADY_OPEN);
  EXPECT_EQ(d.FetchNext(0), 0);
  EXPECT_EQ(d.FetchNext(0), QVDD_E_NOTHING);
  EXPECT_EQ(d.EndRequest(0), 0);
  // The kind is checked after the open state, so the previous request had to be ended for this
  // code to appear.
  req.kind = 2;
  EXPECT_EQ(d.BeginRequest(&req, 0, nullptr), QVDD_E_KIND);
  EXPECT_EQ(d.Operation7(0), QVDD_E_NOT_SUPPORTED);
  EXPECT_EQ(d.Operation8(0), QVDD_E_NOT_SUPPORTED);
  EXPECT_EQ(d.Operation9(0, 0, 0), QVDD_E_NOT_SUPPORTED);
  EXPECT_EQ(d.Operation27(0), QVDD_E_NOT_SUPPORTED);
  EXPECT_EQ(d.Operation28(0), QVDD_E_NOT_SUPPORTED);
  EXPECT_EQ(d.Operation29(), 0);
  // Starting from 9 shows that the null call left it alone and the next call really wrote the 1.
  uint8_t flag = 9;
  EXPECT_EQ(d.GetFlag1(nullptr), QVDD_E_NOT_SUPPORTED);
  EXPECT_EQ(d.GetFlag1(&flag), 0);
  EXPECT_EQ(flag, 1);
}

TEST(FakeRoadDriver, RecordsCarriedThroughFilteredAndFlagged) {
  roaddata::FakeRoadDriver d;
  roaddata::ServedFeature f = Road(0x11070C40, 47.0, "Main Street", true);
  f.key = 77;
  f.values[0] = 1, f.values[1] = 2, f.values[2] = 3, f.values[3] = 4;
  // A rectangle that is not all zero is kept by Serve, so these made-up numbers must come back
  // unchanged.
  f.rect[0] = 10, f.rect[1] = 20, f.rect[2] = 0xFFFFFFF0, f.rect[3] = 0xFFFFFFF0;  // meets everything
  f.hasLevels = true;
  f.level1 = 3;
  f.level2 = 4;
  d.Serve({f, Road(0x22000000, 47.0, "Not a road")});
  HFILTER filter = FilterCreate(QVFC_KIND_INCLUDE);
  ASSERT_GT(filter, 0);
  // The filter entry 0x11070000 admits code 0x11070C40 but not 0x22000000. Both roads lie inside
  // the requested rectangle, so only the filter can keep the second one out.
  FilterAdd(filter, 0x11070000);
  Output out;
  QuorvelRequest req;
  req.output = &out.record;
  req.x1 = Deg(7.9, 47.1).x, req.y1 = Deg(7.9, 47.1).y, req.x2 = Deg(8.1, 46.9).x, req.y2 = Deg(8.1, 46.9).y;
  ParameterSet params;
  // The parameter set stores the address of this variable, so it must still exist when
  // BeginRequest reads it.
  const int32_t one = 1;
  params.Set("QVS.DataDriver.Vector.IncludeOneWay", paramFromPtr(&one));
  ASSERT_EQ(d.BeginRequest(&req, filter, &params), 0);
  ASSERT_EQ(d.FetchNext(0), 0);
  EXPECT_EQ(out.record.key, 77u);
  EXPECT_EQ(out.record.values[3], 4u);
  EXPECT_EQ(out.record.rect[2], 0xFFFFFFF0u);
  EXPECT_STREQ(out.text, "!Main Street");
  EXPECT_EQ(out.record.pointCount, 2);
  EXPECT_EQ(out.record.flags, QVDD_FLAG_ONE_WAY | QVDD_FLAG_LEVELS);
  EXPECT_EQ(out.record.attributeCount, 1);
  EXPECT_EQ(out.attribute.bytes[1], 4);
  EXPECT_EQ(d.FetchCurrent(0), 0);
  EXPECT_EQ(d.FetchNext(0), QVDD_E_NOTHING);  // the other code is filtered out
  EXPECT_EQ(d.EndRequest(0), 0);
  // Without the one-way parameter the name still carries "!", the flag does not.
  ASSERT_EQ(d.BeginRequest(&req, filter, nullptr), 0);
  ASSERT_EQ(d.FetchNext(0), 0);
  EXPECT_EQ(out.record.flags, QVDD_FLAG_LEVELS);
  EXPECT_STREQ(out.text, "!Main Street");
  d.EndRequest(0);
  FilterDestroy(filter);
  EXPECT_EQ(d.Requests(), 2u);
  // The first request delivers twice, through FetchNext and FetchCurrent, and the second once. The
  // fetch that found nothing is not counted.
  EXPECT_EQ(d.Delivered(), 3u);
}

}  // namespace
