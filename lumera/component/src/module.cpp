// The deliverable liblumera.so: its class table and the four exports of a COM server. The find control
// joins the table when it is built.
#include <lumera/component/lumera_component.h>

#include <plat/com/classreg.h>

namespace {

// The description is the text of string 207.
const plat::ComModuleInfo kModule = {
    {
        {CLSID_LumeraComponent, kLumeraComponentProgId, kLumeraComponentIndependentProgId, "Component",
         &plat::CreateInstance<lumera::CLumeraComponent>, lumera::CLumeraComponent::kAggregatable, {}},
    },
    nullptr,
};

// The resources are there as soon as the library is loaded.
const bool kResources = (lumera::RegisterLumeraResources(), true);

}  // namespace

QV_COM_MODULE_EXPORTS(kModule)
