/*
 * Drives connection points through their life: sinks are advised, fired at, unadvised and
 * released, also from inside a running call. Source owns one event point, Sink records what it
 * receives and can run a hook in the middle of a call, and Fixture holds one source with three
 * sinks. com_advise returns the cookie that com_unadvise later needs. The tests show that a fire
 * works on the sinks connected when it began, skips those removed meanwhile and keeps the current
 * one alive. g_live_sinks reveals references left behind.
 */
#include <plat/com/connpoint.h>
#include <plat/com/dispatch.h>

#include <gtest/gtest.h>

#include <functional>

#include "com_test_helpers.h"

namespace {

using plat::ComPtr;

// Sinks alive in the whole process. One test expects exactly zero, so it also depends on earlier
// tests having released theirs.
int g_live_sinks = 0;

class Source : public plat::ComObjectRoot, public ITestA, public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(Source)
  QV_COM_ENTRY(IID_ITestA, ITestA)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()
  HRESULT Value(LONG*) override { return S_OK; }
  // Returns what the last called sink returned, or S_OK when none is connected; earlier results
  // are dropped.
  HRESULT Fire(LONG v) {
    return events_.fire<ITestEvents>([&](ITestEvents* s) { return s->Happened(v); });
  }
  // Public so that tests can count sinks and fire directly. The IID given here is the one advise
  // and FindConnectionPoint look it up by.
  plat::ConnectionPoint events_{this, IID_ITestEvents};
};

class Sink : public plat::ComObjectRoot, public ITestEvents {
 public:
  QV_COM_MAP_BEGIN(Sink)
  QV_COM_ENTRY(IID_ITestEvents, ITestEvents)
  QV_COM_MAP_END()
  Sink() { ++g_live_sinks; }
  ~Sink() { --g_live_sinks; }
  // The value is recorded before the hook runs, so the call counts even if the hook unadvises or
  // releases this sink. result is read after the hook, so the object must outlive it.
  HRESULT Happened(LONG v) override {
    calls.push_back(v);
    if (on_call) on_call();
    return result;
  }
  std::vector<LONG> calls;
  HRESULT result = S_OK;
  std::function<void()> on_call;
};

struct Fixture {
  Fixture() {
    plat::CreateObject(&source);
    for (auto*& s : sinks) plat::CreateObject(&s);
  }
  // Gives back the single reference that each CreateObject handed out. Sinks still connected are
  // also held by the source, so they die only once both references are gone.
  ~Fixture() {
    source->Release();
    for (auto* s : sinks) s->Release();
  }
  // Returns a borrowed pointer; the caller must not release it.
  IUnknown* unk(plat::ComObject<Sink>* s) { return s->GetControllingUnknown(); }
  plat::ComObject<Source>* source = nullptr;
  plat::ComObject<Sink>* sinks[3] = {};
};

