// Waypoint, route and track transfers: the caller's thread waits while the transfer thread runs the
// manager's blocking call, in the host's progress window (each pass updating it) or on the clock. The
// receiver sits on the scripted serial backend with a scripted transfer service for make 2, in virtual
// time; each transfer is called on a thread of its own while this thread advances the clock (every thread
// that waits on the clock is started through the platform, so no advance passes it by).
#include "system_fixture.h"

#include <gps/engine/device.h>
#include <gps/engine/dispatch.h>
#include <host/framework.h>
#include <host/progress_window.h>
#include <plat/sys/thread.h>
#include <plat/testing/ports.h>
#include <plat/testing/virtual_clock.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace gps::component::testing {
namespace {

using Call = host::ProgressWindow::Call;

// The scripted transfer service (the worker runs it under the engine lock every 20 ms): `steps` passes
// that each bring one more waypoint (download) or move the cursor on (upload), then the done flag when
// `finish` is set; otherwise the transfer stalls until the manager gives up.
struct Script {
  std::atomic<int> steps{0};
  std::atomic<bool> finish{true};
};
Script g_script;

int ScriptedTransfer(CGpsDevice& d) {
  if (d.m_nTransferCommand == 0 || d.m_bTransferDone.load()) return 0;
  if (g_script.steps.load() > 0) {
    g_script.steps.fetch_sub(1);
    const int32_t n = d.m_nWaypointCount;
    if (d.m_nTransferOp == eDOWNLOAD_WAYPOINTS || d.m_nTransferOp == eDOWNLOAD_ROUTE ||
        d.m_nTransferOp == eDOWNLOAD_TRACK) {
      GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(n)];
      w = GpsWaypoint{};
      std::snprintf(w.name, sizeof w.name, "WPT%d", n + 1);
      std::snprintf(w.comment, sizeof w.comment, "got %d", n + 1);
      d.SetWaypointCount(n + 1);
    } else {
      d.SetWaypointCursor(d.m_nWaypointCursor + 1);
    }
    ++d.m_nTransferProgress;
    return 0;
  }
  if (g_script.finish.load()) d.m_bTransferDone.store(1);
  return 0;
}

// Made before the object, whose construction fills the protocol tables: make 2 has no service of its
// own, so the scripted one stays.
struct Prepared {
  Prepared() {
    g_script.steps = 3;
    g_script.finish = true;
    SetServiceTransfer(eGENERIC_NMEA, ScriptedTransfer);
  }
  plat::testing::VirtualClock clock;
  plat::testing::ScopedComMap comMap;
  plat::testing::ScriptedSerialBackend serial;
};

class Transfers : public Prepared, public GpsSystemTest {
 protected:
  static void SetUpTestSuite() {
    { host::Host warmUp(WithEvents()); }
    residue = plat::module_object_count();
  }
  static host::HostConfig WithEvents() {
    host::HostConfig config;
    config.events_component = true;
    return config;
  }
  void SetUp() override {
    serial.add_port(1);
    serial.add_port(2);
    gps->SetAutoDetect(0);
    gps->SetCookie(7);
  }
  void TearDown() override {
    if (connected) gps->Disconnect();
    gps->FinalRelease();
    ReleaseWithHost(gps, host_, residue);
  }
  // The host's progress window is found at Connect.
  void ConnectToHost() {
    ASSERT_EQ(gps->Connect(host_->framework_unknown()), S_OK);
    connected = true;
  }
  void StartReceiver(int make, uint8_t com = 1) {
    CGpsManager& m = gps->Manager();
    ASSERT_EQ(m.CreateDevice(kGpsId, "r", eNAV_NMEA183, kPortSerial), 1);
    GpsInitRecord init{};
    init.protocol = eNAV_NMEA183;
    init.make = make;
    init.comPort = com;
    std::strcpy(init.settings, "4800,8,N,1");
    ASSERT_EQ(m.Start(kGpsId, init), 1);
  }
  int32_t ReceiverTransferDone() {
    int32_t v = -1;
    gps->Manager().WithDevice(kGpsId, [&](CGpsDevice& d) { v = d.m_bTransferDone.load(); });
    return v;
  }
  host::ProgressWindow& Window() { return host_->progress_window(); }

