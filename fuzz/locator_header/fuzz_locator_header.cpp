// The locator index header alone: decoded from memory, then opened as the index of each locator kind
// (an IDName, Place and SpLoc1 set whose other files are empty). Every outcome is a read header, a short
// header, or a failed source with its message.
#include "fake_locator_host.h"
#include "fuzz_files.h"
#include "locator_idname.h"
#include "locator_place.h"
#include "locator_spatial.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ambrel_fuzz;
  QVLIndexHeader header;
  uint32_t fieldsEnd = 0;
  QVLDecodeIndexHeader(data, size, header, fieldsEnd);
  for (const char* name : {"IDName", "Place", "SpLoc1"}) {
    write_file(std::string(name) + ".idx", data, size);
    write_file(std::string(name) + ".dat", "");
    write_file(std::string(name) + "ID.idx", "");
  }
  const std::string folder = scratch_folder();
  ambrel_testing::FakeLocatorHost host;
  CString error, name, warning;
  CQVLIDName names(&host);
  names.AddSource(folder.c_str(), error);
  names.LookupName(1, name, error);
  names.GetWarning(warning);
  error.Empty();
  CQVLPlace places(&host);
  places.AddSource(folder.c_str(), error);
  error.Empty();
  CQVLSpatial points(&host);
  points.AddSource(folder.c_str(), error);
  QVLRect rect{};
  points.GetSourceRect(rect);
  for (const char* n : {"IDName", "Place", "SpLoc1"}) {
    remove_file(std::string(n) + ".idx");
    remove_file(std::string(n) + ".dat");
    remove_file(std::string(n) + "ID.idx");
  }
  return 0;
}
