// The exports of libgps.so over its class table.
#include <plat/com/classreg.h>

namespace {
const plat::ComModuleInfo kModule = {{}, nullptr};
}  // namespace

QV_COM_MODULE_EXPORTS(kModule)
