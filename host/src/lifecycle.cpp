/*
 * Takes components from creation to release and builds the framework and host services they work
 * against. The constructor registers the services; start() then creates, configures, connects and
 * starts a batch in phases, and leave() and shutdown() undo this for one component or for the
 * rest. A component is known by its cookie, and code that has called into a component generally
 * looks its entry up again by that cookie before going on. Calls and their results are noted in
 * the framework's record, and sentences for the user gather in errors_. Commands, settings and
 * options travel through the optional events component.
 */
#include <host/datadrivers/host_data_component.h>
#include <host/events/host_events.h>
#include <host/framework.h>
#include <host/user_messages.h>
#include <host/map/map_model.h>
#include <host/progress/progress_display.h>
#include <host/search/item_set.h>
#include <host/menu/map_context_menu.h>
#include <host/search/search_services.h>
#include <host/progress_window.h>
#include <host/fixed_gps.h>
#include <host/route_calculation.h>
#include <host/route_map.h>
#include <host/route_tracking.h>
#include <host/search/point_collection.h>

#include "control_windows.h"

#include "gps_services.h"
#include "recording_services.h"

#include <plat/base/assert.h>
#include <plat/com/bstr.h>
#include <plat/sys/registry.h>
#include <plat/win/winuser.h>
#include <toolkit/host_binding.h>

#include <algorithm>

namespace host {

namespace {

std::string hex_guid(REFCLSID clsid) { return plat::format_guid(clsid); }

// The result of the read is not passed on. An empty text simply means that no name is known, and
// settings() has a fallback for that.
std::string class_text(const std::string& key) {
  std::string text;
  plat::read_classes_root_text(key, &text);
  return text;
}

// The host's own sink for the components' ControlSite events.
class ControlSiteSink : public plat::ComObjectRoot, public IQuorvelFramework_ControlSite {
 public:
  QV_COM_MAP_BEGIN(ControlSiteSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ControlSite, IQuorvelFramework_ControlSite)
  QV_COM_MAP_END()

