// The --make names and the protocols each make's receivers speak.
#include "gps_makes.h"

#include <gps/engine/types.h>

#include <ostream>

namespace host {

namespace {

const char* const kMakeNames[gps::eGPS_DEVICES] = {
    "vandrell", "zodiac",  "nmea",         "garmin-nmea-wpt", "garmin-nmea", "garmin",
    "rockwell", "trimble", "magellan-wpt", "magellan",        "eagle",       "brunton",
};

constexpr uint32_t Bit(int make) { return 1u << make; }

// The makes whose receivers speak each protocol, by the engine's protocol index: a make's native
// protocol, and the protocol's default make (an Eagle speaks NMEA and LSI100). The SiRF and protocol 8
// receivers carry makes of their own, outside the list.
const uint32_t kMakesByProtocol[gps::kProtocolCount] = {
    Bit(gps::eVANDRELL1) | Bit(gps::eGENERIC_NMEA) | Bit(gps::eGARMIN_NMEA_WPT) | Bit(gps::eGARMIN_NMEA) |
        Bit(gps::eMAGELLAN_NMEA_WPT) | Bit(gps::eMAGELLAN_NMEA) | Bit(gps::eEAGLE),  // NMEA 0183
    Bit(gps::eGARMIN_GARMIN),                                                        // Garmin binary
    Bit(gps::eZODIAC),                                                               // Zodiac
    Bit(gps::eROCKWELL),                                                             // NavCore
    Bit(gps::eEAGLE),                                                                // LSI100
    Bit(gps::eTRIMBLE),                                                              // TAIP
    Bit(gps::eBRUNTON),                                                              // NPP
    0,                                                                               // SiRF
    0,                                                                               // protocol 8
};

std::string NameOf(int make) {
  return std::string(kMakeNames[make]) + " (" + std::to_string(make) + ")";
}

// The make of a short name or number; −1 when neither.
int ParseMake(const std::string& text) {
  for (int m = 0; m < gps::eGPS_DEVICES; ++m)
    if (text == kMakeNames[m]) return m;
  if (text.empty() || text.size() > 2) return -1;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v < gps::eGPS_DEVICES ? v : -1;
}

}  // namespace

std::string GpsMakeNames() {
  std::string s;
  for (int m = 0; m < gps::eGPS_DEVICES; ++m) s += (m ? ", " : "") + NameOf(m);
  return s;
}

int ResolveGpsMake(const std::string& text, int protocol, const char* protocolName, const char* command, int16_t* make,
                   std::ostream& err) {
  const int m = ParseMake(text);
  if (m < 0) {
    err << command << ": unknown make \"" << text << "\" (" << GpsMakeNames() << ")\n";
    return 2;
  }
  if (protocol >= 0 && protocol < gps::kProtocolCount && !(kMakesByProtocol[protocol] & Bit(m))) {
    std::string takes;
    for (int other = 0; other < gps::eGPS_DEVICES; ++other)
      if (kMakesByProtocol[protocol] & Bit(other)) takes += (takes.empty() ? "" : ", ") + NameOf(other);
    err << command << ": no " << kMakeNames[m] << " receiver speaks " << protocolName << " ("
        << (takes.empty() ? std::string("it takes no --make") : "it takes " + takes) << ")\n";
    return 2;
  }
  *make = static_cast<int16_t>(m);
  return 0;
}

}  // namespace host
