// The GPS type library's enumerations and records.
//
// eGpsType, eGpsMake and eStatus are the receiver engine's own (one set of values): the type library
// takes them from gps/engine/types.h.
#pragma once

#include <gps/engine/types.h>

#include <plat/base/wintypes.h>
#include <plat/com/bstr.h>

#include <cstddef>
#include <cstdint>

using gps::eGpsMake;
using gps::eGpsType;
using gps::eStatus;

// Start flags of Start2/StartEx2.
enum eInitFlags : int32_t {
  eSPLIT_SCREEN = 1,
  eNO_AUTO_LOG = 2,
};

// Transfer kinds.
enum eWpts : int32_t {
  eDOWNLOAD_WAYPOINTS = 1,
  eDOWNLOAD_ROUTE = 2,
  eUPLOAD_WAYPOINTS = 3,
  eUPLOAD_ROUTE = 4,
  eUPLOAD_TRACK = 5,
  eDOWNLOAD_TRACK = 6,
  eUPLOAD_STREET_PILOT_ROUTE = 7,
};

// Transfer directions a receiver make supports (device list "Flags").
enum GPS_DEVICE_FLAGS : int32_t {
  GPS_WAYPOINT_UP = 1,
  GPS_WAYPOINT_DOWN = 2,
  GPS_ROUTE_UP = 4,
  GPS_ROUTE_DOWN = 8,
  GPS_TRACK_UP = 16,
  GPS_TRACK_DOWN = 32,
};

// One device-list entry as the programming interface hands it out (texts are new BSTRs).
struct GPS_Device {
  BSTR name;
  LONG make;
  BSTR settings;
  LONG flags;
  BSTR instructions;
  LONG waypointmax;
  LONG comport;
};

// The user-interface state shared by the GPS object and its control by pointer. Texts are Windows-1252,
// NUL-terminated within their arrays; numbers are signed 32-bit.
struct ControlState {
  int32_t StructureSize;
  int32_t SelectedSubtab;
  int32_t SelectedSettingsSubTab;
  int32_t AutoDetectGPS;
  int32_t AutoRotateSupport;
  int32_t AutoRotateMap;
  int32_t AutoPanSupport;
  int32_t AutoDisableGPSPanning;
  int32_t AutoGPSPanButton;
  int32_t EnableStationaryLogging;
  int32_t AveragingSupport;
  int32_t AutoStart;
  int32_t AutoLogging;
  int32_t SelectedDevice;
  int32_t SelectedPort;
  char DeviceSettings[50];
  int32_t HoldSelectedDevice;
  int32_t HoldSelectedPort;
  char HoldDeviceSettings[50];
  char LocationCoord1[50];
  char LocationCoord2[50];
  char HoldLocationCoord1[50];
  char HoldLocationCoord2[50];
  int32_t UseCurrentSystemDateTime;
  int32_t Zone;
  int32_t DST;
  char Date[20];
  char Time[20];
  int32_t HoldUseCurrentSystemDateTime;
  int32_t HoldZone;
  int32_t HoldDST;
  char HoldDate[20];
  char HoldTime[20];
  int32_t SelectedStatusSubTab;
  char LogFile[300];
  int32_t LogSpeed;
  int32_t AutoRecLog;
  char PointLabel[50];
  int32_t ListSortColumn;
  int32_t ListSortToggle;
  int32_t PickActivated;
  int32_t AutoSplitMapSupport;
  int32_t AutoSplitMapMode;
  int32_t AutoSplitMapView;
  int32_t AutoSplitMapDisplayed;
};
static_assert(sizeof(ControlState) == 868, "ControlState is the 868-byte record the control shares");
static_assert(offsetof(ControlState, AutoSplitMapDisplayed) == 864);
