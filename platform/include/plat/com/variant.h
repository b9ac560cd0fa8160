// VARIANT: a tagged value of the COM calls (dispatch arguments, the find component's commands).
//
// Layout: VARTYPE vt, three reserved words, then an 8-byte union (16 bytes on x86-64). VT_I4's value
// field is pointer-wide here: the modules pass in-process pointers "as numbers" in VT_I4 VARIANTs.
//
// Most VARIANTs the modules handle are borrowed (a dispatcher's arguments and result belong to the
// caller), so values are read and written through non-owning free functions on a raw VARIANT&:
//   - VariantI4(v): the low 32 bits of the value field; SetVariantI4(v, x): VT_I4, x sign-extended.
//   - VariantPtr(v): the whole pointer-wide field; SetVariantPtr(v, p): VT_I4 holding p. These two are
//     the only pair that keeps all the bits of a pointer; every place passing a pointer as a number
//     uses them, so a search finds them all.
// Every setter sets vt and writes the whole 8-byte field, so a later read of another width never sees
// leftover bytes. The free setters never free what the VARIANT held: it may be borrowed.
//
// Variant owns only what it created or was given with Attach, and clears it when it goes.
#pragma once

#include <plat/base/export.h>
#include <plat/base/hresult.h>
#include <plat/base/wintypes.h>
#include <plat/com/bstr.h>
#include <plat/com/unknown.h>

#include <cstdint>
#include <utility>

using VARTYPE = uint16_t;
struct IDispatch;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_BYREF = 0x4000;
inline constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;  // also the pointer-wide VT_I4 field: use the free functions below
    BYTE bVal;
    SHORT iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    DATE date;
    HRESULT scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SHORT* piVal;
    LONG* plVal;
    BSTR* pbstrVal;
    VARIANT* pvarVal;
    void* byref;
  };
};
using VARIANTARG = VARIANT;
static_assert(sizeof(VARIANT) == 16);

PLAT_API void VariantInit(VARIANT* v);
// Frees a BSTR, releases an interface, frees nothing behind VT_BYREF; leaves VT_EMPTY.
PLAT_API HRESULT VariantClear(VARIANT* v);
// Clears dst, then copies deeply: a BSTR is copied, an interface AddRef'd, VT_BYREF copies the pointer.
PLAT_API HRESULT VariantCopy(VARIANT* dst, const VARIANT* src);

namespace plat {

// ---- Non-owning access (borrowed VARIANTs) ----

inline int32_t VariantI4(const VARIANT& v) { return static_cast<int32_t>(static_cast<uint64_t>(v.llVal)); }
inline void SetVariantI4(VARIANT& v, int32_t x) {
  v.vt = VT_I4;
  v.llVal = x;
}
inline intptr_t VariantPtr(const VARIANT& v) { return static_cast<intptr_t>(v.llVal); }
inline void SetVariantPtr(VARIANT& v, const void* p) {
  v.vt = VT_I4;
  v.llVal = static_cast<LONGLONG>(reinterpret_cast<intptr_t>(p));
}
inline SHORT VariantI2(const VARIANT& v) { return v.iVal; }
inline void SetVariantI2(VARIANT& v, SHORT x) {
  v.llVal = 0;
  v.vt = VT_I2;
  v.iVal = x;
}
inline VARIANT_BOOL VariantBool(const VARIANT& v) { return v.boolVal; }
inline void SetVariantBool(VARIANT& v, bool x) {
  v.llVal = 0;
  v.vt = VT_BOOL;
  v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE;
}
inline double VariantR8(const VARIANT& v) { return v.dblVal; }
inline void SetVariantR8(VARIANT& v, double x) {
  v.vt = VT_R8;
  v.dblVal = x;
}
// The BSTR a VT_BSTR VARIANT holds (borrowed; null for another type).
inline BSTR VariantBstr(const VARIANT& v) { return v.vt == VT_BSTR ? v.bstrVal : nullptr; }
// Stores a BSTR the VARIANT then holds (whoever owns the VARIANT frees it).
inline void SetVariantBstr(VARIANT& v, BSTR s) {
  v.llVal = 0;
  v.vt = VT_BSTR;
  v.bstrVal = s;
}
inline void SetVariantEmpty(VARIANT& v) {
  v.vt = VT_EMPTY;
  v.llVal = 0;
}
// VT_BYREF | type pointing at an out variable of the caller.
inline void SetVariantByRef(VARIANT& v, VARTYPE type, void* p) {
  v.llVal = 0;
  v.vt = static_cast<VARTYPE>(VT_BYREF | type);
  v.byref = p;
}

// Converts src into dst (cleared first) as VT_I2, VT_I4 or VT_BSTR, from VT_EMPTY, VT_I2, VT_I4, VT_UI1,
// VT_BOOL, VT_R4, VT_R8 and VT_BSTR (a decimal number; VT_BYREF of these is followed). A value out of
// the target's range: DISP_E_OVERFLOW; anything else: DISP_E_TYPEMISMATCH (dst then VT_EMPTY).
PLAT_API HRESULT VariantChangeTo(VARIANT* dst, const VARIANT& src, VARTYPE type);

// ---- The owning wrapper ----

class PLAT_API Variant {
 public:
  Variant() noexcept { VariantInit(&v_); }
  explicit Variant(int32_t x) noexcept : Variant() { SetVariantI4(v_, x); }
  explicit Variant(SHORT x) noexcept : Variant() { SetVariantI2(v_, x); }
  explicit Variant(double x) noexcept : Variant() { SetVariantR8(v_, x); }
  explicit Variant(bool x) noexcept : Variant() { SetVariantBool(v_, x); }
  explicit Variant(const char* text);  // VT_BSTR from 1252 text
  explicit Variant(const Bstr& text);
  explicit Variant(IUnknown* unknown) noexcept;  // VT_UNKNOWN, AddRef'd (null: VT_UNKNOWN null)
  Variant(const Variant& o);
  Variant(Variant&& o) noexcept : Variant() { std::swap(v_, o.v_); }
  Variant& operator=(const Variant& o);
  Variant& operator=(Variant&& o) noexcept {
    std::swap(v_, o.v_);
    return *this;
  }
  ~Variant() { VariantClear(&v_); }

  VARTYPE vt() const noexcept { return v_.vt; }
  VARIANT* get() noexcept { return &v_; }
  const VARIANT& ref() const noexcept { return v_; }
  // Clears and answers the VARIANT for an out-parameter.
  VARIANT* put() noexcept {
    VariantClear(&v_);
    return &v_;
  }
  void Clear() noexcept { VariantClear(&v_); }
  // Takes over a VARIANT the caller owned (the source becomes VT_EMPTY).
  void Attach(VARIANT& src) noexcept;
  // Gives the value to the caller (this becomes VT_EMPTY).
  VARIANT Detach() noexcept;

  int32_t i4() const noexcept { return VariantI4(v_); }
  void set_i4(int32_t x) noexcept {
    Clear();
    SetVariantI4(v_, x);
  }
  intptr_t i4_ptr() const noexcept { return VariantPtr(v_); }
  void set_i4_ptr(const void* p) noexcept {
    Clear();
    SetVariantPtr(v_, p);
  }
  SHORT i2() const noexcept { return v_.iVal; }
  bool boolean() const noexcept { return v_.boolVal != 0; }
  double r8() const noexcept { return v_.dblVal; }
  BSTR bstr() const noexcept { return VariantBstr(v_); }
  IUnknown* unknown() const noexcept { return v_.vt == VT_UNKNOWN ? v_.punkVal : nullptr; }

 private:
  VARIANT v_;
};

}  // namespace plat
