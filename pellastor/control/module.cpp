// The deliverable libpellastor.so: the control and its property page, the type library first, and the
// four exports of a COM server.
#include <pellastor/control/pellastor_control.h>
#include <pellastor/report_dialogs.h>
#include <pellastor/report_images.h>
#include <pellastor/report_strings.h>

#include <plat/com/classreg.h>

namespace {

const plat::ComTypeLibInfo kTypeLib = {pellastor_tlb::LIBID_PELLASTORLib, pellastor_tlb::kLibVersionMajor,
                                       pellastor_tlb::kLibVersionMinor, pellastor_tlb::kLibHelpString};

#define PELLASTOR_CLSID_KEY "CLSID\\{405C2619-56AB-4BB0-B457-9EF040A9B10C}"

const plat::ComModuleInfo kModule = {
    {
        {pellastor_tlb::CLSID_Pellastor, pellastor_tlb::kProgId, "", "Pellastor Control",
         &plat::CreateInstance<pellastor::CPellastorCtrl>, pellastor::CPellastorCtrl::kAggregatable,
         {{PELLASTOR_CLSID_KEY "\\Control", "", ""},
          {PELLASTOR_CLSID_KEY "\\MiscStatus", "", "0"},
          {PELLASTOR_CLSID_KEY "\\MiscStatus\\1", "", "131473"},
          {PELLASTOR_CLSID_KEY "\\ToolboxBitmap32", "", "%MODULE%, 18002"},
          {PELLASTOR_CLSID_KEY "\\TypeLib", "", "{8492B5D7-B5AC-4F01-A4AF-1B5937B2ED63}"},
          {PELLASTOR_CLSID_KEY "\\Version", "", "1.0"}}},
        {pellastor_tlb::CLSID_PellastorPropPage, pellastor_tlb::kPropPageProgId, "", "Pellastor Property Page",
         &plat::CreateInstance<pellastor::CPellastorPropPage>, false, {}},
    },
    &kTypeLib,
    true,
};

#undef PELLASTOR_CLSID_KEY

// The resources are there as soon as the library is loaded.
const bool kResources =
    (pellastor::RegisterReportStrings(), pellastor::RegisterReportImages(), pellastor::RegisterReportDialogs(), true);

}  // namespace

QV_COM_MODULE_EXPORTS(kModule)
