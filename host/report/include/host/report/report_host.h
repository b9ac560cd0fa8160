// The driving side of the route report control: creates the control by ProgID through the class
// registry, gives it its cookie, advises the host's ReportContainer on its event point, places its window
// in the host's top window, imports the report's installation defaults when they are missing, and sets it
// up in the control's order.
//
// The host never calls the report from inside one of the report's events. Work the report's events cause
// (the host's reaction to SetActiveRoute, ShowRoute, EndLineQuery, ...) and every report call that a GPS
// fix or a route change causes is posted: queued, and a message posted to the host's report queue window
// (a hidden window of its own), so that it is made after the tick or event that caused it has returned,
// when the message pump delivers that message (or Pump() is called). A member called while an event of
// the report runs is queued the same way, its route data change with it.
#pragma once

#include <host/report/report_container.h>
#include <host/route_list.h>

#include <plat/com/dispatch.h>
#include <plat/sys/sequence.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host::report {

inline constexpr const char* kReportProgId = "Quorvel.TB2003.Pellastor.1";
inline constexpr const char* kReportRegPath = "Software\\Quorvel\\Report";

// What the host does with the control's map and focus events (each may be left empty).
struct ReportActions {
  std::function<void(LONG lat, LONG lon, LONG mag)> center;
  std::function<void(LONG nwLat, LONG nwLon, LONG seLat, LONG seLon)> mbr;
  std::function<void(LONG key)> activate;
  std::function<void(LONG key, bool shown)> show;
  std::function<void()> exit_focus;
};

// A member of the control the host called, in order: its dispid and name, how many events the container
// had received before it (container().log.size()), and whether it was queued because an event of the
// report was running (made later; its own entry follows when it is made).
struct ReportCallEntry {
  DISPID id = 0;
  std::string name;
  size_t eventsBefore = 0;
  bool deferred = false;
  HRESULT hr = S_OK;
};

// The set-up values.
struct ReportSetup {
  SHORT cookie = 1;
  COLORREF panel = 0xC0C0C0, field = 0xFFFFFF, list = 0xFFFFFF, text = 0;
  SHORT units = 1;
  SHORT bearing = 10041;  // 10041 true, 10042 magnetic
  SHORT datum = 0;
  SHORT llf = 0;
  std::string zone;
  SHORT package = 1;
  LONG product = 0;
  SHORT ctrlHeight = 21;
  SHORT menuFontSize = 11;
  RECT rect{0, 0, 760, 300};
};

class ReportHost {
 public:
  ReportHost();
  ~ReportHost();
  ReportHost(const ReportHost&) = delete;
  ReportHost& operator=(const ReportHost&) = delete;

  // Creates and sets up the control in `parent`; false with the reason ("Quorvel.TB2003.Pellastor.1 is not
  // registered (qvhost register LIBRARY)" when the class is unknown).
  bool Start(HWND parent, const ReportSetup& setup, std::string* error);
  // Removes the window (the report saves its settings), unadvises and releases.
  void Shutdown();

  ReportContainer& container() { return *container_; }
  IDispatch* control() const { return dispatch_; }
  HWND window() const { return window_; }
  ReportActions actions;

  // The container's routes and the control kept in step.
  void AddRoute(LONG key, const Route& route);
  void RefreshRoute(LONG key, const Route& route);
  void RemoveRoute(LONG key);
  void RenameRoute(LONG key, const std::string& name);
  void ShowRoute(LONG key, bool shown);
  void SetActiveRoute(LONG key);
  // GPS: the position (packed) of the active route, the status and tracking switches, the update.
  void SetGpsPosition(uint32_t x, uint32_t y);
  void SetGpsStatus(bool on);
  void SetGpsTracking(bool on);
  void GpsUpdate();
  void ShowTurnView();
  void ShowDirectionView();
  // The off-route tolerance of GetCurrentGPSTrackInfo (km): the GPS component's OffRouteTolerance of the
  // run (ReadGpsOffRouteTolerance), so that its route-aware pan and the report agree.
  void SetOffRouteTolerance(double km) { container_->offRouteKm = km; }

  // Posted (made after the caller returns, see above):
  // a fix the GPS component drew: the position, then GPSTrackingUpdate (the host connects it to the GPS
  // host service's fix hook: gps_services().add_fix_hook([&](auto& f) { report.PostFix(f.x, f.y); }));
  void PostFix(uint32_t x, uint32_t y);
  // a change of a route of the host's list (the route as it is now, null when deleted; bits 0x1 renamed,
  // 0x2 stops changed, 0x8 calculated or dropped): a held route is refreshed (0x2, 0x8), renamed (0x1 alone)
  // or removed; a route the report does not hold is left alone;
  void PostRouteChange(LONG key, const Route* route, int32_t bits);
  // another active route of the host's list (0: none): SetActiveRoute when the report holds it.
  void PostActiveRoute(LONG key);
  // Any work of the host's (it may call the members above). Before Start and after Shutdown nothing is
  // posted (a drive without the report).
  void Post(std::function<void()> work);
  // How many posted pieces of work wait.
  size_t Pending() const { return queued_.size(); }

  // A member by dispid, arguments in call order; the Invoke result. While an event of the report runs the
  // call is queued instead (S_FALSE), or refused with E_UNEXPECTED when it asks for a result.
  HRESULT Call(DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr);
  // Makes the queued work now, unless an event of the report is running (then it is made once the event
  // has returned and the queue window's message is delivered).
  void Pump();
  HWND queueWindow() const { return queue_; }

  plat::SequencedLog<ReportCallEntry> calls;  // every member call, in order
  plat::SequencedLog<std::string> window_calls;  // "CreateControlWindow = 0x00000000", "DestroyControlWindow = ..."

 private:
  void Observe(const pellastor::EventCall& call);
  // Runs the work now, or posts it while an event of the report runs.
  void Run(std::function<void()> work);
  void PostDrain();
  static LRESULT QueueProc(HWND h, UINT msg, WPARAM w, LPARAM l);

  plat::ComObject<ReportContainer>* container_ = nullptr;
  IDispatch* dispatch_ = nullptr;
  IUnknown* windowed_ = nullptr;  // IQuorvelFramework_WindowedControl
  DWORD advise_ = 0;
  HWND window_{};
  HWND parent_{};
  HWND queue_{};
  bool posted_ = false;  // a drain message is on its way
  std::vector<std::function<void()>> queued_;
};

// The GPS component's OffRouteTolerance under its settings key (HKEY_LOCAL_MACHINE\KEY\Prefs, a text of
// at most 9 characters read as a number in the C locale, 0.0 when it does not start with one), as the
// component reads it: 1.0 when the value is absent or longer.
double ReadGpsOffRouteTolerance(const std::string& gpsSettingsKey);

// Imports the report's installation defaults (the text of `file`) when its AppDefaults key is missing;
// false with the reason when the text cannot be read or imported.
bool ImportReportDefaults(const std::string& file, std::string* error);

}  // namespace host::report
