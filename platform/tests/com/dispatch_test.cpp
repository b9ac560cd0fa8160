/*
 * Tests table-driven IDispatch calls from both ends: dispatch_invoke checks and routes the
 * arguments, InvokeHelper packs them and turns failures into exceptions, and fire_dispatch sends
 * events to dispatch sinks. Disp plays callee, event source and sink in turn, while Coercing feeds
 * the table directly without a COM object. Callers fill rgvarg in reverse order, but the member
 * functions receive args in declared order. A reported argument error is an index into rgvarg, so
 * for two arguments the first one is number 1.
 */
#include <plat/com/dispatch.h>

#include <gtest/gtest.h>

#include "com_test_helpers.h"

namespace {

// Plays two parts in Disp: the interface map answers it, so a Disp can be advised as a sink, and
// events_ is the connection point registered under it.
inline constexpr IID IID_DTestEvents = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x10}};

// A dispatch object: member 1 Concat(BSTR, I4) -> BSTR; member 2 Half(I2) -> I2 (fails on odd);
// member 3 Fill(VARIANT byref) writes 99 into the caller's LONG.
class Disp : public plat::ComObjectRoot, public plat::DispatchBase, public plat::ConnectionPointContainerImpl {
 public:
  // IID_DTestEvents maps to the same base as IID_IDispatch because an event dispinterface is
  // called through the plain IDispatch methods.
  QV_COM_MAP_BEGIN(Disp)
  QV_COM_ENTRY(IID_IDispatch, plat::DispatchBase)
  QV_COM_ENTRY(IID_DTestEvents, plat::DispatchBase)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()

  static HRESULT concat(void*, VARIANT* const* args, VARIANT* result) {
    std::string s = plat::bstr_to_cp1252(plat::VariantBstr(*args[0])) + std::to_string(plat::VariantI4(*args[1]));
    // The caller may pass no result. The BSTR is built only when there is a VARIANT to own it, so
    // nothing leaks in that case.
    if (result) plat::SetVariantBstr(*result, plat::bstr_from_cp1252(s));
    return S_OK;
  }
  static HRESULT half(void*, VARIANT* const* args, VARIANT* result) {
    SHORT v = plat::VariantI2(*args[0]);
    // A negative odd value leaves -1 and is refused as well.
    if (v % 2) return E_INVALIDARG;
    if (result) plat::SetVariantI2(*result, static_cast<SHORT>(v / 2));
    return S_OK;
  }
  static HRESULT fill(void* self, VARIANT* const* args, VARIANT*) {
    static_cast<Disp*>(self)->fills++;
    // The declared VT_VARIANT parameter lets different argument types through, so VT_BYREF is
    // tested before the pointer is followed. The call is counted above even when nothing is
    // written.
    if (static_cast<Disp*>(self)->fills_output && (args[0]->vt & VT_BYREF)) *args[0]->plVal = 99;
    return S_OK;
  }

  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO*,
                 UINT* arg_err) override {
    // A member matches by id and by flag together. Member 2 lists two flags and so answers both a
    // method call and a property read.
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
  // The last declared argument goes first, so the I4 sits in args[0] and the text in args[1].
  plat::SetVariantI4(args[0], 5);
  plat::SetVariantBstr(args[1], SysAllocString(u"n="));
  DISPPARAMS p{args, nullptr, 2, 0};
  plat::Variant r;
  // A marker value that a written argument index can be told apart from.
  UINT err = 77;
  ASSERT_EQ(d->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &p, r.get(), nullptr, &err), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(r.bstr()), "n=5");
  p.cArgs = 1;
  EXPECT_EQ(d->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, &err), DISP_E_BADPARAMCOUNT);
  p.cArgs = 2;
  EXPECT_EQ(d->Invoke(9, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, &err), DISP_E_MEMBERNOTFOUND);
  // Member 1 exists but not as a property put; this gives the same code as an unknown id.
  EXPECT_EQ(d->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, &err), DISP_E_MEMBERNOTFOUND);
  // The swap moves ownership of the BSTR to args[0]. Clearing both entries at the end frees it
  // wherever it ended up.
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
  // arg holds the address of out, so a sink writes straight into this local.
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
  // Two fires reached the sink, one with writing off and one with it on. The first fire had no
  // sink and counts nowhere.
  EXPECT_EQ(sink->fills, 2);
  source->Release();
  sink->Release();
}

