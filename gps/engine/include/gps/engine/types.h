// Shared types of the GPS receiver engine: protocol, make and status codes, result codes, and the
// records the engine hands out (waypoints, satellites, channels, the start record, the waypoint store).
#pragma once

#include <array>
#include <cstdint>

namespace gps {

// Engine result codes.
inline constexpr int kOk = 0;
inline constexpr int kNotHandled = -1;    // not handled, no byte now, a frame or report dropped
inline constexpr int kNoData = -2;        // no data
inline constexpr int kWriteFailed = -3;   // write failed
inline constexpr int kOpenFailed = -4;    // open failed, or a port kind outside the table
inline constexpr int kSettingsRefused = -5;  // serial settings refused; auto-detect on a non-serial port
inline constexpr int kTimeoutsRefused = -6;  // serial time-outs refused
inline constexpr int kDtrFailed = -7;        // DTR not raised

// Protocols (eGpsType).
enum eGpsType : int16_t {
  eNAV_NMEA183 = 0,
  eNAV_GRMN_BIN = 1,
  eNAV_ZODIAC_BIN = 2,
  eNAV_NAVCORE_BIN = 3,
  eNAV_LSI100 = 4,
  eNAV_TAIP = 5,
  eNAV_NPP = 6,
  eNAV_SIRF_BIN = 7,
  eNAV_VOSKARN_BIN = 8,
};
inline constexpr int kProtocolCount = 9;

// Receiver makes (eGpsMake). eGPS_DEVICES is their count; the dispatch table by make has more rows
// (kMakeCount) because replayed SiRF and 0xF1 receivers carry make values of their own.
enum eGpsMake : int16_t {
  eVANDRELL1 = 0,
  eZODIAC = 1,
  eGENERIC_NMEA = 2,
  eGARMIN_NMEA_WPT = 3,
  eGARMIN_NMEA = 4,
  eGARMIN_GARMIN = 5,
  eROCKWELL = 6,
  eTRIMBLE = 7,
  eMAGELLAN_NMEA_WPT = 8,
  eMAGELLAN_NMEA = 9,
  eEAGLE = 10,
  eBRUNTON = 11,
  eGPS_DEVICES = 12,
  // Makes past the device count of the make list: a SiRF binary receiver, an NMEA receiver that takes
  // no start position, and the 0xF1-frame receiver (no make leads to its protocol, 8).
  eSIRF = 12,
  eRADIOSHACK_NMEA = 13,
  eVOSKARN = 14,
};
inline constexpr int kMakeCount = 32;  // dispatch rows by make: 0..31

// Fix status (eStatus); the protocol handlers also store 4 and 5 for differential fixes.
enum eStatus : int32_t {
  eGPSSTATUS_NODEVICE = 0,
  eNO_FIX = 1,
  eFIX_2D = 2,
  eFIX_3D = 3,
};

// Port kinds (GpsPortKind).
enum GpsPortKind : uint8_t {
  kPortSerial = 1,
  kPortNamed = 2,
  kPortHidAck = 6,
  kPortHidSequenced = 7,
};

inline constexpr int kMaxWaypoints = 8050;
inline constexpr int kMaxSats = 32;
inline constexpr int kMaxChannels = 32;
inline constexpr int kMaxUsedInSolution = 12;
inline constexpr int kFrameSize = 1200;
inline constexpr int kRequestSize = 1200;
inline constexpr int kRawRingSize = 1300;
inline constexpr int kAlmanacEntries = 32;
inline constexpr int kAlmanacEntrySize = 26;

// One slot of the waypoint store. The name is 15 bytes and not terminated within the slot.
struct GpsWaypoint {
  char name[15];
  char comment[21];
  double latitude;
  double longitude;
  double time;
  uint32_t recordNumber;  // the record number some transfer protocols keep per slot
};

struct GpsSatView {
  int32_t prn;
  int32_t elevation;
  int32_t azimuth;
  int32_t snr;
};

// Per channel: the satellite and status the readings give, then the measurement data.
struct GpsChannel {
  int32_t prn;
  int32_t status;
  uint32_t measurementFlags;
  double pseudorange;
  double carrierPhase;
  double doppler;
};

struct GpsChannelPair {
  int32_t prn;
  int32_t status;
};

// The six-byte working area at the head of the start record, cleared at Start; the NMEA handler keeps
// its wake handshake there.
struct GpsInitWorkArea {
  uint32_t m_bWakeHandshake;  // only the low 32 bits are the flag
  uint16_t m_nWakeSentences;
};

// The start record that the GPS component builds and hands by value to Start.
struct GpsInitRecord {
  GpsInitWorkArea work;   // six bytes, cleared in the stored copy at Start
  uint8_t spare[2];
  int32_t protocol;       // eGpsType
  int32_t make;           // eGpsMake
  uint8_t comPort;
  char settings[52];      // "9600,8,N,1"; may fill all 52 bytes without a terminator
  int32_t reserved10;     // set to 10 by the component; not read
  double startLatitude;
  double startLongitude;
  int16_t day, month, year;
  int16_t hour, minute, second;
  uint8_t tail[32];       // copied with the rest, not read
};

// The waypoint store and its transfer fields, as CopyWaypointStore hands them out.
struct GpsWaypointStore {
  int32_t count;
  int32_t cursor;
  int32_t transferProgress;
  int32_t transferType;
  int32_t routeNumber;
  char routeName[51];
  std::array<GpsWaypoint, kMaxWaypoints> waypoints;
  int32_t transferCommand;
  int32_t transferOp;
  int32_t transferDone;
};

// The year of a start record in four digits: below 100 with the pivot 80 (00-79 -> 2000-2079,
// 80-99 -> 1980-1999); other values as given.
inline int32_t WidenYear(int32_t year) {
  if (year >= 0 && year < 80) return 2000 + year;
  if (year >= 80 && year < 100) return 1900 + year;
  return year;
}

}  // namespace gps
