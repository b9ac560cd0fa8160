// A class linked into the process, registered under its CLSID and ProgIDs (plat::register_inproc_class)
// so that the host creates it by ProgID as it creates a registered library's class: for the fuzz
// targets and benchmarks that link a component in.
#pragma once

#include <plat/com/classreg.h>

namespace host::testing {

// The registration's cookie (0 when it failed); the class stays registered for the process.
template <typename T>
DWORD RegisterInprocClass(REFCLSID clsid, const char* prog_id, const char* independent_prog_id) {
  plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
  if (FAILED(plat::CreateObject(&factory))) return 0;
  factory->set_creator(&plat::CreateInstance<T>);
  DWORD cookie = 0;
  if (FAILED(plat::register_inproc_class(clsid, prog_id, independent_prog_id, factory, &cookie))) cookie = 0;
  factory->Release();
  return cookie;
}

}  // namespace host::testing
