// The deliverable librichstatic.so: the rich static's class (no ProgID) and the four exports.
#include <richstatic/richstatic.h>

#include <plat/com/classreg.h>

namespace {

const plat::ComModuleInfo kModule = {
    {{richstatic::CLSID_RichStatic, "", "", "Rich Static Control", &plat::CreateInstance<richstatic::CRichStatic>,
      false, {}}},
    nullptr,
};

}  // namespace

QV_COM_MODULE_EXPORTS(kModule)
