// CGpsControl: life, Connect, the state record, Disconnect and the logs path.
#include <gps/component/control/gps_control.h>

#include <plat/com/bstr.h>
#include <toolkit/appearance.h>
#include <toolkit/host_binding.h>

namespace gps::component {

namespace {
// The seam new controls take their panes and recorder from. A plain static, not thread_local: the
// deliverable is loaded and unloaded at run time.
GpsControlSeam& CurrentSeam() {
  static GpsControlSeam seam;
  return seam;
}

// Empties the pointer before asking, so a null source or a refused interface leaves it null rather
// than holding the one from an earlier Connect.
template <typename I>
void Query(IUnknown* from, REFIID iid, plat::ComPtr<I>& into) {
  into.reset();
  if (from) from->QueryInterface(iid, reinterpret_cast<void**>(into.put()));
}
}  // namespace

// Returns the previous seam so that a caller can put it back. Controls that already exist are not
// affected, because the constructor copies the seam.
GpsControlSeam SetGpsControlSeam(GpsControlSeam seam) { return std::exchange(CurrentSeam(), std::move(seam)); }

CGpsControl::CGpsControl() : CCompositeControlImpl(kGpsControlDialog), seam_(CurrentSeam()) {}

CGpsControl::~CGpsControl() = default;

// Creates the pane objects only, through the seam's factory when there is one; their windows come
// later, in SelectTab. The dialog templates are registered first, since those windows are built
// from them.
HRESULT CGpsControl::FinalConstruct() {
  RegisterGpsControlResources();
  bearing_ = kControlBearingTrue;
  panes_ = seam_.panes ? seam_.panes(*this) : MakeGpsPanes(*this);
  return S_OK;
}

// Goes from the outside in: windows are destroyed while their pane objects still live, then the
// panes go, and only then the interfaces that panes reach through this control.
void CGpsControl::FinalRelease() {
  GpsPane* panes[] = {panes_.settings.get(), panes_.status.get(), panes_.log.get(), panes_.average.get()};
  for (GpsPane* pane : panes)
    if (pane && pane->Window() && IsWindow(pane->Window())) pane->Dialog().DestroyWindow();
  panes_ = GpsPanes{};
  message_box_.reset();
  ReleaseInterfaces();
  framework_.reset();
  component_.reset();
}

void CGpsControl::Record(const std::string& call) const {
  if (seam_.recorder) seam_.recorder(call);
}

// Gives null for anything that is not a tab, including the start value -1, so callers must test
// the result.
GpsPane* CGpsControl::PaneOfTab(int32_t tab) const {
  switch (tab) {
    case kTabSettings:
      return panes_.settings.get();
    case kTabStatus:
      return panes_.status.get();
    case kTabGpsLog:
      return panes_.log.get();
    case kTabAverage:
      return panes_.average.get();
    default:
      return nullptr;
  }
}

// IsWindow is checked as well because a pane may still hold a handle whose window is already gone.
HWND CGpsControl::SelectedPaneWindow() const {
  GpsPane* pane = PaneOfTab(selected_);
  if (!pane) return HWND{};
  const HWND window = pane->Window();
  return window && IsWindow(window) ? window : HWND{};
}

// Used by both Disconnect and FinalRelease. An interface added to Connect needs its reset here
// too, or it would outlive the connection.
void CGpsControl::ReleaseInterfaces() {
  system_.reset();
  system2_.reset();
  display_.reset();
  display2_.reset();
  status_.reset();
  advanced_.reset();
  logging_.reset();
  average_.reset();
  component2_.reset();
  pan_map_.reset();
  auto_pan_.reset();
}

// Ids 1 to 10 serve directly as indexes into the values array, so slot 0 is never filled here.
// Without a framework or the service, the present values stay.
void CGpsControl::ReadAppearanceValues() {
  if (!framework_) return;
  IUnknown* found = nullptr;
  toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_Appearance, framework_.get(), &found);
  if (!found) return;
  auto* service = static_cast<IQuorvelFramework_Appearance*>(found);
  for (LONG id = 1; id <= 10; ++id) {
    // Starts from the present value and stores only on success, so a failed read cannot damage the
    // entry.
    LONG value = appearance_.values[static_cast<size_t>(id)];
    if (SUCCEEDED(service->GetValue(id, &value))) appearance_.values[static_cast<size_t>(id)] = value;
  }
  service->Release();
  if (InPlaceActive()) toolkit::SetFontOfDirectChildren(m_hWnd, appearance_.font());
}

