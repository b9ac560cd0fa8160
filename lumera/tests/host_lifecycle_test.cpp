// The find component under the host's lifecycle driver: the product code of the host's configuration
// selects the product variants, and the host's route list, speech, info display and window manager
// receive the dispatcher's calls.
#include "component_fixture.h"

#include <host/framework.h>
#include <plat/com/classreg.h>

namespace lumera::testing {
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

bool Recorded(host::Host& h, const std::string& call) {
  for (const host::CallRecord& r : h.record())
    if (r.call == call) return true;
  return false;
}

TEST(HostLifecycle, ProductCodeAndTheHostsServices) {
  RegisterComponentClass();
  const std::string root = "[HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Components\\Quorvel.TB2003.Lumera_Component\\";
  plat::testing::RegistrySandbox reg(root + "AppDefaults]\n\"MAX_RESULTS_DISPLAYED\"=dword:00000001\n" + root +
                                     "AppDefaults_ABCD]\n\"MAX_RESULTS_DISPLAYED\"=dword:00000004\n");
  host::HostConfig config;
  config.product = "ABCDEF";
  config.can_speak = true;
  host::Host h(config);
  ASSERT_TRUE(h.start({kLumeraComponentProgId})) << (h.errors().empty() ? "" : h.errors()[0]);
  plat::ComPtr<IQuorvel_Lumera_Component> face;
  ASSERT_EQ(h.framework().entries()[0].component->QueryInterface(IID_IQuorvel_Lumera_Component, face.put_void()), S_OK);
  auto* component = static_cast<CLumeraComponent*>(face.get());
  EXPECT_EQ(component->productCode(), "ABCDEF");
  EXPECT_EQ(component->state().m_nMaxResultsDisplayed, 4);

  VARIANT e = Empty(), result;
  VariantInit(&result);
  face->Message(LCMD_CAN_SPEAK, e, e, e, e, e, e, &result);
  EXPECT_EQ(plat::VariantI4(result), 1);
  face->Message(LCMD_SHOW_COMPONENT_WINDOW, e, e, e, e, e, e, nullptr);
  EXPECT_TRUE(Recorded(h, "bring page up(" + std::to_string(component->windowCookie()) + ")"));
  Bstr text("shown");
  VARIANT t = Empty();
  plat::SetVariantBstr(t, text.get());
  face->Message(LCMD_SHOW_INFO_TEXT, t, e, e, e, e, e, nullptr);
  EXPECT_TRUE(Recorded(h, "info text(shown)"));

  // Code 41 on the host's route list: ids count from 1, the selection is restored.
  const int32_t id = h.routes().list().add("Trip");
  EXPECT_EQ(id, 1);
  h.routes().list().set_selection(3);
  FakeResultItem item;
  item.point = {0x80000000u, 0x70000000u};
  face->Message(LCMD_ADD_RESULT_TO_ROUTE, Ptr(&item), I4(1), e, e, e, e, nullptr);
  face->Message(LCMD_ADD_RESULT_TO_ROUTE, Ptr(&item), I4(3), e, e, e, e, nullptr);
  const host::Route* route = h.routes().list().find(id);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->start.x, 0x80000000u);
  EXPECT_EQ(route->start.y, 0x70000000u);
  ASSERT_EQ(route->stops.size(), 1u);
  EXPECT_EQ(route->stops[0].kind, 1);
  EXPECT_EQ(h.routes().list().selection(), 3);
  EXPECT_EQ(h.routes().list().applied(), 2);
  face.reset();
  h.shutdown();
}

}  // namespace
}  // namespace lumera::testing
