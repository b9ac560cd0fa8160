// The routing interface on its own: the answers without an engine, the null pointers, the conversions
// of the interface's codes, the stop list, the speed table, the feature table and the long-leg option.
#include "router_fixture.h"

#include <kelvarn_component/router_conversions.h>
#include <plat/com/bstr.h>

#include <functional>

namespace kelvarn {
namespace {

using testing::MakeRouter;
using Call = std::function<HRESULT(IQuorvelFramework_RoadRouter*)>;

// Every slot with harmless arguments and valid pointers.
std::vector<std::pair<const char*, Call>> EverySlot() {
  // The lambdas below capture nothing and write through these variables, so they must be static:
  // the calls run after this function has returned. The variables are shared by the tests that use
  // the table and keep what the last call wrote, so no test should read a result from them.
  static LONG l = 0;
  static SHORT s = 0;
  static VARIANT_BOOL b = 0;
  static double d = 0;
  static geoPoint p{};
  static BSTR str = nullptr;
  static RouteStepInfo info{};
  static RoadEdit edit{};
  static LONG codes[4] = {};
  using R = IQuorvelFramework_RoadRouter*;
  // A test runs the entries in order on one router, so state carries from one to the next. AddStop
  // puts in the stop that RemoveStop(0) takes out, and the router set as its own progress sink is
  // cleared by the very next entry. Entries that receive a BSTR free it and reset the pointer, so
  // nothing leaks and the next call starts from null.
  return {
      {"SetLocalSearch", [](R r) { return r->SetLocalSearch(0); }},
      {"GetLocalSearch", [](R r) { return r->GetLocalSearch(&b); }},
      {"SetRetrievalParameter", [](R r) { return r->SetRetrievalParameter(12); }},
      {"GetRetrievalParameter", [](R r) { return r->GetRetrievalParameter(&s); }},
      {"SetLinkLimit", [](R r) { return r->SetLinkLimit(1); }},
      {"GetLinkLimit", [](R r) { return r->GetLinkLimit(&l); }},
      {"SetRoadClassMode", [](R r) { return r->SetRoadClassMode(1); }},
      {"GetRoadClassMode", [](R r) { return r->GetRoadClassMode(&l); }},
      {"SetRoadClassFeatures", [](R r) { return r->SetRoadClassFeatures(1, codes, 1); }},
      {"GetFeatureRoadClass", [](R r) { return r->GetFeatureRoadClass(1, &l, &l); }},
      {"SetSearchLimitB", [](R r) { return r->SetSearchLimitB(1); }},
      {"GetSearchLimitB", [](R r) { return r->GetSearchLimitB(&l); }},
      {"SetSearchLimitB2", [](R r) { return r->SetSearchLimitB2(1); }},
      {"GetSearchLimitB2", [](R r) { return r->GetSearchLimitB2(&l); }},
      {"SetConnectivitySearch", [](R r) { return r->SetConnectivitySearch(0); }},
      {"GetConnectivitySearch", [](R r) { return r->GetConnectivitySearch(&b); }},
      {"OpenNetwork", [](R r) { return r->OpenNetwork(nullptr); }},
      {"GetNetworkInfo", [](R r) { HRESULT hr = r->GetNetworkInfo(&str); SysFreeString(str); str = nullptr; return hr; }},
      {"SetSnapLimit", [](R r) { return r->SetSnapLimit(1); }},
      {"GetSnapLimit", [](R r) { return r->GetSnapLimit(&l); }},
      {"SetCacheOption", [](R r) { return r->SetCacheOption(0); }},
      {"GetCacheOption", [](R r) { return r->GetCacheOption(&b); }},
      {"SetCacheOption2", [](R r) { return r->SetCacheOption2(0, 0); }},
      {"GetCacheOption2", [](R r) { return r->GetCacheOption2(&b, &l); }},
      {"SetNetworkFlag", [](R r) { return r->SetNetworkFlag(0); }},
      {"GetNetworkFlag", [](R r) { return r->GetNetworkFlag(&b); }},
      {"SetSnapLimit2", [](R r) { return r->SetSnapLimit2(0); }},
      {"GetSnapLimit2", [](R r) { return r->GetSnapLimit2(&l); }},
      {"SetSearchLimitA", [](R r) { return r->SetSearchLimitA(1); }},
      {"GetSearchLimitA", [](R r) { return r->GetSearchLimitA(&l); }},
      {"SetSearchLimitA2", [](R r) { return r->SetSearchLimitA2(1); }},
      {"GetSearchLimitA2", [](R r) { return r->GetSearchLimitA2(&l); }},
      {"SetSearchLimitA3", [](R r) { return r->SetSearchLimitA3(1); }},
      {"GetSearchLimitA3", [](R r) { return r->GetSearchLimitA3(&l); }},
      {"FindNearestNode", [](R r) { return r->FindNearestNode(0, 0, 1, 0, &p, &l, &l, &l); }},
      {"AddStop", [](R r) { return r->AddStop(1, 1, 0); }},
      {"RemoveStop", [](R r) { return r->RemoveStop(0); }},
      {"ClearStops", [](R r) { return r->ClearStops(); }},
      {"GetStopCount", [](R r) { return r->GetStopCount(&l); }},
      {"GetStop", [](R r) { return r->GetStop(0, &p, &b); }},
      {"SetStopFlag", [](R r) { return r->SetStopFlag(0, 0); }},
      {"GetStopFlag", [](R r) { return r->GetStopFlag(0, &b); }},
      {"CalculateRoute", [](R r) { return r->CalculateRoute(9, &b); }},
      {"GetRouteStopCount", [](R r) { return r->GetRouteStopCount(&l); }},
      {"GetRouteStop", [](R r) { return r->GetRouteStop(0, &p); }},
      {"GetStepCount", [](R r) { return r->GetStepCount(&l); }},
      {"GetStepName", [](R r) { HRESULT hr = r->GetStepName(0, &str); SysFreeString(str); str = nullptr; return hr; }},
      {"GetStepHeading", [](R r) { return r->GetStepHeading(0, &l); }},
      {"GetStepTime", [](R r) { return r->GetStepTime(0, &l); }},
      {"GetStepRoadType", [](R r) { return r->GetStepRoadType(0, &l, &l); }},
      {"GetStepPoint", [](R r) { return r->GetStepPoint(0, &p); }},
      {"GetStepDistance", [](R r) { return r->GetStepDistance(0, 0, &d); }},
      {"GetStepAttribute", [](R r) { return r->GetStepAttribute(0, &l); }},
      {"GetStepAttribute2", [](R r) { return r->GetStepAttribute2(0, &l); }},
      {"GetStepAttribute3", [](R r) { return r->GetStepAttribute3(0, &l); }},
      {"GetStepDistance2", [](R r) { return r->GetStepDistance2(0, 0, &d); }},
      {"GetStepShapeStart", [](R r) { return r->GetStepShapeStart(0, &l); }},
      {"GetStepShapeEnd", [](R r) { return r->GetStepShapeEnd(0, &l); }},
      {"GetStepReference", [](R r) { return r->GetStepReference(0, &l); }},
      {"GetStep", [](R r) { HRESULT hr = r->GetStep(0, 0, &info); SysFreeString(info.name); info.name = nullptr; return hr; }},
      {"GetRouteTime", [](R r) { return r->GetRouteTime(&l); }},
      {"GetRouteDistance", [](R r) { return r->GetRouteDistance(0, &d); }},
      {"GetShapePointCount", [](R r) { return r->GetShapePointCount(&l); }},
      {"GetShapePoint", [](R r) { return r->GetShapePoint(0, &p); }},
      {"HasStepReference", [](R r) { return r->HasStepReference(0, &b); }},
      {"SetSearchOption", [](R r) { return r->SetSearchOption(1); }},
      {"GetSearchOption", [](R r) { return r->GetSearchOption(&l); }},
      {"SetSearchFlag", [](R r) { return r->SetSearchFlag(0); }},
      {"GetSearchFlag", [](R r) { return r->GetSearchFlag(&b); }},
      {"SetSearchFlag2", [](R r) { return r->SetSearchFlag2(0); }},
      {"GetSearchFlag2", [](R r) { return r->GetSearchFlag2(&b); }},
      {"SetSearchFlag3", [](R r) { return r->SetSearchFlag3(0); }},
      {"GetSearchFlag3", [](R r) { return r->GetSearchFlag3(&b); }},
      {"SetSearchFlag4", [](R r) { return r->SetSearchFlag4(0); }},
      {"GetSearchFlag4", [](R r) { return r->GetSearchFlag4(&b); }},
      {"LoadSpeedTable", [](R r) { return r->LoadSpeedTable(nullptr); }},
      {"ResetSpeedTable", [](R r) { return r->ResetSpeedTable(); }},
      {"SetRoadTypeSpeeds", [](R r) { return r->SetRoadTypeSpeeds(1, 0, 50); }},
      {"GetRoadTypeSpeeds", [](R r) { return r->GetRoadTypeSpeeds(1, 0, &s); }},
      {"SetRoadTypePreference", [](R r) { return r->SetRoadTypePreference(1, 0, 0); }},
      {"GetRoadTypePreference", [](R r) { return r->GetRoadTypePreference(1, 0, &l); }},
      {"SetProgressSink", [](R r) { return r->SetProgressSink(r); }},
      {"ClearProgressSink", [](R r) { return r->ClearProgressSink(); }},
      {"AddRoadEdit", [](R r) { return r->AddRoadEdit(&edit); }},
      {"RemoveRoadEdit", [](R r) { return r->RemoveRoadEdit(0); }},
      {"ClearRoadEdits", [](R r) { return r->ClearRoadEdits(); }},
      {"GetRoadEditCount", [](R r) { return r->GetRoadEditCount(&l); }},
      {"GetRoadEdit", [](R r) { return r->GetRoadEdit(0, &edit); }},
      {"FindRoadEdit", [](R r) { return r->FindRoadEdit(&edit, &l); }},
      {"UpdateRoadEdit", [](R r) { return r->UpdateRoadEdit(&edit); }},
      {"GetLegEnds", [](R r) { return r->GetLegEnds(0, &p, &p); }},
      {"SetRoadFilter", [](R r) { return r->SetRoadFilter(0, &l); }},
      {"GetRoadFilter", [](R r) { return r->GetRoadFilter(&l); }},
      {"SetFeatureRoadClass", [](R r) { return r->SetFeatureRoadClass(1, 1); }},
      {"RemoveFeatureRoadClass", [](R r) { return r->RemoveFeatureRoadClass(1); }},
      {"GetRoadClassFeatureCount", [](R r) { return r->GetRoadClassFeatureCount(1, &l); }},
      {"GetRoadClassFeatures", [](R r) { return r->GetRoadClassFeatures(1, codes, 4); }},
      {"ClearRoadClassFeatures", [](R r) { return r->ClearRoadClassFeatures(1); }},
      {"ApplyRoadClassSet", [](R r) { return r->ApplyRoadClassSet(1); }},
      {"SetOverlayPath", [](R r) { return r->SetOverlayPath(0, 0, 1, 1); }},
      {"ClearOverlayPath", [](R r) { return r->ClearOverlayPath(); }},
      {"SetLongLegOption", [](R r) { return r->SetLongLegOption(0); }},
      {"GetLongLegOption", [](R r) { return r->GetLongLegOption(&b); }},
  };
}

TEST(RouterInterface, EverySlotAnswersEFailWithoutAnEngine) {
  // Passing false makes the next engine creation fail, yet the component itself is still created.
  // That gives a live object whose Engine() is null, which the two assertions confirm before any
  // slot is called.
  auto r = MakeRouter(false);
  ASSERT_TRUE(r);
  ASSERT_EQ(testing::Impl(r.get())->Engine(), nullptr);
  auto slots = EverySlot();
  // The size pins the table to the interface: an entry added or dropped above needs this number
  // changed too, so a slot cannot fall out of the test unnoticed.
  ASSERT_EQ(slots.size(), 103u);
  for (auto& [name, call] : slots) {
    // The long-leg pair is the exception: both calls succeed with no engine behind them.
    HRESULT want = std::string(name) == "SetLongLegOption" || std::string(name) == "GetLongLegOption" ? S_OK : E_FAIL;
    EXPECT_EQ(call(r.get()), want) << name;
  }
  // The table has already called SetLongLegOption(0) on this router, and the answer is still
  // VARIANT_TRUE. Without an engine the setter reports success but the value is not kept. Starting
  // from 0 proves that the getter wrote its answer.
  VARIANT_BOOL on = 0;
  EXPECT_EQ(r->GetLongLegOption(&on), S_OK);
  EXPECT_EQ(on, VARIANT_TRUE);
  // The two feature-table readers look at the pointer first.
  EXPECT_EQ(r->GetRoadClassFeatureCount(1, nullptr), E_POINTER);
  EXPECT_EQ(r->GetRoadClassFeatures(1, nullptr, 4), E_POINTER);
  // The route status is a second interface of the same object. QueryInterface hands it out even
  // without an engine, and only the call on it fails.
  LONG status = 0;
  plat::ComPtr<IQuorvelKelvarn_RouteStatus> st;
  ASSERT_EQ(r->QueryInterface(IID_IQuorvelKelvarn_RouteStatus, st.put_void()), S_OK);
  EXPECT_EQ(st->GetRouteStatus(&status), E_FAIL);
}

// This checks which codes may come back, not which slot gives which. No route has been calculated
// and OpenNetwork gets a null path, so E_FAIL is a fair answer for many slots. What must not
// appear is another code, such as E_POINTER for the valid pointers passed here.
TEST(RouterInterface, EverySlotWorksWithAnEngine) {
  auto r = MakeRouter();
  for (auto& [name, call] : EverySlot()) {
    HRESULT hr = call(r.get());
    EXPECT_TRUE(hr == S_OK || hr == E_FAIL || hr == KELVARN_E_NO_ROADS) << name << " " << std::hex << hr;
  }
}

// The order of checks matters here. There is no route, so step 0, shape point 0 and leg 0 do not
// exist, yet the answer must be E_POINTER and not the answer for a bad index.
TEST(RouterInterface, NullOutPointersAnswerEPointerAndChangeNothing) {
  auto r = MakeRouter();
  // One stop makes index 0 valid for the GetStop cases, and gives the count at the end something
  // to lose if a refused call touched the list.
  ASSERT_EQ(r->AddStop(100, 200, VARIANT_TRUE), S_OK);
  // These odd starting values are markers. Methods with several outputs get one null and the
  // markers for the rest, so a method that writes one output before it checks the other shows up
  // below.
  LONG l = 77;
  geoPoint p{5, 6};
  VARIANT_BOOL b = 3;
  double d = 1.5;
  struct Case {
    const char* name;
    HRESULT hr;
  };
  // The calls run here, in order, while the array is filled; the loop afterwards only compares the
  // stored codes. In the "FindRoadEdit index" case the cast point merely supplies a non-null
  // address and holds no RoadEdit, so the null index has to be refused before the record is read.
  const Case cases[] = {
      {"GetLocalSearch", r->GetLocalSearch(nullptr)},
      {"GetLinkLimit", r->GetLinkLimit(nullptr)},
      {"GetFeatureRoadClass class", r->GetFeatureRoadClass(1, nullptr, &l)},
      {"GetFeatureRoadClass second", r->GetFeatureRoadClass(1, &l, nullptr)},
      {"SetRoadClassFeatures", r->SetRoadClassFeatures(1, nullptr, 2)},
      {"GetNetworkInfo", r->GetNetworkInfo(nullptr)},
      {"GetCacheOption2", r->GetCacheOption2(&b, nullptr)},
      {"FindNearestNode", r->FindNearestNode(0, 0, 1, 0, &p, &l, &l, nullptr)},
      {"GetStop point", r->GetStop(0, nullptr, &b)},
      {"GetStop flag", r->GetStop(0, &p, nullptr)},
      {"CalculateRoute", r->CalculateRoute(0, nullptr)},
      {"GetStepName", r->GetStepName(0, nullptr)},
      {"GetStepRoadType class", r->GetStepRoadType(0, nullptr, &l)},
      {"GetStepRoadType kind", r->GetStepRoadType(0, &l, nullptr)},
      {"GetStepDistance", r->GetStepDistance(0, 0, nullptr)},
      {"GetStep", r->GetStep(0, 0, nullptr)},
      {"GetRouteDistance", r->GetRouteDistance(0, nullptr)},
      {"GetShapePoint", r->GetShapePoint(0, nullptr)},
      {"GetRoadTypeSpeeds", r->GetRoadTypeSpeeds(1, 0, nullptr)},
      {"SetProgressSink", r->SetProgressSink(nullptr)},
      {"AddRoadEdit", r->AddRoadEdit(nullptr)},
      {"FindRoadEdit record", r->FindRoadEdit(nullptr, &l)},
      {"FindRoadEdit index", r->FindRoadEdit(reinterpret_cast<RoadEdit*>(&p), nullptr)},
      {"GetLegEnds", r->GetLegEnds(0, &p, nullptr)},
      {"GetRoadFilter", r->GetRoadFilter(nullptr)},
      {"GetLongLegOption", r->GetLongLegOption(nullptr)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hr, E_POINTER) << c.name;
  EXPECT_EQ(l, 77);
  EXPECT_EQ(p.x, 5u);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(d, 1.5);
  // The refused calls must leave the component's own state alone as well: the list still holds the
  // one stop added at the top.
  LONG count = 0;
  r->GetStopCount(&count);
  EXPECT_EQ(count, 1);
}

TEST(RouterConversions, Tables) {
  EXPECT_TRUE(BoolIn(-1));
  // Only -1, the value of VARIANT_TRUE, counts as true. Other non-zero values, even the Win32 TRUE
  // of 1, are false, unlike in an ordinary C test.
  for (VARIANT_BOOL v : {0, 1, 0x7FFF, -2}) EXPECT_FALSE(BoolIn(v)) << v;
  // Classes run up to 14. A larger number becomes 0 and is not clamped to 14.
  EXPECT_EQ(ClassIn(15), 0);
  EXPECT_EQ(ClassIn(0), 0);
  EXPECT_EQ(ClassIn(14), 14);
  // The high nibble is not simply the kind shifted left by four: kinds 3 and 4 change places, 3
  // giving 0x40 and 4 giving 0x30. Numbers outside 0 to 7 give 0, the same as kind 0.
  const uint8_t nibbles[8] = {0x00, 0x10, 0x20, 0x40, 0x30, 0x50, 0x60, 0x70};
  for (LONG k = 0; k < 8; ++k) EXPECT_EQ(KindNibble(k), nibbles[k]) << k;
  EXPECT_EQ(KindNibble(8), 0);
  EXPECT_EQ(KindNibble(-1), 0);
  LONG c = -1, k = -1;
  // A road type byte holds the class in its low nibble and the kind in its high one. 0x43 splits
  // into class 3 and the nibble 0x40, which the swapped table reads back as kind 3.
  SplitRoadType(0x43, &c, &k);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(k, 3);
  SplitRoadType(0x34, &c, &k);
  EXPECT_EQ(k, 4);
  // The nibble 0x80 belongs to no kind in the table, so the kind falls back to 0.
  SplitRoadType(0x83, &c, &k);
  EXPECT_EQ(k, 0);
  // The low nibble 15 goes the same way as ClassIn(15) and comes out as class 0.
  SplitRoadType(0xFF, &c, &k);
  EXPECT_EQ(c, 0);
  // The interface and the engine number the preferences differently: 0 becomes 2, 1 becomes 0 and
  // 2 becomes 4. An unknown code such as 5 is treated like 1.
  EXPECT_EQ(PreferenceIn(0), 2u);
  EXPECT_EQ(PreferenceIn(1), 0u);
  EXPECT_EQ(PreferenceIn(2), 4u);
  EXPECT_EQ(PreferenceIn(5), 0u);
  // The engine's 1 has no counterpart in the interface. The function then returns false and leaves
  // the caller's value, so callers must not count on the output being set. The engine's 4 goes
  // back to 2, the reverse of the line for PreferenceIn(2).
  LONG pref = 9;
  EXPECT_FALSE(PreferenceOut(1, &pref));
  EXPECT_EQ(pref, 9);
  EXPECT_TRUE(PreferenceOut(4, &pref));
  EXPECT_EQ(pref, 2);
  // Units 1, 2 and 3 are renumbered as 2, 3 and 1. An unknown unit gives -1 from EngineUnit, which
  // lets a caller reject it, while EngineUnitOrMiles falls back to 0.
  const int32_t units[4] = {0, 2, 3, 1};
  for (LONG u = 0; u < 4; ++u) EXPECT_EQ(EngineUnit(u), units[u]);
  EXPECT_EQ(EngineUnit(7), -1);
  EXPECT_EQ(EngineUnitOrMiles(7), 0);
}

TEST(RouterInterface, StopsFlagsAndTheHundredFirstStop) {
  auto r = MakeRouter();
  EXPECT_EQ(r->AddStop(10, 20, 1), S_OK);  // Win32 TRUE is false
  EXPECT_EQ(r->AddStop(30, 40, VARIANT_TRUE), S_OK);
  EXPECT_EQ(r->AddStop(50, 60, 0), S_OK);
  geoPoint p{};
  VARIANT_BOOL flag = 5;
  ASSERT_EQ(r->GetStop(0, &p, &flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(p.x, 10u);
  EXPECT_EQ(p.y, 20u);
  EXPECT_EQ(r->RemoveStop(0), S_OK);
  ASSERT_EQ(r->GetStop(0, &p, &flag), S_OK);  // the later stops move down with their flags
  EXPECT_EQ(p.x, 30u);
  EXPECT_EQ(flag, VARIANT_TRUE);
  // Two stops are left after the removal, so index 2 is the first one past the end.
  EXPECT_EQ(r->RemoveStop(2), E_FAIL);
  EXPECT_EQ(r->GetStop(-1, &p, &flag), E_FAIL);
  EXPECT_EQ(r->SetStopFlag(5, VARIANT_TRUE), E_FAIL);
  // The list must be empty here so that the loop fills it to exactly 100. The next stop is refused
  // and the count stays at 100.
  r->ClearStops();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(r->AddStop(i, i, 0), S_OK);
  EXPECT_EQ(r->AddStop(1, 1, 0), E_FAIL);
  LONG count = 0;
  r->GetStopCount(&count);
  EXPECT_EQ(count, 100);
  // A route that cannot be calculated is not an error code: the call returns S_OK and reports the
  // failure through the flag. The flag starts as VARIANT_TRUE so that the test sees it being
  // written.
  VARIANT_BOOL ok = VARIANT_TRUE;
  EXPECT_EQ(r->CalculateRoute(4, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
}

TEST(RouterInterface, BadStepsAnswerTheirDefaults) {
  auto r = MakeRouter();
  // No route exists, so step 3 is out of range. Each variable starts away from the default
  // expected for it, such as heading 0 against 2 and shape start 0 against -1, so an output left
  // unwritten would fail.
  LONG heading = 0, cls = 9, kind = 9, start = 0, time = 5;
  EXPECT_EQ(r->GetStepHeading(3, &heading), S_OK);
  EXPECT_EQ(heading, 2);
  r->GetStepRoadType(3, &cls, &kind);
  EXPECT_EQ(cls, 0);
  EXPECT_EQ(kind, 0);
  r->GetStepShapeStart(3, &start);
  EXPECT_EQ(start, -1);
  r->GetStepTime(3, &time);
  EXPECT_EQ(time, 0);
  BSTR name = nullptr;
  r->GetStepName(3, &name);
  // SysStringLen gives 0 for a null BSTR as well as for an empty one, and SysFreeString accepts
  // null, so the check holds for either answer.
  EXPECT_EQ(SysStringLen(name), 0u);
  SysFreeString(name);
  double d = 4.25;
  r->GetStepDistance(3, 7, &d);  // another unit leaves the value
  EXPECT_EQ(d, 4.25);
  // Unlike the step getters above, a bad route stop has no default: the caller's point keeps its
  // value.
  geoPoint p{1, 2};
  r->GetRouteStop(5, &p);
  EXPECT_EQ(p.x, 1u);
}

TEST(RouterInterface, SpeedsPreferencesAndFeatureTable) {
  auto r = MakeRouter();
  // The range must be checked on the full LONG, before it is narrowed. 40000 does not fit a SHORT,
  // while 65537 and 70000 cut to 16 bits would pass as the plausible speeds 1 and 4464.
  for (LONG speed : {40000, 65537, 70000, 0, -1}) EXPECT_EQ(r->SetRoadTypeSpeeds(3, 0, speed), E_FAIL) << speed;
  ASSERT_EQ(r->SetRoadTypeSpeeds(3, 3, 77), S_OK);  // kind 3 is the nibble 0x40
  SHORT s = 0;
  ASSERT_EQ(r->GetRoadTypeSpeeds(3, 3, &s), S_OK);
  EXPECT_EQ(s, 77);
  // The engine keys its speeds by the combined byte: class 3 with the nibble 0x40 is 0x43. Asking
  // it directly shows that the interface's kind 3 reached the right entry.
  EXPECT_EQ(testing::Impl(r.get())->Engine()->GetRoadTypeSpeeds(0x43, reinterpret_cast<uint16_t*>(&s)), true);
  EXPECT_EQ(s, 77);
  // What is read back is not what was set: 5 goes into the engine as 0, and 0 comes out as 1.
  ASSERT_EQ(r->SetRoadTypePreference(2, 0, 5), S_OK);  // any other value: preferred
  LONG pref = -1;
  ASSERT_EQ(r->GetRoadTypePreference(2, 0, &pref), S_OK);
  EXPECT_EQ(pref, 1);
  // The value is set on the engine itself because the interface has no code for it. Reading it
  // through the interface then leaves the 9 in place.
  testing::Impl(r.get())->Engine()->SetRoadTypePreference(0x02, 1);  // scenic
  pref = 9;
  r->GetRoadTypePreference(2, 0, &pref);
  EXPECT_EQ(pref, 9);
  // A code already in the table keeps its class until it is removed.
  r->SetRoadClassMode(0);
  r->SetFeatureRoadClass(5000, 3);
  r->SetFeatureRoadClass(5000, 4);
  LONG cls = 0, second = 7;
  ASSERT_EQ(r->GetFeatureRoadClass(5000, &cls, &second), S_OK);
  EXPECT_EQ(cls, 3);
  EXPECT_EQ(second, 0);
  r->RemoveFeatureRoadClass(5000);
  EXPECT_EQ(r->GetFeatureRoadClass(5000, &cls, &second), E_FAIL);
  r->SetFeatureRoadClass(5000, 4);
  r->GetFeatureRoadClass(5000, &cls, &second);
  EXPECT_EQ(cls, 4);
  // An out-of-range class does not stop the code being stored: the lookup succeeds with class 0,
  // where a code missing from the table gives E_FAIL.
  r->SetFeatureRoadClass(6000, 20);  // class 0 inside
  cls = 9;
  EXPECT_EQ(r->GetFeatureRoadClass(6000, &cls, &second), S_OK);
  EXPECT_EQ(cls, 0);
  // The codes go in unsorted and come back in ascending order. The reader is told there is room
  // for two, so it stops after 10 and 20, although the count says 3.
  LONG codes[3] = {30, 10, 20};
  r->SetRoadClassFeatures(7, codes, 3);
  LONG count = 0;
  r->GetRoadClassFeatureCount(7, &count);
  EXPECT_EQ(count, 3);
  LONG out[2] = {0, 0};
  r->GetRoadClassFeatures(7, out, 2);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 20);
  // Class 0 counts no codes even though 6000 has just been read back with class 0. The variable
  // still held 3, so the 0 was really written.
  r->GetRoadClassFeatureCount(0, &count);
  EXPECT_EQ(count, 0);
  LONG mode = 5;
  r->GetRoadClassMode(&mode);
  EXPECT_EQ(mode, 0);
  r->SetRoadClassMode(3);  // ignored
  r->GetRoadClassMode(&mode);
  EXPECT_EQ(mode, 0);
}

TEST(RouterInterface, LongLegOptionIsTheRouteResultPass) {
  auto r = MakeRouter();
  VARIANT_BOOL on = 0;
  r->GetLongLegOption(&on);
  EXPECT_EQ(on, VARIANT_TRUE);
  r->SetLongLegOption(1);  // not VARIANT_TRUE
  // The setter is checked on the engine's own flag, since that is what the option switches. The 1
  // has turned off a pass that was on by default.
  EXPECT_FALSE(testing::Impl(r.get())->Engine()->GetRouteResultPass());
  r->SetLongLegOption(VARIANT_TRUE);
  EXPECT_TRUE(testing::Impl(r.get())->Engine()->GetRouteResultPass());
}

TEST(RouterInterface, SpeedTableFromAPathAndFailing) {
  auto r = MakeRouter();
  plat::testing::ScratchDir dir;
  EXPECT_EQ(r->LoadSpeedTable(Bstr((dir / "missing.tbl").string())), E_FAIL);
  EXPECT_EQ(r->LoadSpeedTable(nullptr), E_FAIL);  // no folder service
  // The successful load needs the fixture region on disk. Without it the test still runs, but
  // covers only the two failures.
  if (testing::HaveSynth10k()) {
    EXPECT_EQ(r->LoadSpeedTable(Bstr((testing::Synth10k() / "routing/Speed.tbl").string())), S_OK);
  }
}

}  // namespace
}  // namespace kelvarn