  struct Outcome {
    HRESULT hr = E_UNEXPECTED;
    LONG ret = -5;
    uint64_t elapsed = 0;
  };
  // SendToDevice (or GetFromDevice) on a thread of its own while this thread advances the clock in 50 ms
  // steps until it returned; `during` is heard after each step with the time since the call.
  Outcome Run(bool download, LONG type, LONG gpsId = kGpsId, const std::function<void(uint64_t)>& during = {}) {
    Outcome out;
    std::atomic<bool> finished{false};
    const uint64_t start = plat::TickNowMs();
    std::thread caller = plat::StartNamedThread("caller", [&] {
      out.hr = download ? gps->GetFromDevice(gpsId, type, Bstr("R1"), 1, 0, &out.ret)
                        : gps->SendToDevice(gpsId, type, Bstr("R1"), 1, 4, &out.ret);
      out.elapsed = plat::TickNowMs() - start;
      finished = true;
    });
    bool overdue = false;
    while (!finished.load()) {
      clock.advance(50);
      if (during) during(plat::TickNowMs() - start);
      if (!overdue && plat::TickNowMs() - start > 120000) {
        overdue = true;
        ADD_FAILURE() << "the transfer did not end";
      }
      if (overdue) {  // end it rather than hang
        gps->Manager().CancelTransfer(kGpsId);
        Window().press_cancel();
      }
    }
    caller.join();
    return out;
  }

  static inline int32_t residue = 0;
  std::unique_ptr<host::Host> host_ = std::make_unique<host::Host>(WithEvents());
  Holder gps;
  bool connected = false;
};

// ---- Without the progress window ----

TEST_F(Transfers, WithoutTheProgressWindowTheCallWaitsASecondAndAnswersTheManager) {
  StartReceiver(eGENERIC_NMEA);
  struct Row {
    bool download;
    LONG gpsId;
    LONG expected;
  };
  for (const Row& r : {Row{true, kGpsId, 1}, Row{false, kGpsId, 1}, Row{true, 9, 0}}) {
    LONG added = 0;
    if (!r.download) gps->AddWaypoint(kGpsId, 47.0, 8.0, Bstr("UP"), Bstr(""), 0, &added);
    g_script.steps = 3;
    const Outcome o = Run(r.download, r.download ? eDOWNLOAD_WAYPOINTS : eUPLOAD_WAYPOINTS, r.gpsId);
    EXPECT_EQ(o.hr, S_OK);
    EXPECT_EQ(o.ret, r.expected) << r.download << " " << r.gpsId;
    EXPECT_GE(o.elapsed, 1000u);
    EXPECT_LE(o.elapsed, 1250u);
    EXPECT_FALSE(gps->TransferBusy());
    EXPECT_EQ(gps->TransferDone(), 1);
  }
  LONG count = 0;
  gps->GetWaypointCount(kGpsId, &count);
  EXPECT_EQ(count, 4);  // the three downloaded and the one added for the upload
}

// The thread is held back on the clock for 3 s before it calls the manager: the caller does not take
// the idle block for a finished transfer, and returns only once the thread has ended.
TEST_F(Transfers, AThreadHeldBackBeforeTheManagerCallIsStillWaitedFor) {
  StartReceiver(eGENERIC_NMEA);
  const uint64_t release = plat::TickNowMs() + 3000;
  gps->SetTransferHookForTest([release] {
    plat::StopFlag never;
    plat::WaitUntil(release, never);
  });
  g_script.steps = 2;
  bool runningMeanwhile = true;
  const Outcome o = Run(true, eDOWNLOAD_WAYPOINTS, kGpsId, [&](uint64_t t) {
    if (t >= 1200 && t < 2900) runningMeanwhile &= gps->TransferDone() == 0 && gps->TransferBusy();
  });
  EXPECT_TRUE(runningMeanwhile);
  EXPECT_EQ(o.ret, 1);
  EXPECT_GE(o.elapsed, 3000u);
}

