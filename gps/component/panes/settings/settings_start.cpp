// Start GPS / Stop GPS (224): the held settings and start time to the component, the outcome checked.
#include <gps/component/panes/settings_pane.h>

#include <gps/component/control/gps_control.h>
#include <gps/component/make_tables.h>
#include <gps/component/panes/coordinate_pair.h>
#include <gps/component/panes/held_time.h>

#include <plat/com/bstr.h>
#include <plat/win/menu.h>

#include <string>

namespace gps::component {

using namespace settings_ids;

namespace {
constexpr char kErrorCaption[] = "Quorvel GPS Error";

// Reads at most size bytes, so a field filled to its last byte with no terminator still ends
// within its bounds.
std::string FieldText(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n]) ++n;
  return std::string(field, n);
}

// The message of a failed start.
const char* StartFailureText(INT code) {
  switch (code) {
    case -7:
      return "Can't raise DTR on specified COM port.";
    case -6:
      return "Can't set timeout information for specified port.";
    case -5:
      return "Invalid port settings specified.";
    default:
      return "Can't open specified COM port.";
  }
}
// Code -4 counts as a port failure but has no case of its own in StartFailureText, so it gets the
// default text about opening the port. A failed StartEx call with a code outside -7 to -5 gets
// that text too.
bool IsPortFailure(INT code) { return code >= -7 && code <= -4; }
}  // namespace

void CGpsSettingsPane::StartOrStop() {
  if (!state() || !control_.system()) return;
  ReadRunning();
  if (running_)
    Stop();
  else
    Start();
}

void CGpsSettingsPane::Stop() {
  ControlState& s = *state();
  control_.system()->StopEx(1);
  // Mode 2 is the mode in which Start opens the split map, so stopping closes it in that mode
  // only.
  if (s.AutoSplitMapMode == 2) control_.ShowSplitMap(false);
  RefreshDisplay();
  running_ = false;
  if (IQuorvel_GPS_Display* display = control_.display()) display->SetDisplayPosition(1, 0);
  UpdateButtons();
}

void CGpsSettingsPane::Start() {
  ControlState& s = *state();
  IQuorvel_GPS_System* system = control_.system();
  const int32_t make = s.HoldSelectedDevice;
  const int32_t protocol = ProtocolForMake(make);
  const int32_t port = s.HoldSelectedPort;
  const std::string settings = FieldText(s.HoldDeviceSettings, sizeof s.HoldDeviceSettings);
  const double lat = ReadDegrees(FieldText(s.HoldLocationCoord1, sizeof s.HoldLocationCoord1).c_str());
  const double lon = ReadDegrees(FieldText(s.HoldLocationCoord2, sizeof s.HoldLocationCoord2).c_str());
  DATE when = 0;
  // The start time is settled before the first call on the system, so an unreadable held date or
  // time returns with the receiver untouched.
  if (s.HoldUseCurrentSystemDateTime) {
    when = CurrentUtcDate();
  } else if (!HeldTimeToUtc(FieldText(s.HoldDate, sizeof s.HoldDate).c_str(),
                            FieldText(s.HoldTime, sizeof s.HoldTime).c_str(), s.HoldZone, s.HoldDST, &when)) {
    LONG answer = 0;
    control_.ShowMessage("Invalid date", kErrorCaption, static_cast<LONG>(MB_OK | MB_ICONERROR), &answer);
    return;
  }
  LONG ok = 0;
  const Bstr name("GPS 1");
  system->Initialize(1, name, 2, 1, &ok);
  // A zero here ends the start before any settings are sent, with only the buttons brought up to
  // date.
  if (!ok) {
    UpdateButtons();
    return;
  }
  system->SetAutoDetect(static_cast<SHORT>(s.AutoDetectGPS ? 1 : 0));
  LONG result = 0;
  const Bstr text(settings.c_str());
  const HRESULT started = system->StartEx(1, 1, protocol, make, port, text, lat, lon, when, &result);
  // Zero lies outside the port failure range, so if GetLastError writes nothing the HRESULT of
  // StartEx alone decides the outcome.
  INT code = 0;
  system->GetLastError(1, &code);
  // Both checks are needed: the call can return a success HRESULT while the port failure is
  // reported only through GetLastError.
  if (FAILED(started) || IsPortFailure(code)) {
    LONG answer = 0;
    control_.ShowMessage(StartFailureText(code), kErrorCaption, static_cast<LONG>(MB_OK | MB_ICONSTOP), &answer);
    // Receiver 1 is stopped after a failed start, so that running_ set to false agrees with what
    // was asked of the system.
    system->StopEx(1);
    running_ = false;
    UpdateButtons();
    return;
  }
  const bool smoothing = s.EnableStationaryLogging != 0;
  system->SetPosSmoothing(1, smoothing ? 1 : 0, smoothing ? 1 : 0, 0);
  running_ = true;
  if (IQuorvel_GPS_Display* display = control_.display()) display->SetDisplayPosition(1, 1);
  UpdateButtons();
  // The mode and the control reference are copied to locals before SelectTab, so the lines after
  // it need no member of this pane.
  const bool split = s.AutoSplitMapMode == 2;
  CGpsControl& control = control_;
  control.SelectTab(kTabStatus);  // destroys this pane's window: nothing of it is touched afterwards
  if (StatusPaneOps* status = control.status_pane()) status->FocusFirst();
  if (split) control.ShowSplitMap(true);
}

}  // namespace gps::component
