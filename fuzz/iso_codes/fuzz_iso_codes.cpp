// The "ISOsub.tab" reader: a load, the look-ups over what loaded, a reload under a restriction list.
// Every outcome is a loaded store or a message with an empty store; anything else is a finding.
#include <cstdint>
#include <cstdlib>

#include "fuzz_files.h"
#include "iso_mgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = ambrel_fuzz::write_file("ISOsub.tab", data, size);
  QVISOMgr iso;
  CString error;
  QVISOMgr::GetFileVersion(path.c_str());
  const BOOL loaded = iso.LoadISOFile(path.c_str(), error);
  if (!loaded && iso.GetCountryCount() != 0) std::abort();
  CStringArray codes, names, parents, keys;
  iso.EnumerateCountryCodes(codes, names);
  for (int i = 0; i < codes.GetSize() && i < 8; ++i) {
    CStringArray adm, admNames;
    iso.EnumerateAdmForCountryCode(codes[i], adm, admNames, parents);
    for (int k = 0; k < adm.GetSize() && k < 8; ++k) {
      CString name, parent;
      if (!iso.GetAdmName(codes[i], adm[k], name, parent)) std::abort();
      iso.bAdmHasChild(codes[i], adm[k]);
    }
  }
  iso.FindCountries("a", FALSE, FALSE, codes, names);
  iso.FindCountries("Un", FALSE, TRUE, codes, names);
  iso.FindAdmKeys("M", FALSE, keys);
  CStringArray only;
  only.Add("US");
  iso.SetCountryRestrictions(only);
  iso.Clear();
  iso.LoadISOFile(path.c_str(), error);
  return 0;
}