TEST_F(Transfers, StoppingTheReceiverDuringTheWaitEndsTheTransfer) {
  StartReceiver(eGENERIC_NMEA);
  g_script.finish = false;
  bool stopped = false;
  const Outcome o = Run(true, eDOWNLOAD_ROUTE, kGpsId, [&](uint64_t t) {
    if (!stopped && t >= 400) {
      stopped = true;
      gps->Manager().Stop(kGpsId);
    }
  });
  EXPECT_EQ(o.hr, S_OK);
  EXPECT_EQ(o.ret, 0);
  EXPECT_LT(o.elapsed, 2000u);
  EXPECT_EQ(gps->Manager().IsValidId(kGpsId), 0);
}

// ---- With the host's progress window ----

TEST_F(Transfers, TheProgressWindowRunsUntilTheTransferEndsAndShowsIt) {
  ConnectToHost();
  StartReceiver(eGENERIC_NMEA);
  struct Row {
    bool finish;
    LONG ended;  // slot 6's value
    LONG ret;
  };
  for (const Row& r : {Row{true, 1, 1}, Row{false, 2, 0}}) {
    Window().clear_calls();
    g_script.steps = 4;
    g_script.finish = false;
    // The four waypoints come within the first 100 ms; the end (when it comes) after 500 ms, so that the
    // passes between show the last of them.
    const Outcome o = Run(true, eDOWNLOAD_WAYPOINTS, kGpsId, [&](uint64_t t) {
      if (t >= 500 && r.finish) g_script.finish = true;
    });
    EXPECT_EQ(o.ret, r.ret);
    const auto calls = Window().calls();
    ASSERT_GE(calls.size(), 10u);
    EXPECT_EQ(calls[0], (Call{5, {100, 7}, ""}));
    EXPECT_EQ(calls[1], (Call{23, {}, "Download Waypoints"}));
    EXPECT_EQ(calls[2], (Call{20, {251}, ""}));
    EXPECT_EQ(calls.back(), (Call{6, {r.ended}, ""}));
    EXPECT_EQ(Window().calls_of(6).size(), 1u);
    // The download's waypoints were shown as they came, the range until the first had come.
    const auto texts = Window().calls_of(10);
    EXPECT_EQ(texts.back().text, "WPT4  ");
    EXPECT_EQ(Window().calls_of(12).back().text, "got 4");
    EXPECT_EQ(Window().calls_of(16).back().values[0], 4);
    EXPECT_FALSE(Window().modal_running());
    if (!r.finish) EXPECT_GE(o.elapsed, 10000u) << "the manager's stall limit ended it";
  }
}

// A window that ends with 1 answers 1 at once, whatever the manager answers later; the thread is still
// waited for.
TEST_F(Transfers, AScriptedWindowEndingWith1Gives1) {
  ConnectToHost();
  StartReceiver(eGENERIC_NMEA);
  g_script.steps = 1;
  g_script.finish = false;  // the manager gives up after 10 s and answers 0
  Window().on_pass = [&](int pass) {
    if (pass == 1) Window().End(1);
    return false;
  };
  const Outcome o = Run(false, eUPLOAD_ROUTE);
  Window().on_pass = nullptr;
  EXPECT_EQ(o.ret, 1);
  EXPECT_GE(o.elapsed, 10000u);
  EXPECT_EQ(gps->TransferDone(), 1);
  EXPECT_EQ(ReceiverTransferDone(), 1);
}

// Closing the window asks the receiver to end the transfer on every pass until the thread has ended;
// the caller then answers 0 (the manager counted the cancel as the transfer's end).
TEST_F(Transfers, ClosingTheWindowCancelsTheTransferAndAnswers0) {
  ConnectToHost();
  StartReceiver(eGENERIC_NMEA);
  g_script.steps = 0;
  g_script.finish = false;
  bool runningWhenClosed = false;
  Window().on_pass = [&](int pass) {
    if (pass < 3) return false;
    runningWhenClosed = gps->TransferDone() == 0 && ReceiverTransferDone() == 0;
    return true;
  };
  const Outcome o = Run(false, eUPLOAD_TRACK);
  Window().on_pass = nullptr;
  EXPECT_TRUE(runningWhenClosed);
  EXPECT_EQ(o.ret, 0);
  EXPECT_LT(o.elapsed, 1000u);
  EXPECT_EQ(ReceiverTransferDone(), 1);
  EXPECT_EQ(gps->TransferDone(), 1);
  EXPECT_TRUE(Window().calls_of(6).empty());
}

