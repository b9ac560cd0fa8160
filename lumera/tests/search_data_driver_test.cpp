// The search data driver's protocol, with requests, records and parameter sets made here.
#include <lumera/component/region_test.h>
#include <lumera/component/search_data_driver.h>

#include <lumera/packed_points.h>
#include <qvfc/qvfc.h>
#include <qvparam/qvparam.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace lumera {
namespace {

// The longitude comes first, then the latitude.
PackedPoint Deg(double lon, double lat) { return PackDegrees({lon, lat}); }

// A record in the host's format that owns its texts and points.
struct SourceRecord {
  // The record only points into these members, so a SourceRecord has to stay where it was built
  // for as long as its record is read; a copy's record would still refer to the original.
  std::vector<QuorvelTextSlot> slots;
  std::vector<std::string> texts;
  std::vector<PackedPoint> points;
  PackedPointAdapter adapter{0, nullptr};
  QuorvelMapRecord record;

  SourceRecord(uint32_t key, uint32_t fc, std::vector<PackedPoint> pts, std::vector<std::string> t = {"name"})
      : texts(std::move(t)), points(std::move(pts)) {
    record.key = key;
    record.featureCode = fc;
    record.values[0] = key * 10;
    record.rect[0] = key + 1;
    // The slots are complete before record.texts takes their address, since a growing vector can
    // move. Lengths include the terminating null: the default text "name" gives slot id 100 and
    // length 5.
    for (size_t i = 0; i < texts.size(); ++i)
      slots.push_back({static_cast<int32_t>(i + 100), static_cast<int32_t>(texts[i].size() + 1), texts[i].data()});
    record.texts = slots.data();
    record.textCount = record.textSlots = static_cast<int32_t>(slots.size());
    adapter = PackedPointAdapter(static_cast<uint32_t>(points.size()), points.data());
    record.points = &adapter;
    record.pointCount = record.pointPlaces = static_cast<int32_t>(points.size());
  }
};

// The host's output record: its slots and places as given.
struct Output {
  std::vector<QuorvelTextSlot> slots;
  std::vector<std::vector<char>> buffers;
  std::vector<PackedPoint> points;
  PackedPointAdapter adapter{0, nullptr};
  QuorvelMapRecord record;

