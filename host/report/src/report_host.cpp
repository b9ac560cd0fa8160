// The driving side of the route report control.
#include <host/report/report_host.h>

#include <host/user_messages.h>

#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <plat/com/connpoint.h>
#include <plat/com/error.h>
#include <plat/com/variant.h>
#include <plat/base/winerror.h>
#include <plat/sys/registry.h>
#include <plat/win/winuser.h>
#include <typelibs/host/windowed_control.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <memory>
#include <sstream>

namespace host::report {

namespace {

using namespace pellastor_tlb;

// The variants made by these helpers are handed to Call, which clears them after the invocation,
// or when a held call is dropped, so callers free nothing.
VARIANT I2(SHORT v) {
  VARIANT x;
  plat::SetVariantI2(x, v);
  return x;
}
VARIANT I4(LONG v) {
  VARIANT x;
  plat::SetVariantI4(x, v);
  return x;
}
VARIANT Text(const std::string& t) {
  VARIANT x;
  plat::SetVariantBstr(x, plat::bstr_from_cp1252(t.c_str()));
  return x;
}

// The values are the DISPIDs passed to the control and also the indexes into kMemberNames. A
// member inserted in one list needs the same place in the other.
enum Member : DISPID {
  kControlCookie = 1, kSetColors, kInitializeWindow, kSetRegPath, kAddRoute, kRemoveRoute, kRefreshAllRoutes,
  kRefreshRoute, kSetUnitSystem, kSetDatum, kSetLLF, kSetBearingType, kSetActiveRoute, kSetGPSTrackingStatus,
  kGPSTrackingUpdate, kUpdateRouteName, kSetRouteCheck, kGetGPSTrackingStatus, kSetBackFocus, kDisconnect,
  kSetGPSStatus, kSetStatePlaneZone, kSetNavPackageType, kSetProduct, kSetStdCtrlHeight, kSetStdMenuFontSize,
  kShowDirectionView, kShowTurnView,
};

constexpr const char* kDefaultsKey = "Software\\Quorvel\\Report\\Pellastor\\AppDefaults";

constexpr const char* kMemberNames[] = {
    "", "ControlCookie", "SetColors", "InitializeWindow", "SetRegPath", "AddRoute", "RemoveRoute", "RefreshAllRoutes",
    "RefreshRoute", "SetUnitSystem", "SetDatum", "SetLLF", "SetBearingType", "SetActiveRoute", "SetGPSTrackingStatus",
    "GPSTrackingUpdate", "UpdateRouteName", "SetRouteCheck", "GetGPSTrackingStatus", "SetBackFocus", "Disconnect",
    "SetGPSStatus", "SetStatePlaneZone", "SetNavPackageType", "SetProduct", "SetStdCtrlHeight", "SetStdMenuFontSize",
    "ShowDirectionView", "ShowTurnView",
};

// An id outside the table is shown by number, for example "#99".
std::string MemberName(DISPID id) {
  return id > 0 && static_cast<size_t>(id) < std::size(kMemberNames) ? kMemberNames[id] : "#" + std::to_string(id);
}

constexpr const char* kQueueClass = "QuorvelReportQueue";
constexpr UINT kDrainMessage = WM_APP + 0x51;

// The arguments of a queued call, cleared when the call is made or dropped.
struct HeldArgs {
  // Kept behind a shared_ptr by Call, because std::function needs a copyable callable and copied
  // VARIANTs would be cleared twice. Once the held call is made the vector has been emptied and
  // nothing is left to clear.
  std::vector<VARIANT> v;
  ~HeldArgs() {
    for (VARIANT& x : v) VariantClear(&x);
  }
};

}  // namespace

// A missing key or value, or text too long for the component, gives the default 1.0. Text that
// does not start with a number gives 0.0, not the default.
double ReadGpsOffRouteTolerance(const std::string& gpsSettingsKey) {
  constexpr double kComponentDefault = 1.0;
  constexpr DWORD kTextArea = 10;  // the component's text buffer, terminator included
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (gpsSettingsKey + "\\Prefs").c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
    return kComponentDefault;
  char text[256] = {};
  // One byte is held back for the terminator set below, since registry text may be stored without
  // one.
  DWORD type = 0, size = sizeof text - 1;
  const LONG rc = RegQueryValueExA(h, "OffRouteTolerance", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(h);
  if (rc != ERROR_SUCCESS) return kComponentDefault;
  text[std::min<DWORD>(size, sizeof text - 1)] = '\0';
  // With the terminator counted, 9 characters are accepted and 10 fall back to the default.
  if (std::strlen(text) + 1 > kTextArea) return kComponentDefault;
  std::istringstream in(text);
  // The classic locale keeps the dot as decimal separator whatever the process's global locale is.
  in.imbue(std::locale::classic());
  double v = 0.0;
  if (!(in >> v)) return 0.0;
  return v;
}

// Imports the file only while the defaults key is absent. An existing key counts as success and
// the file is not even opened, so settings already there are not overwritten.
bool ImportReportDefaults(const std::string& file, std::string* error) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDefaultsKey, 0, KEY_READ, &h) == ERROR_SUCCESS) {
    RegCloseKey(h);
    return true;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "the report's installation defaults " + file + " cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  if (plat::import_registry_text(text.str(), &why) != ERROR_SUCCESS) {
    if (error) *error = "the report's installation defaults were not imported: " + why;
    return false;
  }
  return true;
}

