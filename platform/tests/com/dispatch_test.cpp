#include <plat/com/dispatch.h>

#include <gtest/gtest.h>

#include "com_test_helpers.h"

namespace {

inline constexpr IID IID_DTestEvents = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x10}};

// A dispatch object: member 1 Concat(BSTR, I4) -> BSTR; member 2 Half(I2) -> I2 (fails on odd);
// member 3 Fill(VARIANT byref) writes 99 into the caller's LONG.
class Disp : public plat::ComObjectRoot, public plat::DispatchBase, public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(Disp)
  QV_COM_ENTRY(IID_IDispatch, plat::DispatchBase)
  QV_COM_ENTRY(IID_DTestEvents, plat::DispatchBase)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()

  static HRESULT concat(void*, VARIANT* const* args, VARIANT* result) {
    std::string s = plat::bstr_to_cp1252(plat::VariantBstr(*args[0])) + std::to_string(plat::VariantI4(*args[1]));
    if (result) plat::SetVariantBstr(*result, plat::bstr_from_cp1252(s));
    return S_OK;
  }
  static HRESULT half(void*, VARIANT* const* args, VARIANT* result) {
    SHORT v = plat::VariantI2(*args[0]);
    if (v % 2) return E_INVALIDARG;
    if (result) plat::SetVariantI2(*result, static_cast<SHORT>(v / 2));
    return S_OK;
  }
  static HRESULT fill(void* self, VARIANT* const* args, VARIANT*) {
    static_cast<Disp*>(self)->fills++;
    if (static_cast<Disp*>(self)->fills_output && (args[0]->vt & VT_BYREF)) *args[0]->plVal = 99;
    return S_OK;
  }

  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO*,
                 UINT* arg_err) override {
    static const plat::DispatchMember table[] = {
        {1, DISPATCH_METHOD, {VT_BSTR, VT_I4}, &concat},
        {2, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {VT_I2}, &half},
        {3, DISPATCH_METHOD, {VT_VARIANT}, &fill},
    };
    return plat::dispatch_invoke(this, table, id, flags, p, result, arg_err);
  }
  int fills = 0;
  bool fills_output = true;
  plat::ConnectionPoint events_{this, IID_DTestEvents};
};

TEST(Dispatch, TableChecksArguments) {
  plat::ComPtr<IDispatch> d;
  ASSERT_EQ(plat::CreateInstance<Disp>(nullptr, IID_IDispatch, d.put_void()), S_OK);
  // Arguments in reverse order: rgvarg[0] is the last.
  VARIANT args[2];
  plat::SetVariantI4(args[0], 5);
  plat::SetVariantBstr(args[1], SysAllocString(u"n="));
  DISPPARAMS p{args, nullptr, 2, 0};
  plat::Variant r;
  UINT err = 77;
  ASSERT_EQ(d->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &p, r.get(), nullptr, &err), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(r.bstr()), "n=5");
  p.cArgs = 1;
  EXPECT_EQ(d->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, &err), DISP_E_BADPARAMCOUNT);
  p.cArgs = 2;
  EXPECT_EQ(d->Invoke(9, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, &err), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(d->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, &err), DISP_E_MEMBERNOTFOUND);
  std::swap(args[0], args[1]);  // now the first argument (rgvarg[1]) is an I4
  EXPECT_EQ(d->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, &err), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(err, 1u);  // the index in rgvarg of the argument refused
  VariantClear(&args[0]);
  VariantClear(&args[1]);
  UINT n = 5;
  EXPECT_EQ(d->GetTypeInfoCount(&n), S_OK);
  EXPECT_EQ(n, 0u);
}

TEST(Dispatch, FireFillsOutputsOnlyWhenASinkDoes) {
  plat::ComObject<Disp>* source = nullptr;
  plat::CreateObject(&source);
  plat::ComObject<Disp>* sink = nullptr;
  plat::CreateObject(&sink);
  LONG out = 5;
  VARIANT arg;
  VariantInit(&arg);
  plat::SetVariantByRef(arg, VT_I4, &out);
  // No sink: the output stays as it was.
  EXPECT_EQ(plat::fire_dispatch(source->events_, 3, std::span<VARIANT>(&arg, 1)), S_OK);
  EXPECT_EQ(out, 5);
  DWORD cookie = 0;
  ASSERT_EQ(plat::com_advise(source->GetControllingUnknown(), sink->GetControllingUnknown(), IID_DTestEvents, &cookie),
            S_OK);
  sink->fills_output = false;
  plat::fire_dispatch(source->events_, 3, std::span<VARIANT>(&arg, 1));
  EXPECT_EQ(out, 5);
  sink->fills_output = true;
  plat::fire_dispatch(source->events_, 3, std::span<VARIANT>(&arg, 1));
  EXPECT_EQ(out, 99);
  EXPECT_EQ(sink->fills, 2);
  source->Release();
  sink->Release();
}

TEST(Dispatch, InvokeHelperConvertsAndRaises) {
  plat::ComPtr<IDispatch> d;
  ASSERT_EQ(plat::CreateInstance<Disp>(nullptr, IID_IDispatch, d.put_void()), S_OK);
  CString text;
  plat::InvokeHelper(d.get(), 1, DISPATCH_METHOD, VT_BSTR, &text, "caf\xE9 ", static_cast<LONG>(3));
  EXPECT_EQ(text, CString("caf\xE9 3"));
  SHORT half = 0;
  plat::InvokeHelper(d.get(), 2, DISPATCH_PROPERTYGET, VT_I2, &half, static_cast<SHORT>(8));
  EXPECT_EQ(half, 4);
  LONG as_long = 0;
  plat::InvokeHelper(d.get(), 2, DISPATCH_METHOD, VT_I4, &as_long, static_cast<SHORT>(10));
  EXPECT_EQ(as_long, 5);
  try {
    plat::InvokeHelper(d.get(), 2, DISPATCH_METHOD, VT_I2, &half, static_cast<SHORT>(3));
    FAIL() << "no exception";
  } catch (COleException* e) {
    plat::ExceptionOwner owner(e);
    EXPECT_EQ(e->m_sc, E_INVALIDARG);
  }
  try {
    plat::InvokeHelper(d.get(), 2, DISPATCH_METHOD, VT_EMPTY, nullptr, CString("not a short"));
    FAIL() << "no exception";
  } catch (COleException* e) {
    plat::ExceptionOwner owner(e);
    EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
  }
}

}  // namespace
