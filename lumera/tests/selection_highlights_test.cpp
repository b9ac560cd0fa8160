// Selection highlights and the result-info layer: the records the find component's data driver holds
// after codes 27-30, the magnification window with the regional limits, and the redraw requests.
#include "component_fixture.h"
#include "search_fakes.h"

#include <map>

namespace lumera::testing {
namespace {

// Sends the highlight and result-info commands to a connected component and compares the map
// records its data driver then holds. DescribedItem objects stand for the selected results and
// FakeInfoHost answers queries for named areas and counts redraws, while a fake map supplies the
// magnification. Apply puts the items into pSelections, sends the command and returns the records
// in a short comparable form. The command releases the pending items and leaves null entries
// behind, so a test can simply clear the list afterwards; TearDown releases whatever is still
// there.
constexpr uint32_t kX = 0x80000000u, kY = 0x80000000u;

// A result record that describes itself for the highlights.
struct Described {
  LONG type = 0x08860000;
  std::string country, subdivision;
  std::vector<PackedPoint> shape, second;
  // 2000 by 200000 units. An item without shape points and with this rectangle is drawn as a
  // single point, while the 5000 by 7000 one in the outline test is drawn as a five-point frame.
  QvMapRect rect{kX, kY, kX + 2000, kY + 200000};
  std::map<int, std::string> keys;
  LONG number = 0;
  // When false, GetTypeCode fails, which is how a test produces an item that has to be skipped.
  bool describable = true;
};

class DescribedItem : public plat::ComObjectRoot, public IQuorvelFramework_ResultItem, LiveCount {
 public:
  QV_COM_MAP_BEGIN(DescribedItem)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultItem, IQuorvelFramework_ResultItem)
  QV_COM_MAP_END()
  HRESULT GetRegionCodes(BSTR* c, BSTR* s) override {
    *c = B(d.country);
    *s = B(d.subdivision);
    return S_OK;
  }
  HRESULT GetTypeCode(LONG* t) override {
    *t = d.type;
    return d.describable ? S_OK : E_FAIL;
  }
  HRESULT GetShapeCount(LONG list, LONG* n) override {
    *n = static_cast<LONG>((list == 0 ? d.shape : d.second).size());
    return S_OK;
  }
  // The index is not checked, so a caller must stay below the count GetShapeCount gave for the
  // same list. List 0 is shape, and any other number means second.
  HRESULT GetShapePoint(LONG list, LONG i, QvMapPoint* p) override {
    const PackedPoint& q = (list == 0 ? d.shape : d.second)[static_cast<size_t>(i)];
    *p = QvMapPoint{q.x, q.y};
    return S_OK;
  }
  HRESULT GetRect(QvMapRect* r) override { return *r = d.rect, S_OK; }
  // A key that was not set gives an empty string and success, not an error.
  HRESULT GetKeyText(LONG which, BSTR* t) override {
    auto it = d.keys.find(which);
    *t = B(it == d.keys.end() ? "" : it->second);
    return S_OK;
  }
  HRESULT GetKeyNumber(LONG* n) override { return *n = d.number, S_OK; }
  // One reference, for pSelections.
  static IUnknown* Make(const Described& d) {
    plat::ComObject<DescribedItem>* item = nullptr;
    plat::CreateObject(&item);
    item->d = d;
    return item->GetControllingUnknown();
  }
  Described d;
};

struct InfoAnswer {
  std::string name;
  LONG value = 0;
  std::vector<PackedPoint> points;
};

// Carries no data. It is merely the handle passed back to the host, which keeps the answers
// itself.
class InfoQuery : public plat::ComObjectRoot, public IQuorvelFramework_PlaceCursor, LiveCount {
 public:
  QV_COM_MAP_BEGIN(InfoQuery)
  QV_COM_ENTRY(IID_IQuorvelFramework_PlaceCursor, IQuorvelFramework_PlaceCursor)
  QV_COM_MAP_END()
};

// The result-info, result-record and redraw services.
class FakeInfoHost : public plat::ComObjectRoot,
                     public IQuorvelFramework_HostService11,
                     public IQuorvelFramework_HostService9,
                     public IQuorvelFramework_ResultHost,
                     LiveCount {
 public:
  QV_COM_MAP_BEGIN(FakeInfoHost)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService11, IQuorvelFramework_HostService11)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService9, IQuorvelFramework_HostService9)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultHost, IQuorvelFramework_ResultHost)
  QV_COM_MAP_END()
  HRESULT OpenInfoQuery(LONG kind, BSTR key, IUnknown** query, LONG* count) override {
    log.push_back("Info(" + std::to_string(kind) + "," + S(key) + ")");
    if (fail) return E_FAIL;
    auto it = answers.find(S(key));
    *count = it == answers.end() ? 0 : static_cast<LONG>(it->second.size());
    plat::ComObject<InfoQuery>* q = nullptr;
    plat::CreateObject(&q);
    *query = q->GetControllingUnknown();
    // Points into the answers map and is replaced by the next successful open, so the fake serves
    // one query at a time whichever handle it is given.
    current = it == answers.end() ? nullptr : &it->second;
    return S_OK;
  }
  HRESULT GetInfoItem(IUnknown* q, LONG i, LONG* n, LONG* v, BSTR* name) override {
    if (!q || !current) return E_FAIL;
    const InfoAnswer& a = (*current)[static_cast<size_t>(i)];
    *n = static_cast<LONG>(a.points.size());
    *v = a.value;
    *name = B(a.name);
    return S_OK;
  }
  HRESULT GetInfoPoint(IUnknown* q, LONG i, LONG k, QvMapPoint* p) override {
    if (!q || !current) return E_FAIL;
    const PackedPoint& pt = (*current)[static_cast<size_t>(i)].points[static_cast<size_t>(k)];
    *p = QvMapPoint{pt.x, pt.y};
    return S_OK;
  }
  HRESULT ClearHighlights(SHORT) override { return S_OK; }
  HRESULT AddHighlight(SHORT, LONG) override { return S_OK; }
  // Gives 12345 for field 0 of whatever item is passed, and empty text for other fields.
  HRESULT GetFieldText(LONG field, IUnknown*, BSTR* text) override {
    *text = B(field == 0 ? "12345" : "");
    return S_OK;
  }
  HRESULT RedrawComponentLayer(SHORT) override {
    ++redraws;
    return S_OK;
  }
  std::vector<std::string> log;
  std::map<std::string, std::vector<InfoAnswer>> answers;
  const std::vector<InfoAnswer>* current = nullptr;
  bool fail = false;
  int redraws = 0;
};

