// NMEA 0183: the Magellan waypoint, route and track transfer (make 8).
#include <gps/engine/nmea.h>

#include <gps/engine/device.h>

namespace gps {

int MagellanHandleSentence(CGpsDevice&, int, const char*) { return 0; }

int MagellanServiceTransfer(CGpsDevice&) { return -1; }

}  // namespace gps
