/*
 * Builds a complete CRouteLine straight from a host Route, without firing events. One RouteFacts
 * is computed from the route and the places, and the legs, their steps and the points are then
 * read from it in order. The values chosen here match what ReportContainer::Answer gives for the
 * corresponding events, such as zero distance and time for an uncalculated route, so the two stay
 * equal only while both are changed together.
 */
#include <host/report/direct_copy.h>

#include "route_facts.h"

namespace host::report {

namespace {

// Place ids count from 1: id 1 is places[0]. Id 0 and ids past the end give an empty name.
std::string PlaceName(const std::vector<Place>& places, LONG id) {
  return id >= 1 && static_cast<size_t>(id) <= places.size() ? places[static_cast<size_t>(id) - 1].name : std::string();
}

void SetMbr(pellastor::RouteMbr& to, const pellastor::RouteMbr& m) { to = m; }

}  // namespace

pellastor::CRouteLine CopyHostRoute(LONG key, const Route& route, const std::vector<Place>& places) {
  const RouteFacts facts(route, places);
  pellastor::CRouteLine line;
  line.m_nKey = key;
  line.m_strText = route.name.c_str();
  line.m_bDisplayed = route.displayed;
  line.m_fDistance = route.calculated ? route.result.km : 0.0;
  line.m_nTime = route.calculated ? route.result.seconds : 0;
  line.m_fBearing = facts.RouteBearing();
  line.m_nDateCreated = static_cast<LONG>(route.created);
  line.m_nDateLastModified = static_cast<LONG>(route.modified);
  line.m_bIsWaypointList = !route.calculated;
  SetMbr(line.m_mbr, facts.RouteMbr());
  for (int32_t l = 0; l < facts.legCount(); ++l) {
    pellastor::CRouteLeg leg;
    leg.m_strText = facts.LegText(l).c_str();
    // Leg keys count from 1 while l counts from 0, so the first leg has key 1.
    leg.m_nKey = l + 1;
    leg.m_nKVID = 0;
    leg.m_nRouteType = 6;
    leg.m_fDistance = facts.LegKm(l);
    leg.m_nTime = facts.LegSeconds(l);
    leg.m_fBearing = facts.LegBearing(l);
    const StepRange steps = facts.legSteps(l);
    // A leg starts where its first step does, so that step's elapsed values are the leg's offsets;
    // a leg without steps has no front() to read and gets 0.
    leg.m_nTimeFromStart = steps.empty() ? 0 : facts.step(steps.front()).elapsedSeconds;
    leg.m_fDistanceFromStart = steps.empty() ? 0.0 : facts.step(steps.front()).elapsedKm;
    SetMbr(leg.m_mbr, facts.LegMbr(l));
    for (int32_t s : steps) {
      const RouteStep& st = facts.step(s);
      pellastor::CItinEntry e;
      e.m_strName = st.name.c_str();
      e.m_nRoadType = static_cast<SHORT>(st.roadClass);
      e.m_nRoadTypeModifier = static_cast<SHORT>(st.roadKind);
      e.m_fDistance = st.km;
      e.m_nTime = st.seconds;
      e.m_nDirection = static_cast<SHORT>(st.heading);
      e.m_fBearing = facts.StepBearing(s);
      e.m_fHeadBearing = facts.StepHeadBearing(s);
      e.m_fTailBearing = facts.StepTailBearing(s);
      e.m_nPlaceID = facts.PlaceId(st.x, st.y);
      e.m_strPlaceName = PlaceName(places, e.m_nPlaceID).c_str();
      // Id 0 names no place, so the exit name is always empty.
      e.m_strExitName = PlaceName(places, 0).c_str();
      e.m_nStopIndex = l + 1;
      e.m_nTimeFromStart = st.elapsedSeconds;
      e.m_fDistanceFromStart = st.elapsedKm;
      SetMbr(e.m_mbr, facts.StepMbr(s));
      e.SetStartPoint(st.x, st.y);
      leg.m_itins.push_back(e);
    }
    // The leg is appended only once its entries are complete.
    line.m_legs.push_back(leg);
  }
  for (size_t i = 0; i < facts.points().size(); ++i) {
    const PointFacts& p = facts.points()[i];
    pellastor::CRoutePoint point;
    point.m_nX = p.x;
    point.m_nY = p.y;
    point.m_strText = p.stop ? p.stop->name.c_str() : "";
    point.m_strNote = p.stop ? p.stop->note.c_str() : "";
    point.m_nKey = p.key;
    point.m_nReferenceNumber = static_cast<LONG>(i + 1);
    point.m_nType = 0;
    point.m_nPlaceID = facts.PlaceId(p.x, p.y);
    // The stop bit is set for every point, the stay bit only when a stop exists with a stay above
    // 0.
    point.m_nAttribute = pellastor::kPointIsStop | (p.stop && p.stop->stay > 0 ? pellastor::kPointHasStay : 0);
    point.m_nDuration = p.stop ? p.stop->stay : 0;
    line.m_points.push_back(point);
  }
  return line;
}

}  // namespace host::report
