// The two dispatch interfaces against an independent transcription of their tables: names, dispids,
// parameter types and order, by-reference outputs, the never-fired marks.
#include <typelibs/pellastor/pellastor.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace pellastor_tlb;

// "s" short, "l" long, "d" double, "b" BSTR; "*" by reference.
std::string Signature(std::span<const Param> params) {
  std::string out;
  for (const Param& p : params) {
    // The mask takes off the by-reference flag, so a long and a reference to a long both give "l".
    // The star is added separately from by_ref().
    const VARTYPE t = p.vt & VT_TYPEMASK;
    // Another type becomes "?", which no expected string contains, so an unforeseen type fails the
    // comparison instead of passing unseen.
    out += t == VT_I2 ? "s" : t == VT_I4 ? "l" : t == VT_R8 ? "d" : t == VT_BSTR ? "b" : "?";
    if (p.by_ref()) out += "*";
    out += " ";
  }
  // Each parameter adds a space after itself, and the last one is cut off. An empty list has none
  // to cut and stays "", the form the tables use for no parameters.
  if (!out.empty()) out.pop_back();
  return out;
}

// One row of the transcription. The full signature is head, a space and outputs: GetItinCount is
// "s l l s*" plus "l*", giving "s l l s* l*".
struct ExpectedEvent {
  DISPID id;
  const char* name;
  const char* head;     // the shape's leading parameters
  const char* outputs;  // after them
  bool never;
};

constexpr const char* I = "s l l l s*";
constexpr const char* Icount = "s l l s*";
constexpr const char* L = "s l l s*";
constexpr const char* Lcount = "s l s*";
constexpr const char* R = "s l s*";
constexpr const char* P = "s l l s*";
constexpr const char* Pcount = "s l s*";
constexpr const char* MBR = "l* l* l* l* s*";

// Written out by hand rather than built from the type library's own table, since a table derived
// from it would agree with any mistake there. When an event is added or changed, change both.
const ExpectedEvent kExpected[] = {
    {1, "GetItinCount", Icount, "l*", false},       {2, "GetItinName", I, "b*", false},
    {3, "GetItinRoadType", I, "s*", false},         {4, "GetRoadTypeModifier", I, "s*", false},
    {5, "GetItinDistance", I, "d*", false},         {6, "GetItinTime", I, "l*", false},
    {7, "GetItinDirection", I, "s*", false},        {8, "GetItinBearing", I, "d*", false},
    {9, "GetItinCfcc", I, "l*", false},             {10, "GetItinPlaceID", I, "l*", false},
    {11, "GetItinExitID", I, "l*", false},          {12, "GetItinStopIndex", I, "l*", false},
    {13, "GetItinTimeFromStart", I, "l*", false},   {14, "GetItinDistanceFromStart", I, "d*", false},
    {15, "GetItinMBR", I, MBR, false},              {16, "GetLegCount", Lcount, "l*", false},
    {17, "GetLegText", L, "b*", false},             {18, "GetLegFeatureCode", L, "l*", true},
    {19, "GetLegKey", L, "l*", false},              {20, "GetLegKVID", L, "s*", false},
    {21, "GetLegRouteType", L, "s*", false},        {22, "GetLegDistance", L, "d*", false},
    {23, "GetLegTime", L, "l*", false},             {24, "GetLegBearing", L, "d*", false},
    {25, "GetLegTimeFromStart", L, "l*", false},    {26, "GetLegDistanceFromStart", L, "d*", false},
    {27, "GetLegMBR", L, MBR, false},               {28, "BeginLineQuery", "s", "", false},
    {29, "EndLineQuery", "s", "", false},           {30, "GetNextLine", "s", "s* l*", false},
    {31, "GetLineText", R, "b*", false},            {32, "GetLineFeatureCode", R, "l*", true},
    {33, "GetLineDisplayed", R, "s*", false},       {34, "GetLineDistance", R, "d*", false},
    {35, "GetLineTime", R, "l*", false},            {36, "GetLineBearing", R, "d*", false},
    {37, "GetLineDateCreated", R, "l*", false},     {38, "GetLineDateLastModified", R, "l*", false},
    {39, "GetLineCurrentPointIndex", R, "l*", false}, {40, "GetLineIsWaypointList", R, "s*", false},
    {41, "GetLineMBR", R, MBR, false},              {42, "GetPointCount", Pcount, "l*", false},
    {43, "GetPointGeoPoint", P, "l* l*", false},    {44, "GetPointText", P, "b*", false},
    {45, "GetPointNote", P, "b*", false},           {46, "GetPointFeatureCode", P, "l*", true},
    {47, "GetPointKey", P, "l*", false},            {48, "GetPointType", P, "s*", false},
    {49, "GetPointPlaceID", P, "l*", false},        {50, "GetPointExitID", P, "l*", false},
    {51, "SetMapCenter", "s", "l l l l", false},    {52, "SetMapMBR", "s", "l l l l", false},
    {53, "SetActiveRoute", "s", "l", false},        {54, "ShowRoute", "s", "l s", false},
    {55, "GetPlaceName", "s", "l b*", false},       {56, "GetCurrentGPSTrackInfo", "s", "s* l* l* d* l*", false},
    {57, "SetCurrentPointIndex", "s", "l l", true}, {58, "GetItinStartGeo", I, "l* l*", false},
    {59, "ExitFocus", "s", "", false},              {60, "AdjustBearing", "s", "l l s s d*", false},
    {61, "GetPointReferenceNumber", P, "l*", false}, {62, "GetItinHeadBearing", I, "d*", false},
    {63, "GetItinTailBearing", I, "d*", false},     {64, "GetPointAttribute", P, "l*", false},
    {65, "GetPointDuration", P, "l*", false},       {66, "GetPointDepartureTime", P, "l*", false},
};

