// "vpmap.tab" over a loaded type system: the point-to-vector map and its three questions.
#include <ambrel/qvl_mgr.h>

#include <cstdint>

#include "../locator_codes/fuzz_files.h"

// Loads the input as the map beside a fixed type table, then asks a fresh manager about the code
// of every type it lists.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ambrel_fuzz;
  write_file("vpmap.tab", data, size);
  write_file("LocatorCodes.tab", small_type_table());
  const std::string folder = scratch_folder();
  CQVLMgr mgr;
  mgr.SetRefDirOnly(folder.c_str());
  CString loadError, errors, warnings, message;
  mgr.InitializeTypeSystemIfNecessary("", loadError, errors, warnings);
  mgr.LoadVectorFCToPointFCMapping(folder.c_str(), message);
  CQVLTypeArray* types = mgr.GetTypesHierarchical();
  CDWordArray vectors;
  // types may be null, and then nothing is asked.
  for (int i = 0; types && i < types->GetSize(); ++i) {
    uint32_t fc = (*types)[i]->GetFC();
    if (mgr.PVMap_PointFCtoVectorFCs(fc, vectors)) {
      for (int k = 1; k < vectors.GetSize(); ++k)
        if (vectors[k - 1] >= vectors[k]) std::abort();  // ascending, no repeats
      // A code that has vector codes must also be reported as able to match.
      if (!mgr.PVMap_VectorMatchPossible(fc)) std::abort();
    }
    mgr.PVMap_IsIDMatchPossible(fc);
  }
  return 0;
}
