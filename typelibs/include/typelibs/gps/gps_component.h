// The GPS component's class and interfaces: the programming interface, the three event interfaces, the
// RINEX logging interface, and the interfaces between the component and its control.
//
// Every GUID here except the control's CLSID (and the two status interfaces of gps_status.h) was
// assigned by this project.
#pragma once

#include <typelibs/gps/gps_status.h>
#include <typelibs/gps/gps_types.h>

#include <plat/com/bstr.h>
#include <plat/com/guid.h>
#include <plat/com/safearray.h>
#include <plat/com/unknown.h>
#include <plat/com/variant.h>

inline constexpr CLSID CLSID_QuorvelGps = {0x3819A3B6, 0x8364, 0x4C65, {0x86, 0x94, 0x5D, 0x08, 0x65, 0xE5, 0x7E, 0x97}};
inline constexpr CLSID CLSID_QuorvelGpsControl = {0x4DAB3B7E, 0x6300, 0x423E, {0x86, 0x66, 0x2D, 0xA0, 0xB7, 0x6C, 0xB7, 0x6D}};
inline constexpr char kGpsProgId[] = "Quorvel.TB2003.GPS.1";
inline constexpr char kGpsIndependentProgId[] = "Quorvel.TB2003.GPS";

inline constexpr IID IID_IQuorvel_GPS_System = {0xF597B691, 0x5D80, 0x4E27, {0xA1, 0x21, 0xC1, 0x30, 0xD0, 0xD7, 0x6B, 0xC1}};
inline constexpr IID IID_IQuorvel_GPS_System2 = {0x8556FD1F, 0xDDB9, 0x47C8, {0x93, 0x5B, 0xF1, 0x6C, 0x94, 0x58, 0x98, 0xE5}};
inline constexpr IID IID_IQuorvel_GPS_Display = {0x665A8ADE, 0xD044, 0x4F58, {0xA4, 0x7F, 0xDC, 0x11, 0x90, 0x93, 0x41, 0x87}};
inline constexpr IID IID_IQuorvel_GPS_Display2 = {0xE210EFED, 0x0B28, 0x4646, {0xA2, 0x03, 0x24, 0xB3, 0x6B, 0x56, 0x34, 0x10}};
inline constexpr IID IID_IQuorvel_GPS_PanMap = {0x8CC030A8, 0xF3DE, 0x4AF4, {0x95, 0xB7, 0xCE, 0x51, 0x05, 0x2F, 0x67, 0x33}};
inline constexpr IID IID_IQuorvel_GPS_RinexLog = {0xFD3CFF58, 0x4479, 0x4B1A, {0xBE, 0x73, 0x98, 0x0E, 0xAF, 0x8B, 0xA9, 0x85}};
inline constexpr IID IID_IQuorvel_GPS_Logging = {0xC1C8FBFC, 0x1192, 0x451C, {0x8C, 0x27, 0x93, 0xFB, 0x33, 0x26, 0x8A, 0x5B}};
inline constexpr IID IID_IQuorvel_GPS_Average = {0x8DCB661B, 0xC208, 0x474F, {0xB8, 0x12, 0x4C, 0x3E, 0x69, 0xE4, 0x59, 0x69}};
inline constexpr IID IID_IQuorvel_GPS_Waypoints = {0x00BE1901, 0x468C, 0x4ACC, {0x99, 0x69, 0xB2, 0xEB, 0xEF, 0xAD, 0xDE, 0xD2}};
inline constexpr IID IID_IQuorvel_GPS_AutoPan = {0xE0B250AD, 0x25B3, 0x4A5C, {0xA3, 0x17, 0xE0, 0x5E, 0x07, 0x1F, 0x40, 0x99}};
inline constexpr IID IID_IQuorvel_GPS_Device = {0xCA65A5B7, 0x4CC4, 0x498A, {0xB9, 0x59, 0xAD, 0x8D, 0xD3, 0xC6, 0xB5, 0x90}};
inline constexpr IID IID_IQuorvel_GPS_Settings = {0xF0793C7F, 0xCD2C, 0x497C, {0x88, 0xFA, 0x6C, 0x94, 0x94, 0x36, 0xB5, 0xFB}};
inline constexpr IID IID_IQuorvel_GPS_StatusEvent = {0x36DD6645, 0xBDA2, 0x47D8, {0x9A, 0xBD, 0x14, 0x7E, 0xDF, 0x1E, 0x3A, 0x5B}};
inline constexpr IID IID_IQuorvel_GPS_LoggingEvent = {0x6EAFBB32, 0xD9C2, 0x4B81, {0xB0, 0x37, 0xA2, 0x9A, 0x06, 0x8E, 0xB6, 0xE9}};
inline constexpr IID IID_IQuorvel_GPS_PanMapEvent = {0xD76E7E31, 0xDD02, 0x448A, {0xB6, 0x0A, 0x8A, 0x1A, 0xBA, 0x49, 0x55, 0xB6}};
inline constexpr IID IID_IQuorvel_GPS_Component = {0xCCC577C9, 0x5574, 0x4DAD, {0x9B, 0x04, 0x72, 0x25, 0xF7, 0x6E, 0xC8, 0xBD}};
inline constexpr IID IID_IQuorvel_GPS_Component2 = {0x91817DAE, 0x923A, 0x42A7, {0x8C, 0xBF, 0x32, 0x6F, 0xF5, 0x6A, 0x13, 0x63}};
inline constexpr IID IID_IQuorvel_GPS_Control = {0x50FC69B4, 0x47DA, 0x427F, {0xA0, 0x6B, 0x42, 0xB0, 0xB9, 0x66, 0xED, 0x3D}};
inline constexpr IID IID_IQuorvel_GPS_Control2 = {0xBFC1D819, 0x1483, 0x473A, {0x86, 0x94, 0xC6, 0x92, 0x07, 0x4B, 0xF3, 0xC0}};

