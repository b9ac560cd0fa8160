/*
 * Translates between receiver makes and protocols, and tells which makes take a start position.
 * SettleDevice uses the two mappings together to correct a detected make that does not fit the
 * detected protocol.
 */
#include <gps/component/make_tables.h>

#include <gps/engine/types.h>

namespace gps::component {

int32_t ProtocolForMake(int32_t make) {
  switch (make) {
    case eZODIAC: return eNAV_ZODIAC_BIN;
    case eGARMIN_GARMIN: return eNAV_GRMN_BIN;
    case eROCKWELL: return eNAV_NAVCORE_BIN;
    case eTRIMBLE: return eNAV_TAIP;
    case eBRUNTON: return eNAV_NPP;
    case eSIRF: return eNAV_SIRF_BIN;
    // Several makes share this answer, so the way back loses the make: eMAGELLAN_NMEA gives
    // eNAV_NMEA183, which MakeForProtocol turns into eGENERIC_NMEA.
    default: return eNAV_NMEA183;
  }
}

int32_t MakeForProtocol(int32_t protocol) {
  switch (protocol) {
    case eNAV_GRMN_BIN: return eGARMIN_GARMIN;
    case eNAV_ZODIAC_BIN: return eZODIAC;
    case eNAV_NAVCORE_BIN: return eROCKWELL;
    case eNAV_LSI100: return eEAGLE;
    case eNAV_TAIP: return eTRIMBLE;
    case eNAV_NPP: return eBRUNTON;
    case eNAV_SIRF_BIN: return eSIRF;
    default: return eGENERIC_NMEA;
  }
}

bool MakeTakesStartPosition(int32_t make) {
  switch (make) {
    case eGENERIC_NMEA:
    case eGARMIN_NMEA_WPT:
    case eGARMIN_NMEA:
    case eGARMIN_GARMIN:
    case eMAGELLAN_NMEA_WPT:
    case eMAGELLAN_NMEA:
    case eEAGLE:
    case eBRUNTON:
    case eRADIOSHACK_NMEA:
      return false;
    default:
      // An unlisted make counts as taking one.
      return true;
  }
}

}  // namespace gps::component