  // Slots start with id -1 and buffers full of 'x', so whatever the driver fills in can be told
  // from what was there. A slot length of 0 still gets a one-byte buffer, which gives the slot a
  // real address.
  explicit Output(int slotCount = 10, int32_t slotBytes = 256, uint32_t places = 8192) {
    for (int i = 0; i < slotCount; ++i) {
      // When the outer vector grows, the inner buffers keep their memory, so slot pointers taken
      // earlier stay valid.
      buffers.emplace_back(static_cast<size_t>(std::max(slotBytes, 1)), 'x');
      slots.push_back({-1, slotBytes, buffers.back().data()});
    }
    record.texts = slots.data();
    record.textSlots = slotCount;
    points.resize(places);
    adapter = PackedPointAdapter(places, points.data());
    record.points = &adapter;
    record.pointPlaces = static_cast<int32_t>(places);
  }
  // Reads up to the terminating null. The 'x' filling has none, so this may be called only for a
  // slot the driver has written.
  std::string text(int i) const { return slots[static_cast<size_t>(i)].text; }
};

// Owns the filter handle for one scope and must not be copied, since each copy would destroy the
// same handle. The default code 0 lets every feature code through.
struct Filter {
  HFILTER h = FilterCreate(QVFC_KIND_INCLUDE);
  explicit Filter(uint32_t fc = 0) { FilterAdd(h, fc); }
  ~Filter() { FilterDestroy(h); }
};

constexpr uint32_t kFc = 0x11070010u;

// The first point is the north-west corner and the second the south-east one; a rectangle with its
// y values the other way round finds nothing.
QuorvelRequest RegionRequest(QuorvelMapRecord* out, PackedPoint a, PackedPoint b) {
  QuorvelRequest r;
  r.output = out;
  r.kind = QVDD_KIND_REGION;
  r.x1 = a.x;
  r.y1 = a.y;
  r.x2 = b.x;
  r.y2 = b.y;
  return r;
}

// The keys a request delivers, in order.
std::vector<uint32_t> Keys(CSearchDataDriver& d, QuorvelRequest& r, HFILTER filter, const ParameterSet* params = nullptr) {
  // The request is ended even if it did not begin, and that code is ignored, so the driver is free
  // for the next call. The output record must not be null, because the key is read from it after
  // each fetch.
  std::vector<uint32_t> keys;
  if (d.BeginRequest(&r, filter, params) == 0)
    while (d.FetchNext(0) == 0) keys.push_back(r.output->key);
  d.EndRequest(0);
  return keys;
}

// ---- Operation sequences ----

enum Op { kBegin, kBeginNull, kFetch, kCurrent, kEnd, kDisable, kEnable };

// Each step pairs an operation with the code it must return, so a case reads as a short script.
struct SequenceCase {
  const char* name;
  int32_t kind;
  bool withRecords;
  std::vector<std::pair<Op, int32_t>> steps;
};

// The codes show the driver's state: -14 disabled, -12 a request is already open, -11 none is
// open, and -9 nothing to deliver. A begin that fails leaves no request behind, so the following
// end gives -11. Ending while disabled answers -14 but still drops the request: once enabled
// again, a fetch gives -11 and a new begin succeeds.
TEST(SearchDataDriver, OperationSequences) {
  const std::vector<SequenceCase> cases = {
      {"begin without a request", 1, true, {{kBeginNull, -7}}},
      {"disabled", 1, true, {{kDisable, 0}, {kBegin, -14}, {kFetch, -14}, {kCurrent, -14}, {kEnd, -14}}},
      {"second begin", 1, true, {{kBegin, 0}, {kBegin, -12}, {kEnd, 0}, {kEnd, -11}}},
      {"kind 2", 2, true, {{kBegin, -1}, {kFetch, -1}, {kEnd, -11}}},
      {"kind 3", 3, true, {{kBegin, -1}, {kCurrent, -1}, {kEnd, -11}}},
      {"another kind", 7, true, {{kBegin, -13}, {kEnd, -11}, {kBegin, -13}}},
      {"no request", 1, true, {{kFetch, -11}, {kCurrent, -11}, {kEnd, -11}}},
      {"end while disabled, then again",
       1,
       true,
       {{kBegin, 0}, {kDisable, 0}, {kEnd, -14}, {kEnable, 0}, {kFetch, -11}, {kBegin, 0}, {kFetch, 0}, {kEnd, 0}}},
      {"current before and after a fetch",
       1,
       true,
       {{kBegin, 0}, {kCurrent, -9}, {kFetch, 0}, {kCurrent, 0}, {kFetch, 0}, {kFetch, -9}, {kCurrent, -9}, {kEnd, 0}}},
      {"empty store", 1, false, {{kBegin, -9}, {kFetch, -11}, {kEnd, -11}, {kBegin, -9}}},
  };
  Filter all;
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new driver per case, since the flag and the open request would otherwise carry over.
    CSearchDataDriver d;
    SourceRecord a(1, kFc, {Deg(10, 50)}), b(2, kFc, {Deg(11, 51)});
    if (c.withRecords) {
      d.AddRecord(a.record, 0);
      d.AddRecord(b.record, 1);
    }
    Output out;
    // The rectangle covers both records, so the two-record cases deliver twice and the third fetch
    // runs out with -9. After that there is no current record either.
    QuorvelRequest r = RegionRequest(&out.record, Deg(0, 60), Deg(20, 40));
    r.kind = c.kind;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      auto [op, expected] = c.steps[i];
      int32_t got = 0;
      switch (op) {
        case kBegin: got = d.BeginRequest(&r, all.h, nullptr); break;
        case kBeginNull: got = d.BeginRequest(nullptr, all.h, nullptr); break;
        case kFetch: got = d.FetchNext(0); break;
        case kCurrent: got = d.FetchCurrent(0); break;
        case kEnd: got = d.EndRequest(0); break;
        case kDisable: got = d.SetFlag1(0); break;
        case kEnable: got = d.SetFlag1(1); break;
      }
      EXPECT_EQ(got, expected);
    }
    // Whatever state the steps left, enabling and ending must leave the driver without a request.
    d.SetFlag1(1);
    d.EndRequest(0);
    EXPECT_EQ(d.request(), nullptr);
    EXPECT_FALSE(d.active());
  }
}

