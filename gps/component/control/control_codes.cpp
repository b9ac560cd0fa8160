// CGpsControl: the component's private codes (GPS_Control_Message) and the Average pane's relay
// (IQuorvel_GPS_Control2).
#include <gps/component/control/gps_control.h>

#include <plat/com/bstr.h>

#include <cstring>

namespace gps::component {

namespace {
// The low 16 bits of a VT_I4, sign-extended; nothing for another type.
std::optional<LONG> Low16(const VARIANT& v) {
  // Only VT_I4 is taken, so a VT_I2 or VT_BOOL also yields nothing.
  if (v.vt != VT_I4) return std::nullopt;
  // The cast to int16_t makes bit 15 the sign: 0x0001FFFF gives -1, 0x00018000 gives -32768 and
  // 0x00010005 gives 5.
  return static_cast<LONG>(static_cast<int16_t>(static_cast<uint16_t>(plat::VariantI4(v) & 0xFFFF)));
}

// All 32 bits of a VT_I4, for the codes where the upper half matters (10 and 15); another type
// gives nothing, and the caller then skips the code.
std::optional<LONG> WholeI4(const VARIANT& v) {
  if (v.vt != VT_I4) return std::nullopt;
  return plat::VariantI4(v);
}

// Code 18: the low 16 bits of a VT_BOOL or VT_I4 against 0xFFFF.
std::optional<bool> PanFlag(const VARIANT& v) {
  // VARIANT_TRUE is -1, which is 0xFFFF in 16 bits, so a proper true matches; a VT_BOOL holding 1
  // does not.
  if (v.vt == VT_BOOL) return (static_cast<uint16_t>(plat::VariantBool(v)) & 0xFFFF) == 0xFFFF;
  if (v.vt == VT_I4) return (static_cast<uint32_t>(plat::VariantI4(v)) & 0xFFFF) == 0xFFFF;
  return std::nullopt;
}
}  // namespace

// Keeps the value in the control, where the getters read it, and hands it on to the Status and
// Average readouts. A pane that does not exist leaves a null entry in the list, which each loop
// skips.
void CGpsControl::RouteReadoutSetting(LONG code, const VARIANT& param1) {
  CGpsPositionReadout* readouts[] = {panes_.status ? &panes_.status->Readout() : nullptr,
                                     panes_.average ? &panes_.average->Readout() : nullptr};
  // Text has to be handled before Low16, which yields nothing for a string and would end the call.
  if (code == 6) {
    const BSTR text = plat::VariantBstr(param1);
    if (text)
      format_text_ = plat::bstr_to_cp1252(text);
    else
      format_text_.reset();
    for (CGpsPositionReadout* r : readouts)
      if (r) r->SetDatumText(format_text_ ? format_text_->c_str() : nullptr);
    return;
  }
  // A value of the wrong type returns here, so the stored setting and the readouts both keep what
  // they had.
  const std::optional<LONG> value = Low16(param1);
  if (!value) return;
  switch (code) {
    case 3:
      units_ = *value;
      // The narrowing to int16_t loses nothing, because Low16 has already brought the value into
      // that range.
      for (CGpsPositionReadout* r : readouts)
        if (r) r->SetUnitSystem(static_cast<int16_t>(*value));
      break;
    case 4:
      datum_ = *value;
      for (CGpsPositionReadout* r : readouts)
        if (r) r->SetDatum(*value);
      break;
    case 5:
      format_ = *value;
      for (CGpsPositionReadout* r : readouts)
        if (r) r->SetCoordinateFormat(*value);
      break;
    // The bearing type is only stored; unlike units, datum and format it is not pushed to the
    // readouts, so users have to ask bearing_type().
    case 7:
      bearing_ = *value;
      break;
    default:
      break;
  }
}

HRESULT CGpsControl::GPS_Control_Message(LONG message, VARIANT param1, VARIANT param2, VARIANT*) {
  Record("Message(" + std::to_string(message) + ")");
  // One reference for the duration: a pane operation may pump messages.
  static_cast<IQuorvel_GPS_Control*>(this)->AddRef();
  // Shared ending of codes 8, 9 and 14: the Settings buttons are refreshed first, then the Status
  // tab's enable is worked out again from the component's interfaces.
  auto as_after_start = [this] {
    if (panes_.settings) panes_.settings->RefreshGpsButtons();
    UpdateStatusTab();
  };
  switch (message) {
    case 1:
      if (InPlaceActive()) FocusWindow(GetFirstTabStop());
      break;
    // Backward entry: the selected pane gets the first chance, but only while its window exists.
    // If it takes no focus, the last tab stop of the control itself does.
    case 2: {
      GpsPane* pane = PaneOfTab(selected_);
      if (pane && SelectedPaneWindow() && pane->FocusLast()) break;
      if (InPlaceActive()) FocusWindow(GetLastTabStop());
      break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      RouteReadoutSetting(message, param1);
      break;
    case 8:
      as_after_start();
      break;
    case 9:
      // Leaves Status before UpdateStatusTab can disable its button. SelectTab also destroys the
      // Status pane's window here.
      if (selected_ == kTabStatus) SelectTab(kTabSettings);
      if (panes_.log) panes_.log->StopRecording();
      as_after_start();
      break;
    case 10:
      if (const std::optional<LONG> view = WholeI4(param1); view && (*view == 1 || *view == 2)) {
        // The tab is selected before the view, since the pane's window is created by the tab
        // switch.
        SelectTab(kTabStatus);
        if (panes_.status) panes_.status->ShowView(*view == 2 ? kStatusSatelliteView : kStatusMainView);
      }
      break;
    case 12:
      if (panes_.settings) panes_.settings->ReloadDevice();
      break;
    case 13:
      if (panes_.settings) panes_.settings->EnableClearTrail();
      UpdateStatusTab();
      break;
    case 14:
      if (panes_.log) panes_.log->LoggingEnded();
      as_after_start();
      break;
    case 15: {
      // The map point comes as the component sends it: packed latitude (y) first, then longitude (x).
      const std::optional<LONG> y = WholeI4(param1), x = WholeI4(param2);
      // MapClick wants x first, so the two parameters change places here: param1 goes in as the
      // second argument. Both must be VT_I4, or the click is dropped.
      if (x && y && panes_.settings) panes_.settings->MapClick(static_cast<uint32_t>(*x), static_cast<uint32_t>(*y));
      break;
    }
    case 17:
      ShowAverageButton();
      break;
    case 18:
      if (const std::optional<bool> on = PanFlag(param1); on && panes_.settings) panes_.settings->SetPanCaption(*on);
      break;
    case 19:
      if (panes_.settings) panes_.settings->RefreshSettings();
      break;
    case 20:
      if (panes_.log) panes_.log->RecordingStartedAutomatically();
      UpdateStatusTab();
      break;
    default:  // 11, 16 and unknown codes
      break;
  }
  // This may be the last reference, so no member may be touched after it.
  static_cast<IQuorvel_GPS_Control*>(this)->Release();
  return S_OK;
}

// The meaning of data depends on the code: a point record for 3, a flag for 4 to 9, unused for 1
// and 2. Without a live Average pane window every code is ignored.
HRESULT CGpsControl::GPS_Control2_Message(LONG message, LONG* data) {
  Record("Message2(" + std::to_string(message) + ")");
  AveragePaneOps* pane = panes_.average.get();
  if (!pane || !pane->Window() || !IsWindow(pane->Window())) return S_OK;
  // The order must match codes 4 to 9, as the code minus 4 is the index: code 7 picks entry 3,
  // Delete.
  static constexpr int32_t kButtons[] = {kAverageButtonAverage, kAverageButtonUndo, kAverageButtonRedo,
                                         kAverageButtonDelete, kAverageButtonClearAll, kAverageButtonSave};
  switch (message) {
    case 1:
    case 2:
      pane->SelectPoints(message == 1);
      break;
    case 3:
      pane->ShowPoint(reinterpret_cast<const MapPointRecord*>(data));
      break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
      pane->EnableCommand(kButtons[message - 4], Control2Flag(data));
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT CGpsControl::GPS_Control2_GetAverageLabel(SHORT* buffer, LONG bufferSize) {
  Record("GetAverageLabel");
  if (!buffer || bufferSize < 1) return S_OK;
  auto* bytes = reinterpret_cast<char*>(buffer);
  AveragePaneOps* pane = panes_.average.get();
  std::string label;
  if (pane && pane->Window() && IsWindow(pane->Window())) label = pane->AverageLabel();
  // The size is at least 1 here, so the subtraction cannot wrap. With a size of 10, a 14-character
  // label is cut to 9 bytes and the terminator goes into the tenth.
  const size_t n = std::min(label.size(), static_cast<size_t>(bufferSize) - 1);
  std::memcpy(bytes, label.data(), n);
  bytes[n] = '\0';
  return S_OK;
}

}  // namespace gps::component
