#include "recording_services.h"

#include <plat/com/bstr.h>

namespace host {

namespace {
void Record(Framework* fw, const std::string& call) {
  if (fw) fw->note(-1, "host", call, S_OK);
}
}  // namespace

HRESULT RecordingServices::BringPageUp(SHORT windowCookie) {
  Record(framework, "bring page up(" + std::to_string(windowCookie) + ")");
  return S_OK;
}

HRESULT RecordingServices::CanSpeak(SHORT* flag, LONG) {
  if (!flag) return E_POINTER;
  *flag = can_speak ? -1 : 0;
  return S_OK;
}

HRESULT RecordingServices::PrepareText(BSTR text, BSTR* spoken, LONG) {
  if (!spoken) return E_POINTER;
  *spoken = SysAllocStringLen(text, SysStringLen(text));
  return *spoken || SysStringLen(text) == 0 ? S_OK : E_OUTOFMEMORY;
}

HRESULT RecordingServices::Speak(BSTR text, LONG, LONG) {
  Record(framework, "speak(" + plat::bstr_to_cp1252(text) + ")");
  return S_OK;
}

HRESULT RecordingServices::ShowText(BSTR text, LONG) {
  Record(framework, "info text(" + plat::bstr_to_cp1252(text) + ")");
  return S_OK;
}

}  // namespace host