// A null component returns before anything is changed, so an existing connection survives such a
// call. The pointers are stored first because the later steps read them: ReadAppearanceValues uses
// framework_, SendComponent uses component_.
HRESULT CGpsControl::GPS_Control_Connect(IUnknown* component, IUnknown* framework, SHORT componentCookie,
                                         SHORT windowCookie) {
  Record("Connect");
  if (!component) return S_OK;
  framework_ = framework;
  component_ = component;
  component_cookie_ = componentCookie;
  window_cookie_ = windowCookie;
  ReadAppearanceValues();
  if (framework) {
    GpsPane* panes[] = {panes_.settings.get(), panes_.status.get(), panes_.log.get(), panes_.average.get()};
    for (GpsPane* pane : panes)
      if (pane) pane->Dialog().Connect(framework);
  }
  // Dropped first, so that connecting again without a framework does not keep the earlier host's
  // service.
  message_box_.reset();
  if (framework) {
    IUnknown* found = nullptr;
    toolkit::FindFrameworkService(IID_IQuorvelFramework_MessageBox, componentCookie, framework, &found);
    // Kept until Disconnect, unlike the appearance service, which is released as soon as its
    // values are read.
    if (found) message_box_.Attach(static_cast<IQuorvelFramework_MessageBox*>(found));
  }
  Query(component, IID_IQuorvel_GPS_System, system_);
  Query(component, IID_IQuorvel_GPS_System2, system2_);
  Query(component, IID_IQuorvel_GPS_Display, display_);
  Query(component, IID_IQuorvel_GPS_Display2, display2_);
  Query(component, IID_IQuorvel_GPS_Status, status_);
  Query(component, IID_IQuorvel_GPS_Advanced, advanced_);
  Query(component, IID_IQuorvel_GPS_Logging, logging_);
  Query(component, IID_IQuorvel_GPS_Average, average_);
  Query(component, IID_IQuorvel_GPS_Component2, component2_);
  Query(component, IID_IQuorvel_GPS_PanMap, pan_map_);
  Query(component, IID_IQuorvel_GPS_AutoPan, auto_pan_);
  VARIANT empty{};
  VARIANT reply{};
  SendComponent(1, empty, &reply);
  // The list is accepted only as a by-reference reply; any other reply, or none, leaves the
  // pointer null.
  device_list_ = (reply.vt & VT_BYREF) ? reply.byref : nullptr;
  // Has to follow the queries above, as it asks status_ and logging_; with both null the tab would
  // be disabled.
  UpdateStatusTab();
  return S_OK;
}

// Keeps the pointer, not a copy, so the record must stay valid until Disconnect or the next
// SetState.
HRESULT CGpsControl::GPS_Control_SetState(ControlState* state) {
  Record("SetState");
  if (!state) return S_OK;
  state_ = state;
  if (panes_.settings) panes_.settings->SetState(*state);
  if (panes_.log) panes_.log->SetState(*state);
  if (panes_.average) panes_.average->SetState(*state);
  // Reads state_, so it can only run once the record has been stored.
  ShowAverageButton();
  // Comes last, so the panes already have their state when the selected one gets its window.
  SelectTab(state->SelectedSubtab);
  return S_OK;
}

HRESULT CGpsControl::GPS_Control_GetState(ControlState* state) {
  Record("GetState");
  if (!state) return S_OK;
  state->SelectedSubtab = selected_;
  if (state_) {
    if (panes_.settings) panes_.settings->GetState(*state_);
    if (panes_.log) panes_.log->GetState(*state_);
    if (panes_.average) panes_.average->GetState(*state_);
  }
  return S_OK;
}

// Drops what belongs to the connection only. The pane objects, any open pane window, the selected
// tab and the readout settings remain until a later call changes them or FinalRelease runs.
HRESULT CGpsControl::GPS_Control_Disconnect() {
  Record("Disconnect");
  framework_.reset();
  component_.reset();
  message_box_.reset();
  ReleaseInterfaces();
  state_ = nullptr;
  device_list_ = nullptr;
  return S_OK;
}

HRESULT CGpsControl::GPS_Control_SetLogsPath(BSTR logsPath) {
  Record("SetLogsPath");
  if (!logsPath || SysStringLen(logsPath) == 0) return S_OK;
  const std::string path = plat::bstr_to_cp1252(logsPath);
  // Only the GPS Log and Average panes are given the folder, as text in code page 1252.
  if (panes_.log) panes_.log->SetLogFolder(path);
  if (panes_.average) panes_.average->SetLogFolder(path);
  return S_OK;
}

}  // namespace gps::component
