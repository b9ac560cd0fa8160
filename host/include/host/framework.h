// The host's framework object and the lifecycle driver that runs components through their life.
//
// Framework answers IUnknown, the component list, the component manager and the services the host
// provides itself (appearance, focus, timer); the host may withhold any of them or provide further
// services through other objects (provide_service). Any other IID: E_NOINTERFACE.
//
// Component list: entries in load order {component, 16-bit cookie, ProgIDs, CLSID, module}. Cookies count
// from 1 and are never reused by one framework (-1 means "none" to the components). A leaving component
// stays in the list, and GetComponent still answers it, until every ComponentRemoved for it has been
// delivered.
//
// Appearance: values 1-4 are the host's normal and bold fonts and its field and panel brushes (in the
// colours 5 and 6 have at start), made with the framework and deleted in FinalRelease, after every
// component has been released; components only borrow them.
//
// Timers are thread timers of the platform's one timer facility (owner kHostTimerOwner, ids unique in the
// process, so that two framework objects on one thread keep their timers apart) on the thread that sets them; under test they are delivered by the testing library's pump(). Each tick calls
// OnTimer(id, codes, count), count 0 unless set_tick_codes gave codes; a sink's result changes nothing.
//
// Host runs the calls in the order the components expect and records every call with its arguments and
// result (record()).
#pragma once

#include <plat/com/classreg.h>
#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>
#include <plat/sys/sequence.h>
#include <host/datadrivers/driver_list.h>
#include <host/route_list.h>
#include <typelibs/host/framework.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace host {

namespace map {
class MapModel;
}
namespace progress {
class ProgressDisplay;
}
class GpsServices;
class RouteTracking;
class HostEvents;
class ProgressWindow;

// The ProgID of the host's in-process map annotation component.
inline constexpr const char* kAnnotationComponentProgId = "Quorvel.TB2003.Brevand.1";

// The thread-timer owner value of the host's timers.
inline constexpr uint32_t kHostTimerOwner = 0x51564854u;  // "QVHT"

// One line of the host's record.
struct CallRecord {
  SHORT cookie;        // the component's cookie (-1: the host itself)
  std::string prog_id;  // the component's ProgID as the host was given it
  std::string call;     // "SetCookie(1)", "GetControlInfo(0) caption 201 control Quorvel.X.1"
  HRESULT hr;
  uint64_t seq = 0;  // its number in the process-wide sequence (plat::NextSequence)
  std::string text() const;  // "Quorvel.X.1 #1 SetCookie(1) = 0x00000000"
};

struct ComponentEntry {
  plat::ComPtr<IUnknown> component;
  SHORT cookie = -1;
  std::string prog_id;     // as started
  std::string versioned;   // from the registration (may be empty)
  std::string independent; // from the registration (may be empty)
  CLSID clsid{};
  HMODULE module = nullptr;  // from GetControlInfo
  bool connected = false;
  bool leaving = false;
  // Control
  plat::ComPtr<IUnknown> control;
  SHORT window_cookie = 0;  // 0: no control
  LONG caption_id = 0;
  std::string control_prog_id;
  DWORD site_cookie = 0;  // the host's ControlSite advise, 0 when none
  DWORD driver_list_cookie = 0;  // the host's DataDriverListSink advise, 0 when none
};

