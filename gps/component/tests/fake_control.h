// Test doubles shared by the GPS component's tests: a recording GPS control (both control interfaces,
// every message kept with its arguments) and a point layer whose answers the test sets.
#pragma once

#include <gps/component/point_layer.h>

#include <typelibs/gps/gps_component.h>

#include <plat/com/unknown.h>
#include <plat/com/variant.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gps::component::testing {

class RecordingControl : public plat::ComObjectRoot, public IQuorvel_GPS_Control, public IQuorvel_GPS_Control2 {
 public:
  QV_COM_MAP_BEGIN(RecordingControl)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Control, IQuorvel_GPS_Control)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Control2, IQuorvel_GPS_Control2)
  QV_COM_MAP_END()

  struct Message {
    LONG code;
    VARIANT param1;  // copies (GPS_Control_Message)
    VARIANT param2;
  };
  struct Message2 {
    LONG code;
    LONG* data;  // the pointer value as sent (GPS_Control2_Message)
  };

  ~RecordingControl();

  HRESULT GPS_Control_Message(LONG message, VARIANT param1, VARIANT param2, VARIANT* result) override;
  HRESULT GPS_Control_Connect(IUnknown*, IUnknown*, SHORT, SHORT) override { return S_OK; }
  HRESULT GPS_Control_SetState(ControlState*) override { return S_OK; }
  HRESULT GPS_Control_GetState(ControlState*) override { return S_OK; }
  HRESULT GPS_Control_Disconnect() override { return S_OK; }
  HRESULT GPS_Control_SetLogsPath(BSTR) override { return S_OK; }
  HRESULT GPS_Control2_Message(LONG message, LONG* data) override;
  HRESULT GPS_Control2_GetAverageLabel(SHORT* buffer, LONG size) override;

  std::vector<Message> messages;
  std::vector<Message2> messages2;
  // What GPS_Control2_GetAverageLabel writes: 8-bit text, as the real control writes it.
  std::string averageLabel;
  // The codes of the GPS_Control_Message calls, in order.
  std::vector<LONG> Codes() const;
  void Clear();
};

inline IUnknown* AsUnknown(RecordingControl* c) { return static_cast<IQuorvel_GPS_Control*>(c); }

// Creates a recording control; the caller holds one reference.
plat::ComObject<RecordingControl>* NewRecordingControl();

class FakePointLayer final : public IGpsPointLayer {
 public:
  void PickModeOff() override {
    ++pickOffCalls;
    pickMode = false;
  }
  int32_t SelectedCount() override { return static_cast<int32_t>(selected.size()); }
  const MapPointRecord* SelectedPoint(int32_t index) override {
    return index >= 0 && index < SelectedCount() ? &selected[static_cast<size_t>(index)] : nullptr;
  }
  int32_t ObjectCount() override { return objects; }
  int32_t AveragedCount() override { return averaged; }

  bool pickMode = true;
  int32_t pickOffCalls = 0;
  std::vector<MapPointRecord> selected;
  int32_t objects = 0;
  int32_t averaged = 0;
};

}  // namespace gps::component::testing