TEST(SearchDataDriver, CurrentGivesTheDeliveredRecord) {
  CSearchDataDriver d;
  Filter all;
  SourceRecord a(1, kFc, {Deg(10, 50)}), outside(2, kFc, {Deg(100, 10)}), b(3, kFc, {Deg(11, 51)});
  for (auto* s : {&a, &outside, &b}) d.AddRecord(s->record, 0);
  Output out;
  QuorvelRequest r = RegionRequest(&out.record, Deg(0, 60), Deg(20, 40));
  ASSERT_EQ(d.BeginRequest(&r, all.h, nullptr), 0);
  ASSERT_EQ(d.FetchNext(0), 0);
  // The key is wiped so that the 1 below must have been written again by FetchCurrent.
  out.record.key = 0;
  ASSERT_EQ(d.FetchCurrent(0), 0);
  EXPECT_EQ(out.record.key, 1u);
  ASSERT_EQ(d.FetchNext(0), 0);  // skips the record outside
  // The cursor stands one past the record delivered: index 1 was outside and skipped, index 2 was
  // delivered, so it is 3. FetchCurrent must return the record before the cursor and not move on.
  EXPECT_EQ(d.cursor(), 3u);
  out.record.key = 0;
  ASSERT_EQ(d.FetchCurrent(0), 0);
  EXPECT_EQ(out.record.key, 3u);
  EXPECT_EQ(d.EndRequest(0), 0);
}

// A missing output record is no error at the beginning. Each fetch then answers -9 although a
// record lies in the rectangle, and the request stays open until it is ended.
TEST(SearchDataDriver, NoOutputRecordDeliversNothing) {
  CSearchDataDriver d;
  Filter all;
  SourceRecord a(1, kFc, {Deg(10, 50)});
  d.AddRecord(a.record, 0);
  QuorvelRequest r = RegionRequest(nullptr, Deg(0, 60), Deg(20, 40));
  ASSERT_EQ(d.BeginRequest(&r, all.h, nullptr), 0);
  EXPECT_EQ(d.FetchNext(0), -9);
  EXPECT_EQ(d.FetchCurrent(0), -9);
  EXPECT_EQ(d.EndRequest(0), 0);
}

// ---- Region requests ----

TEST(SearchDataDriver, RectangleAcrossTheDateLine) {
  CSearchDataDriver d;
  Filter all;
  SourceRecord east(1, kFc, {Deg(179.5, 0)}), west(2, kFc, {Deg(-179.5, 0)}), middle(3, kFc, {Deg(0, 0)});
  for (auto* s : {&east, &west, &middle}) d.AddRecord(s->record, 0);
  Output out;
  // The x bounds are given as packed values and not in degrees. The points half a degree on either
  // side of 180 must both be found, and the one at longitude 0 must not.
  QuorvelRequest r = RegionRequest(&out.record, {0xD0000000u, Deg(0, 10).y}, {0x30000000u, Deg(0, -10).y});
  EXPECT_EQ(Keys(d, r, all.h), (std::vector<uint32_t>{1, 2}));
}

TEST(SearchDataDriver, RingEnclosingTheRectangleIsFoundButNotTheSameLine) {
  std::vector<PackedPoint> ring = {Deg(0, 10), Deg(10, 10), Deg(10, 0), Deg(0, 0), Deg(0, 10)};
  // Without the repeated first point the same corners are an open line, which encloses nothing.
  std::vector<PackedPoint> line(ring.begin(), ring.end() - 1);
  CSearchDataDriver d;
  Filter all;
  SourceRecord closed(1, kFc, ring), open(2, kFc, line);
  d.AddRecord(closed.record, 1);
  d.AddRecord(open.record, 0);
  Output out;
  // The view from 4 to 6 degrees lies wholly inside the ring and contains none of its points, so
  // only the test for enclosure can find it.
  QuorvelRequest r = RegionRequest(&out.record, Deg(4, 6), Deg(6, 4));
  EXPECT_EQ(Keys(d, r, all.h), (std::vector<uint32_t>{1}));
  // A line counts only by its points: a view on one of them finds it.
  QuorvelRequest corner = RegionRequest(&out.record, Deg(9, 11), Deg(11, 9));
  EXPECT_EQ(Keys(d, corner, all.h), (std::vector<uint32_t>{1, 2}));
}

