// The exports of libgps.so over its class table: the GPS object, aggregatable, and its control, each under
// both ProgIDs.
#include <gps/component/control/gps_control.h>
#include <gps/component/gps_system.h>

#include <plat/com/classreg.h>

namespace {

const plat::ComModuleInfo kModule = {
    {
        {CLSID_QuorvelGps, kGpsProgId, kGpsIndependentProgId, "Quorvel GPS", &plat::CreateInstance<gps::component::CGpsSystem>,
         gps::component::CGpsSystem::kAggregatable, {}},
        {CLSID_QuorvelGpsControl, gps::component::kGpsControlProgId, gps::component::kGpsControlIndependentProgId,
         "Quorvel GPS Control", &plat::CreateInstance<gps::component::CGpsControl>,
         gps::component::CGpsControl::kAggregatable, {}},
    },
    nullptr,
};

}  // namespace

QV_COM_MODULE_EXPORTS(kModule)
