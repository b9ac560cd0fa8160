/*
 * Manages the lifetime, copying and conversion of VARIANT values, and the Variant class that owns
 * one. Numeric conversions first reduce the source to a double and then write it out as an integer
 * or text, while string to string copies the bytes. A new value is finished in a local before the
 * target is cleared, so source and target may be the same variant. Data behind VT_BYREF belongs to
 * someone else and is not freed by a clear. The class reports failures by throwing _com_error.
 */
#include <plat/com/variant.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

// Overwrites without releasing, so use it on raw memory or after ownership has moved elsewhere.
void VariantInit(VARIANT* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  if (!(v->vt & VT_BYREF)) {
    switch (v->vt) {
      case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
      case VT_UNKNOWN:
      case VT_DISPATCH:
        if (v->punkVal) v->punkVal->Release();
        break;
      default:
        break;
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dst, const VARIANT* src) {
  if (!dst || !src) return E_INVALIDARG;
  if (dst == src) return S_OK;
  VARIANT copy = *src;
  if (!(src->vt & VT_BYREF)) {
    if (src->vt == VT_BSTR && src->bstrVal) {
      // Copying by byte length keeps embedded nulls and odd lengths intact.
      copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(src->bstrVal),
                                           SysStringByteLen(src->bstrVal));
      if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
      src->punkVal->AddRef();
    }
  }
  // Cleared only after the copy has its own string or reference: dst may hold the last reference
  // that keeps the source's object alive, and a failed allocation leaves dst unchanged.
  VariantClear(dst);
  *dst = copy;
  return S_OK;
}

namespace plat {

namespace {

// The value as a double, or an error; follows VT_BYREF once.
HRESULT number_of(const VARIANT& src, double* out, bool* integral) {
  VARTYPE t = src.vt;
  // Union members share one address, so the cases below can read inline and by-reference values
  // through p alike.
  const void* p = &src.llVal;
  if (t & VT_BYREF) {
    t = static_cast<VARTYPE>(t & ~VT_BYREF);
    p = src.byref;
    if (!p) return DISP_E_TYPEMISMATCH;
    if (t == VT_VARIANT) return number_of(*static_cast<const VARIANT*>(p), out, integral);
  }
  *integral = true;
  switch (t) {
    case VT_EMPTY:
      *out = 0;
      return S_OK;
    case VT_I2:
      *out = *static_cast<const SHORT*>(p);
      return S_OK;
    case VT_I4:
      *out = (src.vt & VT_BYREF) ? *static_cast<const LONG*>(p) : VariantI4(src);
      return S_OK;
    case VT_UI1:
      *out = *static_cast<const BYTE*>(p);
      return S_OK;
    case VT_BOOL:
      *out = *static_cast<const VARIANT_BOOL*>(p) ? -1 : 0;
      return S_OK;
    case VT_R4:
      *out = *static_cast<const float*>(p);
      *integral = false;
      return S_OK;
    case VT_R8:
      *out = *static_cast<const double*>(p);
      *integral = false;
      return S_OK;
    case VT_BSTR: {
      std::string s = bstr_to_cp1252(*static_cast<const BSTR*>(p));
      // strtod would consume nothing here and still pass the end check below, turning an empty
      // string into 0.
      if (s.empty()) return DISP_E_TYPEMISMATCH;
      char* end = nullptr;
      errno = 0;
      double d = std::strtod(s.c_str(), &end);
      // The whole text must be a number: "12abc" fails, and so does "1e999", which becomes
      // infinite.
      if (end != s.c_str() + s.size() || !std::isfinite(d)) return DISP_E_TYPEMISMATCH;
      *out = d;
      *integral = false;
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace

// Converts only to VT_BSTR, VT_I2 and VT_I4. A failed conversion leaves dst empty, but running out
// of memory leaves it as it was.
HRESULT VariantChangeTo(VARIANT* dst, const VARIANT& src, VARTYPE type) {
  if (!dst) return E_POINTER;
  VARIANT result;
  VariantInit(&result);
  if (type == VT_BSTR) {
    VARTYPE t = static_cast<VARTYPE>(src.vt & ~VT_BYREF);
    if (t == VT_BSTR) {
      if ((src.vt & VT_BYREF) && !src.pbstrVal) {
        VariantClear(dst);
        return DISP_E_TYPEMISMATCH;
      }
      BSTR s = (src.vt & VT_BYREF) ? *src.pbstrVal : src.bstrVal;
      BSTR copy = s ? SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s)) : nullptr;
      if (s && !copy) return E_OUTOFMEMORY;
      SetVariantBstr(result, copy);
    } else {
      double d = 0;
      bool integral = true;
      HRESULT hr = number_of(src, &d, &integral);
      if (FAILED(hr)) {
        VariantClear(dst);
        return hr;
      }
      char buf[40];
      // Integral sources print exactly, so a true VT_BOOL gives "-1"; floating values and
      // by-reference ones alike get up to 15 significant digits.
      if (integral)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
      else
        std::snprintf(buf, sizeof buf, "%.15g", d);
      BSTR s = bstr_from_cp1252(buf);
      if (!s) return E_OUTOFMEMORY;
      SetVariantBstr(result, s);
    }
  } else if (type == VT_I2 || type == VT_I4) {
    double d = 0;
    bool integral = true;
    HRESULT hr = number_of(src, &d, &integral);
    if (FAILED(hr)) {
      VariantClear(dst);
      return hr;
    }
    double r = std::nearbyint(d);  // round half to even, as the Windows conversions do
    // The range is tested after rounding: for VT_I2, 32767.4 becomes 32767 and fits, while 32767.5
    // becomes 32768 and overflows.
    double lo = type == VT_I2 ? -32768.0 : -2147483648.0;
    double hi = type == VT_I2 ? 32767.0 : 2147483647.0;
    if (!(r >= lo && r <= hi)) {  // NaN too: no conversion of it is defined
      VariantClear(dst);
      return DISP_E_OVERFLOW;
    }
    if (type == VT_I2)
      SetVariantI2(result, static_cast<SHORT>(r));
    else
      SetVariantI4(result, static_cast<int32_t>(r));
  } else {
    VariantClear(dst);
    return DISP_E_TYPEMISMATCH;
  }
  VariantClear(dst);
  *dst = result;
  return S_OK;
}

Variant::Variant(const char* text) : Variant() {
  BSTR s = bstr_from_cp1252(text ? text : "");
  if (!s) throw _com_error(E_OUTOFMEMORY);
  SetVariantBstr(v_, s);
}

Variant::Variant(const Bstr& text) : Variant() { SetVariantBstr(v_, text.Copy()); }

Variant::Variant(IUnknown* unknown) noexcept : Variant() {
  v_.vt = VT_UNKNOWN;
  v_.punkVal = unknown;
  if (unknown) unknown->AddRef();
}

// VariantCopy clears its target first, so v_ has to be a valid empty variant before the call.
Variant::Variant(const Variant& o) : Variant() {
  HRESULT hr = VariantCopy(&v_, &o.v_);
  if (FAILED(hr)) throw _com_error(hr);
}

Variant& Variant::operator=(const Variant& o) {
  if (this != &o) {
    HRESULT hr = VariantCopy(&v_, &o.v_);
    if (FAILED(hr)) throw _com_error(hr);
  }
  return *this;
}

// Takes over src's contents without copying; emptying src leaves a single owner.
void Variant::Attach(VARIANT& src) noexcept {
  VariantClear(&v_);
  v_ = src;
  VariantInit(&src);
}

// The caller now owns the contents and must clear them.
VARIANT Variant::Detach() noexcept {
  VARIANT r = v_;
  VariantInit(&v_);
  return r;
}

}  // namespace plat
