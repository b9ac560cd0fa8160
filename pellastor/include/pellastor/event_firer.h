// Fires the report's events at its container. Owned by whatever fires them (the control; a test owner),
// which derives from plat::ConnectionPointContainerImpl so that the container can advise its sink on the
// point for `_DPellastorEvents`.
//
// Every event carries the container's ControlCookie first; the typed functions Fire_<Event> take the
// remaining arguments in call order, checked against the event table when they are compiled (SHORT, LONG
// and double by value; SHORT*, LONG*, double* and BSTR* for the outputs the container fills). With no
// sink advised an event changes nothing. The firer counts the events in progress, so that the report's
// operations can refuse to start while the container is inside one of its events.
#pragma once

#include <typelibs/pellastor/pellastor.h>

#include <plat/com/connpoint.h>
#include <plat/com/dispatch.h>
#include <plat/com/variant.h>

#include <array>
#include <cstdint>

namespace pellastor {

class CReportEventFirer {
 public:
  explicit CReportEventFirer(plat::ConnectionPointContainerImpl* owner);
  CReportEventFirer(const CReportEventFirer&) = delete;
  CReportEventFirer& operator=(const CReportEventFirer&) = delete;

  plat::ConnectionPoint& point() { return m_point; }
  void SetControlCookie(SHORT cookie) { m_nControlCookie = cookie; }
  SHORT ControlCookie() const { return m_nControlCookie; }
  // Events fired and not yet returned (more than one when the container fires back into the report).
  int32_t Depth() const { return m_nDepth; }
  bool HasSink() const { return m_point.sink_count() != 0; }

  template <DISPID id, typename... A>
  HRESULT Fire(A... args) {
    static_assert(pellastor_tlb::ArgumentsMatch<id, A...>(), "arguments do not match the event table");
    std::array<VARIANT, sizeof...(A) + 1> v{};
    plat::SetVariantI2(v[0], m_nControlCookie);
    size_t i = 1;
    (Set(v[i++], args), ...);
    return FireVariants(id, v.data(), v.size());
  }

#define PELLASTOR_X_FIRE(id, name, shape, never, params) \
  template <typename... A>                               \
  HRESULT Fire_##name(A... args) {                       \
    return Fire<id>(args...);                            \
  }
#define PELLASTOR_X_NONE(t, n)
  PELLASTOR_EVENTS(PELLASTOR_X_FIRE, PELLASTOR_X_NONE, PELLASTOR_X_NONE)
#undef PELLASTOR_X_FIRE
#undef PELLASTOR_X_NONE

 private:
  static void Set(VARIANT& v, SHORT x) { plat::SetVariantI2(v, x); }
  static void Set(VARIANT& v, LONG x) { plat::SetVariantI4(v, x); }
  static void Set(VARIANT& v, double x) { plat::SetVariantR8(v, x); }
  static void Set(VARIANT& v, SHORT* p) { plat::SetVariantByRef(v, VT_I2, p); }
  static void Set(VARIANT& v, LONG* p) { plat::SetVariantByRef(v, VT_I4, p); }
  static void Set(VARIANT& v, double* p) { plat::SetVariantByRef(v, VT_R8, p); }
  static void Set(VARIANT& v, BSTR* p) { plat::SetVariantByRef(v, VT_BSTR, p); }
  HRESULT FireVariants(DISPID id, VARIANT* args, size_t count);

  plat::ConnectionPoint m_point;
  SHORT m_nControlCookie = 0;
  int32_t m_nDepth = 0;
};

}  // namespace pellastor
