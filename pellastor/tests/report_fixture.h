// Fixtures of the report's tests: a firing owner with the test container advised on it, and the golden
// route (two legs of two and one entries, three points) with every field given.
#pragma once

#include "model_container.h"

#include <pellastor/event_firer.h>
#include <pellastor/route_model.h>

#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>

#include <gtest/gtest.h>

namespace pellastor::testing {

// What the control will be: a COM object with the event point, firing through its CReportEventFirer.
class FiringOwner : public plat::ComObjectRoot, public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(FiringOwner)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()
  CReportEventFirer firer{this};
};

// An owner and a container, advised; released at the end of the test.
struct Wired {
  Wired() {
    plat::CreateObject(&owner);
    plat::CreateObject(&container);
    DWORD cookie = 0;
    EXPECT_EQ(plat::com_advise(owner->GetControllingUnknown(), container->GetControllingUnknown(),
                               pellastor_tlb::DIID__DPellastorEvents, &cookie),
              S_OK);
  }
  ~Wired() {
    owner->firer.point().UnadviseAll();
    owner->Release();
    container->Release();
  }
  Wired(const Wired&) = delete;
  Wired& operator=(const Wired&) = delete;
  plat::ComObject<FiringOwner>* owner = nullptr;
  plat::ComObject<ModelContainer>* container = nullptr;
};

inline CItinEntry MakeEntry(const char* name, double km, LONG seconds, double head, double tail, LONG placeId) {
  CItinEntry e;
  e.m_strName = name;
  e.m_nRoadType = 3;
  e.m_nRoadTypeModifier = 1;
  e.m_fDistance = km;
  e.m_nTime = seconds;
  e.m_nDirection = 5;
  e.m_fHeadBearing = head;
  e.m_fTailBearing = tail;
  e.m_fBearing = (head + tail) / 2;
  e.m_nCfcc = 4100;
  e.m_nPlaceID = placeId;
  e.m_nExitID = 0;
  e.m_nStopIndex = 1;
  e.SetMBR(0x6B000000, 0x7F000000, 0x6B100000, 0x7F100000, false);
  e.SetStartPoint(0x7F000000 + static_cast<uint32_t>(placeId), 0x6B000000);
  return e;
}

inline CRoutePoint MakePoint(const char* text, LONG key, LONG attribute, LONG duration) {
  CRoutePoint p;
  p.m_nX = 0x7F000000 + static_cast<uint32_t>(key);
  p.m_nY = 0x6B000000;
  p.m_strText = text;
  p.m_strNote = CString("note of ") + text;
  p.m_nKey = key;
  p.m_nReferenceNumber = key * 10;
  p.m_nType = 0;
  p.m_nPlaceID = key + 100;
  p.m_nAttribute = attribute;
  p.m_nDuration = duration;
  return p;
}

// Route 7: "Trip", leg keys 1 and 2; leg 0 has entries A (2 km, 120 s) and B (3 km, 180 s), leg 1 has C
// (4 km, 240 s); points Start, Middle (a stop with a 600 s stay) and End.
inline CRouteLine GoldenRoute() {
  CRouteLine r;
  r.m_strText = "Trip";
  r.m_nKey = 7;
  r.m_bDisplayed = true;
  r.m_fDistance = 9.0;
  r.m_nTime = 540;
  r.m_fBearing = 90.0;
  r.m_nDateCreated = 1'000'000;
  r.m_nDateLastModified = 1'000'500;
  r.SetMBR(0x6B000000, 0x7F000000, 0x6B200000, 0x7F200000, false);
  CRouteLeg a;
  a.m_strText = "Start to Middle";
  a.m_nKey = 1;
  a.m_nRouteType = 4;
  a.m_fDistance = 5.0;
  a.m_nTime = 300;
  a.m_itins = {MakeEntry("A Street", 2.0, 120, 0.0, 10.0, 1), MakeEntry("B Road", 3.0, 180, 100.0, 90.0, 2)};
  CRouteLeg b;
  b.m_strText = "Middle to End";
  b.m_nKey = 2;
  b.m_nRouteType = 4;
  b.m_fDistance = 4.0;
  b.m_nTime = 240;
  b.m_nTimeFromStart = 300;
  b.m_fDistanceFromStart = 5.0;
  b.m_itins = {MakeEntry("C Lane", 4.0, 240, 180.0, 170.0, 3)};
  r.m_legs = {a, b};
  r.m_points = {MakePoint("Start", 11, kPointIsStop, 0), MakePoint("Middle", 12, kPointIsStop | kPointHasStay, 600),
                MakePoint("End", 13, kPointIsStop, 0)};
  return r;
}

}  // namespace pellastor::testing
