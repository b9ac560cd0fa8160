/*
 * Checks the COM core: GUID text, object creation and identity, aggregation, smart pointers, BSTR
 * ownership, error texts and VARIANT handling. Counted is the object under test: its constructor
 * and destructor move g_live, so a test can tell whether an instance was destroyed, while refs()
 * reads a reference count without changing it. Outer wraps a Counted to exercise aggregation, and
 * NotAggregatable is there to be refused. Several tests expect g_live to return to exactly zero,
 * so a leaked Counted in one test can fail a later one.
 */
#include <plat/com/bstr.h>
#include <plat/com/guid.h>
#include <plat/com/unknown.h>
#include <plat/com/variant.h>
#include <plat/mfc/exceptions.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "com_test_helpers.h"

namespace {

using plat::ComObject;
using plat::ComPtr;

// ---- GUIDs ----

TEST(Guid, ParsesAndFormatsRoundTrip) {
  // The texts are upper case because format_guid must give back the identical string, braces
  // included.
  const char* texts[] = {"{00000000-0000-0000-C000-000000000046}", "{B196B284-BAB4-101A-B69C-00AA00341D07}",
                         "{7EE9EA88-7D3A-11D2-A56A-00105A21C7E5}", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"};
  for (const char* t : texts) {
    GUID g;
    ASSERT_EQ(plat::parse_guid(t, &g), S_OK) << t;
    EXPECT_EQ(plat::format_guid(g), t);
  }
  GUID g;
  // Parsing accepts lower-case digits although formatting writes upper case, so this form compares
  // values and not text.
  ASSERT_EQ(plat::parse_guid("{b196b284-bab4-101a-b69c-00aa00341d07}", &g), S_OK);
  EXPECT_TRUE(IsEqualGUID(g, IID_IConnectionPointContainer));
  ASSERT_EQ(plat::parse_guid(std::u16string_view(u"{00020400-0000-0000-C000-000000000046}"), &g), S_OK);
  EXPECT_EQ(g, IID_IDispatch);
  // 39 units are 38 characters of text (32 digits, 4 dashes, 2 braces) plus the terminating NUL.
  char16_t buf[39];
  EXPECT_EQ(StringFromGUID2(IID_IUnknown, buf, 39), 39);
  EXPECT_EQ(std::u16string(buf), u"{00000000-0000-0000-C000-000000000046}");
  // With room for 38 units the NUL does not fit, and the call returns 0 instead of a truncated
  // text.
  EXPECT_EQ(StringFromGUID2(IID_IUnknown, buf, 38), 0);
}

TEST(Guid, RefusesMalformedText) {
  // Several rows have the correct length of 38, so a length check alone would pass them. The NUL
  // row passes its length explicitly, as the constructor would otherwise stop at the NUL, and its
  // literal is split so that the digits 46 are not read as part of the octal escape. In the last
  // row the first four dashes are in place and only the 12 characters of the last group are wrong.
  const std::string bad[] = {
      "",
      "00000000-0000-0000-C000-000000000046",    // no braces
      "{00000000-0000-0000-C000-000000000046",   // no closing brace
      "{00000000-0000-0000-C000-00000000004}",   // a digit short
      "{00000000-0000-0000-C000-0000000000467}", // a digit over
      "{0000000G-0000-0000-C000-000000000046}",  // not hex
      "{00000000 0000-0000-C000-000000000046}",  // blank for a dash
      "{00000000-0000-0000-C0000-00000000046}",  // dash moved
      "{+0000000-0000-0000-C000-000000000046}",  // sign
      " {00000000-0000-0000-C000-000000000046}", // leading blank
      std::string("{00000000-0000-0000-C000-000000000\0" "46}", 38),  // a NUL inside
      "Quorvel.Test.Component.1",
      "{b196b283-bab4-19a4-b1b4-19a4-b10c-a7}",  // extra dashes in the last group (found by fuzzing)
  };
  for (const std::string& t : bad) {
    // Starting from a nonzero id lets the check below tell an untouched output from one that was
    // zeroed on refusal.
    GUID g = IID_IDispatch;
    EXPECT_EQ(plat::parse_guid(t, &g), CO_E_CLASSSTRING) << t;
    EXPECT_EQ(g, IID_IDispatch) << "out touched for " << t;
  }
  EXPECT_EQ(CLSIDFromString(nullptr, nullptr), CO_E_CLASSSTRING);
}

TEST(Guid, ComparesByValueAndOrders) {
  GUID a = IID_IUnknown;
  GUID b = IID_IUnknown;
  EXPECT_TRUE(a == b);
  EXPECT_NE(&a, &b);
  // Equal ids must not order before one another, or an ordered container would treat them as two
  // keys.
  EXPECT_FALSE(a < b);
  EXPECT_TRUE(IID_IUnknown < IID_IClassFactory);
  // A hash may collide in general; this pins that these two ids, which differ only in their first
  // field (0 against 1), do not.
  EXPECT_NE(plat::GuidHash()(IID_IUnknown), plat::GuidHash()(IID_IClassFactory));
}

// ---- Objects ----

int g_live = 0;

// Configurable test object with two interfaces. Its first map entry, ITestA, also supplies the
// IUnknown identity, so reordering the entries changes what the identity test sees.
class Counted : public plat::ComObjectRoot, public ITestA, public ITestB {
 public:
  QV_COM_MAP_BEGIN(Counted)
  QV_COM_ENTRY(IID_ITestA, ITestA)
  QV_COM_ENTRY(IID_ITestA2, ITestA)
  QV_COM_ENTRY(IID_ITestB, ITestB)
  QV_COM_MAP_END()
  static constexpr bool kAggregatable = true;
  // Shared by all instances: a test that sets a failure here must restore S_OK before the next
  // creation, or that one fails too.
  static inline HRESULT construct_result = S_OK;
  // Runs up over the whole process and is not reset, so tests compare it with a value taken
  // beforehand.
  static inline int final_releases = 0;

  Counted() { ++g_live; }
  ~Counted() { --g_live; }
  HRESULT FinalConstruct() { return construct_result; }
  void FinalRelease() {
    ++final_releases;
    // An AddRef/Release pair here must not destroy the object twice.
    GetControllingUnknown()->AddRef();
    // This brings the count back to what it was on entry. If that started a second final release,
    // final_releases would rise by two and the destructor would run twice.
    GetControllingUnknown()->Release();
  }
  HRESULT Value(LONG* out) override {
    *out = 42;
    return S_OK;
  }
  // Each kind raises a different exception inside com_guard, which must turn it into an HRESULT
  // before it crosses the interface. The cases need no break because each of them throws or
  // returns.
  HRESULT Throw(int kind) override {
    return plat::com_guard([&]() -> HRESULT {
      switch (kind) {
        case 0: throw _com_error(E_ACCESSDENIED);
        case 1: AfxThrowMemoryException();
        case 2: AfxThrowFileException(CFileException::fileNotFound);
        case 3: throw std::bad_alloc();
        case 4: throw std::runtime_error("x");
        default: return S_OK;
      }
    });
  }
};

// Declares no kAggregatable, so creating it with an outer object must fail with
// CLASS_E_NOAGGREGATION.
class NotAggregatable : public plat::ComObjectRoot, public ITestA {
 public:
  QV_COM_MAP_BEGIN(NotAggregatable)
  QV_COM_ENTRY(IID_ITestA, ITestA)
  QV_COM_MAP_END()
  HRESULT Value(LONG* out) override {
    *out = 1;
    return S_OK;
  }
};

// An outer object that aggregates a Counted and answers ITestA through it.
class Outer : public plat::ComObjectRoot, public ITestB {
 public:
  QV_COM_MAP_BEGIN(Outer)
  QV_COM_ENTRY(IID_ITestB, ITestB)
  QV_COM_MAP_END()
  HRESULT FinalConstruct() {
    // The inner object gets this object's controlling unknown and is asked for IID_IUnknown, the
    // one interface an aggregated creation may request; AggregationRefusals shows another IID
    // being refused.
    return plat::CreateInstance<Counted>(GetControllingUnknown(), IID_IUnknown, held_.put_void());
  }
  void FinalRelease() { held_.reset(); }
  // Returning S_FALSE passes the query on to the interface map, which is how ITestB is still
  // answered. ITestA goes to the inner object, whose returned pointer then counts on this outer.
  HRESULT QueryInterfaceOverride(REFIID iid, void** out) {
    if (iid == IID_ITestA) return held_->QueryInterface(iid, out);
    return S_FALSE;
  }
  HRESULT Throw(int) override { return S_OK; }
  // The inner object's own unknown, not one that delegates here. Holding a delegating pointer
  // would make the outer keep itself alive.
  ComPtr<IUnknown> held_;
};

// Release returns the count left after undoing the AddRef, which is the count before the call. For
// an interface of an aggregated object this is the outer's count. The pointer must not be null.
ULONG refs(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

TEST(ComObject, QueryInterfaceIdentityAndRefusal) {
  ComPtr<ITestA> a;
  ASSERT_EQ(plat::CreateInstance<Counted>(nullptr, IID_ITestA, a.put_void()), S_OK);
  EXPECT_EQ(g_live, 1);
  // Creation hands over exactly one reference, the one now held by a.
  EXPECT_EQ(refs(a.get()), 1u);
  ComPtr<IUnknown> u1, u2;
  ComPtr<ITestB> b;
  ASSERT_EQ(a->QueryInterface(IID_IUnknown, u1.put_void()), S_OK);
  ASSERT_EQ(a->QueryInterface(IID_ITestB, b.put_void()), S_OK);
  ASSERT_EQ(b->QueryInterface(IID_IUnknown, u2.put_void()), S_OK);
  EXPECT_EQ(u1.get(), u2.get());
  EXPECT_EQ(static_cast<void*>(u1.get()), static_cast<void*>(a.get()));  // identity is the first entry
  ComPtr<ITestA> a2 = a.As<ITestA>(IID_ITestA2);  // two IIDs, one vtable
  EXPECT_EQ(a2.get(), a.get());

  // A non-null marker shows that a failed query clears the output and does not merely leave it
  // alone.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(a->QueryInterface(IID_IMissing, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(a->QueryInterface(IID_ITestA, nullptr), E_POINTER);
  // Five holders: a, u1, u2, b and a2. The two refused queries above added nothing.
  EXPECT_EQ(refs(a.get()), 5u);
  a.reset(); a2.reset(); b.reset(); u1.reset(); u2.reset();
  EXPECT_EQ(g_live, 0);
  // The module's count covers more than Counted, so this also relies on earlier tests having
  // released their objects.
  EXPECT_EQ(plat::module_object_count(), 0);
}

TEST(ComObject, FinalConstructFailureDestroysTheObject) {
  Counted::construct_result = E_ACCESSDENIED;
  int releases = Counted::final_releases;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(plat::CreateInstance<Counted>(nullptr, IID_ITestA, &out), E_ACCESSDENIED);
  // Restored before the next creation; otherwise the IID_IMissing case below would stop at
  // E_ACCESSDENIED and not reach the interface query.
  Counted::construct_result = S_OK;
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(g_live, 0);
  // FinalRelease runs even for an object whose FinalConstruct failed, and runs once.
  EXPECT_EQ(Counted::final_releases, releases + 1);
  // A refused interface at creation also destroys it.
  EXPECT_EQ(plat::CreateInstance<Counted>(nullptr, IID_IMissing, &out), E_NOINTERFACE);
  EXPECT_EQ(g_live, 0);
}

TEST(ComObject, ExceptionsBecomeResults) {
  ComPtr<ITestB> b;
  ASSERT_EQ(plat::CreateInstance<Counted>(nullptr, IID_ITestB, b.put_void()), S_OK);
  // Indexed by the kind passed to Throw. Both the MFC memory exception and std::bad_alloc give
  // E_OUTOFMEMORY, while the file exception and std::runtime_error give plain E_FAIL. Kind 5
  // reaches the default case and returns S_OK.
  const HRESULT expected[] = {E_ACCESSDENIED, E_OUTOFMEMORY, E_FAIL, E_OUTOFMEMORY, E_FAIL, S_OK};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(b->Throw(k), expected[k]) << k;
}

TEST(ComObject, AggregationDelegatesToTheOuter) {
  ComPtr<ITestB> outer;
  ASSERT_EQ(plat::CreateInstance<Outer>(nullptr, IID_ITestB, outer.put_void()), S_OK);
  // The one live object is the inner Counted; Outer itself does not touch g_live.
  EXPECT_EQ(g_live, 1);
  ComPtr<ITestA> a;
  // The query passes through QueryInterfaceOverride to the inner object, but its reference lands
  // on the outer, so the count becomes 2: the variables outer and a.
  ASSERT_EQ(outer->QueryInterface(IID_ITestA, a.put_void()), S_OK);
  LONG v = 0;
  a->Value(&v);
  EXPECT_EQ(v, 42);
  // The inner's interface counts on the outer, and answers the outer's identity and interfaces.
  EXPECT_EQ(refs(outer.get()), 2u);
  ComPtr<IUnknown> u_inner_side, u_outer_side;
  a->QueryInterface(IID_IUnknown, u_inner_side.put_void());
  outer->QueryInterface(IID_IUnknown, u_outer_side.put_void());
  EXPECT_EQ(u_inner_side.get(), u_outer_side.get());
  ComPtr<ITestB> b_from_inner = a.As<ITestB>(IID_ITestB);
  EXPECT_EQ(b_from_inner.get(), outer.get());
  // The inner unknown the outer holds is non-delegating: it answers IUnknown with itself.
  IUnknown* inner = static_cast<plat::ComObject<Outer>*>(static_cast<Outer*>(outer.get()))->held_.get();
  ComPtr<IUnknown> self;
  inner->QueryInterface(IID_IUnknown, self.put_void());
  EXPECT_EQ(self.get(), inner);
  EXPECT_NE(self.get(), u_outer_side.get());
  // self counts on the inner object alone and does not keep the outer alive, so it goes before the
  // last outer reference. When that one goes, FinalRelease drops held_ and the inner object is
  // destroyed with it.
  self.reset(); a.reset(); b_from_inner.reset(); u_inner_side.reset(); u_outer_side.reset(); outer.reset();
  EXPECT_EQ(g_live, 0);
}

TEST(ComObject, AggregationRefusals) {
  ComPtr<ITestB> outer;
  ASSERT_EQ(plat::CreateInstance<Outer>(nullptr, IID_ITestB, outer.put_void()), S_OK);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(plat::CreateInstance<NotAggregatable>(outer.get(), IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  // Counted does allow aggregation; here the refusal comes from asking for ITestA instead of
  // IID_IUnknown.
  EXPECT_EQ(plat::CreateInstance<Counted>(outer.get(), IID_ITestA, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
}

TEST(ComPtr, CountsReferences) {
  ComPtr<ITestA> a;
  ASSERT_EQ(plat::CreateInstance<Counted>(nullptr, IID_ITestA, a.put_void()), S_OK);
  {
    // The copy adds a reference, giving 2. The move and Detach only hand that reference on, so the
    // count stays 2 at each step.
    ComPtr<ITestA> copy = a;
    EXPECT_EQ(refs(a.get()), 2u);
    ComPtr<ITestA> moved = std::move(copy);
    EXPECT_EQ(refs(a.get()), 2u);
    ITestA* raw = moved.Detach();
    EXPECT_EQ(refs(a.get()), 2u);
    // Attach takes the reference back without adding one. Skipping this would leave raw's
    // reference unreleased, and the count after the block would read 2 instead of 1.
    moved.Attach(raw);
  }
  EXPECT_EQ(refs(a.get()), 1u);
  ComPtr<ITestA> out = a;
  a->QueryInterface(IID_ITestA, out.put_void());  // put releases what it held first
  // out = a made 2, put_void dropped that to 1 and the query made 2 again. Without the release in
  // put_void this would read 3.
  EXPECT_EQ(refs(a.get()), 2u);
}

// ---- BSTR ----

TEST(Bstr, PrefixNulsAndNull) {
  // The explicit length keeps the embedded NUL; a terminator-based copy would stop after the first
  // character.
  BSTR s = SysAllocStringLen(u"a\0b", 3);
  ASSERT_NE(s, nullptr);
  uint32_t prefix;
  // The four bytes before the text hold its length in bytes without the terminator: 3 characters
  // of 2 bytes give 6.
  std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
  EXPECT_EQ(prefix, 6u);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(SysStringByteLen(s), 6u);
  EXPECT_EQ(s[1], u'\0');
  EXPECT_EQ(s[3], u'\0');
  SysFreeString(s);
  // A null source with a length still allocates, giving a zeroed string for the caller to fill.
  BSTR z = SysAllocStringLen(nullptr, 4);
  EXPECT_EQ(z[0], 0);
  EXPECT_EQ(z[3], 0);
  SysFreeString(z);
  SysFreeString(nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(Bstr(), Bstr(""));
  EXPECT_TRUE(Bstr(static_cast<const char*>(nullptr)).empty());
}

TEST(Bstr, Cp1252Conversions) {
  Bstr euro("\x80");
  EXPECT_EQ(euro.view(), u"\u20AC");
  // Windows-1252 assigns no character to 0x81. It maps to U+0081 and back, so the byte survives a
  // round trip, whereas a character outside the code page becomes a question mark.
  Bstr undefined("\x81");
  EXPECT_EQ(undefined.view(), u"\u0081");
  EXPECT_EQ(undefined.ToString(), "\x81");
  EXPECT_EQ(Bstr(u"\u4E2D").ToString(), "?");
  Bstr a("ab");
  a.Append(Bstr("c"));
  EXPECT_EQ(a.ToCString(), CString("abc"));
  EXPECT_EQ(a.Length(), 3u);
  BSTR copy = a.Copy();
  Bstr b;
  // Attach takes over the string returned by Copy, so b frees it and no SysFreeString is needed
  // here.
  b.Attach(copy);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(Bstr("a") < Bstr("b"));
}

TEST(Bstr, AllocationFailureThrows) {
  // Arms a process-wide failure for the next allocation only. It must be used up within this test,
  // or an unrelated later allocation would fail.
  plat::com_testing::fail_next_bstr_allocations(1);
  EXPECT_THROW(Bstr("x"), _com_error);
  try {
    plat::com_testing::fail_next_bstr_allocations(1);
    Bstr b(u"y");
    FAIL();
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), E_OUTOFMEMORY);
    EXPECT_EQ(e.ErrorMessage(), "Not enough memory.");
  }
  Bstr ok("z");  // the injection is used up
  EXPECT_EQ(ok.ToString(), "z");
}

TEST(ComError, TextsOfSharedValuesAreNeutral) {
  // Codes from 0x80040200 up are reused by different interfaces: 0x80040200 is also
  // SELFREG_E_TYPELIB. The text therefore gives the number and claims no meaning.
  EXPECT_EQ(plat::hresult_text(CONNECT_E_NOCONNECTION), "Interface-specific error 0x80040200.");
  EXPECT_EQ(plat::hresult_text(SELFREG_E_CLASS), "Interface-specific error 0x80040201.");
  EXPECT_EQ(plat::hresult_text(REGDB_E_CLASSNOTREG), "Class not registered.");
  EXPECT_EQ(plat::hresult_text(0x80041234), "Unknown error 0x80041234.");
}

// ---- VARIANT ----

TEST(Variant, ClearAndCopyBalanceReferences) {
  ComPtr<ITestA> a;
  ASSERT_EQ(plat::CreateInstance<Counted>(nullptr, IID_ITestA, a.put_void()), S_OK);
  {
    plat::Variant v(static_cast<IUnknown*>(a.get()));
    // The Variant takes its own reference beside a's, its copy makes 3, and Clear gives one back.
    EXPECT_EQ(refs(a.get()), 2u);
    plat::Variant w(v);
    EXPECT_EQ(refs(a.get()), 3u);
    w.Clear();
    EXPECT_EQ(w.vt(), VT_EMPTY);
    EXPECT_EQ(refs(a.get()), 2u);
    VARIANT byref;
    VariantInit(&byref);
    IUnknown* p = a.get();
    // The VARIANT stores the address of p, so p has to outlive both byref and the copy made from
    // it.
    plat::SetVariantByRef(byref, VT_UNKNOWN, &p);
    VARIANT copy;
    VariantInit(&copy);
    VariantCopy(&copy, &byref);  // a by-reference copy takes no reference
    EXPECT_EQ(refs(a.get()), 2u);
    VariantClear(&copy);
    EXPECT_EQ(refs(a.get()), 2u);
  }
  EXPECT_EQ(refs(a.get()), 1u);
  plat::Variant s("text");
  plat::Variant t = s;
  // Copying a string Variant duplicates the BSTR. With a shared pointer both destructors would
  // free the same string.
  EXPECT_NE(s.bstr(), t.bstr());
  EXPECT_EQ(plat::bstr_to_cp1252(t.bstr()), "text");
}

TEST(Variant, I4HelpersKeepBitsAndWidths) {
  static_assert(sizeof(VARIANT) == 16);
  VARIANT v;
  VariantInit(&v);
  plat::SetVariantI4(v, -5);
  EXPECT_EQ(v.vt, VT_I4);
  // Reading all eight bytes shows that the setter fills the whole value slot, not just the low
  // four.
  EXPECT_EQ(v.llVal, -5);  // sign-extended
  EXPECT_EQ(plat::VariantI4(v), -5);
  // A real heap pointer above 4 GiB survives the pointer pair.
  void* block = nullptr;
  std::vector<void*> blocks;
  // Tries up to 64 blocks of 1 MiB. The rejected ones stay allocated until the end so that the
  // allocator cannot offer the same low address again.
  for (int i = 0; i < 64 && !block; ++i) {
    void* p = std::malloc(1 << 20);
    blocks.push_back(p);
    if (reinterpret_cast<uintptr_t>(p) > 0xFFFFFFFFu) block = p;
  }
  ASSERT_NE(block, nullptr) << "no heap block above 4 GiB";
  plat::SetVariantPtr(v, block);
  // The tag still says VT_I4 although the slot holds a full-width pointer, so the tag alone does
  // not tell a reader to use VariantPtr.
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(reinterpret_cast<void*>(plat::VariantPtr(v)), block);
  plat::Variant owned;
  owned.set_i4_ptr(block);
  EXPECT_EQ(reinterpret_cast<void*>(owned.i4_ptr()), block);
  for (void* p : blocks) std::free(p);
  // A VT_BOOL stored over the pointer leaves no leftover bytes.
  plat::SetVariantBool(v, true);
  // VARIANT_TRUE is the 16-bit value -1, or 0xFFFF. Reading it back as 65535 and not -1 shows that
  // the upper bytes are zeroed, not sign-extended.
  EXPECT_EQ(plat::VariantI4(v), 0xFFFF);
  plat::SetVariantI2(v, -2);
  EXPECT_EQ(plat::VariantI4(v), 0xFFFE);
}

TEST(Variant, BorrowedBstrIsReadAndLeftAlive) {
  VARIANT caller;
  VariantInit(&caller);
  plat::SetVariantBstr(caller, SysAllocString(u"borrowed"));
  // Saved because the next setter overwrites the only other pointer to this string, which must
  // still be freed below.
  BSTR held = caller.bstrVal;
  EXPECT_EQ(plat::bstr_to_cp1252(plat::VariantBstr(caller)), "borrowed");
  plat::SetVariantI4(caller, 7);  // a free setter never frees: the caller still owns `held`
  EXPECT_EQ(SysStringLen(held), 8u);
  SysFreeString(held);
}

TEST(Variant, Conversions) {
  VARIANT r;
  VariantInit(&r);
  plat::Variant big(70000);
  // 70000 exceeds 32767, the largest SHORT, and is refused instead of being cut to its low 16
  // bits.
  EXPECT_EQ(plat::VariantChangeTo(&r, big.ref(), VT_I2), DISP_E_OVERFLOW);
  plat::Variant s("123");
  ASSERT_EQ(plat::VariantChangeTo(&r, s.ref(), VT_I2), S_OK);
  EXPECT_EQ(r.iVal, 123);
  // Trailing text refuses the whole conversion; the leading 12 is not returned as a partial
  // result.
  plat::Variant x("12x");
  EXPECT_EQ(plat::VariantChangeTo(&r, x.ref(), VT_I4), DISP_E_TYPEMISMATCH);
  plat::Variant n(static_cast<SHORT>(-7));
  ASSERT_EQ(plat::VariantChangeTo(&r, n.ref(), VT_BSTR), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(r.bstrVal), "-7");
  // The converted BSTR belongs to r and is freed here. The empty r also lets the later check show
  // that failed conversions leave it VT_EMPTY.
  VariantClear(&r);
  // Values no integer holds: out of range, not a number, a by-reference BSTR without its pointer.
  plat::Variant nan(std::nan(""));
  EXPECT_EQ(plat::VariantChangeTo(&r, nan.ref(), VT_I4), DISP_E_OVERFLOW);
  plat::Variant inf(-HUGE_VAL);
  EXPECT_EQ(plat::VariantChangeTo(&r, inf.ref(), VT_I2), DISP_E_OVERFLOW);
  EXPECT_EQ(r.vt, VT_EMPTY);
  VARIANT null_ref;
  VariantInit(&null_ref);
  plat::SetVariantByRef(null_ref, VT_BSTR, nullptr);
  // The type already matches here, yet a reference with no pointer behind it is still refused.
  EXPECT_EQ(plat::VariantChangeTo(&r, null_ref, VT_BSTR), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(plat::VariantChangeTo(&r, null_ref, VT_I4), DISP_E_TYPEMISMATCH);
}

}  // namespace
