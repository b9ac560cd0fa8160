/*
 * Copies the host's appearance values, ids 1 to 10, into an Appearance and sets a font on a
 * window's direct children. The colour and brush arrays are picked by id, so their element order
 * is fixed: element 0 of colours() is colour(5).
 */
#include <toolkit/appearance.h>

#include <toolkit/host_binding.h>
#include <typelibs/host/framework.h>

namespace toolkit {

std::array<COLORREF, 6> Appearance::colours() const {
  return {colour(5), colour(6), colour(7), colour(8), colour(9), colour(10)};
}

std::array<HBRUSH, 2> Appearance::brushes() const { return {brush(3), brush(4)}; }

bool ReadAppearance(IUnknown* framework, Appearance* out) {
  if (!framework || !out) return false;
  // The framework itself first, then the other components.
  IUnknown* found = nullptr;
  FindFrameworkServiceAnywhere(IID_IQuorvelFramework_Appearance, framework, &found);
  if (!found) return false;
  auto* service = static_cast<IQuorvelFramework_Appearance*>(found);
  for (LONG id = 1; id <= 10; ++id) {
    // Starts from the current value, so an id the service refuses keeps what it had.
    LONG v = out->values[id];
    if (SUCCEEDED(service->GetValue(id, &v))) out->values[id] = v;
  }
  service->Release();
  return true;
}

namespace {
struct FontToChildren {
  HWND parent;
  HFONT font;
};
BOOL SendFontToChild(HWND child, LPARAM l) {
  auto* p = reinterpret_cast<FontToChildren*>(l);
  // EnumChildWindows also visits deeper descendants; this test keeps the font from them.
  if (GetParent(child) == p->parent) SendMessageA(child, WM_SETFONT, p->font.to_u32(), TRUE);
  return TRUE;
}
}  // namespace

void SetFontOfDirectChildren(HWND parent, HFONT font) {
  if (!parent || !font) return;
  FontToChildren p{parent, font};
  EnumChildWindows(parent, &SendFontToChild, reinterpret_cast<LPARAM>(&p));
}

}  // namespace toolkit
