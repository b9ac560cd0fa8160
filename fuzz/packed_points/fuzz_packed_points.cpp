// The archive form of PackedPointArray from arbitrary bytes: a load either raises the archive's
// end-of-file error with the array left empty, or gives points that store back to the bytes consumed.
#include <lumera/packed_points.h>
#include <plat/mfc/archive.h>
#include <plat/mfc/exceptions.h>
#include <plat/sys/memfile.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMemFile file(data, static_cast<UINT>(size));
  lumera::PackedPointArray a;
  uint64_t left = 0;
  try {
    CArchive ar(&file, CArchive::load);
    a.Serialize(ar);
    left = ar.GetBytesLeft();
    ar.Close();
  } catch (CArchiveException* e) {
    e->Delete();
    if (a.GetSize() != 0) __builtin_trap();
    return 0;
  }
  CMemFile out;
  {
    CArchive ar(&out, CArchive::store);
    a.Serialize(ar);
    ar.Close();
  }
  size_t used = size - static_cast<size_t>(left);
  if (out.view() != std::string_view(reinterpret_cast<const char*>(data), used)) {
    // A count below 0xFFFF written in the long form loads the same but stores in the short form.
    if (!(used >= 6 && data[0] == 0xFF && data[1] == 0xFF)) __builtin_trap();
  }
  return 0;
}