// The programming interface. Every method with an out pointer answers E_POINTER for a null one and
// writes nothing; gpsId is the receiver id (the component drives receiver 1).
struct IQuorvel_GPS_System : IUnknown {
  virtual HRESULT RunGPSThread() = 0;                                                       // 3
  virtual HRESULT EndGPSThread() = 0;                                                       // 4
  virtual HRESULT SetAutoDetect(SHORT flag) = 0;                                            // 5
  virtual HRESULT GetAutoDetect(LONG* retFlag) = 0;                                         // 6
  virtual HRESULT IsValidId(LONG gpsId, LONG* retFlag) = 0;                                 // 7
  virtual HRESULT Initialize(LONG gpsId, BSTR name, SHORT gpsType, SHORT portType, LONG* retFlag) = 0;  // 8
  virtual HRESULT Start(LONG gpsId, LONG evtime, LONG* retFlag) = 0;                        // 9
  virtual HRESULT StartEx(LONG gpsId, LONG evtime, INT type, INT make, INT port, BSTR settings, double lat,
                          double lon, DATE date, LONG* retFlag) = 0;                        // 10
  virtual HRESULT Stop(LONG gpsId) = 0;                                                     // 11
  virtual HRESULT StopEx(LONG gpsId) = 0;                                                   // 12
  virtual HRESULT Pause(LONG gpsId) = 0;                                                    // 13
  virtual HRESULT Resume(LONG gpsId) = 0;                                                   // 14
  virtual HRESULT Reset(LONG gpsId) = 0;                                                    // 15
  virtual HRESULT GetLastError(LONG gpsId, INT* error) = 0;                                 // 16
  virtual HRESULT ChkConnection(LONG gpsId, LONG* retFlag) = 0;                             // 17
  virtual HRESULT SetTimeOut(LONG gpsId, SHORT timeout) = 0;                                // 18
  virtual HRESULT SetUpdateRate(LONG gpsId, SHORT rate, SHORT type) = 0;                    // 19
  virtual HRESULT SetPosSmoothing(LONG gpsId, LONG track, LONG pinning, LONG alt) = 0;      // 20
  virtual HRESULT SetInitStruct(LONG gpsId, INT type, INT make, INT port, BSTR settings, double lat,
                                double lon) = 0;                                            // 21
};
struct IQuorvel_GPS_System2 : IUnknown {
  virtual HRESULT Start2(LONG gpsId, LONG evtime, LONG initFlags, LONG* retFlag) = 0;       // 3
  virtual HRESULT StartEx2(LONG gpsId, LONG evtime, INT type, INT make, INT port, BSTR settings, double lat,
                           double lon, DATE date, LONG initFlags, LONG* retFlag) = 0;       // 4
};
struct IQuorvel_GPS_Display : IUnknown {
  virtual HRESULT SetDisplayPosition(LONG gpsId, SHORT flag) = 0;                           // 3
  virtual HRESULT GetDisplayPosition(LONG gpsId, SHORT* flag) = 0;                          // 4
};
struct IQuorvel_GPS_Display2 : IUnknown {
  virtual HRESULT Clear(LONG gpsId, SHORT* retFlag) = 0;                                    // 3
  virtual HRESULT SetRotate(LONG gpsId, SHORT flag) = 0;                                    // 4
  virtual HRESULT GetRotate(LONG gpsId, SHORT* flag) = 0;                                   // 5
  virtual HRESULT SetAutoPanDisable(LONG gpsId, SHORT flag) = 0;                            // 6
  virtual HRESULT GetAutoPanDisable(LONG gpsId, SHORT* flag) = 0;                           // 7
};
struct IQuorvel_GPS_PanMap : IUnknown {
  virtual HRESULT AutoPanButtonDown(SHORT flag) = 0;                                        // 3
};
struct IQuorvel_GPS_Logging : IUnknown {
  virtual HRESULT RecordLog(LONG logId, BSTR name, LONG append, LONG* retFlag) = 0;         // 3
  virtual HRESULT PlayLog(LONG logId, BSTR name, LONG evtime, LONG* retFlag) = 0;           // 4
  virtual HRESULT StopLog(LONG logId) = 0;                                                  // 5
  virtual HRESULT PauseLog(LONG logId) = 0;                                                 // 6
  virtual HRESULT SetLogSpeed(LONG logId, LONG speed, LONG* oldSpeed) = 0;                  // 7
  virtual HRESULT IsPlaying(LONG logId, LONG* retFlag) = 0;                                 // 8
  virtual HRESULT IsRecording(LONG logId, LONG* retFlag) = 0;                               // 9
  virtual HRESULT IsPaused(LONG logId, LONG* retFlag) = 0;                                  // 10
  virtual HRESULT NumLogReadings(LONG logId, BSTR name, LONG* readings) = 0;                // 11
  virtual HRESULT GetLogFileIndex(LONG logId, LONG* index) = 0;                             // 12
  virtual HRESULT SetLogFileIndex(LONG logId, LONG index) = 0;                              // 13
  virtual HRESULT CopyFileToLogDir(BSTR fileName, LONG* retFlag) = 0;                       // 14
};
// Opening a track log as points of the averaging layer; the averaging itself runs through
// IQuorvel_GPS_Component2. The other slots answer without writing: AverageSelectedData S_OK,
// GetAveragedPointCount and IsAveragedPoint E_POINTER for a null out-pointer else S_OK, UndoData S_OK.
// IsAveragedPoint names the point by its position (degrees), as AverageSelectedData gives one.
struct IQuorvel_GPS_Average : IUnknown {
  virtual HRESULT LoadData(BSTR path, SHORT* result) = 0;                                   // 3
  virtual HRESULT AverageSelectedData(double* lat, double* lon, double* elev, VARIANT_BOOL* retFlag) = 0;  // 4
  virtual HRESULT GetAveragedPointCount(SHORT* count) = 0;                                  // 5
  virtual HRESULT IsAveragedPoint(double lat, double lon, SHORT* result) = 0;               // 6
  virtual HRESULT UndoData() = 0;                                                           // 7
};
// The receiver's waypoint store and the transfers to and from the receiver. SendToDevice and
// GetFromDevice block the caller for the whole transfer (type: eWpts; retFlag 1 when it completed); while
// one runs, another answers retFlag 0 at once.
struct IQuorvel_GPS_Waypoints : IUnknown {
  virtual HRESULT SendToDevice(LONG gpsId, LONG type, BSTR name, LONG route, LONG startPt, LONG* retFlag) = 0;   // 3
  virtual HRESULT GetFromDevice(LONG gpsId, LONG type, BSTR name, LONG route, LONG startPt, LONG* retFlag) = 0;  // 4
  virtual HRESULT GetWaypointCount(LONG gpsId, LONG* count) = 0;                                                  // 5
  virtual HRESULT AddWaypoint(LONG gpsId, double lat, double lon, BSTR name, BSTR comment, SHORT symbol,
                              LONG* retFlag) = 0;                                                                  // 6
  virtual HRESULT GetNextWaypoint(LONG gpsId, double* lat, double* lon, double* time, BSTR* name, BSTR* comment,
                                  SHORT* symbol, LONG* retFlag) = 0;                                               // 7
  virtual HRESULT ClearWaypoints(LONG gpsId) = 0;                                                                 // 8
  virtual HRESULT RestartWaypoints(LONG gpsId) = 0;                                                               // 9
  virtual HRESULT IsWaypointSupported(LONG gpsId, LONG* retFlag) = 0;                                             // 10
  virtual HRESULT WptDisconnectType(LONG gpsId, LONG* retFlag) = 0;                                               // 11
};
struct IQuorvel_GPS_AutoPan : IUnknown {
  virtual HRESULT IsAutoPanOn(VARIANT_BOOL* on) = 0;                                        // 3
  virtual HRESULT AutoPanTolerance(SHORT* tolerance) = 0;                                   // 4
};
struct IQuorvel_GPS_Device : IUnknown {
  // The array (one dimension of GPS_Device, lower bound 0) is redimensioned to the list and filled.
  virtual HRESULT GetDeviceList(SAFEARRAY** devices) = 0;                                   // 3
  virtual HRESULT SaveDevice(GPS_Device device) = 0;                                        // 4
  virtual HRESULT GetDevice(LONG make, GPS_Device* device) = 0;                             // 5
  virtual HRESULT GetSelectedDevice(GPS_Device* device) = 0;                                // 6
  virtual HRESULT GetSelectedDeviceMake(LONG* make) = 0;                                    // 7
};
struct IQuorvel_GPS_Settings : IUnknown {
  virtual HRESULT GetType(LONG gpsId, INT* type) = 0;                                       // 3
  virtual HRESULT GetMake(LONG gpsId, INT* make) = 0;                                       // 4
  virtual HRESULT GetSubMake(LONG gpsId, INT* subMake) = 0;                                 // 5
  virtual HRESULT GetComPort(LONG gpsId, INT* port) = 0;                                    // 6
  virtual HRESULT GetInitString(LONG gpsId, BSTR* text) = 0;                                // 7
  virtual HRESULT GetPacket(LONG gpsId, BSTR* text) = 0;                                    // 8
  virtual HRESULT GetRawPacket(LONG gpsId, BSTR* text) = 0;                                 // 9
};
// What the control asks of its component: 1 the device list (VT_BYREF), 2 the exchange wizard, 3 toggle
// the split map, 5 start (param1 -1) or stop the split map. *result is VT_EMPTY first; always S_OK.
struct IQuorvel_GPS_Component : IUnknown {
  virtual HRESULT GPS_Component_Message(LONG message, VARIANT param1, VARIANT param2, VARIANT* result) = 0;  // 3
};
// The averaging commands of the Average pane: codes 1-15 (data: an out count for 3, else unused); the
// undo and redo tips into a wide buffer of bufferSize characters (at most bufferSize - 1 and a
// terminator). Always S_OK.
struct IQuorvel_GPS_Component2 : IUnknown {
  virtual HRESULT GPS_Component2_Message(LONG /*message*/, LONG* /*data*/) { return E_NOTIMPL; }        // 3
  virtual HRESULT GPS_Component2_GetUndoTip(SHORT* /*buffer*/, LONG /*bufferSize*/) { return E_NOTIMPL; }  // 4
  virtual HRESULT GPS_Component2_GetRedoTip(SHORT* /*buffer*/, LONG /*bufferSize*/) { return E_NOTIMPL; }  // 5
};