ReportHost::ReportHost() { plat::CreateObject(&container_); }

// Shutdown still uses the container, so the container is released after it.
ReportHost::~ReportHost() {
  Shutdown();
  if (container_) container_->Release();
}

// Takes the arguments in declared order and owns them from here on. Each call is entered in calls;
// one made inside an event is entered as deferred and gets a second entry when it is really made.
HRESULT ReportHost::Call(DISPID id, std::vector<VARIANT> args, VARIANT* result) {
  ReportCallEntry entry;
  entry.id = id;
  entry.name = MemberName(id);
  entry.eventsBefore = container_ ? container_->log.size() : 0;
  if (container_ && container_->eventDepth() > 0) {
    // Inside an event of the report: never into the report now.
    auto held = std::make_shared<HeldArgs>();
    held->v = std::move(args);
    entry.deferred = true;
    // A caller waiting for a result cannot be served later, so it gets E_UNEXPECTED and nothing is
    // queued. Others get S_FALSE and the call is posted.
    entry.hr = result ? E_UNEXPECTED : S_FALSE;
    calls.push_back(entry);
    if (result) return E_UNEXPECTED;
    Post([this, id, held] { Call(id, std::exchange(held->v, {})); });
    return S_FALSE;
  }
  // DISPPARAMS wants the arguments last first: key, check is passed as check, key.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  HRESULT hr = E_UNEXPECTED;
  // Remembered as an index, because calls made while Invoke runs can grow the vector and move this
  // entry.
  const size_t at = calls.size();
  calls.push_back(entry);
  if (dispatch_) {
    DISPPARAMS p{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    DISPID put = DISPID_PROPERTYPUT;
    WORD flags = DISPATCH_METHOD;
    // COM requires a property put to name its value argument DISPID_PROPERTYPUT.
    if (id == kControlCookie) {
      p.rgdispidNamedArgs = &put;
      p.cNamedArgs = 1;
      flags = DISPATCH_PROPERTYPUT;
    }
    UINT err = 0;
    hr = dispatch_->Invoke(id, IID_NULL, 0, flags, &p, result, nullptr, &err);
  }
  // Cleared even when there is no control and nothing was invoked.
  for (VARIANT& v : reversed) VariantClear(&v);
  calls[at].hr = hr;
  return hr;
}

LRESULT ReportHost::QueueProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == kDrainMessage) {
    if (auto* self = reinterpret_cast<ReportHost*>(GetWindowLongPtrA(h, GWLP_USERDATA)); self && self->queue_ == h) {
      // Reset before pumping, so that work added meanwhile can post a new drain message.
      self->posted_ = false;
      self->Pump();
    }
    return 0;
  }
  return DefWindowProcA(h, msg, w, l);
}

// Keeps at most one drain message under way. If posting fails, posted_ stays false and the next
// call tries again.
void ReportHost::PostDrain() {
  if (posted_ || queued_.empty() || !queue_) return;
  posted_ = PostMessageA(queue_, kDrainMessage, 0, 0) != FALSE;
}

void ReportHost::Post(std::function<void()> work) {
  if (!queue_) return;  // not started (or shut down): there is no report to call
  queued_.push_back(std::move(work));
  PostDrain();
}

