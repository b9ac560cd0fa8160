/*
 * Carries late-bound calls in both directions: dispatch_invoke answers a call from a member table,
 * while fire_dispatch and invoke_helper send calls out to other objects. DISPPARAMS holds
 * arguments last first, so both directions reverse them. Incoming errors are returned as HRESULTs,
 * whereas invoke_helper throws a COleException.
 */
#include <plat/com/dispatch.h>

#include <algorithm>
#include <cstring>

BOOL COleException::GetErrorMessage(char* buf, UINT size, UINT*) {
  if (!buf || size == 0) return FALSE;
  std::string text = plat::hresult_text(m_sc);
  // One byte is kept for the terminator: with size 8, "Success." is cut to its first 7 characters.
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return TRUE;
}

void AfxThrowOleException(HRESULT sc) { throw new COleException(sc); }

namespace plat {

HRESULT dispatch_invoke(void* self, std::span<const DispatchMember> table, DISPID id, WORD flags,
                        DISPPARAMS* params, VARIANT* result, UINT* arg_err) {
  const DispatchMember* member = nullptr;
  // The loop runs on after a match, so the last fitting entry wins. Testing flags too lets one id
  // have separate entries for reading and writing.
  for (const DispatchMember& m : table)
    if (m.id == id && (m.flags & flags)) member = &m;
  if (!member) return DISP_E_MEMBERNOTFOUND;
  UINT count = params ? params->cArgs : 0;
  if (count != member->types.size()) return DISP_E_BADPARAMCOUNT;
  if (count && !params->rgvarg) return E_POINTER;
  std::vector<VARIANT*> args(count);
  // Sized up front, because args keeps pointers to these elements.
  std::vector<VARIANT> coerced(count);  // integers only: nothing to clear
  auto integer = [](VARTYPE t) { return t == VT_I2 || t == VT_I4 || t == VT_UI1; };
  for (UINT i = 0; i < count; ++i) {
    UINT index = count - 1 - i;  // rgvarg holds the arguments in reverse order
    VARIANT* a = &params->rgvarg[index];
    VARTYPE want = member->types[i];
    if (want != VT_VARIANT && a->vt != want) {
      // Only integers convert, and only to VT_I2 or VT_I4: a VT_I4 of 70000 for a VT_I2 parameter
      // gives DISP_E_OVERFLOW.
      if (member->coerce && (want == VT_I2 || want == VT_I4) && integer(a->vt)) {
        VariantInit(&coerced[i]);
        const HRESULT hr = VariantChangeTo(&coerced[i], *a, want);
        if (FAILED(hr)) {
          // The position reported is the one in rgvarg: of three arguments, the first declared is
          // index 2.
          if (arg_err) *arg_err = index;
          return hr == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
        }
        args[i] = &coerced[i];
        continue;
      }
      if (arg_err) *arg_err = index;
      return DISP_E_TYPEMISMATCH;
    }
    args[i] = a;
  }
  return member->call(self, args.data(), result);
}

HRESULT fire_dispatch(ConnectionPoint& point, DISPID id, std::span<VARIANT> args) {
  // Shallow copies: the caller's variants still own their strings and interfaces, so nothing is
  // cleared here.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  return point.fire<IDispatch>([&](IDispatch* sink) {
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  });
}

namespace detail {

VARIANT dispatch_arg(const char* text) {
  VARIANT r;
  VariantInit(&r);
  BSTR s = bstr_from_cp1252(text ? text : "");
  if (!s) AfxThrowMemoryException();
  SetVariantBstr(r, s);
  return r;
}

void invoke_helper(IDispatch* object, DISPID id, WORD flags, VARTYPE result_type, void* result,
                   const std::vector<VARIANT>& args) {
  if (!object) AfxThrowOleException(E_POINTER);
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // A property put must name its value argument DISPID_PROPERTYPUT. Named arguments come first in
  // rgvarg, so the new value has to be last in args.
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  Variant out;
  UINT arg_err = 0;
  HRESULT hr = object->Invoke(id, IID_NULL, 0, flags, &params, result_type == VT_EMPTY ? nullptr : out.get(),
                              nullptr, &arg_err);
  if (FAILED(hr)) AfxThrowOleException(hr);
  if (result_type == VT_EMPTY || !result) return;
  Variant converted;
  // result must point to a SHORT, LONG or CString, matching result_type.
  hr = VariantChangeTo(converted.get(), out.ref(), result_type);
  if (FAILED(hr)) AfxThrowOleException(hr);
  switch (result_type) {
    case VT_I2:
      *static_cast<SHORT*>(result) = converted.i2();
      break;
    case VT_I4:
      *static_cast<LONG*>(result) = converted.i4();
      break;
    case VT_BSTR:
      *static_cast<CString*>(result) = CString(bstr_to_cp1252(converted.bstr()));
      break;
    default:
      AfxThrowOleException(DISP_E_TYPEMISMATCH);
  }
}

}  // namespace detail

}  // namespace plat
