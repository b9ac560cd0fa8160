// The --make names and the protocols each make's receivers speak.
#include "gps_makes.h"

#include <gps/engine/types.h>

#include <ostream>

namespace host {

namespace {

const char* const kMakeNames[gps::eGPS_DEVICES] = {
    "vandrell", "zodiac",       "nmea",     "garmin-nmea-wpt", "garmin-nmea", "garmin",
    "rockwell", "trimble",      "magellan-wpt", "magellan",    "eagle",       "brunton",
};

// The makes whose receivers speak each protocol, by the engine's protocol index: a make's native
// protocol, and the protocol's default make (an Eagle speaks NMEA and LSI100). The SiRF and protocol 8
// receivers carry makes of their own, outside the list.
const int16_t kNmeaMakes[] = {gps::eVANDRELL1,   gps::eGENERIC_NMEA,       gps::eGARMIN_NMEA_WPT, gps::eGARMIN_NMEA,
                              gps::eMAGELLAN_NMEA_WPT, gps::eMAGELLAN_NMEA, gps::eEAGLE};
const int16_t kGarminMakes[] = {gps::eGARMIN_GARMIN};
const int16_t kZodiacMakes[] = {gps::eZODIAC};
const int16_t kNavCoreMakes[] = {gps::eROCKWELL};
const int16_t kLsiMakes[] = {gps::eEAGLE};
const int16_t kTaipMakes[] = {gps::eTRIMBLE};
const int16_t kNppMakes[] = {gps::eBRUNTON};

struct MakeSet {
  const int16_t* makes;
  size_t count;
};

template <size_t N>
constexpr MakeSet SetOf(const int16_t (&a)[N]) {
  return {a, N};
}

const MakeSet kByProtocol[gps::kProtocolCount] = {
    SetOf(kNmeaMakes), SetOf(kGarminMakes), SetOf(kZodiacMakes), SetOf(kNavCoreMakes), SetOf(kLsiMakes),
    SetOf(kTaipMakes), SetOf(kNppMakes),    {nullptr, 0},        {nullptr, 0},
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
  if (protocol >= 0 && protocol < gps::kProtocolCount) {
    const MakeSet& set = kByProtocol[protocol];
    std::string takes;
    for (size_t i = 0; i < set.count; ++i) {
      if (set.makes[i] == m) {
        *make = static_cast<int16_t>(m);
        return 0;
      }
      takes += (i ? ", " : "") + NameOf(set.makes[i]);
    }
    err << command << ": no " << kMakeNames[m] << " receiver speaks " << protocolName << " ("
        << (takes.empty() ? std::string("it takes no --make") : "it takes " + takes) << ")\n";
    return 2;
  }
  *make = static_cast<int16_t>(m);
  return 0;
}

}  // namespace host