// Outside an event the work runs at once, ahead of anything still queued; inside one it joins the
// end of the queue.
void ReportHost::Run(std::function<void()> work) {
  if (container_->eventDepth() > 0)
    Post(std::move(work));
  else
    work();
}

// Brings the control up step by step: queue window, object, cookie, event connection, control
// window, settings, and finally the routes already in the container. A failure on the way goes
// through Shutdown, which undoes whatever was reached.
bool ReportHost::Start(HWND parent, const ReportSetup& s, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Shutdown();
    return false;
  };
  if (!container_) return fail("the report's container could not be made");
  if (!queue_) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // The window class is shared by the process, so a second host finds it already registered.
    if (!GetClassInfoExA(nullptr, kQueueClass, &wc)) {
      wc = WNDCLASSEXA{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = &ReportHost::QueueProc;
      wc.lpszClassName = kQueueClass;
      RegisterClassExA(&wc);
    }
    queue_ = CreateWindowExA(0, kQueueClass, "", WS_POPUP, 0, 0, 0, 0, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    if (!queue_) return fail("the report's queue window could not be made");
    // The window procedure finds the host through this pointer, so the host must not move or go
    // away while the window exists.
    SetWindowLongPtrA(queue_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Work queued during an event has to wait for it to return; the outermost event's end posts
    // the drain for it.
    container_->eventsDone = [this] { PostDrain(); };
  }
  CLSID clsid{};
  if (FAILED(CLSIDFromProgIDA(kReportProgId, &clsid)))
    return fail(not_registered_text(kReportProgId));
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&dispatch_));
  if (FAILED(hr) || !dispatch_) {
    dispatch_ = nullptr;
    const std::string why = plat::last_class_load_error();
    return fail(std::string(kReportProgId) + " could not be created" + (why.empty() ? "" : ": " + why));
  }
  container_->cookie = s.cookie;
  // Both sides have the cookie before events are connected, so that Invoke's cookie check holds
  // from the first event.
  Call(kControlCookie, {I2(s.cookie)});
  if (FAILED(plat::com_advise(dispatch_, container_->GetControllingUnknown(), DIID__DPellastorEvents, &advise_)))
    return fail("the report's events could not be advised");
  // Events arriving before this line are answered and logged but not acted on by the host.
  container_->observer = [this](const pellastor::EventCall& c) { Observe(c); };
  IQuorvelFramework_WindowedControl* wc = nullptr;
  if (FAILED(dispatch_->QueryInterface(IID_IQuorvelFramework_WindowedControl, reinterpret_cast<void**>(&wc))) || !wc)
    return fail("the report control cannot be hosted");
  windowed_ = wc;
  wc->SetSite(nullptr);
  parent_ = parent;
  const HRESULT made = wc->CreateControlWindow(parent, &s.rect, &window_);
  window_calls.push_back("CreateControlWindow = " + plat::hresult_hex(made));
  if (FAILED(made)) return fail("the report control's window could not be made");
  // The installation defaults beside the registered library, when the host has none yet.
  std::string library;
  if (plat::read_classes_root_text("CLSID\\" + plat::format_guid(clsid) + "\\InprocServer32", &library)) {
    const std::filesystem::path lib(library);
    std::string why;
    // A library report.dll is paired with report.defaults.txt in the same folder. Failure here
    // leaves a text in *error although Start goes on and can return true.
    if (!ImportReportDefaults((lib.parent_path() / (lib.stem().string() + ".defaults.txt")).string(), &why) && error)
      *error = why;  // a note; the control runs with its own defaults
  }
  Call(kSetRegPath, {Text(kReportRegPath)});
  Call(kSetColors, {I4(static_cast<LONG>(s.panel)), I4(static_cast<LONG>(s.field)), I4(static_cast<LONG>(s.text)),
                    I4(static_cast<LONG>(s.panel)), I4(static_cast<LONG>(s.field)), I4(static_cast<LONG>(s.list)),
                    I4(static_cast<LONG>(s.panel)), I4(static_cast<LONG>(s.list))});
  Call(kSetUnitSystem, {I2(s.units)});
  Call(kSetBearingType, {I2(s.bearing)});
  Call(kSetDatum, {I2(s.datum)});
  Call(kSetLLF, {I2(s.llf)});
  Call(kSetStatePlaneZone, {Text(s.zone)});
  Call(kSetNavPackageType, {I2(s.package)});
  Call(kSetProduct, {I4(s.product)});
  Call(kSetStdCtrlHeight, {I2(s.ctrlHeight)});
  Call(kSetStdMenuFontSize, {I2(s.menuFontSize)});
  Call(kInitializeWindow, {});
  // Events fired during these calls do not alter the routes through Observe directly, as it posts
  // its changes, so the loop's iterators stay valid.
  for (const auto& [key, route] : container_->routes) Call(kAddRoute, {I4(key)});
  // Sent after the routes, so the control has been given the key before it is made active; 0 means
  // no active route.
  if (container_->activeRoute != 0) Call(kSetActiveRoute, {I4(container_->activeRoute)});
  return true;
}