// A corridor request is refused with -9 only when the radius is above 0 and the point count is not
// 0. If either is missing, the corridor is ignored and the rectangle is used as usual.
TEST(SearchDataDriver, CorridorParameters) {
  CSearchDataDriver d;
  Filter all;
  SourceRecord a(1, kFc, {Deg(10, 50)});
  d.AddRecord(a.record, 0);
  Output out;
  QuorvelRequest r = RegionRequest(&out.record, Deg(0, 60), Deg(20, 40));
  PackedPoint corridor[2] = {Deg(1, 1), Deg(2, 2)};
  struct Case {
    const char* radiusName;
    bool radiusPresent;
    double radius;
    intptr_t count;
    int32_t begin;
  };
  const Case cases[] = {
      {"QVS.DataDriver.Ambrel.ATW.Radius", true, 0.0, 2, 0},
      {"QVS.DataDriver.Ambrel.ATW.Radius", true, 5.0, 2, -9},
      {"qvs.datadriver.ambrel.atw.radius", true, 5.0, 2, -9},  // names without regard to case
      {"QVS.DataDriver.Ambrel.ATW.Radius", true, 5.0, 0, 0},
      {"QVS.DataDriver.Ambrel.ATW.Radius", false, 0.0, 2, 0},  // a radius without a value: radius 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    // The parameter carries the address of the radius, not its value, so this variable has to
    // outlive BeginRequest. The same goes for the corridor points.
    double radius = c.radius;
    ParameterSet set;
    set.Set(c.radiusName, c.radiusPresent ? paramFromPtr(&radius) : 0);
    set.Set("QVS.DataDriver.Ambrel.ATW.PointArrayNoMFC", paramFromPtr(corridor));
    set.Set("QVS.DataDriver.Ambrel.ATW.PointArrayNoMFCSize", c.count);
    EXPECT_EQ(d.BeginRequest(&r, all.h, &set), c.begin);
    if (c.begin == 0) EXPECT_EQ(d.FetchNext(0), 0);
    // A refused begin has opened nothing, hence -11 in that case.
    EXPECT_EQ(d.EndRequest(0), c.begin == 0 ? 0 : -11);
  }
}