// A second transfer asked from inside the progress loop answers 0 at once and leaves the running one's
// block alone; the first completes.
TEST_F(Transfers, ASecondTransferDuringOneAnswers0AndTheFirstCompletes) {
  ConnectToHost();
  StartReceiver(eGENERIC_NMEA);
  g_script.steps = 5;
  HRESULT secondHr = E_UNEXPECTED;
  LONG second = -1;
  Window().on_pass = [&](int pass) {
    if (pass == 1) secondHr = gps->GetFromDevice(kGpsId, eDOWNLOAD_TRACK, Bstr("X"), 9, 0, &second);
    return false;
  };
  const Outcome o = Run(true, eDOWNLOAD_ROUTE);
  Window().on_pass = nullptr;
  EXPECT_EQ(secondHr, S_OK);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(o.ret, 1);
  EXPECT_EQ(Window().calls_of(5).size(), 1u);
  EXPECT_EQ(Window().calls_of(23).front().text, "Download Route");
  LONG count = 0;
  gps->GetWaypointCount(kGpsId, &count);
  EXPECT_EQ(count, 5);
}

TEST_F(Transfers, StoppingTheReceiverWhileTheWindowRuns) {
  ConnectToHost();
  StartReceiver(eGENERIC_NMEA);
  g_script.finish = false;
  Window().on_pass = [&](int pass) {
    if (pass != 2) return false;
    gps->Manager().Stop(kGpsId);
    return true;  // and the user closes the window: the receiver is gone, the thread is waited for
  };
  const Outcome o = Run(true, eDOWNLOAD_WAYPOINTS);
  Window().on_pass = nullptr;
  EXPECT_EQ(o.ret, 0);
  EXPECT_EQ(gps->TransferDone(), 1);
}

// A type the window has no title for is still handed to the manager.
TEST_F(Transfers, AnUnknownTypeIsStillTransferred) {
  ConnectToHost();
  StartReceiver(eGENERIC_NMEA);
  g_script.steps = 1;
  const Outcome o = Run(false, eUPLOAD_STREET_PILOT_ROUTE);
  EXPECT_EQ(o.ret, 1);
  EXPECT_EQ(Window().calls_of(23).front().text, "No Valid Loading");
  EXPECT_EQ(Window().calls_of(20).front().values, std::vector<LONG>{0});
}

// The sink answers a pass only of its own cookie while its transfer runs in the window.
TEST_F(Transfers, TheSinkUpdatesOnlyItsOwnRunningTransfer) {
  ConnectToHost();
  StartReceiver(eGENERIC_NMEA);
  QvProgressRecord record{0, 0, 0, 0};
  EXPECT_EQ(gps->OnProgress(7, nullptr), E_POINTER);
  EXPECT_EQ(gps->OnProgress(8, &record), S_OK);
  EXPECT_EQ(gps->OnProgress(7, &record), S_OK);  // no transfer
  EXPECT_TRUE(Window().calls().empty());
}

// ---- What the window shows (no thread: one pass at a time over a store made here) ----

class TransferProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::CreateObject(&window);
    store = std::make_unique<GpsWaypointStore>();
  }
  void TearDown() override { window->Release(); }
  void Name(int i, const char* name, const char* comment) {
    GpsWaypoint& w = store->waypoints[static_cast<size_t>(i)];
    std::memcpy(w.name, name, std::min(std::strlen(name), sizeof w.name));
    std::snprintf(w.comment, sizeof w.comment, "%s", comment);
  }
  std::vector<Call> Pass(CTransferProgress& p, int32_t make) {
    window->clear_calls();
    p.Update(*store, make, window, nullptr);
    return window->calls();
  }
  plat::ComObject<host::ProgressWindow>* window = nullptr;
  std::unique_ptr<GpsWaypointStore> store;
};

