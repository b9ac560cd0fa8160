// The feature-code and sorted-string functions that the location library shares with the find
// component: built once into the static library ambrel_common, which libambrel.so carries whole (and
// exports) and the find deliverable links, so that neither links the other.
#include <ambrel/qvl_codes.h>
#include <ambrel/qvl_util.h>
#include <plat/text/ansi.h>
#include <qvfc/fc_hierarchy.h>

void QVLDecodeFC(uint32_t fc, uint16_t& scope, uint16_t& form, uint16_t& format, uint16_t& cls, uint16_t& group,
                 uint16_t& type, uint16_t& subtype) {
  scope = static_cast<uint16_t>(fc >> 30);
  form = static_cast<uint16_t>((fc >> 27) & 7);
  format = static_cast<uint16_t>((fc >> 23) & 15);
  cls = static_cast<uint16_t>((fc >> 16) & 127);
  group = static_cast<uint16_t>((fc >> 10) & 63);
  type = static_cast<uint16_t>((fc >> 4) & 63);
  subtype = static_cast<uint16_t>(fc & 15);
}

QVLTypeLevel QVLGetTypecodeLevelFC(uint32_t fc) { return static_cast<QVLTypeLevel>(qvfc::FcLevel(fc)); }

uint32_t QVLGetLevelFC(int32_t level, uint32_t fc) { return qvfc::FcCutToLevel(level, fc); }

namespace {
template <class Equal>
void sorted_intersection(const CStringArray& first, const CStringArray& second, CStringArray& result, Equal eq) {
  result.RemoveAll();
  for (int32_t i = 0; i < first.GetSize(); ++i) {
    const CString& a = first[i];
    for (int32_t j = 0; j < second.GetSize(); ++j) {
      const CString& b = second[j];
      if (plat::collate_no_case(b.view(), a.view()) > 0) break;
      if (eq(a, b)) {
        result.Add(b);
        break;
      }
    }
  }
}
}  // namespace

void QVLSortedStringArrayExactIntersection(const CStringArray& first, const CStringArray& second,
                                           CStringArray& result) {
  sorted_intersection(first, second, result, [](const CString& a, const CString& b) { return a.str() == b.str(); });
}

void QVLSortedStringArrayNoCaseIntersection(const CStringArray& first, const CStringArray& second,
                                            CStringArray& result) {
  sorted_intersection(first, second, result,
                      [](const CString& a, const CString& b) { return plat::collate_no_case(a.view(), b.view()) == 0; });
}
