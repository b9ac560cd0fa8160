// The object's three outgoing event sources. Each fire calls every advised sink in advise order on the
// caller's thread, holding the sink for its call; results are not used and a failing sink does not stop
// the others (plat::ConnectionPoint::fire).
#include <gps/component/gps_system.h>

namespace gps::component {

void CGpsSystem::FireEvent(SHORT flag) {
  m_panMapEvents.fire<IQuorvel_GPS_PanMapEvent>([&](IQuorvel_GPS_PanMapEvent* s) { return s->AutoPanButtonDown(flag); });
}

void CGpsSystem::FireAutoPanButtonOn(SHORT flag) {
  m_panMapEvents.fire<IQuorvel_GPS_PanMapEvent>([&](IQuorvel_GPS_PanMapEvent* s) { return s->AutoPanButtonOn(flag); });
}

void CGpsSystem::FireGpsUpdate(LONG gpsId) {
  m_statusEvents.fire<IQuorvel_GPS_StatusEvent>([&](IQuorvel_GPS_StatusEvent* s) { return s->GpsUpdate(gpsId); });
}

void CGpsSystem::FireGpsStart(LONG gpsId, LONG flag) {
  m_statusEvents.fire<IQuorvel_GPS_StatusEvent>([&](IQuorvel_GPS_StatusEvent* s) { return s->GpsStart(gpsId, flag); });
}

void CGpsSystem::FireLogUpdate(LONG logId) {
  m_loggingEvents.fire<IQuorvel_GPS_LoggingEvent>([&](IQuorvel_GPS_LoggingEvent* s) { return s->LogUpdate(logId); });
}

void CGpsSystem::FireLogStart(LONG logId, LONG flag) {
  m_loggingEvents.fire<IQuorvel_GPS_LoggingEvent>([&](IQuorvel_GPS_LoggingEvent* s) { return s->LogStart(logId, flag); });
}

}  // namespace gps::component
