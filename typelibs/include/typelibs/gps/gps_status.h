// The GPS component's status interfaces, as other components look them up through the host.
#pragma once

#include <plat/base/wintypes.h>
#include <plat/com/bstr.h>
#include <plat/com/guid.h>
#include <plat/com/unknown.h>

inline constexpr IID IID_IQuorvel_GPS_Status = {0xB73C51F1, 0xC296, 0x11D2, {0xB1, 0xC6, 0x00, 0x90, 0x27, 0x0F, 0xAE, 0xEF}};
inline constexpr IID IID_IQuorvel_GPS_Advanced = {0xCA702421, 0xC296, 0x11D2, {0xB1, 0xC6, 0x00, 0x90, 0x27, 0x0F, 0xAE, 0xEF}};
// Declared by the type library beside the two above and not implemented by the GPS object (its
// QueryInterface refuses them). Assigned by this project.
inline constexpr IID IID_IQuorvel_GPS_Status_Metric = {0xD4577E04, 0xAE0F, 0x4E50, {0x99, 0xB2, 0x33, 0x1B, 0x75, 0x08, 0x61, 0x72}};
inline constexpr IID IID_IQuorvel_GPS_Advanced_Metric = {0xFD6D3B97, 0x20E0, 0x4839, {0xBC, 0xB4, 0xE6, 0x72, 0xC3, 0x18, 0xAE, 0x2B}};

// Position readers of a receiver; when gpsId is no live receiver they answer from the record the
// track-log player last played. Null out pointers: E_POINTER, nothing written.
struct IQuorvel_GPS_Status : IUnknown {
  virtual HRESULT IsTracking(LONG gpsId, LONG* retFlag) = 0;                    // 3: 1 or 0
  virtual HRESULT GetUnits(SHORT* units) = 0;                                   // 4: 0 metric, 1 statute, 2 nautical
  virtual HRESULT SetUnits(SHORT units) = 0;                                    // 5
  virtual HRESULT GetBearing(SHORT* bearing) = 0;                               // 6: 0 true, 1 magnetic
  virtual HRESULT SetBearing(SHORT bearing) = 0;                                // 7
  virtual HRESULT Status(LONG gpsId, SHORT* status) = 0;                        // 8
  virtual HRESULT Latitude(LONG gpsId, double* value) = 0;                      // 9
  virtual HRESULT Longitude(LONG gpsId, double* value) = 0;                     // 10
  virtual HRESULT Elevation(LONG gpsId, double* value) = 0;                     // 11
  virtual HRESULT Speed(LONG gpsId, double* value) = 0;                         // 12
  virtual HRESULT Heading(LONG gpsId, double* value) = 0;                       // 13
  virtual HRESULT HeadingEx(LONG gpsId, BSTR type, double* value) = 0;          // 14
  virtual HRESULT MagVar(LONG gpsId, double* value) = 0;                        // 15
  virtual HRESULT GPSDate(LONG gpsId, BSTR* date) = 0;                          // 16
  virtual HRESULT GPSTime(LONG gpsId, BSTR* time) = 0;                          // 17
};

struct IQuorvel_GPS_Advanced : IUnknown {
  virtual HRESULT Status(LONG gpsId, SHORT* status) = 0;                        // 3
  virtual HRESULT Hdop(LONG gpsId, double* value) = 0;                          // 4
  virtual HRESULT Vdop(LONG gpsId, double* value) = 0;                          // 5
  virtual HRESULT Pdop(LONG gpsId, double* value) = 0;                          // 6
  virtual HRESULT Ehpe(LONG gpsId, double* value) = 0;                          // 7
  virtual HRESULT Evpe(LONG gpsId, double* value) = 0;                          // 8
  virtual HRESULT LastGSVmsg(LONG gpsId, LONG* value) = 0;                      // 9
  virtual HRESULT SatCount(LONG gpsId, INT* count) = 0;                         // 10
  virtual HRESULT ChanCount(LONG gpsId, INT* count) = 0;                        // 11
  virtual HRESULT UsedInSol(LONG gpsId, INT sat, INT* prn) = 0;                 // 12
  virtual HRESULT SatView(LONG gpsId, INT sat, INT* satNum, INT* elev, INT* azim, INT* snr) = 0;  // 13
  virtual HRESULT Channel(LONG gpsId, INT chan, INT* prn, INT* stat) = 0;       // 14
};
