/*
 * Implements the fake component's calls that need more than a one-line answer. Most of them append
 * a text line with their arguments to `calls`, then check the out pointer, then answer from the
 * public script fields, so a test sets fields, runs the code under test and compares the lines.
 * Receiver state flows through `receiver`: a successful StartEx sets it, StopEx(1) clears it, and
 * IsValidId and Initialize read it. LastGSVmsg, SatCount and ChanCount answer without leaving a
 * line.
 */
#include "fake_component.h"

#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/sys/systime.h>

#include <cstdio>

namespace gps::component::testing {

plat::ComObject<FakeGpsComponent>* NewFakeGpsComponent() {
  plat::ComObject<FakeGpsComponent>* fake = nullptr;
  plat::CreateObject(&fake);
  return fake;
}

// Release returns the count that is left, so the pair reads the count without changing it: with
// two holders it goes 2, 3, 2 and the answer is 2. Someone must hold a reference, as a Release
// down to zero ends the object.
ULONG FakeGpsComponent::references() {
  unknown()->AddRef();
  return unknown()->Release();
}

HRESULT FakeGpsComponent::GPS_Component_Message(LONG message, VARIANT, VARIANT, VARIANT* result) {
  calls.push_back("Component(" + std::to_string(message) + ")");
  // The caller's result is taken as uninitialised, so it is initialised and not cleared; codes
  // other than 1 leave it VT_EMPTY.
  if (result) VariantInit(result);
  if (message == 1 && result && answer_device_list) {
    // The variant carries the address of the member, not a copy: it is good only while this fake
    // lives, and later changes to `device_list` show through it.
    result->vt = VT_BYREF;
    result->byref = &device_list;
  }
  return S_OK;
}

// Only id 1 can be valid: IsValidId(2) answers 0 even while `receiver` is true.
HRESULT FakeGpsComponent::IsValidId(LONG id, LONG* f) {
  calls.push_back("IsValidId(" + std::to_string(id) + ")");
  if (!f) return E_POINTER;
  *f = id == 1 && receiver ? 1 : 0;
  return S_OK;
}

// A refusal comes through the flag, not the HRESULT, which stays S_OK. The call doesn't set
// `receiver`; that is left to StartEx.
HRESULT FakeGpsComponent::Initialize(LONG id, BSTR name, SHORT type, SHORT mode, LONG* f) {
  calls.push_back("Initialize(" + std::to_string(id) + "," + plat::bstr_to_cp1252(name) + "," + std::to_string(type) +
                  "," + std::to_string(mode) + ")");
  if (!f) return E_POINTER;
  *f = receiver ? 0 : 1;
  return S_OK;
}

HRESULT FakeGpsComponent::StartEx(LONG id, LONG evtime, INT type, INT make, INT port, BSTR settings, double lat,
                                  double lon, DATE date, LONG* f) {
  // The date is written out as calendar fields so that a test can compare plain text: a DATE of
  // 2.5 reads 1900-01-01 12:00:00.
  plat::DateFields d{};
  plat::FieldsFromDate(date, &d);
  char when[40];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
  char where[64];
  // Six fixed decimals keep the text predictable: 45.5 and -122.25 give "45.500000,-122.250000".
  std::snprintf(where, sizeof where, "%.6f,%.6f", lat, lon);
  calls.push_back("StartEx(" + std::to_string(id) + "," + std::to_string(evtime) + "," + std::to_string(type) + "," +
                  std::to_string(make) + "," + std::to_string(port) + "," + plat::bstr_to_cp1252(settings) + "," +
                  where + "," + when + ")");
  // A null flag returns here, after the line is recorded but before `receiver` can change.
  if (!f) return E_POINTER;
  *f = SUCCEEDED(start_result) ? 1 : 0;
  // A failing start leaves `receiver` as it was, so one that already exists stays.
  if (SUCCEEDED(start_result)) receiver = true;
  return start_result;
}

HRESULT FakeGpsComponent::StopEx(LONG id) {
  calls.push_back("StopEx(" + std::to_string(id) + ")");
  if (id == 1) receiver = false;
  return S_OK;
}

// Ids other than 1 answer -1, still with S_OK.
HRESULT FakeGpsComponent::GetLastError(LONG id, INT* e) {
  calls.push_back("GetLastError(" + std::to_string(id) + ")");
  if (!e) return E_POINTER;
  *e = id == 1 ? last_error : -1;
  return S_OK;
}

HRESULT FakeGpsComponent::AutoPanButtonDown(SHORT down) {
  calls.push_back("AutoPanButtonDown(" + std::to_string(down) + ")");
  // Any non-zero `down` becomes VARIANT_TRUE, which is -1 and not 1, so IsAutoPanOn answers a
  // proper VARIANT_BOOL.
  auto_pan_on = down ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT FakeGpsComponent::IsAutoPanOn(VARIANT_BOOL* on) {
  calls.push_back("IsAutoPanOn");
  if (!on) return E_POINTER;
  *on = auto_pan_on;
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

// Doesn't touch `recording`, just as PlayLog doesn't touch `playing`: a test scripts the answer
// and the later state separately.
HRESULT FakeGpsComponent::RecordLog(LONG, BSTR name, LONG append, LONG* f) {
  calls.push_back("RecordLog(" + plat::bstr_to_cp1252(name) + "," + std::to_string(append) + ")");
  if (!f) return E_POINTER;
  *f = record_answer;
  return S_OK;
}

HRESULT FakeGpsComponent::PlayLog(LONG, BSTR name, LONG evtime, LONG* f) {
  calls.push_back("PlayLog(" + plat::bstr_to_cp1252(name) + "," + std::to_string(evtime) + ")");
  if (!f) return E_POINTER;
  *f = play_answer;
  return S_OK;
}

HRESULT FakeGpsComponent::LoadData(BSTR path, SHORT* r) {
  calls.push_back("LoadData(" + plat::bstr_to_cp1252(path) + ")");
  return Zero(r);
}

HRESULT FakeGpsComponent::GPS_Component2_Message(LONG message, LONG* data) {
  // The line holds the value behind `data` at the time of the call, so it stays right if the
  // caller changes the variable afterwards.
  calls.push_back("Component2(" + std::to_string(message) + (data ? "," + std::to_string(*data) : std::string()) + ")");
  return S_OK;
}

HRESULT FakeGpsComponent::LastGSVmsg(LONG, LONG* value) {
  if (!value) return E_POINTER;
  *value = last_gsv;
  return S_OK;
}

// An override lets the count disagree with the list: with `sat_count` 5 and two satellites the
// answer is 5, while SatView(2) fails with E_INVALIDARG.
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
  // The output is already 0 here, so a failing index such as 12 leaves 0 behind and not the
  // caller's old value.
  if (sat < 0 || sat >= static_cast<INT>(used.size())) return E_INVALIDARG;
  *prn = used[static_cast<size_t>(sat)];
  return S_OK;
}

HRESULT FakeGpsComponent::SatView(LONG, INT sat, INT* satNum, INT* elev, INT* azim, INT* snr) {
  calls.push_back("SatView(" + std::to_string(sat) + ")");
  // One null pointer fails the whole call before anything is written.
  if (!satNum || !elev || !azim || !snr) return E_POINTER;
  *satNum = *elev = *azim = *snr = 0;
  // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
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
