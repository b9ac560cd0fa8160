// The "LocatorCodes.tab" loader: ReadTypesFileVersion, CacheFileTypes through
// InitializeTypeSystemIfNecessary, parent linking with link flags 0 and 1, the keyword dictionary and a
// search, the standard filters and a reload over the live store. Every outcome is a loaded store, a
// skipped row, the version text or a file error; anything else is a finding.
#include <ambrel/qvl_mgr.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ambrel_fuzz;
  write_file("LocatorCodes.tab", data, size);
  write_file("ignorekeys.tab", "the\nand\nof\n");
  const std::string folder = scratch_folder();
  CQVLMgr::ReadTypesFileVersion(folder.c_str());
  CQVLMgr mgr;
  mgr.SetRefDirOnly(folder.c_str());
  CString loadError, errors, warnings;
  mgr.InitializeTypeSystemIfNecessary("", loadError, errors, warnings);
  if (!mgr.IsTypeSystemValid()) return 0;
  CStringArray words;
  words.Add("co");
  words.Add("or");
  words.Add("the");
  CQVLTypeArray found;
  CStringArray keys;
  mgr.FindTypesForKeywords(words, found, keys, FALSE, FALSE, 1, 1, 1, 1, nullptr, TRUE);
  mgr.FindTypesForKeywords(words, found, keys, TRUE, TRUE, 1, 0, 0, 0, mgr.GetStdPointFilter(), FALSE);
  mgr.GetStdCityFilter();
  mgr.GetStdZIPFilter();
  CString messages;
  mgr.EstablishFCParentage(1, messages, FALSE);
  CQVLTypeFilter canonical;
  mgr.CanonicalizeFilter(canonical, 1, 1, 1, 1);
  CDWordArray all, sorted;
  QVLFillFCArray(*mgr.GetTypesHierarchical(), all);
  mgr.SortFCs(QVL_SORT_HIERARCHICAL, all, sorted);
  try {
    mgr.CacheFileTypes(folder.c_str());
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
  }
  mgr.EstablishFCParentage(0, messages, FALSE);
  mgr.FindTypesForKeywords(words, found, keys, TRUE, FALSE, 1, 1, 1, 1, nullptr, FALSE);
  return 0;
}