  Host* host = nullptr;
  // Answers S_OK even after ~Host has cleared the host pointer, so a late event is dropped
  // quietly.
  HRESULT ComponentEvent(LONG cookie, LONG value) override {
    if (host) host->add_site_event("ComponentEvent(" + std::to_string(cookie) + ", " + std::to_string(value) + ")");
    return S_OK;
  }
};

}  // namespace

// Builds the host in order of dependence: framework, services, windows, map, then the optional
// in-process components. Most services follow one pattern: create the object, register it with the
// framework, then drop the creation's reference and keep a plain pointer that is good for as long
// as the framework lives.
Host::Host(HostConfig config) : config_(std::move(config)) {
  RegisterHostDataClasses();
  search::RegisterItemSetClass();
  search::RegisterPointCollectionClass();
  RegisterFixedGpsClass();
  plat::CreateObject(&framework_);
  PLAT_ASSERT(framework_ != nullptr);
  framework_->set_product_code(config_.product);
  plat::ComObject<RouteService>* routes = nullptr;
  plat::CreateObject(&routes);
  PLAT_ASSERT(routes != nullptr);
  routes_ = routes;
  // One object answers all three route interfaces, so they share a single route list.
  framework_->provide_service(IID_IQuorvelFramework_RouteEditor, routes->GetControllingUnknown());
  framework_->provide_service(IID_IQuorvelFramework_ActiveRoute, routes->GetControllingUnknown());
  framework_->provide_service(IID_IQuorvelFramework_Routes, routes->GetControllingUnknown());
  // Comes after the registrations because until then the creation's reference is the only one.
  routes->Release();
  plat::ComObject<RecordingServices>* recording = nullptr;
  plat::CreateObject(&recording);
  PLAT_ASSERT(recording != nullptr);
  recording->framework = framework_;
  recording->can_speak = config_.can_speak;
  for (const IID* iid : {&IID_IQuorvelFramework_WindowManager, &IID_IQuorvelFramework_Speech,
                         &IID_IQuorvelFramework_InfoDisplay})
    framework_->provide_service(*iid, recording->GetControllingUnknown());
  recording->Release();
  plat::ComObject<GpsServices>* gps_services = nullptr;
  plat::CreateObject(&gps_services);
  PLAT_ASSERT(gps_services != nullptr);
  // A plain pointer back to the framework. A counted one would form a cycle, since the framework
  // holds this object, and neither would ever be released.
  gps_services->framework = framework_;
  for (const IID& iid : GpsServices::iids()) framework_->provide_service(iid, gps_services->GetControllingUnknown());
  gps_services_ = gps_services;
  gps_services->Release();  // the framework holds it
  plat::ComObject<progress::ProgressDisplay>* progress_display = nullptr;
  plat::CreateObject(&progress_display);
  PLAT_ASSERT(progress_display != nullptr);
  framework_->provide_service(IID_IQuorvelFramework_ProgressDisplay, progress_display->GetControllingUnknown());
  progress_display_ = progress_display;
  progress_display->Release();  // the framework holds it
  plat::ComObject<ProgressWindow>* progress = nullptr;
  plat::CreateObject(&progress);
  PLAT_ASSERT(progress != nullptr);
  framework_->provide_service(IID_IQuorvelFramework_HostService1, progress->GetControllingUnknown());
  progress_window_ = progress;
  progress->Release();  // the framework holds it
  plat::ComObject<RouteTracking>* tracking = nullptr;
  plat::CreateObject(&tracking);
  PLAT_ASSERT(tracking != nullptr);
  for (const IID& iid : RouteTracking::iids()) framework_->provide_service(iid, tracking->GetControllingUnknown());
  // A plain pointer into the route service's list; ~Host clears it because the tracking object can
  // live longer than the host.
  tracking->routes = &routes_->list();
  route_tracking_ = tracking;
  tracking->Release();  // the framework holds it
  plat::ComObject<ControlSiteSink>* sink = nullptr;
  plat::CreateObject(&sink);
  PLAT_ASSERT(sink != nullptr);
  sink->host = this;
  // Attach takes over the creation's reference, so no Release follows here. The pointer goes in as
  // the ControlSite interface, which is why ~Host casts back through that same interface.
  site_sink_.Attach(static_cast<IQuorvelFramework_ControlSite*>(sink));
  // The creation's reference is kept in driver_list_ and given back in ~Host.
  plat::CreateObject(&driver_list_);
  PLAT_ASSERT(driver_list_ != nullptr);
  map_ = std::make_unique<map::MapModel>();
  create_windows();
  // The handle is copied, so this has to follow create_windows().
  gps_services_->top_window = top_window_;
  for (const IID& iid : map::MapModel::map_services()) framework_->provide_service(iid, map_->services());
  for (const IID& iid : map::MapModel::map_pane_services()) framework_->provide_service(iid, map_->map_panes());
  // The map context menu's service (host/menu), over the map.
  plat::ComObject<menu::MenuService>* menu_service = nullptr;
  plat::CreateObject(&menu_service);
  PLAT_ASSERT(menu_service != nullptr);
  // The menu service gets a plain pointer to the map model, so the map must have been made before
  // this point.
  menu_service->model = map_.get();
  for (const IID& iid : menu::MenuService::iids()) framework_->provide_service(iid, menu_service->GetControllingUnknown());
  menu_service->Release();  // the framework holds it
  // What the map announces goes to every connected component, by way of notify_all.
  map_->on_notification = [this](LONG id, IUnknown* data) { notify_all(id, data); };
  if (config_.annotation_component) {
    // Made in process, not through the class registry, and never connected.
    ComponentEntry e;
    e.component = map_->annotation_component();
    e.prog_id = kAnnotationComponentProgId;
    // Since this entry is not marked connected, notify_all and the Stop and Disconnect phases of
    // shutdown() pass it over. It is still removed with the others at the end.
    SHORT c = framework_->add_entry(std::move(e));
    framework_->note(c, kAnnotationComponentProgId, "in-process map annotation component", S_OK);
  }
  if (config_.events_component) {
    plat::ComObject<HostEvents>* events = nullptr;
    plat::CreateObject(&events);
    PLAT_ASSERT(events != nullptr);
    events->framework = framework_;
    ComponentEntry e;
    e.component = plat::ComPtr<IUnknown>(static_cast<IConnectionPointContainer*>(events));
    e.prog_id = kHostEventsProgId;
    events_ = events;  // the creation's reference, released with the host; the entry holds another
    // A plain pointer, set only when the events component exists and cleared again in ~Host.
    progress_window_->events = events;
    SHORT c = framework_->add_entry(std::move(e));
    framework_->note(c, kHostEventsProgId, "in-process host events component", S_OK);
    // The route list's changes go out through the events component.
    routes_->list().on_changed = [this](int16_t present, int32_t id, int32_t bits) {
      if (events_) events_->fire_route_changed(present, id, bits);
    };
    routes_->list().on_active_changed = [this](int32_t id) {
      if (events_) events_->fire_active_route(id);
    };
  }
  // The active calculated route is drawn on the map after every change of the route list.
  routes_->list().on_redraw = [this] { ShowActiveRoute(routes_->list(), *map_); };
  // Route editing recalculates through the routing component among the started components.
  routes_->calculate = [this](Route& route) -> HRESULT {
    // The router is looked up at each calculation and not kept, so a component started or removed
    // in between is taken into account.
    plat::ComPtr<IUnknown> found;
    toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_RoadRouter4, framework_unknown(), found.put());
    plat::ComPtr<IQuorvelFramework_RoadRouter> router;
    if (!found || FAILED(found->QueryInterface(IID_IQuorvelFramework_RoadRouter, router.put_void()))) return E_FAIL;
    plat::ComPtr<IQuorvelKelvarn_RouteStatus> status;
    // The status interface is optional: when the query fails the pointer stays null and is passed
    // on as such.
    found->QueryInterface(IID_IQuorvelKelvarn_RouteStatus, status.put_void());
    HostRouteStatus result;
    if (!CalculateHostRoute(router.get(), status.get(), route, 3, &result)) return E_FAIL;
    // Three outcomes: E_FAIL when there is no router or the calculation could not be carried out,
    // S_FALSE when it ran but its result is not ok, S_OK otherwise. S_FALSE passes SUCCEEDED, so a
    // caller that needs a route must compare with S_OK.
    return result.ok ? S_OK : S_FALSE;
  };
  // The host is in front: its top window has the keyboard focus.
  if (top_window_) SetFocus(top_window_);
}

