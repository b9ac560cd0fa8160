// Recording host doubles for the Radar's timers, toggle, Insert Stop and route-state tests: the window
// queries (FileDialog 3, HostService19 3), the window manager, the command menu's toggle command and the
// message box; the route list (Routes, ActiveRoute, TrackRoute, HostService20, RouteEditor); a GPS with a
// settable position. Every call goes to one shared log, in order. A fixture on the virtual clock with a
// focused top window and a recording control.
#pragma once

#include "../component_fixture.h"
#include "../search_fakes.h"

#include <lumera/resources/find_resources.h>
#include <plat/testing/virtual_clock.h>
#include <plat/testing/win.h>
#include <plat/win/winuser.h>
#include <typelibs/lumera/radar_destination.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lumera::testing {

using Log = std::vector<std::string>;

// SHORT and LONG arguments widen to long here, so a flag of -1 is logged as -1.
inline std::string Num(long v) { return std::to_string(v); }

// Counted like the fixture's other fakes (g_live_fakes must be 0 after each test).
struct FakeCount {
  // The count changes in the default constructor and the destructor alone. A copied fake would be
  // counted down without having been counted up, so fakes are created and not copied.
  FakeCount() { ++g_live_fakes; }
  ~FakeCount() { --g_live_fakes; }
};

// One object answers all five interfaces, so calls arriving through different interfaces keep
// their relative order in a single log. log is null at creation and the logging methods
// dereference it, so it has to be set before the object is offered as a service.
class FakeWindowHost : public plat::ComObjectRoot,
                       public IQuorvelFramework_FileDialog,
                       public IQuorvelFramework_HostService19,
                       public IQuorvelFramework_WindowManager,
                       public IQuorvelFramework_CommandMenu,
                       public IQuorvelFramework_MessageBox,
                       FakeCount {
 public:
  QV_COM_MAP_BEGIN(FakeWindowHost)
  QV_COM_ENTRY(IID_IQuorvelFramework_FileDialog, IQuorvelFramework_FileDialog)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService19, IQuorvelFramework_HostService19)
  QV_COM_ENTRY(IID_IQuorvelFramework_WindowManager, IQuorvelFramework_WindowManager)
  QV_COM_ENTRY(IID_IQuorvelFramework_CommandMenu, IQuorvelFramework_CommandMenu)
  QV_COM_ENTRY(IID_IQuorvelFramework_MessageBox, IQuorvelFramework_MessageBox)
  QV_COM_MAP_END()
  // FileDialog 3 and HostService19 3.
  HRESULT DialogOwner(LONG kind, HWND* window) override {
    log->push_back("DialogOwner(" + Num(kind) + ")");
    *window = owner;
    // With no owner set the caller gets both a null window and E_FAIL, which lets a test play a
    // host without a dialog owner. GetHostWindow does the same with top.
    return owner ? S_OK : E_FAIL;
  }
  HRESULT GetHostWindow(HWND* window, LONG which) override {
    log->push_back("GetHostWindow(" + Num(which) + ")");
    *window = top;
    return top ? S_OK : E_FAIL;
  }
  // WindowManager
  HRESULT Placeholder3() override { return E_NOTIMPL; }
  HRESULT Placeholder4() override { return E_NOTIMPL; }
  HRESULT Placeholder5() override { return E_NOTIMPL; }
  HRESULT Placeholder6() override { return E_NOTIMPL; }
  HRESULT Placeholder7() override { return E_NOTIMPL; }
  HRESULT Placeholder8() override { return E_NOTIMPL; }
  HRESULT BringPageUp(SHORT cookie) override {
    log->push_back("BringPageUp(" + Num(cookie) + ")");
    return S_OK;
  }
  // CommandMenu
  HRESULT BeginCommands(SHORT) override { return S_OK; }
  // The menu calls leave no line in the log, so a component that builds its menu does not disturb
  // a comparison of the whole log.
  HRESULT EndCommands(SHORT) override { return S_OK; }
  HRESULT AddMenu(SHORT, LONG*, LONG, BSTR, BSTR, BSTR, HICON, LONG) override { return E_NOTIMPL; }
  HRESULT AddCommand(SHORT, LONG*, LONG, BSTR, BSTR, BSTR, BSTR, BSTR, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT SetCommandState(SHORT, LONG, LONG) override { return S_OK; }
  // The five numbers come from toggle in order, a from toggle[0] up to e from toggle[4]. The two
  // strings are fixed and made anew on each call.
  HRESULT GetRadarToggleCommand(BSTR* text, BSTR* text2, LONG* a, LONG* b, LONG* c, LONG* d, LONG* e) override {
    log->push_back("GetRadarToggleCommand");
    *text = plat::bstr_from_cp1252("Command");
    *text2 = plat::bstr_from_cp1252("Second");
    *a = toggle[0];
    *b = toggle[1];
    *c = toggle[2];
    *d = toggle[3];
    *e = toggle[4];
    return S_OK;
  }
  // MessageBox
  HRESULT Show(BSTR text, BSTR, LONG style, LONG* answer) override {
    // The unnamed second string is left out of the line: text "Stop?" with style 4 logs as
    // "Show(Stop?, 4)".
    log->push_back("Show(" + plat::bstr_to_cp1252(text) + ", " + Num(style) + ")");
    *answer = boxAnswer;
    return S_OK;
  }

  Log* log = nullptr;
  // Setting owner or top to null makes the matching window query fail. The fixture starts both at
  // its focused window.
  HWND owner = nullptr;
  HWND top = nullptr;
  LONG toggle[5] = {0, 0, 0, 0, 0};
  // The same answer is given to each box until the test changes it; there is no queue of answers.
  LONG boxAnswer = 6;
};

