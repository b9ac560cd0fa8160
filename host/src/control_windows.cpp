// The host's side of the composite-control hosting contract: its top window, the site it gives each
// control, the control's window made in the top window before AttachControl and destroyed after the
// close event, and appearance changes passed on to the attached controls.
#include "control_windows.h"

#include <host/framework.h>

#include <plat/com/unknown.h>
#include <typelibs/host/windowed_control.h>

#include <string>

namespace host {

namespace {

// The site of one control: records the control's redraw requests under its component.
class ControlSite : public plat::ComObjectRoot, public IQuorvelFramework_WindowedControlSite {
 public:
  QV_COM_MAP_BEGIN(ControlSite)
  QV_COM_ENTRY(IID_IQuorvelFramework_WindowedControlSite, IQuorvelFramework_WindowedControlSite)
  QV_COM_MAP_END()

  HRESULT RedrawControl() override {
    if (framework_) framework_->note(cookie_, prog_id_, "RedrawControl", S_OK);
    return S_OK;
  }
  void bind(Framework* framework, SHORT cookie, std::string prog_id) {
    framework_ = framework;
    holder_ = plat::ComPtr<IUnknown>(framework->GetControllingUnknown());
    cookie_ = cookie;
    prog_id_ = std::move(prog_id);
  }

 private:
  Framework* framework_ = nullptr;
  plat::ComPtr<IUnknown> holder_;  // keeps the framework alive for a control that outlives the host
  SHORT cookie_ = -1;
  std::string prog_id_;
};

plat::ComPtr<IQuorvelFramework_WindowedControl> contract_of(const ComponentEntry& e) {
  plat::ComPtr<IQuorvelFramework_WindowedControl> c;
  if (e.control) e.control->QueryInterface(IID_IQuorvelFramework_WindowedControl, c.put_void());
  return c;
}

}  // namespace

void Host::create_control_window(ComponentEntry& e) {
  auto contract = contract_of(e);
  if (!contract) return;
  Framework& fw = *framework_;
  plat::ComObject<ControlSite>* site = nullptr;
  plat::CreateObject(&site);
  site->bind(&fw, e.cookie, e.prog_id);
  fw.note(e.cookie, e.prog_id, "SetSite", contract->SetSite(site->GetControllingUnknown()));
  site->Release();
  SIZE himetric{0, 0};
  contract->GetExtent(&himetric);
  // HIMETRIC to pixels at 96 pixels an inch.
  RECT r{0, 0, static_cast<LONG>(static_cast<int64_t>(himetric.cx) * 96 / 2540),
         static_cast<LONG>(static_cast<int64_t>(himetric.cy) * 96 / 2540)};
  HWND window{};
  const HRESULT hr = contract->CreateControlWindow(top_window_, &r, &window);
  fw.note(e.cookie, e.prog_id,
          "CreateControlWindow(" + std::to_string(r.right) + " x " + std::to_string(r.bottom) + ")", hr);
}

void Host::destroy_control_window(ComponentEntry& e) {
  auto contract = contract_of(e);
  if (!contract) return;
  framework_->note(e.cookie, e.prog_id, "DestroyControlWindow", contract->DestroyControlWindow());
}

void Host::change_appearance(LONG v5, LONG v6, LONG v7, LONG v8, LONG v9, LONG v10) {
  Framework& fw = *framework_;
  const LONG values[] = {v5, v6, v7, v8, v9, v10};
  for (LONG id = 5; id <= 10; ++id) fw.set_appearance(id, values[id - 5]);
  for (ComponentEntry& e : fw.entries()) {
    if (!e.window_cookie) continue;
    auto contract = contract_of(e);
    if (!contract) continue;
    fw.note(e.cookie, e.prog_id, "AppearanceChanged", contract->AppearanceChanged(v5, v6, v7, v8, v9, v10));
  }
}

}  // namespace host