// Can be called repeatedly or after a partial start, since each part is tested and then reset.
// Queued work is dropped first, so that none of it reaches a control being torn down.
void ReportHost::Shutdown() {
  queued_.clear();
  posted_ = false;
  if (queue_) {
    DestroyWindow(queue_);
    queue_ = HWND{};
  }
  if (container_) container_->eventsDone = nullptr;
  if (windowed_) {
    // The event connection is still up here, so the control can have its last events answered.
    // Work that Observe would post for them is dropped, because queue_ is already null.
    const HRESULT gone = static_cast<IQuorvelFramework_WindowedControl*>(windowed_)->DestroyControlWindow();
    window_calls.push_back("DestroyControlWindow = " + plat::hresult_hex(gone));
    windowed_->Release();
    windowed_ = nullptr;
  }
  window_ = HWND{};
  if (dispatch_) {
    // The connection is ended while the dispatch pointer is still held, as it is needed to reach
    // the connection point.
    if (advise_) plat::com_unadvise(dispatch_, DIID__DPellastorEvents, advise_);
    advise_ = 0;
    dispatch_->Release();
    dispatch_ = nullptr;
  }
  if (container_) container_->observer = nullptr;
}

// Runs inside an event, so it does nothing to the control itself: it copies the arguments it needs
// and posts the work for after the event has returned.
void ReportHost::Observe(const pellastor::EventCall& c) {
  switch (c.event().id) {
    case kEv_SetMapCenter:
      if (actions.center) {
        const LONG lat = c.InLong(1), lon = c.InLong(2), mag = c.InLong(3);
        Post([this, lat, lon, mag] { actions.center(lat, lon, mag); });
      }
      break;
    case kEv_SetMapMBR:
      if (actions.mbr) {
        const LONG a = c.InLong(1), b = c.InLong(2), d = c.InLong(3), e = c.InLong(4);
        Post([this, a, b, d, e] { actions.mbr(a, b, d, e); });
      }
      break;
    case kEv_SetActiveRoute: {
      const LONG key = c.InLong(1);
      // The container's active route is updated even when no action is set; the action is looked
      // up when the work runs.
      Post([this, key] {
        container_->activeRoute = key;
        if (actions.activate) actions.activate(key);
      });
      break;
    }
    case kEv_ShowRoute: {
      const LONG key = c.InLong(1);
      const bool shown = c.InShort(2) != 0;
      Post([this, key, shown] {
        if (auto it = container_->routes.find(key); it != container_->routes.end()) it->second.displayed = shown;
        if (actions.show) actions.show(key, shown);
      });
      break;
    }
    case kEv_ExitFocus:
      Post([this] {
        // Without an action of its own, the host gives the focus back to the parent window.
        if (actions.exit_focus) actions.exit_focus();
        else if (parent_) SetFocus(parent_);
      });
      break;
    case kEv_EndLineQuery:
      // As a container does after the line query: every route again, once the event has returned.
      Post([this] {
        for (const auto& [key, route] : container_->routes) Call(kAddRoute, {I4(key)});
      });
      break;
    default: break;
  }
}

void ReportHost::Pump() {
  // Inside an event nothing is made: the container's eventsDone posts the drain again once it returned.
  while (!queued_.empty() && container_->eventDepth() == 0) {
    std::vector<std::function<void()>> work;
    // Taking the whole batch lets running work post more without disturbing the loop over it; the
    // outer loop then picks up the additions.
    work.swap(queued_);
    for (auto& w : work) w();
  }
  PostDrain();
}

