// Field-by-field equality of two copies of a route, for the report tests' judge (a load through the
// events against the direct copy).
#pragma once

#include <gtest/gtest.h>

#include <pellastor/route_model.h>

namespace host_report_testing {

// Compares the four edges and the inverse flag with EXPECT, so one call reports each field that
// differs. A failure is located at a line in here; which box it was shows only in the caller's
// traces, and none means the route's own box.
inline void ExpectSameMbr(const pellastor::RouteMbr& a, const pellastor::RouteMbr& b) {
  EXPECT_EQ(a.nw_lat, b.nw_lat);
  EXPECT_EQ(a.nw_lon, b.nw_lon);
  EXPECT_EQ(a.se_lat, b.se_lat);
  EXPECT_EQ(a.se_lon, b.se_lon);
  EXPECT_EQ(a.inverse, b.inverse);
}

// Works from the outside in: the route's own fields, its legs with their itinerary entries, then
// its points. Field differences are gathered with EXPECT, while an unequal count returns at once,
// because the loops index both routes by the count of a. That return leaves only this function,
// and the caller carries on.
inline void ExpectSameRoute(const pellastor::CRouteLine& a, const pellastor::CRouteLine& b) {
  // STREQ compares the characters, not the pointers; a null string equals only another null, not
  // an empty one.
  EXPECT_STREQ(a.m_strText, b.m_strText);
  EXPECT_EQ(a.m_nKey, b.m_nKey);
  EXPECT_EQ(a.m_bDisplayed, b.m_bDisplayed);
  // EXPECT_EQ allows no tolerance, so distances and bearings must match exactly, not just closely.
  EXPECT_EQ(a.m_fDistance, b.m_fDistance);
  EXPECT_EQ(a.m_nTime, b.m_nTime);
  EXPECT_EQ(a.m_fBearing, b.m_fBearing);
  EXPECT_EQ(a.m_nDateCreated, b.m_nDateCreated);
  EXPECT_EQ(a.m_nDateLastModified, b.m_nDateLastModified);
  EXPECT_EQ(a.m_nCurrentPointIndex, b.m_nCurrentPointIndex);
  EXPECT_EQ(a.m_bIsWaypointList, b.m_bIsWaypointList);
  ExpectSameMbr(a.m_mbr, b.m_mbr);
  // With 2 legs against 3 the comparison stops here, and the points are not looked at.
  ASSERT_EQ(a.GetLegCount(), b.GetLegCount());
  for (int32_t l = 0; l < a.GetLegCount(); ++l) {
    const pellastor::CRouteLeg& x = *a.GetLeg(l);
    const pellastor::CRouteLeg& y = *b.GetLeg(l);
    // Traces nest and end with their iteration, so a difference in the fifth entry of the second
    // leg is reported with both "entry 4" and "leg 1".
    SCOPED_TRACE("leg " + std::to_string(l));
    EXPECT_STREQ(x.m_strText, y.m_strText);
    EXPECT_EQ(x.m_nKey, y.m_nKey);
    EXPECT_EQ(x.m_nKVID, y.m_nKVID);
    EXPECT_EQ(x.m_nRouteType, y.m_nRouteType);
    EXPECT_EQ(x.m_fDistance, y.m_fDistance);
    EXPECT_EQ(x.m_nTime, y.m_nTime);
    EXPECT_EQ(x.m_fBearing, y.m_fBearing);
    EXPECT_EQ(x.m_nTimeFromStart, y.m_nTimeFromStart);
    EXPECT_EQ(x.m_fDistanceFromStart, y.m_fDistanceFromStart);
    ExpectSameMbr(x.m_mbr, y.m_mbr);
    // A mismatch here also leaves the later legs and all points uncompared.
    ASSERT_EQ(x.GetItinCount(), y.GetItinCount());
    for (int32_t k = 0; k < x.GetItinCount(); ++k) {
      const pellastor::CItinEntry& e = *x.GetItin(k);
      const pellastor::CItinEntry& f = *y.GetItin(k);
      SCOPED_TRACE("entry " + std::to_string(k));
      EXPECT_STREQ(e.m_strName, f.m_strName);
      EXPECT_EQ(e.m_nRoadType, f.m_nRoadType);
      EXPECT_EQ(e.m_nRoadTypeModifier, f.m_nRoadTypeModifier);
      EXPECT_EQ(e.m_fDistance, f.m_fDistance);
      EXPECT_EQ(e.m_nTime, f.m_nTime);
      EXPECT_EQ(e.m_nDirection, f.m_nDirection);
      EXPECT_EQ(e.m_fHeadBearing, f.m_fHeadBearing);
      EXPECT_EQ(e.m_fTailBearing, f.m_fTailBearing);
      EXPECT_EQ(e.m_fBearing, f.m_fBearing);
      EXPECT_EQ(e.m_nCfcc, f.m_nCfcc);
      EXPECT_EQ(e.m_nPlaceID, f.m_nPlaceID);
      EXPECT_EQ(e.m_nExitID, f.m_nExitID);
      EXPECT_STREQ(e.m_strPlaceName, f.m_strPlaceName);
      EXPECT_STREQ(e.m_strExitName, f.m_strExitName);
      EXPECT_EQ(e.m_nStopIndex, f.m_nStopIndex);
      EXPECT_EQ(e.m_nTimeFromStart, f.m_nTimeFromStart);
      EXPECT_EQ(e.m_fDistanceFromStart, f.m_fDistanceFromStart);
      ExpectSameMbr(e.m_mbr, f.m_mbr);
      EXPECT_EQ(e.m_nStartX, f.m_nStartX);
      EXPECT_EQ(e.m_nStartY, f.m_nStartY);
    }
  }
  // Two routes without points pass, as the loop then has nothing to compare.
  ASSERT_EQ(a.GetPointCount(), b.GetPointCount());
  for (int32_t i = 0; i < a.GetPointCount(); ++i) {
    const pellastor::CRoutePoint& p = *a.GetPoint(i);
    const pellastor::CRoutePoint& q = *b.GetPoint(i);
    SCOPED_TRACE("point " + std::to_string(i));
    EXPECT_EQ(p.m_nX, q.m_nX);
    EXPECT_EQ(p.m_nY, q.m_nY);
    EXPECT_STREQ(p.m_strText, q.m_strText);
    EXPECT_STREQ(p.m_strNote, q.m_strNote);
    EXPECT_EQ(p.m_nKey, q.m_nKey);
    EXPECT_EQ(p.m_nReferenceNumber, q.m_nReferenceNumber);
    EXPECT_EQ(p.m_nType, q.m_nType);
    EXPECT_EQ(p.m_nPlaceID, q.m_nPlaceID);
    EXPECT_EQ(p.m_nExitID, q.m_nExitID);
    EXPECT_EQ(p.m_nAttribute, q.m_nAttribute);
    EXPECT_EQ(p.m_nDuration, q.m_nDuration);
    EXPECT_EQ(p.m_nDepartureTime, q.m_nDepartureTime);
  }
}

}  // namespace host_report_testing