TEST(ConnectionPoint, CookiesAreStableAndNeverReused) {
  Fixture f;
  IUnknown* src = f.source->GetControllingUnknown();
  DWORD c1 = 0, c2 = 0, c3 = 0;
  ASSERT_EQ(plat::com_advise(src, f.unk(f.sinks[0]), IID_ITestEvents, &c1), S_OK);
  ASSERT_EQ(plat::com_advise(src, f.unk(f.sinks[1]), IID_ITestEvents, &c2), S_OK);
  EXPECT_EQ(c1, 1u);
  EXPECT_EQ(c2, 2u);
  EXPECT_EQ(plat::com_unadvise(src, IID_ITestEvents, c1), S_OK);
  ASSERT_EQ(plat::com_advise(src, f.unk(f.sinks[2]), IID_ITestEvents, &c3), S_OK);
  // Cookie 1 is free again by now, but the new sink gets 3. Reusing 1 would let the holder of the
  // stale cookie disconnect a stranger.
  EXPECT_EQ(c3, 3u);
  // The stale cookie removes nothing.
  EXPECT_EQ(plat::com_unadvise(src, IID_ITestEvents, c1), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(f.source->events_.sink_count(), 2u);
  // A sink without the IID, and an unknown point.
  ComPtr<ITestA> not_a_sink;
  // A second Source stands in as a sink that does not implement ITestEvents.
  plat::CreateInstance<Source>(nullptr, IID_ITestA, not_a_sink.put_void());
  DWORD c = 99;
  // The two failures differ: CONNECT_E_CANNOTCONNECT means the point exists but the sink lacks its
  // interface, CONNECT_E_NOCONNECTION that no point has this IID. The 99 set above shows that a
  // failed advise zeroes the cookie.
  EXPECT_EQ(plat::com_advise(src, not_a_sink.get(), IID_ITestEvents, &c), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(c, 0u);
  EXPECT_EQ(plat::com_advise(src, f.unk(f.sinks[0]), IID_IMissing, &c), CONNECT_E_NOCONNECTION);
  ComPtr<IConnectionPointContainer> cpc;
  src->QueryInterface(IID_IConnectionPointContainer, cpc.put_void());
  IConnectionPoint* cp = reinterpret_cast<IConnectionPoint*>(1);
  EXPECT_EQ(cpc->FindConnectionPoint(IID_IMissing, &cp), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(cp, nullptr);
}

TEST(ConnectionPoint, FireWithNoneOneAndThreeSinksAnswersTheLast) {
  Fixture f;
  IUnknown* src = f.source->GetControllingUnknown();
  EXPECT_EQ(f.source->Fire(1), S_OK);
  DWORD c[3];
  plat::com_advise(src, f.unk(f.sinks[0]), IID_ITestEvents, &c[0]);
  f.sinks[0]->result = S_FALSE;
  EXPECT_EQ(f.source->Fire(2), S_FALSE);
  plat::com_advise(src, f.unk(f.sinks[1]), IID_ITestEvents, &c[1]);
  plat::com_advise(src, f.unk(f.sinks[2]), IID_ITestEvents, &c[2]);
  f.sinks[2]->result = E_ABORT;
  // The sinks return S_FALSE, S_OK and E_ABORT in advise order, and only the last one comes back.
  EXPECT_EQ(f.source->Fire(3), E_ABORT);
  EXPECT_EQ(f.sinks[0]->calls, (std::vector<LONG>{2, 3}));
  EXPECT_EQ(f.sinks[1]->calls, (std::vector<LONG>{3}));
  EXPECT_EQ(f.sinks[2]->calls, (std::vector<LONG>{3}));
}

TEST(ConnectionPoint, SinksUnadvisingDuringAFire) {
  Fixture f;
  IUnknown* src = f.source->GetControllingUnknown();
  DWORD c[3];
  for (int i = 0; i < 3; ++i) plat::com_advise(src, f.unk(f.sinks[i]), IID_ITestEvents, &c[i]);
  // The first unadvises itself and the second; the third advises a new sink, not called this round.
  f.sinks[0]->on_call = [&] {
    plat::com_unadvise(src, IID_ITestEvents, c[0]);
    // The second sink was connected when the fire began, yet must not be called, so each sink is
    // checked again just before its turn.
    plat::com_unadvise(src, IID_ITestEvents, c[1]);
  };
  plat::ComObject<Sink>* late = nullptr;
  plat::CreateObject(&late);
  DWORD late_cookie = 0;
  f.sinks[2]->on_call = [&] { plat::com_advise(src, late->GetControllingUnknown(), IID_ITestEvents, &late_cookie); };
  f.source->Fire(7);
  EXPECT_EQ(f.sinks[0]->calls.size(), 1u);
  EXPECT_TRUE(f.sinks[1]->calls.empty());
  EXPECT_EQ(f.sinks[2]->calls.size(), 1u);
  EXPECT_TRUE(late->calls.empty());
  // Cookies 1 to 3 went to the first sinks. Two of them are free again, but numbering still goes
  // on to 4.
  EXPECT_EQ(late_cookie, 4u);
  // Without clearing the hook, the next fire would advise late a second time.
  f.sinks[2]->on_call = nullptr;
  f.source->Fire(8);
  EXPECT_EQ(late->calls, (std::vector<LONG>{8}));
  late->Release();
}

TEST(ConnectionPoint, AThrowingCallLeavesNoReferenceBehind) {
  {
    // The inner scope destroys the fixture before the sinks are counted.
    Fixture f;
    IUnknown* src = f.source->GetControllingUnknown();
    DWORD c[3];
    for (int i = 0; i < 3; ++i) plat::com_advise(src, f.unk(f.sinks[i]), IID_ITestEvents, &c[i]);
    HRESULT hr = plat::com_guard([&] {
      return f.source->events_.fire<ITestEvents>([&](ITestEvents* s) -> HRESULT {
        // The first sink records its call before the throw, which then ends the round, so the
        // second is not reached.
        s->Happened(1);
        throw _com_error(E_OUTOFMEMORY);
      });
    });
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_EQ(f.sinks[0]->calls.size(), 1u);
    EXPECT_TRUE(f.sinks[1]->calls.empty());
  }
  // The snapshot's references went with the throw: every sink was destroyed with its source.
  EXPECT_EQ(g_live_sinks, 0);
}

TEST(ConnectionPoint, ASinkReleasedInsideItsCallStaysAliveUntilReturn) {
  Fixture f;
  IUnknown* src = f.source->GetControllingUnknown();
  plat::ComObject<Sink>* lone = nullptr;
  plat::CreateObject(&lone);
  DWORD c = 0;
  plat::com_advise(src, lone->GetControllingUnknown(), IID_ITestEvents, &c);
  lone->on_call = [&] {
    plat::com_unadvise(src, IID_ITestEvents, c);
    lone->Release();  // the caller's own reference goes; the fire's keeps the object alive
    // Writes to a member after both the connection and the creator's reference are gone. Only the
    // reference held by the running fire keeps this memory, and the hook itself, valid.
    lone->calls.push_back(-1);
  };
  int before = g_live_sinks;
  f.source->Fire(1);
  // With the fixture's three sinks and lone alive the count goes from 4 to 3, so lone was
  // destroyed once the fire let go.
  EXPECT_EQ(g_live_sinks, before - 1);
}

TEST(ConnectionPoint, ReleasingTheSourceReleasesItsSinks) {
  int before = g_live_sinks;
  {
    Fixture f;
    DWORD c;
    // Deliberately not unadvised: destroying the source must drop the connection's reference by
    // itself.
    plat::com_advise(f.source->GetControllingUnknown(), f.unk(f.sinks[0]), IID_ITestEvents, &c);
  }
  EXPECT_EQ(g_live_sinks, before);
}

}  // namespace