// The answers come from the public fields, which a test may change between calls. The calls that
// edit a route are recorded but alter no route state here. The RouteEditor entry of the interface
// map relies on UnusedRouteEditorSlots as the base that brings that interface in.
class FakeRouteHost : public plat::ComObjectRoot,
                      public IQuorvelFramework_Routes,
                      public IQuorvelFramework_ActiveRoute,
                      public IQuorvelFramework_TrackRoute,
                      public IQuorvelFramework_HostService20,
                      public UnusedRouteEditorSlots,
                      FakeCount {
 public:
  QV_COM_MAP_BEGIN(FakeRouteHost)
  QV_COM_ENTRY(IID_IQuorvelFramework_Routes, IQuorvelFramework_Routes)
  QV_COM_ENTRY(IID_IQuorvelFramework_ActiveRoute, IQuorvelFramework_ActiveRoute)
  QV_COM_ENTRY(IID_IQuorvelFramework_TrackRoute, IQuorvelFramework_TrackRoute)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService20, IQuorvelFramework_HostService20)
  QV_COM_ENTRY(IID_IQuorvelFramework_RouteEditor, IQuorvelFramework_RouteEditor)
  QV_COM_MAP_END()
  HRESULT L(std::string s, HRESULT hr = S_OK) {
    // Returning hr lets a method record its line and give its result in one statement. Failed
    // calls are therefore logged as well.
    log->push_back(std::move(s));
    return hr;
  }
  // Routes
  HRESULT GetActiveRouteId(LONG* id) override {
    *id = activeRoute;
    // Ids count from 1. The default 0 is still written to the caller but comes with E_FAIL,
    // meaning no active route.
    return L("GetActiveRouteId", activeRoute >= 1 ? S_OK : E_FAIL);
  }
  HRESULT GetRouteName(LONG id, BSTR* name) override {
    // find is used because operator[] would add an empty name for an unknown id. Such an id is
    // logged, answered with E_INVALIDARG, and leaves *name untouched.
    const auto it = names.find(id);
    if (it == names.end()) return L("GetRouteName(" + Num(id) + ")", E_INVALIDARG);
    *name = plat::bstr_from_cp1252(it->second);
    return L("GetRouteName(" + Num(id) + ")");
  }
  // Calculated is reported as -1, the COM true value. An unknown id is not an error: it gets 0 and
  // S_OK.
  HRESULT IsCalculated(LONG id, SHORT* calculated) override {
    *calculated = calculatedRoutes.count(id) ? -1 : 0;
    return L("IsCalculated(" + Num(id) + ")");
  }
  // ActiveRoute
  HRESULT SetSelection(LONG s) override {
    // The value is kept, so a later GetSelection returns it. A test can thus see whether the
    // starting selection was put back after a change.
    selection = s;
    return L("SetSelection(" + Num(s) + ")");
  }
  HRESULT GetSelection(LONG* s) override {
    *s = selection;
    return L("GetSelection");
  }
  HRESULT Apply() override { return L("Apply"); }
  // Answers f3 whatever the id and does not look at calculatedRoutes, so a test that needs this
  // and IsCalculated to agree must set both.
  HRESULT IsRouteCalculated(LONG id, LONG* calculated) override {
    *calculated = f3;
    return L("IsRouteCalculated(" + Num(id) + ")");
  }
  // TrackRoute
  HRESULT GetRouteShapeHandle(LONG id, LONG* handle) override {
    *handle = shapeHandle;
    // A shapeHandle of 0 stands for a route without a shape: the 0 is written and the call fails.
    return L("GetRouteShapeHandle(" + Num(id) + ")", shapeHandle ? S_OK : E_FAIL);
  }
  // HostService20
  HRESULT HasFollowedShape(LONG* has) override {
    *has = followedShape;
    return L("HasFollowedShape");
  }
  // The segment found is always the pair 4 and 0, whatever the point. The two unnamed arguments
  // are not logged.
  HRESULT NearestShapeSegment(LONG handle, LONG x, LONG y, LONG, LONG, LONG* a, LONG* b) override {
    *a = 4;
    *b = 0;
    return L("NearestShapeSegment(" + Num(handle) + ", " + Num(x) + ", " + Num(y) + ")");
  }
  // The point returned is snapped, regardless of the input. The log shows whether the earlier
  // answers were passed on: with the default handle, a caller doing so logs
  // "NearestPointOnSegment(55, 4, 0, ...".
  HRESULT NearestPointOnSegment(LONG handle, LONG a, LONG b, LONG x, LONG y, QvMapPoint* point) override {
    *point = snapped;
    return L("NearestPointOnSegment(" + Num(handle) + ", " + Num(a) + ", " + Num(b) + ", " + Num(x) + ", " + Num(y) +
             ")");
  }
  // RouteEditor
  HRESULT GetCurrentRouteId(LONG* id) override {
    *id = 0;
    return E_NOTIMPL;
  }
  // These four setters fail without a log line, so a call to one of them shows up just through its
  // result.
  HRESULT SetStart(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT SetFinish(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT NameStart(LONG, BSTR) override { return E_NOTIMPL; }
  HRESULT NameFinish(LONG, BSTR) override { return E_NOTIMPL; }
  // Recording is all this does; the id is not added to calculatedRoutes, so IsCalculated answers
  // as before.
  HRESULT RecalculateRoute(LONG id) override { return L("RecalculateRoute(" + Num(id) + ")"); }
  // All eight arguments are logged in declaration order, with the name unquoted: (2, 0, 1, 10, 20,
  // 3, "Cafe", 0) gives "InsertStop(2, 0, 1, 10, 20, 3, Cafe, 0)".
  HRESULT InsertStop(LONG r, LONG a, LONG pos, LONG x, LONG y, LONG kind, BSTR name, LONG b) override {
    return L("InsertStop(" + Num(r) + ", " + Num(a) + ", " + Num(pos) + ", " + Num(x) + ", " + Num(y) + ", " +
             Num(kind) + ", " + plat::bstr_to_cp1252(name) + ", " + Num(b) + ")");
  }
  HRESULT HasEditSetting(LONG setting, LONG* exists) override {
    *exists = f1;
    return L("HasEditSetting(" + Num(setting) + ")");
  }
  // The value is logged but not stored: GetEditSetting goes on answering f2 for any setting, and
  // HasEditSetting f1.
  HRESULT SetEditSetting(LONG setting, LONG value) override {
    return L("SetEditSetting(" + Num(setting) + ", " + Num(value) + ")");
  }
  HRESULT GetEditSetting(LONG setting, LONG* value) override {
    *value = f2;
    return L("GetEditSetting(" + Num(setting) + ")");
  }

  Log* log = nullptr;
  LONG activeRoute = 0;
  std::map<LONG, std::string> names;
  std::set<LONG> calculatedRoutes;
  LONG selection = 7;
  LONG f1 = 1, f2 = 1, f3 = 1;
  LONG shapeHandle = 55;
  LONG followedShape = 0;
  // Both coordinates have the top bit set. Passed on as LONG they turn negative in the log:
  // 0x80001000 reads -2147479552 and 0x80002000 reads -2147475456.
  QvMapPoint snapped{0x80001000u, 0x80002000u};
};

// GPS reads do not go to the shared log. The receiver id is ignored, so each id sees the same
// position and fix.
class FakeGps : public plat::ComObjectRoot, public IQuorvel_GPS_Status, public IQuorvel_GPS_Advanced, FakeCount {
 public:
  QV_COM_MAP_BEGIN(FakeGps)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Status, IQuorvel_GPS_Status)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Advanced, IQuorvel_GPS_Advanced)
  QV_COM_MAP_END()
  HRESULT IsTracking(LONG, LONG* flag) override {
    *flag = tracking;
    return S_OK;
  }
  // The refused queries leave their out parameters untouched.
  HRESULT GetUnits(SHORT*) override { return E_NOTIMPL; }
  HRESULT SetUnits(SHORT) override { return E_NOTIMPL; }
  HRESULT GetBearing(SHORT*) override { return E_NOTIMPL; }
  HRESULT SetBearing(SHORT) override { return E_NOTIMPL; }
  // Both interfaces' Status: the fix status.
  HRESULT Status(LONG, SHORT* s) override {
    *s = status;
    return S_OK;
  }
  HRESULT Latitude(LONG, double* v) override {
    *v = latitude;
    return S_OK;
  }
  HRESULT Longitude(LONG, double* v) override {
    *v = longitude;
    return S_OK;
  }
  HRESULT Elevation(LONG, double*) override { return E_NOTIMPL; }
  HRESULT Speed(LONG, double*) override { return E_NOTIMPL; }
  HRESULT Heading(LONG, double*) override { return E_NOTIMPL; }
  HRESULT HeadingEx(LONG, BSTR, double*) override { return E_NOTIMPL; }
  HRESULT MagVar(LONG, double*) override { return E_NOTIMPL; }
  HRESULT GPSDate(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT GPSTime(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT Hdop(LONG, double*) override { return E_NOTIMPL; }
  HRESULT Vdop(LONG, double*) override { return E_NOTIMPL; }
  HRESULT Pdop(LONG, double*) override { return E_NOTIMPL; }
  HRESULT Ehpe(LONG, double*) override { return E_NOTIMPL; }
  HRESULT Evpe(LONG, double*) override { return E_NOTIMPL; }
  HRESULT LastGSVmsg(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT SatCount(LONG, INT*) override { return E_NOTIMPL; }
  HRESULT ChanCount(LONG, INT*) override { return E_NOTIMPL; }
  HRESULT UsedInSol(LONG, INT, INT*) override { return E_NOTIMPL; }
  HRESULT SatView(LONG, INT, INT*, INT*, INT*, INT*) override { return E_NOTIMPL; }
  HRESULT Channel(LONG, INT, INT*, INT*) override { return E_NOTIMPL; }

  // As created, the GPS is tracking with status 3. The fields are read on each call, so a test can
  // move the position in the middle of a run.
  LONG tracking = 1;
  SHORT status = 3;
  double latitude = 47.5;
  double longitude = 9.5;
};

// The host's ControlSite events of the component.
class SiteSink : public plat::ComObjectRoot, public IQuorvelFramework_ControlSite, FakeCount {
 public:
  QV_COM_MAP_BEGIN(SiteSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ControlSite, IQuorvelFramework_ControlSite)
  QV_COM_MAP_END()
  HRESULT ComponentEvent(LONG cookie, LONG value) override {
    // Cookie 3 with value 1 is kept as "3,1", without a space. The list is separate from the
    // shared log, so the order between the two is not recorded.
    events.push_back(Num(cookie) + "," + Num(value));
    return S_OK;
  }
  std::vector<std::string> events;
};

// The component connected to a framework that offers the doubles above (and the map centre of
// FakeMapPlaces), with a recording control attached, a focused top window and the virtual clock.
class RadarHostTest : public ComponentTest {
 protected:
  // The base goes first because it supplies the framework the services are added to. Connecting is
  // left to the test, which can then script the fakes or offer the GPS beforehand.
  void SetUp() override {
    ComponentTest::SetUp();
    RegisterFindControlResources();
    plat::win::ClearRecords();
    top_ = CreateWindowExA(0, "Static", "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, HWND{}, HMENU{}, HINSTANCE{},
                           nullptr);
    other_ = CreateWindowExA(0, "Static", "other", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, HWND{}, HMENU{},
                             HINSTANCE{}, nullptr);
    // A visible popup can take activation when it is created, so top_ is made active and focused
    // after both windows exist.
    SetActiveWindow(top_);
    SetFocus(top_);
    plat::CreateObject(&windows_);
    windows_->log = &log_;
    windows_->top = top_;
    windows_->owner = top_;
    plat::CreateObject(&routes_);
    routes_->log = &log_;
    plat::CreateObject(&map_);
    // The same object is registered once per interface id, since the framework is given services
    // by id.
    for (const IID* iid : {&IID_IQuorvelFramework_FileDialog, &IID_IQuorvelFramework_HostService19,
                           &IID_IQuorvelFramework_WindowManager, &IID_IQuorvelFramework_CommandMenu,
                           &IID_IQuorvelFramework_MessageBox})
      fw_->provide_service(*iid, windows_->GetControllingUnknown());
    for (const IID* iid : {&IID_IQuorvelFramework_Routes, &IID_IQuorvelFramework_ActiveRoute,
                           &IID_IQuorvelFramework_TrackRoute, &IID_IQuorvelFramework_HostService20,
                           &IID_IQuorvelFramework_RouteEditor})
      fw_->provide_service(*iid, routes_->GetControllingUnknown());
    fw_->provide_service(IID_IQuorvelFramework_MapViewSource2, map_->GetControllingUnknown());
    // control_ does not go into held_, which is why TearDown releases it itself.
    held_.push_back(windows_->GetControllingUnknown());
    held_.push_back(routes_->GetControllingUnknown());
    held_.push_back(map_->GetControllingUnknown());
    s().m_bSuppressWarningMessages = 0;
  }
  // Offers the GPS; call before Connect.
  FakeGps* offer_gps() {
    // Without this call gps_ stays null and the framework has no GPS service. Each call makes a
    // new object, so call it once per test. The returned pointer is for scripting and is not the
    // caller's to release.
    plat::CreateObject(&gps_);
    fw_->provide_service(IID_IQuorvel_GPS_Status, gps_->GetControllingUnknown());
    fw_->provide_service(IID_IQuorvel_GPS_Advanced, gps_->GetControllingUnknown());
    held_.push_back(gps_->GetControllingUnknown());
    return gps_;
  }
  void connect() {
    c().SetCookie(3);
    c().Connect(fw());
    // The control is created on the first connect and reused later, so a test may disconnect and
    // connect again with the same recorder.
    if (!control_) plat::CreateObject(&control_);
    c().AttachControl(0, 5, control_->GetControllingUnknown());
    // Drops what connecting and attaching sent, so a test sees the messages that follow. log_ is
    // not cleared and may still hold lines from connecting.
    control_->calls.clear();
    connected_ = true;
  }
  // Does nothing when not connected, so a test may disconnect itself and TearDown can still call
  // this.
  void disconnect() {
    if (!connected_) return;
    c().Disconnect();
    connected_ = false;
  }
  void TearDown() override {
    // Clearing drops the pointers without deleting the records. It comes before Disconnect and the
    // final Release so that neither finds them in the list.
    if (s().pItins) s().pItins->clear();  // the records are the test's
    disconnect();
    if (control_) control_->Release();
    // The fixture gives up its reference while the services are still offered, and nulls the
    // pointer so that the later steps cannot use it.
    component_->Release();
    component_ = nullptr;
    // The framework's services go before the windows they name.
    for (const IID* iid :
         {&IID_IQuorvelFramework_FileDialog, &IID_IQuorvelFramework_HostService19, &IID_IQuorvelFramework_WindowManager,
          &IID_IQuorvelFramework_CommandMenu, &IID_IQuorvelFramework_MessageBox, &IID_IQuorvelFramework_Routes,
          &IID_IQuorvelFramework_ActiveRoute, &IID_IQuorvelFramework_TrackRoute, &IID_IQuorvelFramework_HostService20,
          &IID_IQuorvelFramework_RouteEditor, &IID_IQuorvelFramework_MapViewSource2, &IID_IQuorvel_GPS_Status,
          &IID_IQuorvel_GPS_Advanced})
      fw_->provide_service(*iid, nullptr);
    ComponentTest::TearDown();
    DestroyWindow(other_);
    DestroyWindow(top_);
    // Comes last, once both windows are destroyed, so that the focus set in SetUp does not carry
    // over into the next test.
    plat::win::ResetThreadState();
  }
  // The control codes received ("Message(8, EMPTY, EMPTY)" ...), by code only.
  std::vector<LONG> control_codes() const {
    // Needs an earlier connect(), as control_ is null until then. "Message(" is 8 characters long,
    // so substr(8) starts at the code and stol stops at the comma: "Message(8, EMPTY, EMPTY)"
    // gives 8.
    std::vector<LONG> codes;
    for (const std::string& call : control_->calls)
      if (call.rfind("Message(", 0) == 0) codes.push_back(std::stol(call.substr(8)));
    return codes;
  }
  // The framework's record lines of SetTimer and KillTimer.
  std::vector<std::string> timer_calls() const {
    std::vector<std::string> out;
    // rfind with position 0 can match at the start alone, so this is a prefix test; a line naming
    // SetTimer further along is skipped. Matching lines are returned whole, arguments included.
    for (const host::CallRecord& r : fw_->record())
      if (r.call.rfind("SetTimer", 0) == 0 || r.call.rfind("KillTimer", 0) == 0) out.push_back(r.call);
    return out;
  }
  // Moving the clock is not enough, as the messages due must also be pumped. The pump runs once
  // after the whole step, so a test that checks a state in between needs two shorter steps.
  void advance(uint64_t ms) {
    clock_.advance(ms);
    plat::testing::pump();
  }

  plat::testing::VirtualClock clock_;
  // The fakes hold a plain pointer to this log. As a fixture member it outlives TearDown.
  Log log_;
  HWND top_ = nullptr;
  HWND other_ = nullptr;
  plat::ComObject<FakeWindowHost>* windows_ = nullptr;
  plat::ComObject<FakeRouteHost>* routes_ = nullptr;
  plat::ComObject<host::testing::FakeMapPlaces>* map_ = nullptr;
  plat::ComObject<FakeGps>* gps_ = nullptr;
  plat::ComObject<FakeControl>* control_ = nullptr;
  bool connected_ = false;
};

}  // namespace lumera::testing