TEST_F(TransferProgress, TitlesAnimationsAndStatusLinesByType) {
  struct Row {
    int32_t type;
    const char* title;
    LONG animation;
    const char* status;
  };
  const Row rows[] = {
      {1, "Download Waypoints", 251, "The Waypoints are Downloading"},
      {2, "Download Route", 251, "The Route is Downloading"},
      {3, "Upload Waypoints", 253, "The Waypoints are Uploading"},
      {4, "Upload Route", 253, "The Route is Uploading"},
      {5, "Upload Tracks", 253, "The Track is Uploading"},
      {6, "Download Tracks", 251, "The Track is Downloading"},
      {7, "No Valid Loading", 0, nullptr},
      {0, "No Valid Loading", 0, nullptr},
  };
  for (const Row& r : rows) {
    CTransferProgress p;
    p.Begin(r.type);
    store->transferType = r.type;
    store->transferProgress = 0;
    std::vector<Call> expected = {{23, {}, r.title}, {20, {r.animation}, ""}, {21, {0}, ""}, {15, {1}, ""},
                                  {16, {0}, ""},     {10, {}, " "},           {12, {}, " "}};
    if (r.status) expected.push_back({10, {}, r.status});
    expected.push_back({14, {0, 0}, ""});
    if (r.type != 3 && r.type != 4) expected.push_back({16, {0}, ""});
    if (r.type == 3 || r.type == 4) expected.push_back({16, {0}, ""});  // the cursor
    EXPECT_EQ(Pass(p, eGENERIC_NMEA), expected) << r.type;
    // The first-pass calls come once.
    for (const Call& c : Pass(p, eGENERIC_NMEA)) EXPECT_NE(c.slot, 23) << r.type;
  }
}

// Make 8 sets the range once with slot 13 and never a position; the others set the range on every pass
// until a waypoint has come, then the position each pass.
TEST_F(TransferProgress, TheRangeRuleOfMake8) {
  CTransferProgress magellan;
  magellan.Begin(eDOWNLOAD_ROUTE);
  store->transferType = eDOWNLOAD_ROUTE;
  const auto first = Pass(magellan, eMAGELLAN_NMEA_WPT);
  const std::vector<Call> firstTail = {{14, {0, 0}, ""}, {13, {0}, ""}, {10, {}, "The Route is Downloading"}};
  EXPECT_EQ(std::vector<Call>(first.end() - 3, first.end()), firstTail);
  store->count = 1;
  store->transferProgress = 1;
  Name(0, "ABCDEFGH", "first");
  const std::vector<Call> later = {{10, {}, "The Route is Downloading"}, {10, {}, "ABCDEF"}, {12, {}, "first"}};
  EXPECT_EQ(Pass(magellan, eMAGELLAN_NMEA_WPT), later);

  CTransferProgress other;
  other.Begin(eDOWNLOAD_ROUTE);
  store->count = 0;
  store->transferProgress = 0;
  Pass(other, eGENERIC_NMEA);
  EXPECT_EQ(Pass(other, eGENERIC_NMEA), (std::vector<Call>{{14, {0, 0}, ""}, {16, {0}, ""}}));
  store->count = 2;
  store->transferProgress = 2;
  Name(1, "B", "second");
  const std::vector<Call> counted = {{14, {0, 2}, ""}, {16, {2}, ""}, {10, {}, "B     "}, {12, {}, "second"}};
  EXPECT_EQ(Pass(other, eGENERIC_NMEA), counted);
  const std::vector<Call> positioned = {{16, {2}, ""}, {10, {}, "B     "}, {12, {}, "second"}};
  EXPECT_EQ(Pass(other, eGENERIC_NMEA), positioned);
}

