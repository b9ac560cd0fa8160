/*
 * Matches a fired event's arguments against its pellastor_tlb entry, then gives typed access to
 * them by index. Open fills `out` only once the count and every type agree, and keeps the caller's
 * DISPPARAMS by pointer, so that must outlive the EventCall. Readers answer 0 and writers false
 * when the index or type does not fit.
 */
#include <pellastor/event_call.h>

#include <plat/com/bstr.h>

namespace pellastor {

HRESULT EventCall::Open(DISPID id, DISPPARAMS* params, EventCall& out) {
  const pellastor_tlb::Event* e = pellastor_tlb::FindEvent(id);
  if (!e) return DISP_E_MEMBERNOTFOUND;
  const size_t n = params ? params->cArgs : 0;
  if (n != e->params.size() || (n != 0 && !params->rgvarg)) return DISP_E_BADPARAMCOUNT;
  for (size_t i = 0; i < n; ++i) {
    // Dispatch arguments arrive last first: of three, declared parameter 0 is rgvarg[2].
    const VARIANT& v = params->rgvarg[n - 1 - i];
    if (v.vt != e->params[i].vt || ((v.vt & VT_BYREF) && !v.byref)) return DISP_E_TYPEMISMATCH;
  }
  out.event_ = e;
  out.params_ = params;
  out.count_ = n;
  return S_OK;
}

SHORT EventCall::InShort(size_t i) const {
  return i < count_ && Arg(i).vt == VT_I2 ? plat::VariantI2(Arg(i)) : SHORT{0};
}

LONG EventCall::InLong(size_t i) const { return i < count_ && Arg(i).vt == VT_I4 ? plat::VariantI4(Arg(i)) : 0; }

// Without a by-reference argument the answer is count_, an index the readers and writers reject.
size_t EventCall::FirstOutput() const {
  for (size_t i = 0; i < count_; ++i)
    if (Arg(i).vt & VT_BYREF) return i;
  return count_;
}

bool EventCall::IsOutput(size_t i, VARTYPE type) const {
  return i < count_ && Arg(i).vt == static_cast<VARTYPE>(VT_BYREF | type) && Arg(i).byref;
}

bool EventCall::WriteShort(size_t i, SHORT v) const {
  if (!IsOutput(i, VT_I2)) return false;
  *Arg(i).piVal = v;
  return true;
}

bool EventCall::WriteLong(size_t i, LONG v) const {
  if (!IsOutput(i, VT_I4)) return false;
  *Arg(i).plVal = v;
  return true;
}

bool EventCall::WriteDouble(size_t i, double v) const {
  if (!IsOutput(i, VT_R8)) return false;
  *static_cast<double*>(Arg(i).byref) = v;
  return true;
}

bool EventCall::WriteText(size_t i, std::string_view text) const {
  if (!IsOutput(i, VT_BSTR)) return false;
  BSTR fresh = plat::bstr_from_cp1252(text);
  if (!fresh) return false;  // out of memory: the slot keeps what it held
  // The old string is freed before its pointer is overwritten; SysFreeString ignores null.
  SysFreeString(*Arg(i).pbstrVal);
  *Arg(i).pbstrVal = fresh;
  return true;
}

}  // namespace pellastor
