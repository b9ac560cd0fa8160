// Item icons (code 11): the icon of a result's file, or of its category's file when it names none, loaded
// once per file name and kept until the component ends; a file that cannot be loaded gives the default
// icon. Code 12: a host message for the status line, or a plain message box without it.
#include <lumera/component/lumera_component.h>

#include <plat/base/handles.h>
#include <plat/com/bstr.h>
#include <plat/win/controls.h>
#include <plat/win/image_files.h>
#include <plat/win/menu.h>
#include <plat/win/winuser.h>

namespace lumera {

uint32_t CLumeraComponent::ItemIcon(IUnknown* itemValue) {
  if (!itemValue) return 0;
  plat::ComPtr<IQuorvelFramework_ResultItem> item;
  if (FAILED(itemValue->QueryInterface(IID_IQuorvelFramework_ResultItem, item.put_void())) || !item) return 0;
  Bstr file;
  item->GetIconFileName(file.put());
  std::string name = file.ToString();
  // Without a file of its own a result shows its category's icon (the category of its feature code).
  LONG code = 0;
  if (name.empty() && SUCCEEDED(item->GetFeatureCode(&code))) name = GetCategoryIconName(code).str();
  if (name.empty()) return 0;
  if (auto it = m_itemIcons.find(name); it != m_itemIcons.end()) return plat::handle_to_u32(it->second);
  HICON icon = LoadImageA(nullptr, name.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
  if (!icon) icon = m_defaultIcon;
  m_itemIcons[name] = icon;
  return plat::handle_to_u32(icon);
}

void CLumeraComponent::DestroyItemIcons() {
  for (auto& [name, icon] : m_itemIcons)
    if (icon && icon != m_defaultIcon) DestroyIcon(icon);
  m_itemIcons.clear();
}

void CLumeraComponent::ShowHostMessage(BSTR text) {
  plat::ComPtr<IQuorvelFramework_StatusText> status;
  if (m_framework)
    toolkit::FindFrameworkService(IID_IQuorvelFramework_StatusText, m_componentCookie, m_framework, status.put());
  if (status) {
    status->ShowMessageText(m_componentCookie, text);
    return;
  }
  MessageBoxA(nullptr, plat::bstr_to_cp1252(text).c_str(), LumeraString(kStrFind).c_str(), MB_OK);
}

}  // namespace lumera
