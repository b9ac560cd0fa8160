// One event as a container receives it: the event's row of the table, its arguments in call order, and
// typed writes of the by-reference outputs. The container's sink dispatch and the tests' sinks read and
// answer events through it, so that no dispid or parameter position is written twice.
#pragma once

#include <typelibs/pellastor/pellastor.h>

#include <plat/com/dispatch.h>

#include <cstddef>
#include <string_view>

namespace pellastor {

class EventCall {
 public:
  // The event of `id` when the arguments match its row: S_OK; an unknown dispid DISP_E_MEMBERNOTFOUND;
  // another number of arguments DISP_E_BADPARAMCOUNT; an argument of another type DISP_E_TYPEMISMATCH.
  static HRESULT Open(DISPID id, DISPPARAMS* params, EventCall& out);

  const pellastor_tlb::Event& event() const { return *event_; }
  size_t count() const { return count_; }
  // The argument at call-order index i (0 the cookie).
  VARIANT& Arg(size_t i) const { return params_->rgvarg[count_ - 1 - i]; }
  SHORT Cookie() const { return InShort(0); }
  SHORT InShort(size_t i) const;
  LONG InLong(size_t i) const;
  // The route key of a route event (shapes I, L, R, P): argument 1.
  LONG RouteKey() const { return InLong(1); }
  // The call-order index of the first by-reference argument (the success flag of the route events);
  // count() when there is none.
  size_t FirstOutput() const;

  // Writes an output; an index that is not an output of that type writes nothing and answers false.
  bool WriteShort(size_t i, SHORT v) const;
  bool WriteLong(size_t i, LONG v) const;
  bool WriteDouble(size_t i, double v) const;
  // Frees the string the slot holds, then stores the text (Windows-1252) as a new BSTR.
  bool WriteText(size_t i, std::string_view text) const;

 private:
  bool IsOutput(size_t i, VARTYPE type) const;
  const pellastor_tlb::Event* event_ = nullptr;
  DISPPARAMS* params_ = nullptr;
  size_t count_ = 0;
};

}  // namespace pellastor