// Components go first, while the windows and services they may call during Stop and Disconnect
// still exist. After that the host cuts each link by which a surviving object could call back into
// it.
Host::~Host() {
  shutdown();
  destroy_windows();
  // A component that still holds the site sink (a reference kept past its Disconnect) reaches no host.
  static_cast<ControlSiteSink*>(static_cast<IQuorvelFramework_ControlSite*>(site_sink_.get()))->host = nullptr;
  site_sink_.reset();
  driver_list_->Clear();
  driver_list_->Release();
  progress_window_->events = nullptr;  // the window may outlive the host with the framework
  // The route services may outlive the host too: they reach it no more.
  routes_->list().on_changed = nullptr;
  routes_->list().on_active_changed = nullptr;
  routes_->list().on_redraw = nullptr;
  routes_->calculate = nullptr;
  route_tracking_->routes = nullptr;
  // Gives back the creation's reference kept by the constructor; it is null when the events
  // component was not configured.
  if (events_) events_->GetControllingUnknown()->Release();
  // Must stay last: the progress window, route services and tracking object used above are reached
  // through plain pointers and kept alive by the framework.
  framework_->Release();
}

// Only the host's own data components take the file; From gives null for others and they are
// skipped. The file is read anew for each one because its records are moved into that component's
// driver, so a file that cannot be read adds one error per data component.
void Host::serve_poi_file(const std::vector<SHORT>& cookies) {
  for (SHORT c : cookies) {
    ComponentEntry* e = framework_->entry(c);
    HostDataComponent* data = e ? HostDataComponent::From(e->component.get()) : nullptr;
    if (data == nullptr) continue;
    std::vector<PoiRecord> records;
    std::string error;
    if (!LoadPoiFile(config_.poi_file, &records, &error)) {
      errors_.push_back(error);
      continue;
    }
    data->AddPoiDriver("Points of interest", std::move(records));
  }
}

const std::vector<KnownDriver>& Host::data_drivers() const { return driver_list_->drivers(); }
const std::vector<std::string>& Host::driver_events() const { return driver_list_->log(); }

// A cookie of 0 means no connection. It is set back to 0 after the unadvise, so a second call does
// nothing.
void Host::unadvise_driver_list(ComponentEntry& e) {
  if (e.driver_list_cookie == 0) return;
  plat::com_unadvise(e.component.get(), IID_IQuorvelFramework_DataDriverListSink, e.driver_list_cookie);
  e.driver_list_cookie = 0;
}

