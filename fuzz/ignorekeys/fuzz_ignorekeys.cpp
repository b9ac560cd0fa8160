// "ignorekeys.tab": the ignore words over a small type table, then the keyword dictionary and searches
// that drop them.
#include <ambrel/qvl_mgr.h>

#include <cstdint>

#include "../locator_codes/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ambrel_fuzz;
  write_file("ignorekeys.tab", data, size);
  write_file("LocatorCodes.tab", small_type_table());
  const std::string folder = scratch_folder();
  CQVLMgr mgr;
  mgr.SetRefDirOnly(folder.c_str());
  CString loadError, errors, warnings;
  mgr.InitializeTypeSystemIfNecessary("", loadError, errors, warnings);
  const CStringArray& ignore = CQVLMgr::m_pTypeMgr->m_ignoreWords;
  CStringArray words;
  for (int i = 0; i < ignore.GetSize() && i < 4; ++i) words.Add(ignore[i]);
  words.Add("park");
  CQVLTypeArray found;
  CStringArray keys;
  for (BOOL any : {FALSE, TRUE})
    for (BOOL sub : {FALSE, TRUE}) mgr.FindTypesForKeywords(words, found, keys, any, sub, 1, 1, 1, 1, nullptr, !any);
  return 0;
}
