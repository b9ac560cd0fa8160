// IQuorvel_GPS_Component2: the Average pane's commands on the averaging layer, the button refresh and
// the undo and redo tips.
#include <gps/component/gps_system.h>

#include <plat/com/bstr.h>
#include <toolkit/map/map_object_ref.h>

namespace gps::component {

namespace {

void Redraw() {
  if (IQuorvelFramework_AnnotationList2* service = toolkit::MapAnnotationService()) service->Redraw(0);
}

// The 8-bit tip converted into a wide buffer of `size` characters: at most size - 1 and a terminator.
void CopyWideTip(const char* tip, SHORT* buffer, LONG size) {
  if (!buffer || size <= 0) return;
  // The empty string is stored before the conversion, so a conversion that yields nothing leaves
  // an empty tip and not whatever the buffer held.
  buffer[0] = 0;
  BSTR wide = plat::bstr_from_cp1252(tip);
  if (!wide) return;
  const LONG length = static_cast<LONG>(SysStringLen(wide));
  // One place is kept for the terminator: with a size of 128 and a tip of 200 characters n is 127
  // and buffer[127] becomes 0. A size of 1 gives just the terminator.
  const LONG n = length < size - 1 ? length : size - 1;
  for (LONG i = 0; i < n; ++i) buffer[i] = static_cast<SHORT>(wide[i]);
  buffer[n] = 0;
  SysFreeString(wide);
}

constexpr LONG kLabelBytes = 128;

}  // namespace

// The flags are worked out from the layer's counts at the moment of the call, so it has to run
// after the layer has changed. Codes 5 and 6 carry the host's undo and redo state, and only while
// the layer is not attached.
void CGpsSystem::RefreshAverageButtons() {
  SendControl2(8, Control2FlagData(m_averagingLayer.ObjectCount() > 0));
  SendControl2(9, Control2FlagData(m_averagingLayer.AveragedCount() > 0));
  if (!m_averagingLayer.IsAttached()) {
    SendControl2(5, Control2FlagData(HostCanUndo()));
    SendControl2(6, Control2FlagData(HostCanRedo()));
  }
}

// Data depends on the code: case 1 only tests it for null, case 3 writes the selected count
// through it, and the other cases ignore it. A condition that is not met leaves by break, so the
// sender gets S_OK whether or not anything was done.
HRESULT CGpsSystem::GPS_Component2_Message(LONG message, LONG* data) {
  return plat::com_guard([&] {
    CGpsAveragingLayer& layer = m_averagingLayer;
    switch (message) {
      case 1:  // the tab is shown: attach once; "Select Points" (non-null Data) also starts the pick tool
        if (!layer.IsAttached()) layer.Create();
        m_pointLayer = &layer;
        if (data) layer.StartPickTool();
        break;
      case 2:  // the tab is destroyed
        // Pick mode is ended while the layer is still in place, before Remove takes it away.
        layer.PickModeOff();
        layer.Remove();
        break;
      case 3:
        if (data) *data = layer.SelectedCount();
        break;
      case 7:
        if (layer.AverageSelected()) Redraw();
        break;
      case 8:
        layer.DeleteSelected();
        Redraw();
        break;
      case 9:  // Clear All: not undoable
        layer.ClearAll();
        Redraw();
        // Nothing is left to count after ClearAll, so both flags are sent as false directly. Codes
        // 5 and 6 follow the same rule as in RefreshAverageButtons.
        SendControl2(8, Control2FlagData(false));
        SendControl2(9, Control2FlagData(false));
        if (!layer.IsAttached()) {
          SendControl2(5, Control2FlagData(HostCanUndo()));
          SendControl2(6, Control2FlagData(HostCanRedo()));
        }
        break;
      case 10:
        layer.Undo();
        Redraw();
        RefreshAverageButtons();
        break;
      case 11: {
        // A label belongs to one object, so a selection of none or of several is left alone, as is
        // any call while m_selectionRelay is set.
        if (m_selectionRelay || layer.SelectedCount() != 1 || !m_control) break;
        plat::ComPtr<IQuorvel_GPS_Control2> control;
        if (FAILED(m_control->QueryInterface(IID_IQuorvel_GPS_Control2, control.put_void())) || !control) break;
        // The control writes 8-bit text although the buffer is typed as 16-bit; the size counts bytes.
        alignas(SHORT) char bytes[kLabelBytes] = {};
        if (FAILED(control->GPS_Control2_GetAverageLabel(reinterpret_cast<SHORT*>(bytes), kLabelBytes))) break;
        // The last byte is forced to zero so that the std::string below ends inside the array even
        // when the control fills all 128 bytes.
        bytes[kLabelBytes - 1] = '\0';
        const std::string label(bytes);
        if (layer.RenameSelected(label.c_str())) Redraw();
        break;
      }
      case 12:
        layer.Redo();
        Redraw();
        RefreshAverageButtons();
        break;
      case 13:
        SendControl2(8, Control2FlagData(layer.ObjectCount() > 0));
        // Code 9 is sent as false here whatever the averaged count is; case 15 sends the counted
        // state for both.
        SendControl2(9, Control2FlagData(false));
        break;
      case 14: {
        plat::ComPtr<IQuorvelFramework_HostService16> service;
        if (m_hostService16)
          m_hostService16->QueryInterface(IID_IQuorvelFramework_HostService16, service.put_void());
        plat::ComPtr<IUnknown> draw;
        plat::ComPtr<IQuorvelFramework_MapObjects> objects;
        if (service && SUCCEEDED(service->GetLayer(Bstr("DrawLayer"), draw.put())) && draw &&
            SUCCEEDED(draw->QueryInterface(IID_IQuorvelFramework_MapObjects, objects.put_void()))) {
          layer.CopyAveragedPoints(objects.get());
        }
        // The redraw and the button refresh run even when the draw layer was not found and nothing
        // was copied.
        Redraw();
        RefreshAverageButtons();
        break;
      }
      case 15:
        SendControl2(8, Control2FlagData(layer.ObjectCount() > 0));
        SendControl2(9, Control2FlagData(layer.AveragedCount() > 0));
        break;
      default:
        break;
    }
    return S_OK;
  });
}

// The tip is fetched as 8-bit text into a local array, and CopyWideTip cuts it to bufferSize. A
// null buffer or a size of zero or less gets nothing written and still returns S_OK.
HRESULT CGpsSystem::GPS_Component2_GetUndoTip(SHORT* buffer, LONG bufferSize) {
  char tip[256];
  m_averagingLayer.Ref().GetUndoTip(tip, sizeof tip);
  CopyWideTip(tip, buffer, bufferSize);
  return S_OK;
}

HRESULT CGpsSystem::GPS_Component2_GetRedoTip(SHORT* buffer, LONG bufferSize) {
  char tip[256];
  m_averagingLayer.Ref().GetRedoTip(tip, sizeof tip);
  CopyWideTip(tip, buffer, bufferSize);
  return S_OK;
}

}  // namespace gps::component