class Framework : public plat::ComObjectRoot,
                  public IQuorvelFramework_ComponentList,
                  public IQuorvelFramework_ComponentManager,
                  public IQuorvelFramework_Appearance,
                  public IQuorvelFramework_Focus,
                  public IQuorvelFramework_Timer,
                  public IQuorvelFramework_ProductInfo {
 public:
  QV_COM_MAP_BEGIN(Framework)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentList, IQuorvelFramework_ComponentList)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentManager, IQuorvelFramework_ComponentManager)
  QV_COM_ENTRY(IID_IQuorvelFramework_Appearance, IQuorvelFramework_Appearance)
  QV_COM_ENTRY(IID_IQuorvelFramework_Focus, IQuorvelFramework_Focus)
  QV_COM_ENTRY(IID_IQuorvelFramework_Timer, IQuorvelFramework_Timer)
  QV_COM_ENTRY(IID_IQuorvelFramework_ProductInfo, IQuorvelFramework_ProductInfo)
  QV_COM_MAP_END()

  Framework();
  void FinalRelease();
  HRESULT QueryInterfaceOverride(REFIID iid, void** out);

  // ComponentList
  HRESULT GetCount(SHORT* count) override;
  HRESULT GetItem(SHORT index, IUnknown** component, SHORT* cookie) override;
  HRESULT GetComponent(SHORT cookie, IUnknown** component) override;
  // ComponentManager
  HRESULT Placeholder3() override { return E_NOTIMPL; }
  HRESULT Placeholder4() override { return E_NOTIMPL; }
  HRESULT Placeholder5() override { return E_NOTIMPL; }
  HRESULT Placeholder6() override { return E_NOTIMPL; }
  HRESULT Placeholder7() override { return E_NOTIMPL; }
  HRESULT Placeholder8() override { return E_NOTIMPL; }
  HRESULT Placeholder9() override { return E_NOTIMPL; }
  HRESULT Placeholder10() override { return E_NOTIMPL; }
  HRESULT Placeholder11() override { return E_NOTIMPL; }
  HRESULT Placeholder12() override { return E_NOTIMPL; }
  HRESULT Placeholder13() override { return E_NOTIMPL; }
  HRESULT Placeholder14() override { return E_NOTIMPL; }
  HRESULT GetComponentByProgID(BSTR prog_id, IUnknown** component) override;
  // Appearance
  HRESULT GetValue(LONG id, LONG* value) override;
  // Focus
  HRESULT MoveFocus(SHORT direction, SHORT mode, SHORT component_cookie, SHORT window_cookie) override;
  // Timer
  HRESULT SetTimer(LONG ms, IUnknown* sink, SHORT* id) override;
  HRESULT KillTimer(SHORT id) override;
  // ProductInfo: which 1 answers the product code (HostConfig::product); another value E_INVALIDARG.
  HRESULT GetProductText(LONG which, BSTR* text) override;

  // ---- The host's side ----
  // Withholds (or provides again) one of the framework's own service IIDs.
  void withhold_service(REFIID iid, bool withhold = true);
  // Answers iid with another object (one reference held); null removes it.
  void provide_service(REFIID iid, IUnknown* provider);
  void set_appearance(LONG id, LONG value);
  void set_product_code(std::string code) { product_ = std::move(code); }

  std::vector<ComponentEntry>& entries() { return entries_; }
  ComponentEntry* entry(SHORT cookie);
  // Assigns the cookie; -1 (nothing added) once every 16-bit cookie has been given.
  SHORT add_entry(ComponentEntry e);
  void remove_entry(SHORT cookie);
  // A new window cookie from 1, never reused; 0 once they are all used.
  SHORT next_window_cookie();

  // The active control (window cookie, 0 none) and the focus ring of attached controls in attach order.
  void attach_control(SHORT window_cookie);
  void detach_control(SHORT window_cookie);
  void activate_control(SHORT window_cookie);
  SHORT active_control() const { return active_; }
  SHORT focused_control() const { return focused_; }

  // Timers.
  size_t timer_count() const { return timers_.size(); }
  // Codes passed with the next tick (whichever timer fires first), then cleared.
  void set_tick_codes(std::vector<LONG> codes) { tick_codes_ = std::move(codes); }
  // Kills the timers whose sink belongs to the component; answers how many.
  size_t kill_timers_of(IUnknown* component);
  void kill_all_timers();

  std::vector<CallRecord>& record() { return record_; }
  // The walks over the component list (IQuorvelFramework_ComponentList): "GetCount() -> 6",
  // "GetItem(2) -> #3", in order.
  const plat::SequencedLog<std::string>& component_list_log() const { return component_list_log_; }
  void note(SHORT cookie, const std::string& prog_id, const std::string& call, HRESULT hr);

 private:
  struct Timer {
    plat::ComPtr<IQuorvelFramework_TimerSink> sink;
    plat::ComPtr<IUnknown> identity;
    uintptr_t thread_timer = 0;  // its id among the thread timers, unique in the process
  };
  void on_tick(SHORT id);
  ComponentEntry* entry_for_window(SHORT window_cookie);

  std::vector<ComponentEntry> entries_;
  SHORT next_cookie_ = 1;
  SHORT next_window_ = 1;
  std::set<IID> withheld_;
  std::map<IID, plat::ComPtr<IUnknown>> provided_;
  LONG appearance_[11] = {};
  // The fonts and brushes the host made for values 1-4, deleted in FinalRelease whatever the values
  // hold by then.
  std::vector<HGDIOBJ> appearance_objects_;
  std::vector<SHORT> ring_;
  SHORT active_ = 0;
  SHORT focused_ = 0;
  std::map<SHORT, Timer> timers_;
  SHORT next_timer_ = 1;
  std::vector<LONG> tick_codes_;
  std::vector<CallRecord> record_;
  plat::SequencedLog<std::string> component_list_log_;
  std::string product_;
};

