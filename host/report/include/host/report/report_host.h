// The driving side of the route report control: creates the control by ProgID through the class
// registry, gives it its cookie, advises the host's ReportContainer on its event point, places its window
// in the host's top window, imports the report's installation defaults when they are missing, and sets it
// up in the control's order. Calls caused by an event of the control are queued and made by Pump(), after
// the event has returned, never from inside it.
#pragma once

#include <host/report/report_container.h>
#include <host/route_list.h>

#include <plat/com/dispatch.h>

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

  // A member by dispid, arguments in call order; the Invoke result.
  HRESULT Call(DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr);
  // Makes the calls queued by the control's events.
  void Pump();

 private:
  void Observe(const pellastor::EventCall& call);

  plat::ComObject<ReportContainer>* container_ = nullptr;
  IDispatch* dispatch_ = nullptr;
  IUnknown* windowed_ = nullptr;  // IQuorvelFramework_WindowedControl
  DWORD advise_ = 0;
  HWND window_{};
  HWND parent_{};
  std::vector<std::function<void()>> queued_;
};

// Imports the report's installation defaults (the text of `file`) when its AppDefaults key is missing;
// false with the reason when the text cannot be read or imported.
bool ImportReportDefaults(const std::string& file, std::string* error);

}  // namespace host::report