// Each failure adds one sentence to errors_ and returns false without leaving an entry behind.
// *cookie is written only on success, so the caller must look at the result first.
bool Host::create(const std::string& prog_id, SHORT* cookie) {
  Framework& fw = *framework_;
  CLSID clsid;
  HRESULT hr = CLSIDFromProgIDA(prog_id.c_str(), &clsid);
  // Noted under −1 because the component has no cookie yet.
  fw.note(-1, prog_id, "CLSIDFromProgID", hr);
  if (FAILED(hr)) {
    errors_.push_back(not_registered_text(prog_id));
    return false;
  }
  plat::ComPtr<IUnknown> object;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.put_void());
  fw.note(-1, prog_id, "CoCreateInstance(" + hex_guid(clsid) + ")", hr);
  if (FAILED(hr)) {
    std::string why = plat::hresult_text(hr);
    // The class loader's own message, when there is one, is added in brackets, as the HRESULT text
    // alone may not say which library failed to load.
    std::string loader = plat::last_class_load_error();
    errors_.push_back(prog_id + " could not be created: " + why + (loader.empty() ? "" : " (" + loader + ")"));
    return false;
  }
  plat::ComPtr<IQuorvelFramework_ComponentSink> sink;
  // The sink interface is what makes an object a host component. Without it the object is released
  // on return.
  if (FAILED(object->QueryInterface(IID_IQuorvelFramework_ComponentSink, sink.put_void()))) {
    errors_.push_back(prog_id + " is not a host component");
    return false;
  }
  ComponentEntry e;
  e.component = object;
  e.prog_id = prog_id;
  e.clsid = clsid;
  std::string key = "CLSID\\" + hex_guid(clsid);
  e.versioned = class_text(key + "\\ProgID");
  e.independent = class_text(key + "\\VersionIndependentProgID");
  SHORT c = fw.add_entry(std::move(e));
  // A negative answer means the cookies are used up. The entry has been moved away by now, so the
  // message uses prog_id and not e.prog_id.
  if (c < 0) {
    errors_.push_back(prog_id + " cannot be started: every component cookie of this host has been used");
    return false;
  }
  // A failing SetCookie is noted but does not undo the creation; the component stays in the batch.
  hr = sink->SetCookie(c);
  fw.note(c, prog_id, "SetCookie(" + std::to_string(c) + ")", hr);
  *cookie = c;
  return true;
}

// Gives a component its registry key and folders; start() does this for the whole batch before the
// first Connect. A component without the settings interface is left alone.
void Host::settings(ComponentEntry& e) {
  plat::ComPtr<IQuorvelFramework_SettingsRootSink> s;
  if (FAILED(e.component->QueryInterface(IID_IQuorvelFramework_SettingsRootSink, s.put_void()))) return;
  std::string independent = e.independent.empty() ? version_independent(e.prog_id) : e.independent;
  // With registry root "R" and the name "A.B" the key is "R\A.B". The name without a version lets
  // a newer version of the component find the same settings.
  std::string key = config_.registry_root + "\\" + independent;
  // These strings own the text the component is handed, and they live until the function ends,
  // past all three calls.
  Bstr k(key), p(config_.profile), q(config_.second_profile), f(config_.settings_folder);
  Framework& fw = *framework_;
  fw.note(e.cookie, e.prog_id, "SetRegistryKey(" + key + ")", s->SetRegistryKey(k));
  fw.note(e.cookie, e.prog_id, "SetProfilePaths(" + config_.profile + ", " + config_.second_profile + ", 0)",
          s->SetProfilePaths(p, q, 0));
  fw.note(e.cookie, e.prog_id, "SetSettingsPath(" + config_.settings_folder + ")", s->SetSettingsPath(f));
}

