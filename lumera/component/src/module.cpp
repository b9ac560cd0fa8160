// The deliverable liblumera.so: its class table and the four exports of a COM server.
#include <lumera/component/lumera_component.h>
#include <lumera/control/lumera_control.h>
#include <lumera/resources/find_resources.h>

#include <plat/com/classreg.h>

namespace {

// The description is the text of string 207.
const plat::ComModuleInfo kModule = {
    {
        {CLSID_LumeraComponent, kLumeraComponentProgId, kLumeraComponentIndependentProgId, "Component",
         &plat::CreateInstance<lumera::CLumeraComponent>, lumera::CLumeraComponent::kAggregatable, {}},
        {CLSID_LumeraControl, kLumeraControlProgId, kLumeraControlIndependentProgId, "Component",
         &plat::CreateInstance<lumera::CLumeraControl>, lumera::CLumeraControl::kAggregatable, {}},
    },
    nullptr,
};

// The resources are there as soon as the library is loaded.
const bool kResources = (lumera::RegisterLumeraResources(), lumera::RegisterFindControlResources(), true);

}  // namespace

QV_COM_MODULE_EXPORTS(kModule)
