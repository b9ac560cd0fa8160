// The exchange wizard: the host names the folder of its library; the library's "RunTavellex" is called
// with the framework. The library stays loaded.
#include <gps/component/gps_system.h>
#include <gps/component/wizard_paths.h>

#include <plat/sys/dl.h>

#include <cstring>

namespace gps::component {

namespace {

constexpr char kWizardLibrary[] = "Tavellex.dll";
using RunWizard = int32_t (*)(void* framework);

}  // namespace

void CGpsSystem::LaunchTavellex() {
  if (!m_framework) return;
  plat::ComPtr<ITavellexWizard> wizard;
  if (FAILED(m_framework->QueryInterface(IID_ITavellexWizard, wizard.put_void())) || !wizard) return;
  BSTR folderText = nullptr;
  wizard->GetWizardFolder(&folderText);
  const std::string folder = plat::bstr_to_cp1252(folderText);
  SysFreeString(folderText);
  std::string library = kWizardLibrary;
  if (!folder.empty()) {
    char path[kWizardPathSize] = "";
    if (folder.size() > kWizardPathSize - 1) return;  // a folder that does not fit is not cut
    std::memcpy(path, folder.c_str(), folder.size() + 1);
    if (!AppendBackslash(path)) return;
    const size_t used = strnlen(path, kWizardPathSize);
    if (used + sizeof kWizardLibrary > kWizardPathSize) return;
    std::memcpy(path + used, kWizardLibrary, sizeof kWizardLibrary);
    if (!CanonicalizePath(path)) return;
    library = path;
  }
  HMODULE module = LoadLibraryA(library.c_str());
  if (!module) return;
  auto run = reinterpret_cast<RunWizard>(GetProcAddress(module, "RunTavellex"));
  if (run) run(m_framework.get());
}

}  // namespace gps::component