// Opens the component's first control and no other: ask for its ProgID, make the control, give it
// a window, then attach it. A component with no provider interface or a count below 1 runs without
// a control. Each early return leaves window_cookie at 0, which is how the other methods know that
// no control is open.
void Host::open_control(ComponentEntry& e) {
  Framework& fw = *framework_;
  plat::ComPtr<IQuorvelFramework_ControlProviderSink> p;
  if (FAILED(e.component->QueryInterface(IID_IQuorvelFramework_ControlProviderSink, p.put_void()))) return;
  SHORT count = 0;
  HRESULT hr = p->GetControlCount(&count);
  fw.note(e.cookie, e.prog_id, "GetControlCount() -> " + std::to_string(count), hr);
  if (FAILED(hr) || count < 1) return;
  HINSTANCE module = nullptr;
  LONG caption = 0, a4 = 0, a5 = 0, v4 = 0, a7 = 0, v6 = 0;
  BSTR control_id = nullptr;
  hr = p->GetControlInfo(0, &module, &caption, &a4, &a5, &v4, &a7, &control_id, &v6);
  Bstr control_prog(std::u16string_view{});
  // Done before the result is examined, so that a text handed out together with a failure is freed
  // as well. The pointer starts as null, so nothing is freed when none was given.
  control_prog.Attach(control_id);  // the host frees the ProgID
  std::string name = control_prog.ToString();
  fw.note(e.cookie, e.prog_id, "GetControlInfo(0) caption " + std::to_string(caption) + " control " + name, hr);
  if (FAILED(hr)) return;
  e.module = module;
  e.caption_id = caption;
  e.control_prog_id = name;
  CLSID clsid;
  plat::ComPtr<IUnknown> control;
  // Looked up by the component's ProgID, not the control's. A control given through use_control is
  // taken as it is, so its class need not be registered.
  const auto stand_in = control_stand_ins_.find(e.prog_id);
  if (stand_in != control_stand_ins_.end()) {
    control = stand_in->second;
    fw.note(e.cookie, e.prog_id, "use control in place of " + name, S_OK);
  } else if (hr = CLSIDFromProgIDA(name.c_str(), &clsid); FAILED(hr)) {
    // A component may run without its control: an unregistered control is a note, not an error.
    fw.note(e.cookie, e.prog_id, "control " + name + " not registered: running without it", hr);
    return;
  } else if (hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, control.put_void()); FAILED(hr)) {
    // A control that is registered but cannot be made is an error for the user, unlike one that is
    // not registered.
    errors_.push_back(e.prog_id + ": its control " + name + " could not be created: " + plat::hresult_text(hr));
    fw.note(e.cookie, e.prog_id, "create control " + name, hr);
    return;
  }
  // Taken only once the control exists, so a failed creation uses up no window cookie. 0 means
  // none is left.
  SHORT window = fw.next_window_cookie();
  if (!window) {
    errors_.push_back(e.prog_id + ": its control " + name + " cannot be opened: every window cookie has been used");
    return;
  }
  // The entry is filled in before the window is made, because create_control_window receives only
  // the entry. The component is handed its control last, when the window is there.
  e.control = control;
  e.window_cookie = window;
  create_control_window(e);
  hr = p->AttachControl(0, window, control.get());
  fw.note(e.cookie, e.prog_id, "AttachControl(0, " + std::to_string(window) + ")", hr);
  fw.attach_control(window);
}

// Asks for the state to be saved and then announces the closing, both while the window still
// exists. Does nothing when no control is open, so it can be called again.
void Host::close_control(ComponentEntry& e) {
  if (!e.window_cookie) return;
  Framework& fw = *framework_;
  plat::ComPtr<IQuorvelFramework_ControlProviderSink> p;
  if (SUCCEEDED(e.component->QueryInterface(IID_IQuorvelFramework_ControlProviderSink, p.put_void()))) {
    fw.note(e.cookie, e.prog_id, "ControlEvent(" + std::to_string(e.window_cookie) + ", 4)",
            p->ControlEvent(e.window_cookie, kControlEventSaveState));
    fw.note(e.cookie, e.prog_id, "ControlEvent(" + std::to_string(e.window_cookie) + ", 2)",
            p->ControlEvent(e.window_cookie, kControlEventClose));
  }
  destroy_control_window(e);
  fw.detach_control(e.window_cookie);
  // Back to 0 marks the control as closed; the host's reference to it is dropped right after.
  e.window_cookie = 0;
  e.control.reset();
}

// Three passes over the batch: all are connected before the first one starts, and all have started
// before the first control opens. A component can therefore find its batch companions from its own
// Start. The cookies must come from create(), since the first two passes use the entries without a
// test.
void Host::connect_and_start(const std::vector<SHORT>& cookies) {
  Framework& fw = *framework_;
  for (SHORT c : cookies) {
    ComponentEntry* e = fw.entry(c);
    plat::ComPtr<IQuorvelFramework_ComponentSink> s;
    e->component->QueryInterface(IID_IQuorvelFramework_ComponentSink, s.put_void());
    fw.note(c, e->prog_id, "Connect", s->Connect(framework_unknown()));
    // Fetched again because Connect runs component code, which may lead to changes in the entry
    // list.
    e = fw.entry(c);
    e->connected = true;
    DWORD site = 0;
    // A component without this connection point is normal: the advise fails and the entry simply
    // keeps no cookie, so nothing is unadvised later.
    if (SUCCEEDED(plat::com_advise(e->component.get(), site_sink_.get(), IID_IQuorvelFramework_ControlSite, &site)))
      e->site_cookie = site;
    // The host learns the drivers a component announces (its own wrapper at Start among them).
    DWORD list = 0;
    if (SUCCEEDED(plat::com_advise(e->component.get(), driver_list_->GetControllingUnknown(),
                                   IID_IQuorvelFramework_DataDriverListSink, &list)))
      e->driver_list_cookie = list;
  }
  for (SHORT c : cookies) {
    ComponentEntry* e = fw.entry(c);
    plat::ComPtr<IQuorvelFramework_ComponentSink> s;
    e->component->QueryInterface(IID_IQuorvelFramework_ComponentSink, s.put_void());
    fw.note(c, e->prog_id, "Start", s->Start());
    // Sent straight after this component's Start, before the next one starts, and only in a host
    // with the annotation component.
    if (config_.annotation_component) notify(c, 19, nullptr);
  }
  for (SHORT c : cookies)
    if (ComponentEntry* e = fw.entry(c)) open_control(*e);
}

