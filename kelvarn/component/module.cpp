// The deliverable libkelvarn.so: its class table and the four Dll exports.
#include <kelvarn_component/road_router.h>

#include <plat/com/classreg.h>

namespace {

constexpr GUID kLibId = {0x8C41D2E6, 0x5B07, 0x4A9F, {0xA3, 0x62, 0x1E, 0x9B, 0x70, 0xD4, 0x25, 0xC8}};
const plat::ComTypeLibInfo kTypeLib = {kLibId, 1, 0, "Quorvel Kelvarn 1.0 Type Library"};

// A single creatable class, registered under both its versioned and its version-independent
// ProgID. The aggregation flag is read from the class itself, so the table and the class cannot
// disagree about it.
const plat::ComModuleInfo kModule = {
    {
        {kelvarn::CLSID_Kelvarn, kelvarn::kKelvarnProgId, kelvarn::kKelvarnIndependentProgId, "Quorvel Kelvarn Class",
         &plat::CreateInstance<kelvarn::CRoadRouter>, kelvarn::CRoadRouter::kAggregatable, {}},
    },
    &kTypeLib,
};

}  // namespace

QV_COM_MODULE_EXPORTS(kModule)
