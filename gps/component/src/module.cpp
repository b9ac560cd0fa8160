// The exports of libgps.so over its class table: the GPS object, aggregatable, under both ProgIDs.
#include <gps/component/gps_system.h>

#include <plat/com/classreg.h>

namespace {

const plat::ComModuleInfo kModule = {
    {
        {CLSID_QuorvelGps, kGpsProgId, kGpsIndependentProgId, "Quorvel GPS", &plat::CreateInstance<gps::component::CGpsSystem>,
         gps::component::CGpsSystem::kAggregatable, {}},
    },
    nullptr,
};

}  // namespace

QV_COM_MODULE_EXPORTS(kModule)