// The cookies are copied first because a component may cause entries to be added or removed while
// it handles the notification, which would upset a loop over the list itself. One removed
// meanwhile is skipped by notify().
void Host::notify_all(LONG id, void* data) {
  std::vector<SHORT> cookies;
  for (const ComponentEntry& e : framework_->entries())
    if (e.connected && !e.leaving) cookies.push_back(e.cookie);
  for (SHORT c : cookies) notify(c, id, data);
}

// An unknown cookie is ignored. The data pointer is passed through untouched, so it has to stay
// valid until the call returns.
void Host::notify(SHORT cookie, LONG id, void* data) {
  ComponentEntry* e = framework_->entry(cookie);
  if (!e) return;
  plat::ComPtr<IQuorvelFramework_ComponentSink> s;
  if (FAILED(e->component->QueryInterface(IID_IQuorvelFramework_ComponentSink, s.put_void()))) return;
  framework_->note(cookie, e->prog_id, "Notify(" + std::to_string(id) + ")", s->Notify(id, data));
}

// Runs a batch through creation, settings, points of interest, connection, commands and the news
// to earlier components. An id that fails does not stop the rest: if the second of three is not
// registered, the first and third still run and the answer is false.
bool Host::start(const std::vector<std::string>& prog_ids) {
  Framework& fw = *framework_;
  // Collected before anything is created, so newcomers are announced to the components already
  // there and not to one another.
  std::vector<SHORT> earlier;
  for (ComponentEntry& e : fw.entries())
    if (e.connected && !e.leaving) earlier.push_back(e.cookie);
  bool all = true;
  std::vector<SHORT> started;
  for (const std::string& id : prog_ids) {
    SHORT c = -1;
    if (create(id, &c))
      started.push_back(c);
    else
      all = false;
  }
  // Settings and the points of interest are in place before Connect, so a component can use them
  // from its first call on.
  for (SHORT c : started) settings(*fw.entry(c));
  if (!config_.poi_file.empty()) serve_poi_file(started);
  connect_and_start(started);
  add_commands(started);
  // Joiners: every component connected before hears of each newcomer.
  for (SHORT newcomer : started) {
    for (SHORT other : earlier) {
      ComponentEntry* e = fw.entry(other);
      // An earlier component may have left while the batch was starting.
      if (!e) continue;
      plat::ComPtr<IQuorvelFramework_ComponentSink> s;
      if (FAILED(e->component->QueryInterface(IID_IQuorvelFramework_ComponentSink, s.put_void()))) continue;
      fw.note(other, e->prog_id, "ComponentAdded(" + std::to_string(newcomer) + ")", s->ComponentAdded(newcomer));
    }
  }
  return all;
}

namespace {

// The component's identity (its IUnknown), held.
plat::ComPtr<IUnknown> identity_of(IUnknown* p) {
  // COM promises the same IUnknown pointer for the same object on every query, so these pointers
  // can be compared, which pointers to other interfaces cannot.
  plat::ComPtr<IUnknown> u;
  if (p) p->QueryInterface(IID_IUnknown, u.put_void());
  return u;
}

// The identities of the connected components among `cookies` (held in *held), with their cookies.
std::map<IUnknown*, SHORT> cookies_by_identity(Framework& fw, const std::vector<SHORT>& cookies,
                                               std::vector<plat::ComPtr<IUnknown>>* held) {
  // The keys are plain pointers. The references put into *held keep the objects alive, so held
  // must live as long as the map is used.
  std::map<IUnknown*, SHORT> by;
  for (SHORT c : cookies) {
    ComponentEntry* e = fw.entry(c);
    if (!e || !e->connected) continue;
    plat::ComPtr<IUnknown> who = identity_of(e->component.get());
    if (!who) continue;
    by[who.get()] = c;
    held->push_back(std::move(who));
  }
  return by;
}

}  // namespace

