// The find control hosted as the host hosts any control: the lifecycle driver starts the real find
// component, makes the control's window in its top window and attaches this control object in place of
// the one the component names; the component's hand-over then arrives with the window there.
#include <find_control_fixture.h>

#include <lumera/component/lumera_component.h>
#include <plat/com/classreg.h>
#include <plat/testing/registry_sandbox.h>

using namespace lumera;
using namespace lumera::testing;

namespace {

void RegisterComponentClass() {
  static bool done = [] {
    plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
    plat::CreateObject(&factory);
    factory->set_creator(&plat::CreateInstance<CLumeraComponent>);
    DWORD cookie = 0;
    plat::register_inproc_class(CLSID_LumeraComponent, kLumeraComponentProgId, kLumeraComponentIndependentProgId,
                                factory, &cookie);
    factory->Release();
    return true;
  }();
  (void)done;
}

TEST(HostedFindControl, TheComponentsHandOverArrivesAfterTheWindowExists) {
  RegisterComponentClass();
  plat::testing::RegistrySandbox reg("");
  PaneScript panes;
  const FindPaneFactory previous = SetFindPaneFactory(RecordingPaneFactory(&panes));
  plat::ComObject<CLumeraControl>* control = nullptr;
  plat::CreateObject(&control);
  SetFindPaneFactory(previous);
  {
    host::HostConfig config;
    config.annotation_component = false;
    host::Host h(config);
    h.use_control(kLumeraComponentProgId, static_cast<IQuorvel_Lumera_Control*>(control));
    ASSERT_TRUE(h.start({kLumeraComponentProgId})) << (h.errors().empty() ? "" : h.errors()[0]);
    plat::ComPtr<IQuorvel_Lumera_Component> face;
    ASSERT_EQ(h.framework().entries()[0].component->QueryInterface(IID_IQuorvel_Lumera_Component, face.put_void()),
              S_OK);
    auto* component = static_cast<CLumeraComponent*>(face.get());
    EXPECT_TRUE(control->InPlaceActive());
    EXPECT_EQ(GetParent(control->m_hWnd), h.top_window());
    EXPECT_EQ(control->state(), &component->state()) << "SetState came";
    EXPECT_NE(control->component(), nullptr) << "Connect came";
    EXPECT_EQ(control->current_tab(), component->state().SelectedSubtab);
    FindPane* pane = control->PaneOfTab(control->current_tab());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(IsWindow(pane->Window())) << "the first pane is a child of the control's window";
    panes.log.clear();
    h.shutdown();
    // Control event 4 asks GetState(FALSE): each pane saves, in order.
    const std::vector<std::string> saves = {"quick.SaveState(0)", "advanced.SaveState", "results.SaveState(0)",
                                            "radar.SaveState"};
    std::vector<std::string> got;
    for (const std::string& e : panes.log)
      if (e.find("SaveState") != std::string::npos) got.push_back(e);
    EXPECT_EQ(got, saves);
    EXPECT_EQ(control->component(), nullptr);
    face.reset();
  }
  control->Release();
}

}  // namespace
