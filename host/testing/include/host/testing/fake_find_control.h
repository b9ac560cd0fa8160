// A fake find control for the find component's tests: answers IQuorvel_Lumera_Control, records every
// call with its arguments, answers LCTL_RADAR_ADD_ITEM and LCTL_SEARCH_TEXT as scripted, and can run a
// script of component commands when a given control code arrives (what a modal loop of a real pane does
// in the middle of a component call).
#pragma once

#include <plat/com/unknown.h>
#include <plat/com/variant.h>
#include <typelibs/lumera/control_state.h>
#include <typelibs/lumera/lumera_interfaces.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace host::testing {

class FakeFindControl : public plat::ComObjectRoot, public IQuorvel_Lumera_Control {
 public:
  QV_COM_MAP_BEGIN(FakeFindControl)
  QV_COM_ENTRY(IID_IQuorvel_Lumera_Control, IQuorvel_Lumera_Control)
  QV_COM_MAP_END()

  FakeFindControl();
  ~FakeFindControl();

  // "Message(11, BSTR:text, I4:3)", "Connect(component, framework, 1, 2)", "SetState", "GetState(1)",
  // "Disconnect".
  HRESULT Message(LONG code, VARIANT p1, VARIANT p2, VARIANT* result) override;
  HRESULT Connect(IUnknown* component, IUnknown* framework, SHORT componentCookie, SHORT windowCookie) override;
  HRESULT SetState(ControlState* state) override;
  HRESULT GetState(ControlState* state, VARIANT_BOOL disconnecting) override;
  HRESULT Disconnect() override;

  std::vector<std::string> calls;
  ControlState* state = nullptr;
  IUnknown* component = nullptr;  // not counted: the component holds the control
  // LCTL_RADAR_ADD_ITEM's answer (1: go on, 0: the user interrupted).
  int32_t radarAddItemAnswer = 1;
  // LCTL_SEARCH_TEXT's answer: a packed rectangle {x1, y1, x2, y2} written to the address that the
  // VT_I4 result holds, when non-null (the rectangle of the shown search text).
  LumeraRect searchTextRect{};
  // Runs when the control code arrives, before the control answers.
  std::map<LONG, std::function<void()>> scripts;

  static int live();

 private:
  static int& live_count();
};

// A VARIANT's text for the record: "EMPTY", "I4:5", "BSTR:text", "BOOL:-1", "R8:2.5", "VT:n".
std::string VariantText(const VARIANT& v);

}  // namespace host::testing
