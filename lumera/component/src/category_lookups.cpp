// The category lookups the panes ask for: the categories typed keywords match (code 33), a category's
// name (code 34) and its icon file. Each goes to a host service; a missing service or a failed call
// leaves the outputs empty.
#include <lumera/component/lumera_component.h>

namespace lumera {

bool CLumeraComponent::FindCategories(const CString& keywords, CString* codes, CString* keys) {
  Bstr foundCodes, foundKeys;
  bool found = false;
  if (auto* parser = svc<IQuorvelFramework_HostService11>(kSvcHostService11)) {
    HRESULT hr = parser->MatchKeywords(Bstr(keywords), foundCodes.put(), foundKeys.put());
    found = SUCCEEDED(hr) && !foundCodes.empty();
  }
  if (codes) *codes = found ? foundCodes.ToCString() : CString();
  if (keys) *keys = found ? foundKeys.ToCString() : CString();
  return found;
}

CString CLumeraComponent::GetCategoryIconName(int32_t code) {
  Bstr file;
  auto* catalog = svc<IQuorvelFramework_CategoryCatalog>(kSvcCategoryCatalog);
  if (!catalog || FAILED(catalog->GetIconFile(code, file.put()))) return CString();
  return file.ToCString();
}

}  // namespace lumera