// RINEX observation and navigation logging of receiver 1.
struct IQuorvel_GPS_RinexLog : IUnknown {
  virtual HRESULT StartRinexLog(BSTR fileName, LONG interval, LONG* result) = 0;
  virtual HRESULT StartRinexLogBase(BSTR fileName, LONG interval, double baseLatitude, double baseLongitude,
                                    double baseAltitude, LONG* result) = 0;
  virtual HRESULT StopRinexLog() = 0;
  // Switches pause on and off; the flag does not choose the state.
  virtual HRESULT PauseRinexLog(SHORT flag) = 0;
  virtual HRESULT IsRinexLogging(LONG unused, LONG* result) = 0;
  virtual HRESULT IsRinexPaused(LONG unused, LONG* result) = 0;
};

// The three outgoing event interfaces of the GPS object.
struct IQuorvel_GPS_StatusEvent : IUnknown {
  virtual HRESULT GpsUpdate(LONG gpsId) = 0;
  virtual HRESULT GpsStart(LONG gpsId, LONG flag) = 0;
};
struct IQuorvel_GPS_LoggingEvent : IUnknown {
  virtual HRESULT LogUpdate(LONG logId) = 0;
  virtual HRESULT LogStart(LONG logId, LONG flag) = 0;
};
struct IQuorvel_GPS_PanMapEvent : IUnknown {
  virtual HRESULT AutoPanButtonOn(SHORT flag) = 0;
  virtual HRESULT AutoPanButtonDown(SHORT flag) = 0;
};

// The control's interfaces, through which the component drives it.
struct IQuorvel_GPS_Control : IUnknown {
  virtual HRESULT GPS_Control_Message(LONG message, VARIANT param1, VARIANT param2, VARIANT* result) = 0;
  virtual HRESULT GPS_Control_Connect(IUnknown* component, IUnknown* framework, SHORT componentCookie,
                                      SHORT windowCookie) = 0;
  virtual HRESULT GPS_Control_SetState(ControlState* state) = 0;
  virtual HRESULT GPS_Control_GetState(ControlState* state) = 0;
  virtual HRESULT GPS_Control_Disconnect() = 0;
  virtual HRESULT GPS_Control_SetLogsPath(BSTR logsPath) = 0;
};
struct IQuorvel_GPS_Control2 : IUnknown {
  // Codes 4-9 carry a flag in the pointer's value (Control2FlagData / Control2Flag); code 3 the address
  // of a map point record or null.
  virtual HRESULT GPS_Control2_Message(LONG message, LONG* data) = 0;
  virtual HRESULT GPS_Control2_GetAverageLabel(SHORT* buffer, LONG bufferSize) = 0;
};