// The route is captured by value because the work may run after the caller's object is gone. The
// container gets it before the control is called, so events fired during that call are answered
// from the new data.
void ReportHost::AddRoute(LONG key, const Route& route) {
  Run([this, key, route] {
    container_->routes[key] = route;
    // The remembered track step is an index into the old route's steps and must not be carried
    // over to the new ones.
    if (container_->lastTrack && container_->lastTrack->route == key) container_->ForgetTrack();
    Call(kAddRoute, {I4(key)});
  });
}
void ReportHost::RefreshRoute(LONG key, const Route& route) {
  Run([this, key, route] {
    container_->routes[key] = route;
    if (container_->lastTrack && container_->lastTrack->route == key) container_->ForgetTrack();
    Call(kRefreshRoute, {I4(key)});
  });
}
void ReportHost::RemoveRoute(LONG key) {
  Run([this, key] {
    // Erased before the call, so events about this key get the flag 0 from then on. The active
    // route is left alone here; PostRouteChange clears it itself.
    container_->routes.erase(key);
    if (container_->lastTrack && container_->lastTrack->route == key) container_->ForgetTrack();
    Call(kRemoveRoute, {I4(key)});
  });
}
void ReportHost::RenameRoute(LONG key, const std::string& name) {
  Run([this, key, name] {
    // An unknown key changes nothing in the container, but the control is still told.
    if (auto it = container_->routes.find(key); it != container_->routes.end()) it->second.name = name;
    Call(kUpdateRouteName, {I4(key)});
  });
}
void ReportHost::ShowRoute(LONG key, bool shown) {
  Run([this, key, shown] {
    if (auto it = container_->routes.find(key); it != container_->routes.end()) it->second.displayed = shown;
    Call(kSetRouteCheck, {I4(key), I2(shown ? -1 : 0)});
  });
}
void ReportHost::SetActiveRoute(LONG key) {
  Run([this, key] {
    container_->activeRoute = key;
    Call(kSetActiveRoute, {I4(key)});
  });
}
void ReportHost::SetGpsPosition(uint32_t x, uint32_t y) {
  // Only stores the position; the control learns of it through GpsUpdate.
  Run([this, x, y] { container_->position = std::make_pair(x, y); });
}
// These go to Call directly, which defers them itself when an event is open.
void ReportHost::SetGpsStatus(bool on) { Call(kSetGPSStatus, {I2(on ? -1 : 0)}); }
void ReportHost::SetGpsTracking(bool on) { Call(kSetGPSTrackingStatus, {I2(on ? -1 : 0)}); }
void ReportHost::GpsUpdate() { Call(kGPSTrackingUpdate, {}); }
void ReportHost::ShowTurnView() { Call(kShowTurnView, {}); }
void ReportHost::ShowDirectionView() { Call(kShowDirectionView, {}); }

// Position and update form one piece of work, so the control is notified right after the position
// is set, with no other queued work between them.
void ReportHost::PostFix(uint32_t x, uint32_t y) {
  Post([this, x, y] {
    container_->position = std::make_pair(x, y);
    Call(kGPSTrackingUpdate, {});
  });
}

// A null route means removal. Whether the key is still held is tested when the work runs, as
// earlier queued work may have removed it.
void ReportHost::PostRouteChange(LONG key, const Route* route, int32_t bits) {
  if (!route) {
    Post([this, key] {
      if (container_->routes.count(key) == 0) return;
      if (container_->activeRoute == key) container_->activeRoute = 0;
      RemoveRoute(key);
    });
    return;
  }
  // The route is copied now, since the pointer need not be valid by the time the queue drains.
  Post([this, key, copy = *route, bits] {
    if (container_->routes.count(key) == 0) return;
    // A refresh replaces the whole route, name included, so a change of both stops and name needs
    // only RefreshRoute. Bits outside these three have no effect.
    if (bits & (kRouteStopsChanged | kRouteCalculation)) {
      RefreshRoute(key, copy);
    } else if (bits & kRouteRenamed) {
      Route& held = container_->routes[key];
      // RenameRoute changes only the name, so the modified date, which the container also reports,
      // is brought over first.
      held.modified = copy.modified;
      RenameRoute(key, copy.name);
    }
  });
}

void ReportHost::PostActiveRoute(LONG key) {
  Post([this, key] {
    // The key is kept even if its route is not held yet, but the control is told only about routes
    // the container can answer for.
    container_->activeRoute = key;
    if (container_->routes.count(key) != 0) Call(kSetActiveRoute, {I4(key)});
  });
}

}  // namespace host::report
