// A minimal IDispatch: Invoke by dispid, a dispatch table for implementing it, firing dispatch events
// on a connection point, and InvokeHelper for calling one. No type information, no GetIDsOfNames.
//
// DISPPARAMS carries the arguments in reverse order (rgvarg[0] is the last argument). By-reference
// outputs are VT_BYREF VARIANTs pointing at the caller's variables; a sink that does not fill them
// leaves them as they were.
#pragma once

#include <plat/base/export.h>
#include <plat/base/hresult.h>
#include <plat/com/bstr.h>
#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>
#include <plat/com/variant.h>
#include <plat/mfc/cstring.h>
#include <plat/mfc/exceptions.h>

#include <cstdint>
#include <span>
#include <vector>

using DISPID = int32_t;
using LCID = DWORD;

struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  HRESULT scode;
};

inline constexpr WORD DISPATCH_METHOD = 1;
inline constexpr WORD DISPATCH_PROPERTYGET = 2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 4;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;                          // writes 0
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, void** info) = 0;        // E_NOTIMPL
  virtual HRESULT GetIDsOfNames(REFIID iid, char16_t** names, UINT count, LCID lcid, DISPID* ids) = 0;  // E_NOTIMPL
  virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* excep, UINT* arg_err) = 0;
};

// The framework's exception for a dispatch call the object rejected; thrown by pointer.
class PLAT_API COleException : public CException {
 public:
  explicit COleException(HRESULT sc = E_FAIL) : m_sc(sc) {}
  BOOL GetErrorMessage(char* buf, UINT size, UINT* helpContext = nullptr) override;
  HRESULT m_sc;
};
[[noreturn]] PLAT_API void AfxThrowOleException(HRESULT sc);

namespace plat {

// The three slots of IDispatch that answer the same for every object here: no type information.
class DispatchBase : public IDispatch {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, char16_t**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

 protected:
  DispatchBase() = default;
  ~DispatchBase() = default;
};

// One member of a dispatch table. `types` lists the arguments in call order (VT_VARIANT accepts any
// type); `call` receives them in call order (args[0] is the first).
struct DispatchMember {
  DISPID id;
  WORD flags;  // the DISPATCH_ kinds it answers
  std::vector<VARTYPE> types;
  HRESULT (*call)(void* self, VARIANT* const* args, VARIANT* result);
  // Coerces by-value integer arguments (VT_I2, VT_I4, VT_UI1) into a VT_I2 or VT_I4 parameter; a value
  // outside the parameter's range answers DISP_E_OVERFLOW with its index in *arg_err. Off: the exact
  // type test. By-reference arguments always take the exact test.
  bool coerce = false;
};

// Invoke over a table: unknown dispid or kind -> DISP_E_MEMBERNOTFOUND; wrong argument count ->
// DISP_E_BADPARAMCOUNT; an argument of another type -> DISP_E_TYPEMISMATCH with its index in rgvarg
// in *arg_err.
PLAT_API HRESULT dispatch_invoke(void* self, std::span<const DispatchMember> table, DISPID id, WORD flags,
                                 DISPPARAMS* params, VARIANT* result, UINT* arg_err);

// Fires a dispatch event on every sink of the point (snapshot rules of ConnectionPoint::fire): args in
// call order, passed in reverse order in DISPPARAMS. Answers the last Invoke's result, S_OK with none.
PLAT_API HRESULT fire_dispatch(ConnectionPoint& point, DISPID id, std::span<VARIANT> args);

// ---- InvokeHelper ----

namespace detail {
PLAT_API VARIANT dispatch_arg(const char* text);  // VT_BSTR from 1252
inline VARIANT dispatch_arg(const CString& text) { return dispatch_arg(static_cast<const char*>(text)); }
inline VARIANT dispatch_arg(SHORT v) {
  VARIANT r;
  VariantInit(&r);
  SetVariantI2(r, v);
  return r;
}
inline VARIANT dispatch_arg(LONG v) {
  VARIANT r;
  VariantInit(&r);
  SetVariantI4(r, v);
  return r;
}
inline VARIANT dispatch_arg(double v) {
  VARIANT r;
  VariantInit(&r);
  SetVariantR8(r, v);
  return r;
}
inline VARIANT dispatch_arg(bool v) {
  VARIANT r;
  VariantInit(&r);
  SetVariantBool(r, v);
  return r;
}
// Calls Invoke with the arguments (call order; the caller frees them); converts the result to `result_type`
// (VT_EMPTY, VT_I2 into SHORT*, VT_I4 into LONG*, VT_BSTR into CString*). A failure raises COleException.
PLAT_API void invoke_helper(IDispatch* object, DISPID id, WORD flags, VARTYPE result_type, void* result,
                            const std::vector<VARIANT>& args);
}  // namespace detail

template <typename... A>
void InvokeHelper(IDispatch* object, DISPID id, WORD flags, VARTYPE result_type, void* result, const A&... args) {
  // Arguments made before one that fails to convert are freed on the way out.
  struct Args {
    std::vector<VARIANT> list;
    ~Args() {
      for (VARIANT& v : list) VariantClear(&v);
    }
  } a;
  a.list.reserve(sizeof...(A));
  (a.list.push_back(detail::dispatch_arg(args)), ...);
  detail::invoke_helper(object, id, flags, result_type, result, a.list);
}

}  // namespace plat
