// "Quorvel.Host.FixedGps.1": a fixed-position stand-in for the GPS component, started by the host like
// any component (registered in process) in place of the GPS component. It answers IQuorvel_GPS_Status and
// IQuorvel_GPS_Advanced for receiver 1 from a given latitude, longitude and status: IsTracking 1 while it
// has a position (else 0), Status (both interfaces) the given status, Latitude and Longitude the position
// (E_FAIL without one). Elevation, speed, heading and the dilutions answer 0, the satellite counts 0, the
// date and time empty texts, the units and bearing what was set (0 at first). Another receiver id answers
// E_INVALIDARG; null out pointers E_POINTER. Every call is noted in calls() ("Latitude(1)").
//
// A new object takes the process-wide position of SetFixedGpsPosition (none until it is set); tests set an
// object's own through set_position / clear_position.
#pragma once

#include <plat/com/unknown.h>
#include <typelibs/gps/gps_status.h>
#include <typelibs/host/framework.h>

#include <string>
#include <vector>

namespace host {

inline constexpr CLSID CLSID_HostFixedGps = {0x3D8A51C7, 0x94E2, 0x4B06, {0xA1, 0x5F, 0x7C, 0x20, 0xE9, 0x3B, 0x48, 0xD6}};
inline constexpr char kFixedGpsProgId[] = "Quorvel.Host.FixedGps.1";

struct FixedGpsPosition {
  bool has = false;  // a position is given
  double latitude = 0;
  double longitude = 0;
  SHORT status = 0;
};

// The position new stand-ins take; qvhost radar --gps sets it before starting the components.
void SetFixedGpsPosition(const FixedGpsPosition& position);

class FixedGps : public plat::ComObjectRoot,
                 public IQuorvelFramework_ComponentSink,
                 public IQuorvel_GPS_Status,
                 public IQuorvel_GPS_Advanced {
 public:
  QV_COM_MAP_BEGIN(FixedGps)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Status, IQuorvel_GPS_Status)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Advanced, IQuorvel_GPS_Advanced)
  QV_COM_MAP_END()

  FixedGps();
  // The stand-in behind a component's pointer (null for another object); borrowed.
  static FixedGps* From(IUnknown* component);

  // ComponentSink
  HRESULT SetCookie(SHORT) override { return S_OK; }
  HRESULT Connect(IUnknown*) override { return S_OK; }
  HRESULT Start() override { return S_OK; }
  HRESULT QueryFlag(SHORT*) override { return S_OK; }
  HRESULT Disconnect() override { return S_OK; }
  HRESULT Stop() override { return S_OK; }
  HRESULT ComponentAdded(SHORT) override { return S_OK; }
  HRESULT ComponentRemoved(SHORT) override { return S_OK; }
  HRESULT Idle() override { return S_OK; }
  HRESULT Notify(LONG, void*) override { return S_OK; }

  // IQuorvel_GPS_Status
  HRESULT IsTracking(LONG gpsId, LONG* retFlag) override;
  HRESULT GetUnits(SHORT* units) override;
  HRESULT SetUnits(SHORT units) override;
  HRESULT GetBearing(SHORT* bearing) override;
  HRESULT SetBearing(SHORT bearing) override;
  HRESULT Status(LONG gpsId, SHORT* status) override;  // both interfaces' slot
  HRESULT Latitude(LONG gpsId, double* value) override;
  HRESULT Longitude(LONG gpsId, double* value) override;
  HRESULT Elevation(LONG gpsId, double* value) override;
  HRESULT Speed(LONG gpsId, double* value) override;
  HRESULT Heading(LONG gpsId, double* value) override;
  HRESULT HeadingEx(LONG gpsId, BSTR type, double* value) override;
  HRESULT MagVar(LONG gpsId, double* value) override;
  HRESULT GPSDate(LONG gpsId, BSTR* date) override;
  HRESULT GPSTime(LONG gpsId, BSTR* time) override;
  // IQuorvel_GPS_Advanced
  HRESULT Hdop(LONG gpsId, double* value) override;
  HRESULT Vdop(LONG gpsId, double* value) override;
  HRESULT Pdop(LONG gpsId, double* value) override;
  HRESULT Ehpe(LONG gpsId, double* value) override;
  HRESULT Evpe(LONG gpsId, double* value) override;
  HRESULT LastGSVmsg(LONG gpsId, LONG* value) override;
  HRESULT SatCount(LONG gpsId, INT* count) override;
  HRESULT ChanCount(LONG gpsId, INT* count) override;
  HRESULT UsedInSol(LONG gpsId, INT sat, INT* prn) override;
  HRESULT SatView(LONG gpsId, INT sat, INT* satNum, INT* elev, INT* azim, INT* snr) override;
  HRESULT Channel(LONG gpsId, INT chan, INT* prn, INT* stat) override;

  // ---- The host's side ----
  void set_position(double latitude, double longitude, SHORT status) { position_ = {true, latitude, longitude, status}; }
  void clear_position() { position_.has = false; }
  const FixedGpsPosition& position() const { return position_; }
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  // Notes the call; S_OK for receiver 1, else E_INVALIDARG.
  HRESULT Receiver(const char* name, LONG gpsId);
  HRESULT Zero(const char* name, LONG gpsId, double* value);
  // The position's latitude or longitude; E_FAIL without a position.
  HRESULT Coordinate(const char* name, LONG gpsId, double FixedGpsPosition::*member, double* value);
  FixedGpsPosition position_;
  SHORT units_ = 0;
  SHORT bearing_ = 0;
  std::vector<std::string> calls_;
};

// Registers the class and its ProgID in process (once); the host does it when it starts.
void RegisterFixedGpsClass();

}  // namespace host