TEST(Dispatch, InvokeHelperConvertsAndRaises) {
  plat::ComPtr<IDispatch> d;
  ASSERT_EQ(plat::CreateInstance<Disp>(nullptr, IID_IDispatch, d.put_void()), S_OK);
  CString text;
  // The 0xE9 byte goes to UTF-16 and back through Windows-1252 on its way through concat, so the
  // result must hold the same byte again.
  plat::InvokeHelper(d.get(), 1, DISPATCH_METHOD, VT_BSTR, &text, "caf\xE9 ", static_cast<LONG>(3));
  EXPECT_EQ(text, CString("caf\xE9 3"));
  SHORT half = 0;
  plat::InvokeHelper(d.get(), 2, DISPATCH_PROPERTYGET, VT_I2, &half, static_cast<SHORT>(8));
  EXPECT_EQ(half, 4);
  LONG as_long = 0;
  // The member produces a VT_I2 while the caller asks for VT_I4, so the helper converts the
  // result: 10 halves to 5 and arrives as a LONG.
  plat::InvokeHelper(d.get(), 2, DISPATCH_METHOD, VT_I4, &as_long, static_cast<SHORT>(10));
  EXPECT_EQ(as_long, 5);
  try {
    plat::InvokeHelper(d.get(), 2, DISPATCH_METHOD, VT_I2, &half, static_cast<SHORT>(3));
    FAIL() << "no exception";
  } catch (COleException* e) {
    // MFC exceptions are thrown by pointer, so the handler has to dispose of them; owner does so
    // when the block ends.
    plat::ExceptionOwner owner(e);
    EXPECT_EQ(e->m_sc, E_INVALIDARG);
  }
  try {
    // VT_EMPTY with a null target means no result is wanted. The text is refused by the argument
    // check, so half is not entered.
    plat::InvokeHelper(d.get(), 2, DISPATCH_METHOD, VT_EMPTY, nullptr, CString("not a short"));
    FAIL() << "no exception";
  } catch (COleException* e) {
    plat::ExceptionOwner owner(e);
    EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
  }
}

}  // namespace

namespace {

// Member 1 Pair(I2, I4) with coercion on, member 2 the same with the exact test, member 3 Out(I2 byref)
// with coercion on.
struct Coercing {
  static HRESULT pair(void* self, VARIANT* const* args, VARIANT*) {
    auto* c = static_cast<Coercing*>(self);
    // These reads rely on the table having brought both arguments to the declared types first,
    // since the caller may have passed a long for the short.
    c->got_short = plat::VariantI2(*args[0]);
    c->got_long = plat::VariantI4(*args[1]);
    return S_OK;
  }
  static HRESULT out(void*, VARIANT* const*, VARIANT*) { return S_OK; }
  HRESULT Invoke(DISPID id, VARIANT* rgvarg, UINT count, UINT* err) {
    // The trailing true turns coercion on for a member; leaving it out keeps the exact type test.
    // Members 1 and 2 share one function, so only that switch differs between them.
    static const plat::DispatchMember table[] = {
        {1, DISPATCH_METHOD, {VT_I2, VT_I4}, &pair, true},
        {2, DISPATCH_METHOD, {VT_I2, VT_I4}, &pair},
        {3, DISPATCH_METHOD, {static_cast<VARTYPE>(VT_BYREF | VT_I2)}, &out, true},
    };
    DISPPARAMS p{rgvarg, nullptr, count, 0};
    return plat::dispatch_invoke(this, table, id, DISPATCH_METHOD, &p, nullptr, err);
  }
  SHORT got_short = 0;
  LONG got_long = 0;
};

TEST(Dispatch, CoercionOfIntegerArguments) {
  struct Case {
    DISPID id;
    VARIANT first;   // for the short
    VARIANT second;  // for the long
    HRESULT expected;
    UINT err;
  };
  auto i2 = [](SHORT v) { VARIANT x; plat::SetVariantI2(x, v); return x; };
  auto i4 = [](LONG v) { VARIANT x; plat::SetVariantI4(x, v); return x; };
  auto r8 = [](double v) { VARIANT x; plat::SetVariantR8(x, v); return x; };
  // In the expected index, 1 is the short and 0 the long, because the arguments are reversed; 77
  // means it was not written. 70000 does not fit a SHORT and overflows, while -32768 just fits. A
  // double is refused even when it is a whole number, and without coercion even widening a short
  // to a long is a mismatch.
  const Case cases[] = {
      {1, i4(7), i2(9), S_OK, 77},
      {1, i4(70000), i4(1), DISP_E_OVERFLOW, 1},
      {1, i4(-32768), i4(1), S_OK, 77},
      {1, i2(1), r8(2.0), DISP_E_TYPEMISMATCH, 0},
      {2, i4(7), i4(1), DISP_E_TYPEMISMATCH, 1},
      {2, i2(7), i2(1), DISP_E_TYPEMISMATCH, 0},
  };
  for (const Case& c : cases) {
    // A fresh object for each row, so values from an earlier success cannot satisfy a later check.
    Coercing obj;
    VARIANT args[2] = {c.second, c.first};  // reverse order
    UINT err = 77;
    EXPECT_EQ(obj.Invoke(c.id, args, 2, &err), c.expected) << c.id;
    EXPECT_EQ(err, c.err) << c.id;
    // The successful rows pass either 7 or -32768 as the short, so the expected value follows from
    // the input.
    if (c.expected == S_OK) EXPECT_EQ(obj.got_short, plat::VariantI4(c.first) == 7 ? 7 : -32768);
  }
  // A text for a short is refused even with coercion on.
  Coercing obj;
  VARIANT args[2];
  plat::SetVariantI4(args[0], 1);
  plat::SetVariantBstr(args[1], SysAllocString(u"7"));
  UINT err = 77;
  EXPECT_EQ(obj.Invoke(1, args, 2, &err), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(err, 1u);
  // The refused call did not take over the string, so the caller still frees it.
  VariantClear(&args[1]);
  // By-reference parameters keep the exact test.
  LONG wide = 0;
  VARIANT ref;
  // The callee would write two bytes through a pointer to a four-byte LONG. Converting the
  // pointed-to value cannot repair that, so even a wider target is refused.
  plat::SetVariantByRef(ref, VT_I4, &wide);
  EXPECT_EQ(obj.Invoke(3, &ref, 1, &err), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(err, 0u);
}

}  // namespace
