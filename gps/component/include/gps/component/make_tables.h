// The receiver make tables: the protocol a make speaks, the make a detected protocol stands for, and
// whether a make takes a start position and time.
//
// The first two are not inverses: make 10 (eEAGLE) speaks NMEA (0) while protocol 4 (LSI100) stands for
// make 10, and no make leads to protocol 8 (make 14, eVOSKARN, speaks NMEA here). Values outside the
// tables (any int) get the "any other" row.
#pragma once

#include <cstdint>

namespace gps::component {

int32_t ProtocolForMake(int32_t make);
int32_t MakeForProtocol(int32_t protocol);
bool MakeTakesStartPosition(int32_t make);

}  // namespace gps::component
