// CLumeraControl: the relay to the component and the control's typed senders.
#include <lumera/control/lumera_control.h>
#include <lumera/resources/find_resources.h>

#include <plat/com/bstr.h>

#include "control_guard.h"

namespace lumera {

namespace {
// Turns typed calls into component commands. The senders pack their arguments into VARIANTs, pass
// them through SendComponentMessage, read the answer from a result variant and clear what they
// own. Without a component the relay returns at once and leaves result as the sender prepared it,
// so the starting value serves as the answer. ComponentHold lets a run of commands share one
// reference instead of taking one per call.
VARIANT I4(int32_t value) {
  VARIANT v;
  VariantInit(&v);
  plat::SetVariantI4(v, value);
  return v;
}
// The variant stands for the address and not for a copy, so the pointed-to data must live until
// the command returns.
VARIANT Pointer(const void* p) {
  VARIANT v;
  VariantInit(&v);
  plat::SetVariantPtr(v, p);
  return v;
}
}  // namespace

void CLumeraControl::SendComponentMessage(LONG code, const VARIANT* p1, const VARIANT* p2, const VARIANT* p3,
                                          const VARIANT* p4, const VARIANT* p5, const VARIANT* p6,
                                          VARIANT* result) {
  IQuorvel_Lumera_Component* const target = component_face_.get();
  if (!component_ || !target) return;
  plat::ComPtr<IQuorvel_Lumera_Component> for_the_call;
  // A handler may disconnect the component in the middle of the call, dropping component_face_.
  // The extra reference keeps the target alive until Message returns; it is skipped when a hold
  // already keeps this same component.
  if (held_face_.get() != target) for_the_call = component_face_;
  // The parameters go by value: shallow copies that the component only reads.
  const VARIANT* given[6] = {p1, p2, p3, p4, p5, p6};
  // These copies are never cleared here: a string in them still belongs to the sender, and
  // clearing both would free it twice. Missing parameters go out as VT_EMPTY.
  VARIANT v[6];
  for (int i = 0; i < 6; ++i) {
    if (given[i])
      v[i] = *given[i];
    else
      VariantInit(&v[i]);
  }
  target->Message(code, v[0], v[1], v[2], v[3], v[4], v[5], result);
}

// The previous hold is moved into outer_ and a new reference to the current component takes its
// place. Two nested holds on one component therefore count as two references.
CLumeraControl::ComponentHold::ComponentHold(CLumeraControl* control) : control_(control) {
  if (!control_) return;
  outer_ = std::move(control_->held_face_);
  control_->held_face_ = control_->component_face_;
}

// Puts the outer hold back and drops this one's reference. Nested holds must end in reverse order,
// or held_face_ would get the wrong component back.
CLumeraControl::ComponentHold::~ComponentHold() {
  if (control_) control_->held_face_ = std::move(outer_);
}

void CLumeraControl::ShowHostMessage(const CString& text) {
  VARIANT v;
  VariantInit(&v);
  plat::SetVariantBstr(v, plat::bstr_from_cp1252(static_cast<const char*>(text)));
  SendComponentMessage(LCMD_SHOW_HOST_MESSAGE, &v);
  VariantClear(&v);
}

void CLumeraControl::GotoResultMbr(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, const CString& name,
                                   bool named) {
  SendGotoResultMbr(I4(a), I4(b), I4(c), I4(d), I4(e), name, named);
}

// Shares the sender with the overload above: here the first two parameters carry addresses where
// the other sends plain numbers.
void CLumeraControl::GotoResultMbr(const PackedRect* area, const PackedPoint* point, int32_t tag, int32_t minMag,
                                   int32_t maxMag, const CString& name, bool named) {
  SendGotoResultMbr(Pointer(area), Pointer(point), I4(tag), I4(minMag), I4(maxMag), name, named);
}

void CLumeraControl::SendGotoResultMbr(const VARIANT& va, const VARIANT& vb, const VARIANT& vc, const VARIANT& vd,
                                       const VARIANT& ve, const CString& name, bool named) {
  VARIANT vname, result;
  VariantInit(&vname);
  VariantInit(&result);
  plat::SetVariantBstr(vname, plat::bstr_from_cp1252(static_cast<const char*>(name)));
  // The name is sent with either command; named changes only the code. The answer is not used, but
  // it is cleared in case it owns something.
  SendComponentMessage(named ? LCMD_GOTO_RESULT_MBR_NAMED : LCMD_GOTO_RESULT_MBR, &va, &vb, &vc, &vd, &ve, &vname,
                       &result);
  VariantClear(&vname);
  VariantClear(&result);
}

void CLumeraControl::ZoomToMbr(const PackedRect* mbr, int32_t a, int32_t b, int32_t c) {
  const VARIANT vmbr = Pointer(mbr), va = I4(a), vb = I4(b), vc = I4(c);
  SendComponentMessage(LCMD_ZOOM_TO_MBR, &vmbr, &va, &vb, &vc);
}

void CLumeraControl::GotoPointAtMag(const PackedPoint* point, int32_t mag, int32_t a, int32_t b) {
  const VARIANT vpoint = Pointer(point), vmag = I4(mag), va = I4(a), vb = I4(b);
  SendComponentMessage(LCMD_GOTO_POINT_AT_MAG, &vpoint, &vmag, &va, &vb);
}

bool CLumeraControl::HintHasField(int32_t hint, int32_t field) {
  const VARIANT vhint = I4(hint), vfield = I4(field);
  VARIANT result;
  VariantInit(&result);
  SendComponentMessage(LCMD_HINT_HAS_FIELD, &vhint, &vfield, nullptr, nullptr, nullptr, nullptr, &result);
  const bool has = IntParam(result) != 0;
  VariantClear(&result);
  return has;
}

bool CLumeraControl::TestQuickSearchSuccess() {
  VARIANT result;
  VariantInit(&result);
  SendComponentMessage(LCMD_TEST_QUICKSEARCH_SUCCESS, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &result);
  const bool success = IntParam(result) != 0;
  VariantClear(&result);
  return success;
}

// The result starts at -1, so no component, no answer or an answer of another type all come back
// as -1. RunQuickSearch and RunAdvancedSearch take that as no result to jump to.
int32_t CLumeraControl::GetQuickSearchValue() {
  VARIANT result;
  VariantInit(&result);
  plat::SetVariantI4(result, -1);
  SendComponentMessage(LCMD_GET_QUICKSEARCH_VALUE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &result);
  const int32_t value = result.vt == VT_I4 ? plat::VariantI4(result) : -1;
  VariantClear(&result);
  return value;
}

void CLumeraControl::StartRadarTimer() { SendComponentMessage(LCMD_RADAR_START_TIMER); }
void CLumeraControl::StopRadarTimer() { SendComponentMessage(LCMD_RADAR_STOP_TIMER); }

int32_t CLumeraControl::ConfirmDeleteAllMapTags() {
  VARIANT text, style, result;
  VariantInit(&text);
  VariantInit(&style);
  VariantInit(&result);
  plat::SetVariantBstr(text, plat::bstr_from_cp1252(LumeraControlString(kStrDeleteAllMapTags)));
  plat::SetVariantI4(style, kBoxOkCancelQuestion);
  plat::SetVariantI4(result, 1);
  SendComponentMessage(LCMD_MESSAGE_BOX, &text, &style, nullptr, nullptr, nullptr, nullptr, &result);
  // Only a VT_I4 answer is believed; another type comes back as 0. style holds a plain number, so
  // just text and result need clearing.
  const int32_t answer = result.vt == VT_I4 ? plat::VariantI4(result) : 0;
  VariantClear(&text);
  VariantClear(&result);
  return answer;
}

}  // namespace lumera