TEST(PellastorTypelib, EveryEventMatchesItsShapeAndOutputs) {
  // The lookups below go by the ids in this table alone, so an extra event in the library would go
  // unnoticed without this count.
  ASSERT_EQ(std::size(kExpected), kEventCount);
  int never = 0;
  for (const ExpectedEvent& x : kExpected) {
    const Event* e = FindEvent(x.id);
    // An assertion rather than an expectation, because the lines after it dereference the pointer.
    ASSERT_NE(e, nullptr) << x.id;
    std::string want = x.head;
    // The space is added only when outputs follow. For BeginLineQuery the wanted string stays "s",
    // without a trailing space.
    if (*x.outputs) want += std::string(" ") + x.outputs;
    EXPECT_STREQ(e->name, x.name) << x.id;
    EXPECT_EQ(Signature(e->params), want) << x.name;
    EXPECT_EQ(e->never_fired, x.never) << x.name;
    never += e->never_fired;
  }
  // The four are 18, 32 and 46, the feature code queries, and 57, SetCurrentPointIndex.
  EXPECT_EQ(never, 4);
  // The ids just outside 1 to 66 have to give null, not a neighbouring entry.
  EXPECT_EQ(FindEvent(0), nullptr);
  EXPECT_EQ(FindEvent(67), nullptr);
  // Names as the interface writes them.
  EXPECT_STREQ(FindEvent(15)->params[0].name, "controlCokie");
  // Index 3 is the by-reference short that ends shape L. Names are compared letter for letter, so
  // correcting a spelling in the library would fail here.
  EXPECT_STREQ(FindEvent(21)->params[3].name, "bSucceed");
  EXPECT_STREQ(FindEvent(46)->params[2].name, "nPointKey");
}

TEST(PellastorTypelib, DispatchMembersInTableOrder) {
  // Names and signatures are parallel arrays: a member added to one needs its entry at the same
  // position in the other.
  const char* names[] = {"ControlCookie", "SetColors", "InitializeWindow", "SetRegPath", "AddRoute",
                         "RemoveRoute", "RefreshAllRoutes", "RefreshRoute", "SetUnitSystem", "SetDatum",
                         "SetLLF", "SetBearingType", "SetActiveRoute", "SetGPSTrackingStatus",
                         "GPSTrackingUpdate", "UpdateRouteName", "SetRouteCheck", "GetGPSTrackingStatus",
                         "SetBackFocus", "Disconnect", "SetGPSStatus", "SetStatePlaneZone", "SetNavPackageType",
                         "SetProduct", "SetStdCtrlHeight", "SetStdMenuFontSize", "ShowDirectionView",
                         "ShowTurnView"};
  const char* signatures[] = {"s", "l l l l l l l l", "", "b", "l", "l", "", "l", "s", "s", "s", "s", "l", "s",
                              "", "l", "l s", "s*", "", "", "s", "b", "s", "l", "s", "s", "", ""};
  // The loop indexes both arrays by kMemberCount, so a differing count has to stop the test before
  // it.
  ASSERT_EQ(kMemberCount, std::size(names));
  for (size_t i = 0; i < kMemberCount; ++i) {
    // Ids follow the position without gaps, from ControlCookie at 1 to ShowTurnView at 28.
    // Inserting a member in the middle would renumber those after it and break clients that call
    // by id.
    EXPECT_EQ(kMembers[i].id, static_cast<DISPID>(i + 1));
    EXPECT_STREQ(kMembers[i].name, names[i]);
    EXPECT_EQ(Signature(kMembers[i].params), signatures[i]) << names[i];
    // The first member is the sole property. Its signature "s" is the type of its value.
    EXPECT_EQ(kMembers[i].property, i == 0);
  }
}

}  // namespace