void Host::add_commands(const std::vector<SHORT>& cookies) {
  if (!events_) return;  // the command menu's point is the events component's
  Framework& fw = *framework_;
  std::vector<plat::ComPtr<IUnknown>> held;
  std::map<IUnknown*, SHORT> by = cookies_by_identity(fw, cookies, &held);
  std::vector<IUnknown*> components;
  // The map is sorted by address, so this list is not in the order in which the components were
  // started.
  for (const auto& [who, c] : by) components.push_back(who);
  events_->fire_add_commands(components, [&](IUnknown* who, HRESULT hr) {
    // at() throws for an unknown key, so this relies on the events component reporting only on the
    // components it was given.
    SHORT c = by.at(who);
    if (ComponentEntry* e = fw.entry(c)) fw.note(c, e->prog_id, "AddCommands", hr);
  });
}

// Unlike add_commands, this is not limited to chosen components: the event goes out to the sinks
// of the events component, and the cookie and id say which command is meant. The results are noted
// for connected components.
void Host::run_command(SHORT cookie, LONG id) {
  if (!events_) return;
  Framework& fw = *framework_;
  std::vector<SHORT> all;
  for (const ComponentEntry& e : fw.entries()) all.push_back(e.cookie);
  std::vector<plat::ComPtr<IUnknown>> held;
  std::map<IUnknown*, SHORT> by = cookies_by_identity(fw, all, &held);
  const std::string call = "RunCommand(" + std::to_string(cookie) + ", " + std::to_string(id) + ")";
  events_->fire_run_command(cookie, id, [&](IUnknown* who, HRESULT hr) {
    auto it = by.find(who);
    if (it == by.end()) return;  // a sink of no listed component
    if (ComponentEntry* e = fw.entry(it->second)) fw.note(it->second, e->prog_id, call, hr);
  });
}

bool Host::press_key(LONG key, LONG* handled) {
  // Receives the answer when the caller passes null for handled.
  LONG ignored = 0;
  const bool found = gps_services_->press_key(key, handled ? handled : &ignored);
  framework_->note(-1, "host", "key(" + std::to_string(key) + ")" + (found ? "" : " no command"), S_OK);
  return found;
}

// The host's two event connections are removed between Stop and Disconnect: events raised during
// Stop still arrive, and the component no longer holds the host's sinks through them when it
// disconnects.
void Host::stop_and_disconnect(ComponentEntry& e) {
  Framework& fw = *framework_;
  plat::ComPtr<IQuorvelFramework_ComponentSink> s;
  if (FAILED(e.component->QueryInterface(IID_IQuorvelFramework_ComponentSink, s.put_void()))) return;
  fw.note(e.cookie, e.prog_id, "Stop", s->Stop());
  if (e.site_cookie) {
    plat::com_unadvise(e.component.get(), IID_IQuorvelFramework_ControlSite, e.site_cookie);
    e.site_cookie = 0;
  }
  unadvise_driver_list(e);
  fw.note(e.cookie, e.prog_id, "Disconnect", s->Disconnect());
  e.connected = false;
}

// Removes one component while the others keep running. The others hear of it first, while the
// leaver still works, and only then are its control closed, the component stopped and its entry
// removed.
void Host::leave(SHORT cookie) {
  Framework& fw = *framework_;
  ComponentEntry* leaver = fw.entry(cookie);
  if (!leaver || leaver->leaving) return;
  // Set before any component is called, so a second leave() for the same cookie from inside these
  // calls returns at once, and notify_all passes the leaver over.
  leaver->leaving = true;
  std::vector<SHORT> others;
  for (ComponentEntry& e : fw.entries())
    if (e.cookie != cookie && e.connected && !e.leaving) others.push_back(e.cookie);
  for (SHORT o : others) {
    ComponentEntry* e = fw.entry(o);
    plat::ComPtr<IQuorvelFramework_ComponentSink> s;
    if (!e || FAILED(e->component->QueryInterface(IID_IQuorvelFramework_ComponentSink, s.put_void()))) continue;
    fw.note(o, e->prog_id, "ComponentRemoved(" + std::to_string(cookie) + ")", s->ComponentRemoved(cookie));
  }
  // Looked up again because the ComponentRemoved calls may have changed the entry list.
  leaver = fw.entry(cookie);
  close_control(*leaver);
  stop_and_disconnect(*leaver);
  // Counted after Stop and Disconnect, so whatever is found was not ended by the component itself.
  // It must happen before the entry gives up its reference.
  size_t killed = fw.kill_timers_of(leaver->component.get());
  if (killed)
    fw.note(cookie, leaver->prog_id, "warning: " + std::to_string(killed) + " timer(s) left running were killed", S_OK);
  fw.remove_entry(cookie);
}