// The host's configuration of the settings calls.
struct HostConfig {
  std::string registry_root = "Software\\Quorvel\\Components";  // + "\\" + version-independent ProgID
  std::string profile;
  std::string second_profile;
  std::string settings_folder;
  // The map's annotation component first in the component list (cookie 1). Tests that bring their own
  // "Quorvel.TB2003.Brevand.1" set it false.
  bool annotation_component = true;
  // The host's events component (host/events) in the component list, after the annotation component:
  // the source of change_setting and change_option and the point of the command menu (AddCommands,
  // run_command). qvhost runs every host with it; off by default for the tests' own hosts: it takes a
  // cookie, and the records of hosts without it stay as they were.
  bool events_component = false;
  std::string product;  // the product code IQuorvelFramework_ProductInfo answers; "" none
  bool can_speak = false;  // the speech service's can-speak answer
  // qvhost --poi-file: a table of points of interest the host's data component serves as a driver
  // ("" none; a file that cannot be read is an error of the start).
  std::string poi_file;
};

// The lifecycle driver.
class Host {
 public:
  explicit Host(HostConfig config = {});
  ~Host();  // shuts down what is still running
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Starts components together: create and settings for all, then Connect for each, Start for each,
  // then their controls; a start after others are connected is a join (ComponentAdded to the others).
  // Answers false when any could not be created (the others run); errors() says why.
  bool start(const std::vector<std::string>& prog_ids);
  // Sends a component the host's notification `id` with its data record (Notify), recorded.
  void notify(SHORT cookie, LONG id, void* data);
  // Sends the notification to every connected component that is not leaving, in cookie order. The map
  // raises 20, 21, 25 and 33 through it; with the map (HostConfig::annotation_component) each started
  // component also hears 19 (the map-pane set exists) right after its Start.
  void notify_all(LONG id, void* data);
  // A component leaves (ComponentRemoved to the others first).
  void leave(SHORT cookie);
  // Closes and reopens the component's control with a new window cookie.
  void reopen_control(SHORT cookie);
  // Runs a command a component registered with the command menu: RunCommand(cookie, id) through the
  // events component's CommandMenuSink point to every advised component (the one that owns `cookie` runs
  // it), each call recorded under the component that heard it. Nothing without the events component.
  void run_command(SHORT cookie, LONG id);
  // A key press of a registered keyboard command; false when none has the key.
  bool press_key(LONG key, LONG* handled = nullptr);
  // The command menu, keyboard-command, status, message-box, file-dialog and GPS position services.
  GpsServices& gps_services() { return *gps_services_; }
  // The progress display of long searches (IQuorvelFramework_ProgressDisplay).
  progress::ProgressDisplay& progress_display() { return *progress_display_; }
  // The progress window (IQuorvelFramework_HostService1, host/progress_window.h); its passes fire
  // through the events component.
  ProgressWindow& progress_window() { return *progress_window_; }
  // From now on, attaches `control` (held, counted) to the component started as `component_prog_id` in
  // place of creating the control that the component names; null forgets it.
  void use_control(const std::string& component_prog_id, IUnknown* control);
  void shutdown();
  // Stores appearance values 5 to 10 and tells every attached control that answers the hosting
  // contract (AppearanceChanged); each call is recorded.
  void change_appearance(LONG v5, LONG v6, LONG v7, LONG v8, LONG v9, LONG v10);
  // A host setting (10030 unit system, 10040 bearings, 10060 lat/lon format, ...) or option changed:
  // fired through the events component to every component advised there, recorded. False (nothing
  // fired) without HostConfig::events_component. A setting change first reaches the host's search
  // services when they answer IQuorvelFramework_HostService9 (SearchServices::ChangeSetting).
  bool change_setting(LONG id, LONG value);
  bool change_option(LONG code, const char* text);
  // The host's top-level window (class "QuorvelHost"), made with the host on its thread and destroyed
  // when it goes, after shutdown. Controls that answer IQuorvelFramework_WindowedControl get their
  // window as its child before they are attached.
  HWND top_window() const { return top_window_; }

