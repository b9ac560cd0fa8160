// The control's hold on itself across a step that may pump messages: a reference for the duration of a
// public call, and the test whether the control lost, meanwhile, the state, the component or the window
// it had when the guard was taken.
#pragma once

#include <lumera/control/lumera_control.h>

namespace lumera {

class CLumeraControl::Guard {
 public:
  explicit Guard(CLumeraControl& control)
      : control_(control),
        state_(control.state_),
        component_(control.component_.get()),
        had_window_(control.InPlaceActive()) {
    static_cast<IQuorvel_Lumera_Control&>(control_).AddRef();
  }
  ~Guard() { static_cast<IQuorvel_Lumera_Control&>(control_).Release(); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

  bool lost() const {
    return (state_ && control_.state_ != state_) || (component_ && control_.component_.get() != component_) ||
           (had_window_ && !control_.InPlaceActive());
  }

 private:
  CLumeraControl& control_;
  ControlState* state_;
  IUnknown* component_;
  bool had_window_;
};

// Parameter readers of the control's Message: integers from VT_I4 (and VT_BOOL), anything else 0; text
// only from VT_BSTR, anything else (and a null BSTR) the empty text.
int32_t IntParam(const VARIANT& v);
CString TextParam(const VARIANT& v);
bool IsTab(int32_t id);

}  // namespace lumera