// An upload shows the waypoint at the cursor only while the cursor lies inside the store; the range is
// given once.
TEST_F(TransferProgress, ACursorAtTheCountShowsNothing) {
  CTransferProgress p;
  p.Begin(eUPLOAD_WAYPOINTS);
  store->transferType = eUPLOAD_WAYPOINTS;
  store->count = 2;
  Name(0, "ALPHA", "a");
  Name(1, "BRAVO", "b");
  Name(2, "STALE", "left over");
  store->cursor = 0;
  const auto first = Pass(p, eGARMIN_GARMIN);
  EXPECT_EQ(std::vector<Call>(first.end() - 4, first.end()),
            (std::vector<Call>{{14, {0, 2}, ""}, {16, {0}, ""}, {10, {}, "ALPHA "}, {12, {}, "a"}}));
  struct Row {
    int32_t cursor;
    std::vector<Call> calls;
  };
  const Row rows[] = {
      {1, {{16, {1}, ""}, {10, {}, "BRAVO "}, {12, {}, "b"}}},
      {2, {{16, {2}, ""}}},
      {-1, {{16, {-1}, ""}}},
  };
  for (const Row& r : rows) {
    store->cursor = r.cursor;
    EXPECT_EQ(Pass(p, eGARMIN_GARMIN), r.calls) << r.cursor;
  }
}

// ---- The waypoint store ----

TEST_F(Transfers, TheStoreThroughTheInterface) {
  StartReceiver(eGENERIC_NMEA);
  LONG ok = 0;
  ASSERT_EQ(gps->AddWaypoint(kGpsId, 47.5, 8.25, Bstr("HOME"), Bstr("my house"), 3, &ok), S_OK);
  EXPECT_EQ(ok, 1);
  gps->RestartWaypoints(kGpsId);
  double lat = 0, lon = 0, time = -1;
  BSTR name = nullptr, comment = nullptr;
  SHORT symbol = 77;
  ASSERT_EQ(gps->GetNextWaypoint(kGpsId, &lat, &lon, &time, &name, &comment, &symbol, &ok), S_OK);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(lat, 47.5);
  EXPECT_EQ(lon, 8.25);
  EXPECT_EQ(plat::bstr_to_cp1252(name), "HOME");
  EXPECT_EQ(plat::bstr_to_cp1252(comment), "my house");
  EXPECT_EQ(symbol, 77) << "the symbol is not written";
  SysFreeString(name);
  SysFreeString(comment);
  EXPECT_EQ(gps->GetNextWaypoint(kGpsId, &lat, &lon, &time, &name, &comment, nullptr, &ok), E_POINTER);
  ASSERT_EQ(gps->GetNextWaypoint(kGpsId, &lat, &lon, &time, &name, &comment, &symbol, &ok), S_OK);
  EXPECT_EQ(ok, 0);  // past the last
  SysFreeString(name);
  SysFreeString(comment);
  gps->ClearWaypoints(kGpsId);
  LONG count = -1;
  gps->GetWaypointCount(kGpsId, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(gps->SendToDevice(kGpsId, 1, nullptr, 0, 0, nullptr), E_POINTER);
}

TEST_F(Transfers, WhichMakesTransferWaypoints) {
  // Without a receiver: the make saved in the device settings.
  for (int make = 0; make <= 12; ++make) {
    gps->State().SelectedDevice = make;
    LONG supported = -1;
    ASSERT_EQ(gps->IsWaypointSupported(kGpsId, &supported), S_OK);
    const bool yes = make == 3 || make == 5 || make == 8 || make == 10 || make == 11;
    EXPECT_EQ(supported, yes ? 1 : 0) << make;
  }
  // With one: its make.
  gps->State().SelectedDevice = eGARMIN_GARMIN;
  StartReceiver(eGENERIC_NMEA);
  LONG flag = -1;
  gps->IsWaypointSupported(kGpsId, &flag);
  EXPECT_EQ(flag, 0);
  gps->WptDisconnectType(kGpsId, &flag);
  EXPECT_EQ(flag, 0);
  gps->Manager().Stop(kGpsId);
  StartReceiver(eGARMIN_NMEA_WPT, 2);
  gps->IsWaypointSupported(kGpsId, &flag);
  EXPECT_EQ(flag, 1);
  gps->WptDisconnectType(kGpsId, &flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(gps->IsWaypointSupported(kGpsId, nullptr), E_POINTER);
  EXPECT_EQ(gps->WptDisconnectType(kGpsId, nullptr), E_POINTER);
}

}  // namespace
}  // namespace gps::component::testing