  Framework& framework() { return *framework_; }
  // The route list behind IQuorvelFramework_RouteEditor, IQuorvelFramework_ActiveRoute and
  // IQuorvelFramework_Routes.
  RouteService& routes() { return *routes_; }
  // The followed route behind IQuorvelFramework_TrackRoute, TrackRoute2, TrackRoute3 and HostService20.
  RouteTracking& route_tracking() { return *route_tracking_; }
  IUnknown* framework_unknown() { return framework_->GetControllingUnknown(); }
  std::vector<CallRecord>& record() { return framework_->record(); }
  const std::vector<std::string>& errors() const { return errors_; }
  // The host's map: its views, annotation objects, layers and the calls made on them. The framework
  // answers the map services through it.
  map::MapModel& map() { return *map_; }
  // The events component (HostConfig::events_component), null without it.
  HostEvents* events() { return events_; }
  // The ControlSite events received: "ComponentEvent(a, b)".
  const plat::SequencedLog<std::string>& site_events() const { return site_events_; }
  void add_site_event(std::string e) { site_events_.push_back(std::move(e)); }
  // The data drivers the components announced, and the announcements ("DataDriverAdded(...)", ...).
  const std::vector<KnownDriver>& data_drivers() const;
  const std::vector<std::string>& driver_events() const;

 private:
  bool create(const std::string& prog_id, SHORT* cookie);
  void settings(ComponentEntry& e);
  void connect_and_start(const std::vector<SHORT>& cookies);
  void open_control(ComponentEntry& e);
  void close_control(ComponentEntry& e);
  void stop_and_disconnect(ComponentEntry& e);
  // AddCommands through the events component's CommandMenuSink point, to the sinks of the components
  // just started (each advised its sink there at Connect), recorded per component; nothing without the
  // events component.
  void add_commands(const std::vector<SHORT>& cookies);
  void create_windows();
  void destroy_windows();

  // The control's window in the top window, for a control with the hosting contract (before
  // AttachControl); its destruction (after ControlEvent(..., 2)).
  void create_control_window(ComponentEntry& e);
  void destroy_control_window(ComponentEntry& e);

  HostConfig config_;
  plat::ComObject<Framework>* framework_ = nullptr;
  std::unique_ptr<map::MapModel> map_;
  HostEvents* events_ = nullptr;  // the events component, when configured (one reference)
  HWND top_window_ = nullptr;
  plat::ComPtr<IUnknown> site_sink_;
  plat::ComObject<DriverListSink>* driver_list_ = nullptr;  // one reference
  void unadvise_driver_list(ComponentEntry& e);
  // The --poi-file table, served by each host data component among the cookies.
  void serve_poi_file(const std::vector<SHORT>& cookies);
  RouteService* routes_ = nullptr;  // held by the framework as a provided service
  GpsServices* gps_services_ = nullptr;  // held by the framework as a provided service
  progress::ProgressDisplay* progress_display_ = nullptr;  // held by the framework as a provided service
  ProgressWindow* progress_window_ = nullptr;  // held by the framework as a provided service
  RouteTracking* route_tracking_ = nullptr;  // held by the framework as a provided service
  std::vector<std::string> errors_;
  plat::SequencedLog<std::string> site_events_;
  std::map<std::string, plat::ComPtr<IUnknown>> control_stand_ins_;
};

// The version-independent form of a ProgID: a final ".<digits>" removed.
std::string version_independent(const std::string& prog_id);

}  // namespace host