struct Rec {
  uint32_t fc;
  uint32_t id;
  uint32_t request;
  std::string label;
  size_t points;
  bool operator==(const Rec&) const = default;
};
// Used by the test library to print a mismatch. The codes appear in hex, as in the tables below,
// and the point count in decimal.
std::ostream& operator<<(std::ostream& o, const Rec& r) {
  return o << std::hex << "{fc " << r.fc << " id " << r.id << " req " << r.request << std::dec << " '" << r.label
           << "' " << r.points << "}";
}

class HighlightsTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    plat::CreateObject(&host_);
    plat::CreateObject(&map_);
    held_.push_back(host_->GetControllingUnknown());
    held_.push_back(map_->GetControllingUnknown());
    for (const IID* iid : {&IID_IQuorvelFramework_HostService11, &IID_IQuorvelFramework_HostService9,
                           &IID_IQuorvelFramework_ResultHost})
      fw_->provide_service(*iid, host_->GetControllingUnknown());
    fw_->provide_service(IID_IQuorvelFramework_MapViewSource2, map_->GetControllingUnknown());
    c().Connect(fw());
    // The widest window, so that magnification drops nothing unless a test narrows it. The frame
    // code set after it is the one the "frame" case expects.
    s().m_nMinHighlightMag = 0;
    s().m_nMaxHighlightMag = 31;
    s().m_nFrameFC = 0x118E0412;
  }
  void TearDown() override {
    // A test may stop before its command has taken the items over, and those still need their one
    // release. It happens while the component that owns the state is alive.
    for (IUnknown*& p : *s().pSelections)
      if (p) p->Release();
    s().pSelections->clear();
    c().Disconnect();
    component_->Release();
    component_ = nullptr;
    ComponentTest::TearDown();
    EXPECT_EQ(live_search_objects(), 0);
  }
  std::vector<Rec> Records() {
    std::vector<Rec> out;
    const SearchRecordStore& store = c().searchDataDriver().records();
    for (uint32_t i = 0; i < store.size(); ++i) {
      const StoredMapRecord* r = store.at(i);
      EXPECT_EQ(r->key, 12u);
      out.push_back({r->featureCode, r->values[1], r->values[2], r->textCount ? r->texts[0] : "", r->points.GetSize()});
    }
    return out;
  }
  // Appends without clearing first, so null entries from an earlier call may precede the new
  // items. The records returned are all those in the store.
  std::vector<Rec> Apply(std::vector<Described> items) {
    for (const Described& d : items) s().pSelections->push_back(DescribedItem::Make(d));
    send(LCMD_APPLY_SELECTION_HILITES);
    return Records();
  }
  plat::ComObject<FakeInfoHost>* host_ = nullptr;
  plat::ComObject<FakeMapView>* map_ = nullptr;
};