// The edges belong to the view. An open line counts only by its points, so one from -5 to 15
// passes through unnoticed; a closed ring with the same crossing edge is found, since its first
// and last points are equal.
TEST(SearchDataDriver, RegionTestCases) {
  const PackedRect view{Deg(0, 10).x, Deg(0, 10).y, Deg(10, 0).x, Deg(10, 0).y};
  struct Case {
    const char* name;
    std::vector<PackedPoint> points;
    PackedRect rect;
    bool found;
  };
  const std::vector<Case> cases = {
      {"point inside", {Deg(5, 5)}, view, true},
      {"point on the edge", {Deg(10, 5)}, view, true},
      {"point on the corner", {Deg(0, 10)}, view, true},
      {"point outside", {Deg(10.001, 5)}, view, false},
      {"no points", {}, view, false},
      {"inverted y", {Deg(5, 5)}, {view.x1, view.y2, view.x2, view.y1}, false},
      {"inverted x", {Deg(5, 5)}, {view.x2, view.y1, view.x1, view.y2}, false},
      {"corner outside the world", {Deg(5, 5)}, {0x10000000u, view.y1, view.x2, view.y2}, false},
      {"line crossing without a point inside", {Deg(-5, 5), Deg(15, 5)}, view, false},
      {"line with a point inside", {Deg(-5, 5), Deg(5, 5), Deg(15, 5)}, view, true},
      {"ring crossing the view", {Deg(-5, 5), Deg(15, 5), Deg(15, 20), Deg(-5, 5)}, view, true},
      {"ring beside the view", {Deg(20, 5), Deg(30, 5), Deg(30, 20), Deg(20, 5)}, view, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For the case without points the data pointer may be null, so the count of 0 has to be
    // checked before any point is read.
    EXPECT_EQ(RegionTest(c.points.data(), static_cast<uint32_t>(c.points.size()), c.rect), c.found);
  }
}

// A filter code accepts the codes below it: 0x11070000 takes 0x11070010 but not 0x11080010. Code 0
// accepts both records, while a missing filter accepts none.
TEST(SearchDataDriver, FilterByAncestorCode) {
  CSearchDataDriver d;
  SourceRecord a(1, 0x11070010u, {Deg(5, 5)}), b(2, 0x11080010u, {Deg(5, 5)});
  d.AddRecord(a.record, 0);
  d.AddRecord(b.record, 0);
  Output out;
  QuorvelRequest r = RegionRequest(&out.record, Deg(0, 10), Deg(10, 0));
  Filter cls(0x11070000u), everything(0), other(0x22000000u);
  EXPECT_EQ(Keys(d, r, cls.h), (std::vector<uint32_t>{1}));
  EXPECT_EQ(Keys(d, r, everything.h), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Keys(d, r, other.h), std::vector<uint32_t>{});
  EXPECT_EQ(Keys(d, r, 0), std::vector<uint32_t>{});  // no filter: nothing
}

// ---- Parameters, name and flags ----

std::string UsageText(CSearchDataDriver& d) {
  // For a text parameter the value comes back as the address of the text, which is copied into a
  // string here before the driver can change it.
  QuorvelDriverParam p{"QVS.DataDriver.DataUsage", 0};
  EXPECT_EQ(d.GetParameter(&p), 0);
  return reinterpret_cast<const char*>(p.value);
}

// Names ending in ".Value" carry a number, and the same names without it carry the address of that
// number as decimal text: 0x10000001 reads "268435457". An unknown name gives -6 and leaves the
// value at 0.
TEST(SearchDataDriver, ParametersAsTheHostReadsThem) {
  CSearchDataDriver d;
  struct Case {
    const char* name;
    int32_t code;
    intptr_t value;
  };
  const Case cases[] = {
      {"QVS.DataDriver.DataType.Value", 0, 8},
      {"qvs.datadriver.datatype.value", 0, 8},
      {"QVS.DataDriver.DataUsage.Value", 0, 0x10000001},
      {"QVS.DataDriver.Other", -6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuorvelDriverParam p{c.name, 0};
    EXPECT_EQ(d.GetParameter(&p), c.code);
    EXPECT_EQ(p.value, c.value);
  }
  QuorvelDriverParam type{"QVS.DataDriver.DataType", 0};
  ASSERT_EQ(d.GetParameter(&type), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(type.value), "8");
  EXPECT_EQ(UsageText(d), "268435457");
  QuorvelDriverParam noName{nullptr, 0};
  EXPECT_EQ(d.GetParameter(&noName), -6);
  EXPECT_EQ(d.GetParameter(nullptr), -6);
  EXPECT_EQ(d.SetParameter(nullptr), -6);
  EXPECT_EQ(d.SetParameter(&type), -6);  // the type text is read-only

  QuorvelDriverParam setType{"QVS.DataDriver.DataType.Value", 12};
  // Setting the number is the way to change the type text, which then reads "12".
  EXPECT_EQ(d.SetParameter(&setType), 0);
  ASSERT_EQ(d.GetParameter(&type), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(type.value), "12");
  QuorvelDriverParam setUsage{"QVS.DataDriver.DataUsage.Value", 0x40000000};
  EXPECT_EQ(d.SetParameter(&setUsage), 0);
  EXPECT_EQ(d.dataUsage(), 0x40000000u);
  EXPECT_EQ(UsageText(d), "1073741824");
}

// A usage text is cut to 255 bytes before it is read. Of 256 bytes ending in 1073741824 the last
// digit is lost, leaving 107374182. Of 200 blanks and 100 digits, 55 digits remain, too large a
// number, so it is refused.
TEST(SearchDataDriver, DataUsageTexts) {
  auto padded = [](size_t bytes, const std::string& number) { return std::string(bytes - number.size(), ' ') + number; };
  struct Case {
    std::string text;
    int32_t code;
    uint32_t usage;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {padded(10, "268435457"), 0, 268435457u, padded(10, "268435457")},
      {padded(255, "1073741824"), 0, 1073741824u, padded(255, "1073741824")},
      {padded(256, "1073741824"), 0, 107374182u, padded(255, "107374182")},  // cut to 255 bytes
      {padded(300, std::string(100, '7')), -6, 0x10000001u, "268435457"},  // 55 digits left
      {"268435457", 0, 268435457u, "268435457"},
      {"4294967295", 0, 0xFFFFFFFFu, "4294967295"},
      {"-5", 0, static_cast<uint32_t>(-5), "-5"},
      {"abc", -6, 0x10000001u, "268435457"},
      {"12abc", -6, 0x10000001u, "268435457"},
      {"", -6, 0x10000001u, "268435457"},
      {"99999999999", -6, 0x10000001u, "268435457"},
      {"4294967296", -6, 0x10000001u, "268435457"},
      {"-2147483649", -6, 0x10000001u, "268435457"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new driver holds the default usage, so a refused text must show both the old number and
    // the old text. An accepted text is kept as given, leading blanks included, and -5 is stored
    // as its unsigned 32-bit pattern.
    CSearchDataDriver d;
    QuorvelDriverParam p{"qvs.datadriver.datausage", reinterpret_cast<intptr_t>(c.text.c_str())};
    EXPECT_EQ(d.SetParameter(&p), c.code);
    EXPECT_EQ(d.dataUsage(), c.usage);
    EXPECT_EQ(UsageText(d), c.kept);
  }
  CSearchDataDriver d;
  // A null text is refused, unlike a null name, which SetName accepts.
  QuorvelDriverParam none{"QVS.DataDriver.DataUsage", 0};
  EXPECT_EQ(d.SetParameter(&none), -6);
}

// Names are kept to 511 characters. The size given to GetName includes the terminating null: size
// 5 returns 4 characters and size 1 an empty string, while sizes below 1 fail.
TEST(SearchDataDriver, GetNameSizes) {
  CSearchDataDriver d;
  std::string longName(600, 'n');
  ASSERT_EQ(d.SetName(longName.c_str()), 0);
  EXPECT_EQ(d.name().size(), 511u);
  struct Case {
    int32_t size;
    int32_t code;
    size_t length;
  };
  const Case cases[] = {{-1, -1, 0}, {0, -1, 0}, {1, 0, 0}, {5, 0, 4}, {600, 0, 511}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // The buffer is larger than the largest size tried, and its filling shows whether a failed
    // call wrote anything.
    std::vector<char> buffer(700, '#');
    EXPECT_EQ(d.GetName(buffer.data(), c.size), c.code);
    if (c.code == 0) {
      EXPECT_EQ(std::strlen(buffer.data()), c.length);
    } else {
      EXPECT_EQ(buffer[0], '#');  // nothing written
    }
  }
  EXPECT_EQ(d.GetName(nullptr, 10), -1);
  // A null name empties the stored one; it does not bring back the initial "Find".
  EXPECT_EQ(d.SetName(nullptr), 0);
  EXPECT_EQ(d.name(), "");
  EXPECT_EQ(CSearchDataDriver().name(), "Find");
}

TEST(SearchDataDriver, FlagsAndUnsupportedSlots) {
  CSearchDataDriver d;
  // Starting at 9, a value neither getter returns, proves that the flag was really written.
  uint8_t v = 9;
  EXPECT_EQ(d.GetFlag1(&v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(d.GetFlag6(&v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(d.SetFlag4(7), 0);
  EXPECT_EQ(d.GetFlag4(&v), 0);
  // The flag keeps the byte as given and does not reduce it to 0 or 1.
  EXPECT_EQ(v, 7);
  EXPECT_EQ(d.GetFlag2(nullptr), -1);
  EXPECT_EQ(d.Operation7(0), -1);
  EXPECT_EQ(d.Operation9(0, 0, 0), -1);
  EXPECT_EQ(d.Operation28(0), -1);
  // Unlike the other operations here, this one reports success.
  EXPECT_EQ(d.Operation29(), 0);
  ParameterSet set;
  set.Set("Lumera highlights", 1);
  EXPECT_EQ(d.ParameterSet10(&set), -1);
  EXPECT_EQ(d.ParameterSet12(nullptr), -1);
}

// ---- Records ----

TEST(SearchDataDriver, AddRecordKeepsValidPointsAndCutsTexts) {
  CSearchDataDriver d;
  std::vector<PackedPoint> points(9000, Deg(5, 5));
  // Dropping this point leaves 8999 valid ones, which are then cut to the limit of 8192.
  points[0] = {0x10000000u, 0x80000000u};  // outside the world
  std::vector<std::string> texts;
  // The lengths run from 250 to 261. Only ten texts are kept; the tenth has 259 characters and is
  // cut to 255, while the first fits whole.
  for (int i = 0; i < 12; ++i) texts.push_back(std::string(static_cast<size_t>(250 + i), static_cast<char>('a' + i)));
  SourceRecord s(7, kFc, points, texts);
  s.record.values[3] = 42;
  s.record.rect[3] = 43;
  d.AddRecord(s.record, 1);
  // This refers to the store's own record, so it must not be used after ClearRecords.
  const StoredMapRecord& r = *d.records().at(0);
  EXPECT_EQ(d.records().kindAt(0), 1);
  EXPECT_EQ(r.points.GetSize(), 8192u);
  EXPECT_EQ(r.textCount, 10);
  EXPECT_EQ(std::strlen(r.texts[9]), 255u);
  EXPECT_EQ(std::strlen(r.texts[0]), 250u);
  EXPECT_EQ(r.slots[2].id, 102);
  EXPECT_EQ(r.values[3], 42u);
  EXPECT_EQ(r.rect[3], 43u);
  d.ClearRecords();
  EXPECT_TRUE(d.records().empty());
}

// The output record's own slots and places limit what is copied, and running short is no error:
// FetchNext still returns 0 and the counts tell how much arrived. With 6 bytes per slot, "first
// name" becomes "first" and the terminating null.
TEST(SearchDataDriver, OutputRecordFilledToItsRoom) {
  CSearchDataDriver d;
  Filter all;
  SourceRecord s(7, kFc, {Deg(5, 5), Deg(6, 6), Deg(7, 7)}, {"first name", "second", "third"});
  d.AddRecord(s.record, 0);
  struct Case {
    int slots;
    int32_t bytes;
    uint32_t places;
    int32_t textCount;
    std::string first;
    int32_t pointCount;
  };
  const Case cases[] = {
      {10, 256, 8192, 3, "first name", 3},
      {2, 256, 2, 2, "first name", 2},
      {3, 6, 0, 3, "first", 0},
      {3, 0, 1, 0, "", 1},  // slots of length 0 receive nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    Output out(c.slots, c.bytes, c.places);
    QuorvelRequest r = RegionRequest(&out.record, Deg(0, 10), Deg(10, 0));
    ASSERT_EQ(d.BeginRequest(&r, all.h, nullptr), 0);
    ASSERT_EQ(d.FetchNext(0), 0);
    EXPECT_EQ(out.record.key, 7u);
    EXPECT_EQ(out.record.values[0], 70u);
    EXPECT_EQ(out.record.textCount, c.textCount);
    // Slots of length 0 are left with their filling, which has no terminating null, so their text
    // cannot be read.
    if (c.bytes > 0) {
      EXPECT_EQ(out.text(0), c.first);
      EXPECT_EQ(out.slots[0].id, 100);
    }
    EXPECT_EQ(out.record.pointCount, c.pointCount);
    if (c.pointCount > 0) EXPECT_EQ(out.points[0], Deg(5, 5));
    EXPECT_EQ(d.EndRequest(0), 0);
  }
}

}  // namespace
}  // namespace lumera
