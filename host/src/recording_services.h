// Services the host offers through Framework::provide_service that only record what they receive (into
// the framework's record, so that qvhost prints it): the window manager's "bring page up", speech and
// the info display.
#pragma once

#include <host/framework.h>

namespace host {

class RecordingServices : public plat::ComObjectRoot,
                          public IQuorvelFramework_WindowManager,
                          public IQuorvelFramework_Speech,
                          public IQuorvelFramework_InfoDisplay {
 public:
  QV_COM_MAP_BEGIN(RecordingServices)
  QV_COM_ENTRY(IID_IQuorvelFramework_WindowManager, IQuorvelFramework_WindowManager)
  QV_COM_ENTRY(IID_IQuorvelFramework_Speech, IQuorvelFramework_Speech)
  QV_COM_ENTRY(IID_IQuorvelFramework_InfoDisplay, IQuorvelFramework_InfoDisplay)
  QV_COM_MAP_END()

  HRESULT Placeholder3() override { return E_NOTIMPL; }
  HRESULT Placeholder4() override { return E_NOTIMPL; }
  HRESULT Placeholder5() override { return E_NOTIMPL; }
  HRESULT Placeholder6() override { return E_NOTIMPL; }
  HRESULT Placeholder7() override { return E_NOTIMPL; }
  HRESULT Placeholder8() override { return E_NOTIMPL; }
  HRESULT BringPageUp(SHORT windowCookie) override;
  // can-speak: the host configuration's answer (default 0).
  HRESULT CanSpeak(SHORT* flag, LONG reserved) override;
  HRESULT PrepareText(BSTR text, BSTR* spoken, LONG mode) override;
  HRESULT Speak(BSTR text, LONG a, LONG b) override;
  HRESULT ShowText(BSTR text, LONG reserved) override;

  Framework* framework = nullptr;  // not counted: the framework holds this object
  bool can_speak = false;
};

}  // namespace host
