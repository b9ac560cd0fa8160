#include "fake_component.h"

#include <plat/com/variant.h>

namespace gps::component::testing {

plat::ComObject<FakeGpsComponent>* NewFakeGpsComponent() {
  plat::ComObject<FakeGpsComponent>* fake = nullptr;
  plat::CreateObject(&fake);
  return fake;
}

ULONG FakeGpsComponent::references() {
  unknown()->AddRef();
  return unknown()->Release();
}

HRESULT FakeGpsComponent::GPS_Component_Message(LONG message, VARIANT, VARIANT, VARIANT* result) {
  calls.push_back("Component(" + std::to_string(message) + ")");
  if (result) VariantInit(result);
  if (message == 1 && result && answer_device_list) {
    result->vt = VT_BYREF;
    result->byref = &device_list;
  }
  return S_OK;
}

HRESULT FakeGpsComponent::IsTracking(LONG gpsId, LONG* retFlag) {
  calls.push_back("IsTracking(" + std::to_string(gpsId) + ")");
  if (!retFlag) return E_POINTER;
  *retFlag = tracking ? 1 : 0;
  return S_OK;
}

HRESULT FakeGpsComponent::IsPlaying(LONG logId, LONG* retFlag) {
  calls.push_back("IsPlaying(" + std::to_string(logId) + ")");
  if (!retFlag) return E_POINTER;
  *retFlag = playing ? 1 : 0;
  return S_OK;
}

HRESULT FakeGpsComponent::LastGSVmsg(LONG, LONG* value) {
  if (!value) return E_POINTER;
  *value = last_gsv;
  return S_OK;
}

HRESULT FakeGpsComponent::SatCount(LONG, INT* count) {
  if (!count) return E_POINTER;
  *count = sat_count ? *sat_count : static_cast<INT>(satellites.size());
  return S_OK;
}

HRESULT FakeGpsComponent::ChanCount(LONG, INT* count) {
  if (!count) return E_POINTER;
  *count = chan_count ? *chan_count : static_cast<INT>(channels.size());
  return S_OK;
}

HRESULT FakeGpsComponent::UsedInSol(LONG, INT sat, INT* prn) {
  calls.push_back("UsedInSol(" + std::to_string(sat) + ")");
  if (!prn) return E_POINTER;
  *prn = 0;
  if (sat < 0 || sat >= static_cast<INT>(used.size())) return E_INVALIDARG;
  *prn = used[static_cast<size_t>(sat)];
  return S_OK;
}

HRESULT FakeGpsComponent::SatView(LONG, INT sat, INT* satNum, INT* elev, INT* azim, INT* snr) {
  calls.push_back("SatView(" + std::to_string(sat) + ")");
  if (!satNum || !elev || !azim || !snr) return E_POINTER;
  *satNum = *elev = *azim = *snr = 0;
  if (sat < 0 || sat >= static_cast<INT>(satellites.size())) return E_INVALIDARG;
  const Satellite& s = satellites[static_cast<size_t>(sat)];
  *satNum = s.prn;
  *elev = s.elevation;
  *azim = s.azimuth;
  *snr = s.snr;
  return S_OK;
}

HRESULT FakeGpsComponent::Channel(LONG, INT chan, INT* prn, INT* stat) {
  calls.push_back("Channel(" + std::to_string(chan) + ")");
  if (!prn || !stat) return E_POINTER;
  *prn = *stat = 0;
  if (chan < 0 || chan >= static_cast<INT>(channels.size())) return E_INVALIDARG;
  *prn = channels[static_cast<size_t>(chan)].prn;
  *stat = channels[static_cast<size_t>(chan)].status;
  return S_OK;
}

}  // namespace gps::component::testing
