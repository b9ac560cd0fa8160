// The map context menu's "find within this region": a find request of the component to itself, as the
// host would send it, so that the control runs the search and answers the results' rectangle.
#include <lumera/component/bstr_text.h>
#include <lumera/component/lumera_component.h>

namespace lumera {

void CLumeraComponent::FindWithinRegion(const CString& name, int32_t option, const CString& region) {
  if (name.IsEmpty() || region.IsEmpty()) return;
  const CString joined = name + "," + region;
  VARIANT text, value, answer;
  VariantInit(&text);
  VariantInit(&value);
  VariantInit(&answer);
  plat::SetVariantBstr(text, MakeBstr(static_cast<const char*>(joined), -1));
  plat::SetVariantI4(value, option);
  static_cast<IQuorvelFramework_FindTextSink*>(this)->FindText(0, 2, text, value, 3, &answer);
  VariantClear(&answer);
  VariantClear(&text);
}

}  // namespace lumera