std::vector<PackedPoint> Line(size_t n, uint32_t x = kX) {
  std::vector<PackedPoint> pts;
  for (size_t i = 0; i < n; ++i) pts.push_back({x + static_cast<uint32_t>(i) * 100, kY});
  return pts;
}

TEST_F(HighlightsTest, OutlinesAsTheDriverHoldsThem) {
  host_->answers["Main Co"] = {{"North part|x", 1, Line(3)}, {"South", 2, Line(4)}};
  constexpr uint32_t kId = 0x2000000;
  Described road;
  road.type = 0x11070100;
  // The feature code of the first list depends on the second: with both present it gets 0x11101412
  // and the second list 0x11101411, while a road with one list gets 0x11101411 for it.
  road.shape = Line(3);
  road.second = Line(2);
  Described roadOnly = road;
  roadOnly.second.clear();
  Described polyline;
  polyline.shape = Line(5);
  Described point;  // the 2000 x 200000 rectangle
  Described frame;
  frame.rect = {kX, kY, kX + 5000, kY + 7000};
  Described county;
  county.type = 0x08813030;
  // The two key texts are joined into "Main Co", the key the info query is opened with. Each
  // answer becomes a record of its own, and its label ends before the "|".
  county.keys = {{0, "Main "}, {1, "Co"}};
  Described outside;
  // One point lies outside by x and the other by y. Both are dropped, but the record itself
  // remains with 0 points.
  outside.shape = {{0x10000000u, kY}, {kX, 0xF0000000u}};
  Described broken;
  broken.describable = false;
  Described many;
  many.shape = Line(9000, 0x40000000u);
  struct Case {
    const char* name;
    std::vector<Described> items;
    std::vector<Rec> records;
  } cases[] = {
      {"road with a second list", {road}, {{0x11101412, kId, 0x11070100, "", 3}, {0x11101411, kId + 1, 0x11070100, "", 2}}},
      {"road", {roadOnly}, {{0x11101411, kId, 0x11070100, "", 3}}},
      {"polyline", {polyline}, {{0x11101432, kId, 0x08860000, "", 5}}},
      {"single point", {point}, {{0x08860C60, kId, 0x08860000, "", 1}}},
      {"frame", {frame}, {{0x118E0412, kId, 0x08860000, "", 5}}},
      {"area parts", {county}, {{0x11101432, kId, 2, "North part", 3}, {0x11101432, kId + 1, 2, "South", 4}}},
      {"outside the world window", {outside}, {{0x11101432, kId, 0x08860000, "", 0}}},
      {"undescribable", {broken, point}, {{0x08860C60, kId, 0x08860000, "", 1}}},
      {"8192 points kept", {many}, {{0x11101432, kId, 0x08860000, "", 8192}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The serial runs on; the tests compare against the first id of each case.
    const std::vector<Rec> got = Apply(k.items);
    ASSERT_EQ(got.size(), k.records.size());
    // Shifts the expected ids to where this case started. If the first id is 0x2000003, base is 3
    // and a second record must have 0x2000004, so the check covers the spacing of the ids, not
    // their absolute value.
    const uint32_t base = got.empty() ? 0 : got[0].id - kId;
    for (size_t i = 0; i < got.size(); ++i) {
      Rec want = k.records[i];
      want.id += base;
      EXPECT_EQ(got[i], want);
    }
    for (IUnknown* p : *s().pSelections) EXPECT_EQ(p, nullptr);
    s().pSelections->clear();
  }
  EXPECT_EQ(host_->log, (std::vector<std::string>{"Info(3,Main Co)"}));
}

TEST_F(HighlightsTest, TheSearchRegionKeepsOrDropsARecord) {
  Described inside, far;
  inside.shape = Line(2);
  far.shape = Line(2, kX + 0x01000000);
  // A closed square reaching 1000 units to each side of kX, kY. The near line spans 100 units and
  // is kept; the other starts 0x01000000 further east and is dropped.
  c().SetHighlightRegion({{kX - 1000, kY - 1000}, {kX + 1000, kY - 1000}, {kX + 1000, kY + 1000},
                          {kX - 1000, kY + 1000}, {kX - 1000, kY - 1000}});
  EXPECT_EQ(Apply({inside, far}).size(), 1u);
  c().SetHighlightRegion({});
  // An empty ring lifts the restriction. The list still has two null entries from the first call,
  // and they add no records.
  EXPECT_EQ(Apply({inside, far}).size(), 2u);
}

TEST_F(HighlightsTest, MagnificationWindowAndRegionalLimits) {
  (*s().pMapCCAAAtoMinMag)["USCA"] = 15;
  (*s().pMapCCAAAtoMaxMag)["USNY"] = 12;
  (*s().pMapCCAAAtoMaxMag)["USTX"] = 40;  // outside 0..31: ignored
  Described ca, ny, tx, none;
  ca.country = ny.country = tx.country = "US";
  ca.subdivision = "CA";
  ny.subdivision = "NY";
  tx.subdivision = "TX";
  const struct {
    LONG mag;
    int32_t minMag, maxMag;
    size_t records;  // of the four items ca, ny, tx, none
  } rows[] = {{14, 0, 31, 2}, {16, 0, 31, 3}, {11, 0, 31, 3}, {14, 15, 31, 0}, {14, 0, 13, 0}};
  // At 14, ca is below its minimum of 15 and ny above its maximum of 12, leaving tx and the item
  // without codes. At 16 only ny drops out, at 11 only ca. The last two rows shut out all four
  // through the general window.
  for (const auto& r : rows) {
    map_->magnification = r.mag;
    s().m_nMinHighlightMag = r.minMag;
    s().m_nMaxHighlightMag = r.maxMag;
    EXPECT_EQ(Apply({ca, ny, tx, none}).size(), r.records) << r.mag << " " << r.minMag << "-" << r.maxMag;
    s().pSelections->clear();
  }
}

TEST_F(HighlightsTest, RedrawsAndClearing) {
  // Nothing pending and nothing shown: only a redraw.
  send(LCMD_APPLY_SELECTION_HILITES);
  EXPECT_EQ(host_->redraws, 1);
  Described point;
  EXPECT_EQ(Apply({point}).size(), 1u);
  EXPECT_EQ(host_->redraws, 2);
  EXPECT_TRUE(c().highlightsShown());
  s().pSelections->clear();
  // Applying again clears what is shown (one redraw) and redraws after building.
  EXPECT_EQ(Apply({point}).size(), 1u);
  EXPECT_EQ(host_->redraws, 4);
  s().pSelections->clear();
  send(LCMD_CLEAR_HIGHLIGHTS);
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(host_->redraws, 5);
  send(LCMD_CLEAR_HIGHLIGHTS);  // nothing shown: nothing to do
  EXPECT_EQ(host_->redraws, 5);
}

TEST_F(HighlightsTest, ResultInfoLoadsAndDrawsZipAreas) {
  // The first point of Area B lies outside the world window. It is removed on loading, so the
  // stored item as well as the drawn record has one point.
  host_->answers["12345"] = {{"Area A|detail", 7, Line(3)}, {"Area B", 8, {{0x10000000u, kY}, {kX, kY}}}};
  const struct {
    int32_t show;
    std::vector<Rec> records;
  } rows[] = {{0, {}},
              {3, {{0x11101432, 0x2000000 + 12345, 3, "Area A", 3}, {0x11101432, 0x2000000 + 12346, 3, "Area B", 1}}}};
  for (const auto& r : rows) {
    s().m_nShowZIPForGoTo = r.show;
    // Needed between the rows: loading a key that is already loaded does nothing, so the second
    // row would otherwise be compared with the records of the first.
    send(LCMD_CLEAR_RESULT_INFO);
    VARIANT key = Empty();
    plat::SetVariantBstr(key, B("12345"));
    send(LCMD_LOAD_RESULT_INFO, {key});
    // With 0 the areas are loaded but not drawn. With 3 the ids are the numeric key added to
    // 0x2000000, counting up by one for each further area.
    EXPECT_EQ(Records(), r.records) << r.show;
    ASSERT_EQ(c().resultInfoItems().size(), 2u);
    EXPECT_EQ(c().resultInfoItems()[1].value, 8);
    EXPECT_EQ(c().resultInfoItems()[1].points.size(), 1u);
    // The same key again changes nothing.
    const int redraws = host_->redraws;
    const size_t asked = host_->log.size();
    send(LCMD_LOAD_RESULT_INFO, {key});
    EXPECT_EQ(host_->redraws, redraws);
    EXPECT_EQ(host_->log.size(), asked);
    VariantClear(&key);
  }
  // A failed query: the key is kept, nothing loaded or drawn.
  host_->fail = true;
  VARIANT other = Empty();
  plat::SetVariantBstr(other, B("99999"));
  send(LCMD_LOAD_RESULT_INFO, {other});
  VariantClear(&other);
  EXPECT_EQ(c().resultInfoKey(), "99999");
  EXPECT_TRUE(c().resultInfoItems().empty());
  EXPECT_TRUE(Records().empty());
}

}  // namespace
}  // namespace lumera::testing
