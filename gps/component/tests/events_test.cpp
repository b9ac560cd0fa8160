// The object's events: every fire routine reaches each advised sink of its point in advise order; a sink
// may unadvise itself or another during the fire; a failing sink does not stop the others.
#include "system_fixture.h"

#include <plat/com/connpoint.h>

#include <functional>
#include <string>
#include <vector>

namespace gps::component::testing {
namespace {

// One sink for all three event interfaces, logging "<name>:<call>".
class EventSink : public plat::ComObjectRoot,
                  public IQuorvel_GPS_StatusEvent,
                  public IQuorvel_GPS_LoggingEvent,
                  public IQuorvel_GPS_PanMapEvent {
 public:
  // One object answers for the three event interfaces, so the same sink class can be advised on
  // whichever connection point a row of kFires names.
  QV_COM_MAP_BEGIN(EventSink)
  QV_COM_ENTRY(IID_IQuorvel_GPS_StatusEvent, IQuorvel_GPS_StatusEvent)
  QV_COM_ENTRY(IID_IQuorvel_GPS_LoggingEvent, IQuorvel_GPS_LoggingEvent)
  QV_COM_ENTRY(IID_IQuorvel_GPS_PanMapEvent, IQuorvel_GPS_PanMapEvent)
  QV_COM_MAP_END()

  HRESULT GpsUpdate(LONG id) override { return Log("GpsUpdate(" + std::to_string(id) + ")"); }
  HRESULT GpsStart(LONG id, LONG flag) override {
    return Log("GpsStart(" + std::to_string(id) + "," + std::to_string(flag) + ")");
  }
  HRESULT LogUpdate(LONG id) override { return Log("LogUpdate(" + std::to_string(id) + ")"); }
  HRESULT LogStart(LONG id, LONG flag) override {
    return Log("LogStart(" + std::to_string(id) + "," + std::to_string(flag) + ")");
  }
  HRESULT AutoPanButtonOn(SHORT flag) override { return Log("AutoPanButtonOn(" + std::to_string(flag) + ")"); }
  HRESULT AutoPanButtonDown(SHORT flag) override { return Log("AutoPanButtonDown(" + std::to_string(flag) + ")"); }

  // The call is logged before during runs, so a sink that unadvises itself inside its own call
  // still appears in the log. There is no null check: log must be set before the sink is advised.
  HRESULT Log(const std::string& call) {
    log->push_back(name + ":" + call);
    if (during) during();
    return result;
  }
  std::string name;
  // Not owned. The sinks of one round share a single vector, which is what makes the order of
  // calls between them visible.
  std::vector<std::string>* log = nullptr;
  // Runs inside the event call, while the fire is still going through the sinks.
  std::function<void()> during;
  HRESULT result = S_OK;
};

// Ties a fire routine to the connection point it must reach and to the text a sink logs after its
// name and colon.
struct Fire {
  const char* what;
  IID iid;
  std::function<void(CGpsSystem&)> fire;
  const char* call;
};

// The names of routine and event need not match: FireEvent arrives as AutoPanButtonDown.
const Fire kFires[] = {
    {"FireEvent", IID_IQuorvel_GPS_PanMapEvent, [](CGpsSystem& g) { g.FireEvent(1); }, "AutoPanButtonDown(1)"},
    {"FireAutoPanButtonOn", IID_IQuorvel_GPS_PanMapEvent, [](CGpsSystem& g) { g.FireAutoPanButtonOn(-1); }, "AutoPanButtonOn(-1)"},
    {"FireGpsUpdate", IID_IQuorvel_GPS_StatusEvent, [](CGpsSystem& g) { g.FireGpsUpdate(1); }, "GpsUpdate(1)"},
    {"FireGpsStart", IID_IQuorvel_GPS_StatusEvent, [](CGpsSystem& g) { g.FireGpsStart(1, 0); }, "GpsStart(1,0)"},
    {"FireLogUpdate", IID_IQuorvel_GPS_LoggingEvent, [](CGpsSystem& g) { g.FireLogUpdate(7); }, "LogUpdate(7)"},
    {"FireLogStart", IID_IQuorvel_GPS_LoggingEvent, [](CGpsSystem& g) { g.FireLogStart(7, 1); }, "LogStart(7,1)"},
};

using Events = GpsSystemTest;

TEST_F(Events, EachFireReachesZeroOneAndThreeSinks) {
  Holder gps;
  for (const Fire& f : kFires) {
    // With no sink advised the fire must simply do nothing, and the expected log is empty.
    for (int sinks : {0, 1, 3}) {
      std::vector<std::string> log;
      std::vector<plat::ComObject<EventSink>*> made;
      std::vector<DWORD> cookies;
      for (int i = 0; i < sinks; ++i) {
        plat::ComObject<EventSink>* s = nullptr;
        ASSERT_EQ(plat::CreateObject(&s), S_OK);
        s->name = "s" + std::to_string(i);
        s->log = &log;
        s->result = i == 0 ? E_FAIL : S_OK;  // the first fails: the others are still called
        DWORD cookie = 0;
        // The cast just picks one base, since a sink with three COM interfaces has no single
        // conversion to IUnknown. The point is chosen by f.iid.
        ASSERT_EQ(plat::com_advise(gps.unknown(), static_cast<IQuorvel_GPS_StatusEvent*>(s), f.iid, &cookie), S_OK);
        made.push_back(s);
        cookies.push_back(cookie);
      }
      f.fire(*gps);
      std::vector<std::string> expected;
      // For three sinks this gives s0, s1, s2, the advise order, and s0 is the one that returns
      // E_FAIL.
      for (int i = 0; i < sinks; ++i) expected.push_back("s" + std::to_string(i) + ":" + f.call);
      EXPECT_EQ(log, expected) << f.what << " with " << sinks;
      for (size_t i = 0; i < made.size(); ++i) {
        // The sinks have to be disconnected before the round ends, because log is local to it and
        // a later fire on the same gps would reach them again.
        EXPECT_EQ(plat::com_unadvise(gps.unknown(), f.iid, cookies[i]), S_OK);
        made[i]->Release();
      }
    }
  }
}

TEST_F(Events, SinksUnadvisingDuringTheFire) {
  Holder gps;
  for (const Fire& f : kFires) {
    std::vector<std::string> log;
    plat::ComObject<EventSink>* s[3] = {};
    DWORD cookies[3] = {};
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(plat::CreateObject(&s[i]), S_OK);
      s[i]->name = "s" + std::to_string(i);
      s[i]->log = &log;
      ASSERT_EQ(plat::com_advise(gps.unknown(), static_cast<IQuorvel_GPS_StatusEvent*>(s[i]), f.iid, &cookies[i]), S_OK);
    }
    // The first unadvises itself and the third: it finishes its own call, the third is not called.
    s[0]->during = [&] {
      // The sink drops its own connection while its method is running. The reference the test
      // holds until the final Release() keeps the object alive meanwhile.
      plat::com_unadvise(gps.unknown(), f.iid, cookies[0]);
      plat::com_unadvise(gps.unknown(), f.iid, cookies[2]);
    };
    f.fire(*gps);
    EXPECT_EQ(log, (std::vector<std::string>{std::string("s0:") + f.call, std::string("s1:") + f.call})) << f.what;
    log.clear();
    s[0]->during = nullptr;
    f.fire(*gps);
    // The second fire shows that both connections are really gone and were not merely skipped
    // during the first.
    EXPECT_EQ(log, (std::vector<std::string>{std::string("s1:") + f.call})) << f.what;
    // Only s1 is still connected, so its cookie is the only one left to give back before the next
    // row reuses gps.
    plat::com_unadvise(gps.unknown(), f.iid, cookies[1]);
    for (auto* p : s) p->Release();
  }
}

}  // namespace
}  // namespace gps::component::testing