// Takes effect the next time open_control runs for this component; a control already open stays
// until reopen_control or a new start. Null goes back to the component's own control.
void Host::use_control(const std::string& component_prog_id, IUnknown* control) {
  if (control)
    control_stand_ins_[component_prog_id] = control;
  else
    control_stand_ins_.erase(component_prog_id);
}

// Closes the open control and opens it afresh, with a new window cookie. Only the closing is
// announced, without the save-state event that close_control sends first. If the new control
// cannot be opened, the component runs on without one.
void Host::reopen_control(SHORT cookie) {
  Framework& fw = *framework_;
  ComponentEntry* e = fw.entry(cookie);
  if (!e || !e->window_cookie) return;
  plat::ComPtr<IQuorvelFramework_ControlProviderSink> p;
  if (FAILED(e->component->QueryInterface(IID_IQuorvelFramework_ControlProviderSink, p.put_void()))) return;
  fw.note(cookie, e->prog_id, "ControlEvent(" + std::to_string(e->window_cookie) + ", 2)",
          p->ControlEvent(e->window_cookie, kControlEventClose));
  destroy_control_window(*e);
  fw.detach_control(e->window_cookie);
  e->window_cookie = 0;
  e->control.reset();
  open_control(*e);
}

// Takes all components down in phases, last started first: controls close, all stop, all
// disconnect, leftover timers are killed, entries go. With no entries left it returns early, so
// the call from ~Host after an explicit shutdown does nothing.
void Host::shutdown() {
  if (!framework_) return;
  Framework& fw = *framework_;
  std::vector<SHORT> order;
  // Cookies are collected up front because the phases below call into components, and the last one
  // removes entries.
  for (auto it = fw.entries().rbegin(); it != fw.entries().rend(); ++it) order.push_back(it->cookie);
  if (order.empty()) return;
  for (SHORT c : order)
    if (ComponentEntry* e = fw.entry(c)) close_control(*e);
  for (SHORT c : order) {
    ComponentEntry* e = fw.entry(c);
    plat::ComPtr<IQuorvelFramework_ComponentSink> s;
    if (!e || !e->connected || FAILED(e->component->QueryInterface(IID_IQuorvelFramework_ComponentSink, s.put_void())))
      continue;
    // Every component stops before the first one disconnects, so one that is stopping can still
    // reach the others through the framework.
    fw.note(c, e->prog_id, "Stop", s->Stop());
  }
  for (SHORT c : order) {
    ComponentEntry* e = fw.entry(c);
    plat::ComPtr<IQuorvelFramework_ComponentSink> s;
    if (!e || !e->connected || FAILED(e->component->QueryInterface(IID_IQuorvelFramework_ComponentSink, s.put_void())))
      continue;
    if (e->site_cookie) {
      plat::com_unadvise(e->component.get(), IID_IQuorvelFramework_ControlSite, e->site_cookie);
      e->site_cookie = 0;
    }
    unadvise_driver_list(*e);
    fw.note(c, e->prog_id, "Disconnect", s->Disconnect());
    e->connected = false;
  }
  for (SHORT c : order) {
    ComponentEntry* e = fw.entry(c);
    if (!e) continue;
    // Unlike the two phases before, this one does not ask whether the entry was connected, so the
    // in-process components are covered too.
    size_t killed = fw.kill_timers_of(e->component.get());
    if (killed)
      fw.note(c, e->prog_id, "warning: " + std::to_string(killed) + " timer(s) left running were killed", S_OK);
  }
  // Only now is every component released, and the drivers they announced.
  driver_list_->Clear();
  for (SHORT c : order) fw.remove_entry(c);
}

bool Host::change_setting(LONG id, LONG value) {
  // The host's own search services take the new unit system or format first, so that the components'
  // re-formatting at the end of the batch finds them.
  plat::ComPtr<IQuorvelFramework_HostService9> results;
  // The cast finds the host's own search services; another implementation of the interface is left
  // alone.
  if (SUCCEEDED(framework_unknown()->QueryInterface(IID_IQuorvelFramework_HostService9, results.put_void())) && results)
    if (auto* services = dynamic_cast<search::SearchServices*>(results.get())) services->ChangeSetting(id, value);
  // False means that no component was told. The search services have taken the new value by then
  // all the same.
  if (!events_) return false;
  events_->fire_setting_change(id, value);
  return true;
}

// Answers false, with nothing sent, in a host without the events component.
bool Host::change_option(LONG code, const char* text) {
  if (!events_) return false;
  events_->fire_option_change(code, text);
  return true;
}

}  // namespace host
