// Codes 13-16: the map view calls each command makes (one batch, the component's cookie and the
// caller's view argument on every call), and the argument checks that make none.
#include "component_fixture.h"

namespace lumera::testing {
namespace {

// Drives four component commands through a fake map view and compares the calls it receives. The
// fake turns each call into one line of text in log and answers S_OK. The test offers it to the
// component as a service, sets the cookie, connects, then sends each table row's command and
// compares the lines in order. The rows share the one log, so it has to be emptied before each
// command.
class RecordingMapView : public plat::ComObjectRoot, public IQuorvelFramework_MapViewSource {
 public:
  QV_COM_MAP_BEGIN(RecordingMapView)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViewSource, IQuorvelFramework_MapViewSource)
  QV_COM_MAP_END()
  RecordingMapView() { ++g_live_fakes; }
  ~RecordingMapView() { --g_live_fakes; }
  static std::string N(long v) { return std::to_string(v); }
  // The comma operator appends the line first and then yields S_OK, so the override stays a single
  // return statement. A line starts with the cookie and the view argument: cookie 4 and view 2
  // give "begin 4,2".
  HRESULT BeginChange(SHORT c, LONG v) override { return log.push_back("begin " + N(c) + "," + N(v)), S_OK; }
  HRESULT SetCentre(SHORT c, LONG v, LONG y, LONG x) override {
    return log.push_back("centre " + N(c) + "," + N(v) + " " + N(y) + "," + N(x)), S_OK;
  }
  HRESULT SetMagnification(SHORT c, LONG v, LONG mag, double value, LONG a, LONG b) override {
    // The double is cut to a whole number, so 7.0 is logged as 7 and a fraction would not show in
    // the comparison.
    return log.push_back("mag " + N(c) + "," + N(v) + " " + N(mag) + "," + N(static_cast<long>(value)) + "," + N(a) +
                         "," + N(b)),
           S_OK;
  }
  HRESULT SetView(SHORT c, LONG v, LONG y1, LONG x1, LONG y2, LONG x2, LONG m1, LONG m2) override {
    return log.push_back("view " + N(c) + "," + N(v) + " " + N(y1) + "," + N(x1) + "," + N(y2) + "," + N(x2) + " " +
                         N(m1) + "," + N(m2)),
           S_OK;
  }
  HRESULT EndChange(SHORT c, LONG v) override { return log.push_back("end " + N(c) + "," + N(v)), S_OK; }
  std::vector<std::string> log;
};

TEST_F(ComponentTest, MapViewCommands) {
  plat::ComObject<RecordingMapView>* map = nullptr;
  plat::CreateObject(&map);
  held_.push_back(map->GetControllingUnknown());
  fw_->provide_service(IID_IQuorvelFramework_MapViewSource, map->GetControllingUnknown());
  c().SetCookie(4);
  c().Connect(fw());
  // The members run x, y, x, y, while SetView takes y before x, so the expected strings are put
  // together as y1, x1, y2, x2.
  const LumeraRect rect{0x80000000u, 0x80000010u, 0x80000020u, 0x80000030u};
  const LumeraRect bad{0x80000020u, 0x80000010u, 0x80000000u, 0x80000030u};  // west > east
  const PackedPoint point{0x80000005u, 0x80000006u};
  const PackedPoint outside{0x10000000u, 0x80000006u};
  // The packed values have the top bit set and turn negative as a LONG: 0x80000010 is logged as
  // -2147483632.
  const std::string y1 = std::to_string(static_cast<LONG>(0x80000010u)), x1 = std::to_string(static_cast<LONG>(0x80000000u));
  const std::string y2 = std::to_string(static_cast<LONG>(0x80000030u)), x2 = std::to_string(static_cast<LONG>(0x80000020u));
  const std::string py = std::to_string(static_cast<LONG>(0x80000006u)), px = std::to_string(static_cast<LONG>(0x80000005u));
  const struct {
    const char* name;
    LONG code;
    std::vector<VARIANT> params;
    std::vector<std::string> calls;
  } rows[] = {
      {"13", LCMD_GOTO_RESULT_MBR, {Ptr(&rect), Ptr(&point), I4(2), I4(5), I4(20)},
       {"begin 4,2", "view 4,2 " + y1 + "," + x1 + "," + y2 + "," + x2 + " 5,20", "centre 4,2 " + py + "," + px, "end 4,2"}},
      {"14", LCMD_ZOOM_TO_MBR, {Ptr(&rect), I4(1), I4(3), I4(31)},
       {"begin 4,1", "view 4,1 " + y1 + "," + x1 + "," + y2 + "," + x2 + " 3,31", "end 4,1"}},
      {"15", LCMD_GOTO_POINT_AT_MAG, {Ptr(&point), I4(9), I4(1), I4(7)},
       {"begin 4,1", "centre 4,1 " + py + "," + px, "mag 4,1 9,7,-1,-1", "end 4,1"}},
      {"16", LCMD_GOTO_POINT, {Ptr(&point), I4(3)}, {"begin 4,3", "centre 4,3 " + py + "," + px, "end 4,3"}},
      {"13 bad rectangle", LCMD_GOTO_RESULT_MBR, {Ptr(&bad), Ptr(&point), I4(2), I4(5), I4(20)}, {}},
      {"14 bad magnification", LCMD_ZOOM_TO_MBR, {Ptr(&rect), I4(1), I4(32), I4(31)}, {}},
      {"14 no rectangle", LCMD_ZOOM_TO_MBR, {Ptr(nullptr), I4(1), I4(3), I4(31)}, {}},
      {"15 outside", LCMD_GOTO_POINT_AT_MAG, {Ptr(&outside), I4(9), I4(1), I4(7)}, {}},
      {"15 bad magnification", LCMD_GOTO_POINT_AT_MAG, {Ptr(&point), I4(-1), I4(1), I4(7)}, {}},
      {"16 outside", LCMD_GOTO_POINT, {Ptr(&outside), I4(3)}, {}},
  };
  for (const auto& r : rows) {
    // Rows that expect no calls depend on this, since a line left by the row before would fail
    // their empty list.
    map->log.clear();
    send(r.code, r.params);
    EXPECT_EQ(map->log, r.calls) << r.name;
  }
  c().Disconnect();
}

}  // namespace
}  // namespace lumera::testing
