// NMEA 0183 sentences as a receiver sends them: "$", the body, "*", the XOR of the body's bytes as two
// upper-case hexadecimal digits, CR LF. The talker is "GP"; times are UTC with hundredths ("hhmmss.00"),
// positions "ddmm.mmmmm" and "dddmm.mmmmm" (1e-5 minute: 1.9 cm of latitude) with their hemisphere.
// The satellite sentences (GSA, GSV) describe one fixed view of eight satellites, 3-D fix.
#pragma once

#include <cstdint>
#include <string>

namespace gps_sample {

// One second of a receiver's solution.
struct NmeaFix {
  uint32_t time = 0;        // seconds since 1970-01-01 00:00 UTC
  double lat = 0, lon = 0;  // degrees (WGS 84), north and east positive
  double knots = 0;         // speed over ground
  double heading = 0;       // track made good, degrees clockwise from true north
  double altitude = 0;      // metres above mean sea level
};

// "ddmm.mmmmm,N" (degree_digits 2) or "dddmm.mmmmm,E" (3): the absolute value rounded to 1e-5 minute,
// then the `positive` or `negative` hemisphere letter.
std::string NmeaCoordinate(double degrees, int degree_digits, char positive, char negative);
// "$" + body + "*" + checksum + CR LF.
std::string NmeaSentence(const std::string& body);

// The sentences of one fix, each complete with checksum and CR LF.
std::string NmeaGga(const NmeaFix& fix);  // position, fix quality 1, 8 satellites, HDOP 0.9, altitude
std::string NmeaGsa();                    // automatic 3-D fix, the satellites used, PDOP/HDOP/VDOP
std::string NmeaGsv();                    // the satellites in view: two sentences
std::string NmeaRmc(const NmeaFix& fix);  // status A, position, speed (knots), track, date
std::string NmeaVtg(const NmeaFix& fix);  // track (true), speed in knots and km/h

}  // namespace gps_sample
