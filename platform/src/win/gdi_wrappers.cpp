// The framework-style GDI classes: ownership of handles, temporary wrappers, DC lifetimes.
#include <plat/sys/dl.h>
#include <plat/win/gdi_wrappers.h>
#include <plat/win/region.h>
#include <plat/win/wrappers.h>

#include "win/internal.h"

#include <map>
#include <memory>

namespace {

// Temporary wrappers handed out by FromHandle, one per handle, dropped once their handle is gone.
template <typename W, typename H, typename Alive>
W* temporary(H h, Alive alive) {
  // These statics exist once per template instantiation, so each wrapper class has its own lock
  // and table. The same handle can thus have a CGdiObject and a CFont wrapper at the same time.
  static std::mutex mutex;
  // Allocated and not deleted, so the table outlives static destruction and wrappers still in it
  // are not destroyed at exit.
  static auto* table = new std::map<uint32_t, std::unique_ptr<W>>;
  std::lock_guard<std::mutex> lock(mutex);
  // Each call first sweeps out the entries of dead handles. A pointer from FromHandle therefore
  // lasts only until a later lookup for the same class finds its handle gone.
  for (auto it = table->begin(); it != table->end();)
    it = alive(it->first) ? std::next(it) : table->erase(it);
  // The same live handle gets the same wrapper back on each call.
  auto& slot = (*table)[h.to_u32()];
  if (!slot) slot = std::make_unique<W>();
  return slot.get();
}

bool gdi_alive(uint32_t v) { return GetObjectType(HGDIOBJ::from_u32(v)) != 0; }

// Null and dead handles are turned away before the table is touched, so they get no entry.
template <typename W, typename H>
W* gdi_temporary(H h) {
  if (!h || !gdi_alive(h.to_u32())) return nullptr;
  W* w = temporary<W>(h, gdi_alive);
  w->m_hObject = h;
  return w;
}

}  // namespace

// ---- CGdiObject and kinds ----

CGdiObject::~CGdiObject() {
  // A borrowed wrapper leaves its handle alone; otherwise the sweep in temporary or a lookup by
  // FromHandle would affect an object someone else owns.
  if (!borrowed_) DeleteObject();
}

// Refuses a null handle and refuses to overwrite one already held, so the held handle is not lost.
BOOL CGdiObject::Attach(HGDIOBJ h) {
  if (!h || m_hObject) return FALSE;
  m_hObject = h;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  const HGDIOBJ h = m_hObject;
  m_hObject = HGDIOBJ{};
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach clears the member first, so the wrapper is empty afterwards even if the deletion fails.
  const BOOL ok = ::DeleteObject(Detach());
  return ok;
}

BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

struct GdiBorrow {
  template <typename W, typename H>
  static W* wrap(H h) {
    W* w = gdi_temporary<W>(h);
    // Marks the wrapper on each lookup, before the caller gets it, so that its destructor will not
    // delete the handle.
    if (w) w->borrowed_ = true;
    return w;
  }
};

namespace {
template <typename W, typename H>
W* borrowed(H h) {
  return GdiBorrow::wrap<W>(h);
}
}  // namespace

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) { return borrowed<CGdiObject>(h); }
CFont* CFont::FromHandle(HFONT h) { return borrowed<CFont>(h); }
CBrush* CBrush::FromHandle(HBRUSH h) { return borrowed<CBrush>(h); }
CPen* CPen::FromHandle(HPEN h) { return borrowed<CPen>(h); }
CBitmap* CBitmap::FromHandle(HBITMAP h) { return borrowed<CBitmap>(h); }
CRgn* CRgn::FromHandle(HRGN h) { return borrowed<CRgn>(h); }

// The resource search starts at the calling module (the caller's return address tells which), then the
// platform's.
BOOL CBitmap::LoadBitmap(UINT id) {
  // Must be asked for in this very function: inside a helper, the return address would point back
  // into this code and name the wrong module.
  const HMODULE caller = plat::module_handle_for_address(__builtin_return_address(0));
  return Attach(::LoadBitmapA(caller, MAKEINTRESOURCEA(id)));
}

BOOL CBitmap::LoadMappedBitmap(UINT id, UINT flags, COLORMAP* map, int count) {
  const HMODULE caller = plat::module_handle_for_address(__builtin_return_address(0));
  return Attach(::CreateMappedBitmap(caller, static_cast<INT_PTR>(id), flags, map, count));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int w, int h) {
  return dc ? Attach(::CreateCompatibleBitmap(dc->m_hDC, w, h)) : FALSE;
}

// ---- CImageList ----

CImageList::~CImageList() {
  if (!borrowed_) DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  return Attach(::ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Attach(HIMAGELIST h) {
  if (!h || m_hImageList) return FALSE;
  m_hImageList = h;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  const HIMAGELIST h = m_hImageList;
  m_hImageList = HIMAGELIST{};
  return h;
}

// Detaches before destroying, like CGdiObject::DeleteObject, so the destructor finds nothing left
// to destroy.
BOOL CImageList::DeleteImageList() { return m_hImageList ? ::ImageList_Destroy(Detach()) : FALSE; }

CImageList* CImageList::FromHandle(HIMAGELIST h) {
  // Asking for the icon size serves as the test for a live list; the sizes themselves are not
  // used.
  auto alive = [](uint32_t v) {
    int cx, cy;
    return ::ImageList_GetIconSize(HIMAGELIST::from_u32(v), &cx, &cy) != FALSE;
  };
  if (!h || !alive(h.to_u32())) return nullptr;
  CImageList* l = temporary<CImageList>(h, alive);
  l->m_hImageList = h;
  l->borrowed_ = true;
  return l;
}

BOOL CImageList::Draw(CDC* dc, int index, POINT pt, UINT style) {
  return dc ? ::ImageList_Draw(m_hImageList, index, dc->m_hDC, pt.x, pt.y, style) : FALSE;
}

// ---- CDC ----

CDC::~CDC() {
  // The way of release is set by whoever obtained the DC. CPaintDC ends its paint in its own
  // destructor and clears m_hDC, so this base destructor then returns here.
  if (borrowed_ || !m_hDC) return;
  switch (release_) {
    case Release::delete_dc: ::DeleteDC(m_hDC); break;
    case Release::release_dc: ::ReleaseDC(window_, m_hDC); break;
    default: break;
  }
}

BOOL CDC::Attach(HDC dc) {
  if (!dc || m_hDC) return FALSE;
  m_hDC = dc;
  return TRUE;
}

HDC CDC::Detach() {
  const HDC dc = m_hDC;
  m_hDC = HDC{};
  // Without this reset, a handle attached later would be released by the rule of the old one.
  release_ = Release::none;
  return dc;
}

CDC* CDC::FromHandle(HDC dc) {
  auto alive = [](uint32_t v) { return plat::win::detail::dc_info(HDC::from_u32(v)).valid; };
  if (!dc || !alive(dc.to_u32())) return nullptr;
  CDC* c = temporary<CDC>(dc, alive);
  c->m_hDC = dc;
  c->borrowed_ = true;
  return c;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  // A null source is passed on as a null HDC. The release rule is set only once a handle is held.
  if (!Attach(::CreateCompatibleDC(dc ? dc->m_hDC : HDC{}))) return FALSE;
  release_ = Release::delete_dc;
  return TRUE;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

// Returns the object that was selected before, as a borrowed wrapper, so the caller can select it
// again later. The result is null if the old handle is null or dead.
CGdiObject* CDC::SelectStockObject(int index) { return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index))); }
// A null font changes nothing in the DC and gives null; the brush, pen and bitmap overloads follow
// the same rule.
CFont* CDC::SelectObject(CFont* font) { return font ? CFont::FromHandle(HFONT(::SelectObject(m_hDC, *font))) : nullptr; }
CBrush* CDC::SelectObject(CBrush* brush) {
  return brush ? CBrush::FromHandle(HBRUSH(::SelectObject(m_hDC, *brush))) : nullptr;
}
CPen* CDC::SelectObject(CPen* pen) { return pen ? CPen::FromHandle(HPEN(::SelectObject(m_hDC, *pen))) : nullptr; }
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return bitmap ? CBitmap::FromHandle(HBITMAP(::SelectObject(m_hDC, *bitmap))) : nullptr;
}

void CDC::FillSolidRect(const RECT* r, COLORREF color) {
  // Like the framework: an opaque ExtTextOut with the colour as the background colour.
  const COLORREF old = ::SetBkColor(m_hDC, color);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int w, int h, COLORREF color) {
  const RECT r{x, y, x + w, y + h};
  FillSolidRect(&r, color);
}

SIZE CDC::GetTextExtent(LPCSTR text, int count) const {
  // Stays 0 by 0 unless the call fills it in.
  SIZE s{0, 0};
  ::GetTextExtentPoint32A(m_hDC, text, count, &s);
  return s;
}

CPaintDC::CPaintDC(CWnd* wnd) {
  // Kept because EndPaint needs the same window and the same m_ps that BeginPaint got.
  window_ = wnd ? wnd->m_hWnd : HWND{};
  Attach(::BeginPaint(window_, &m_ps));
  release_ = Release::end_paint;
}

CPaintDC::~CPaintDC() {
  if (m_hDC) ::EndPaint(window_, &m_ps);
  // Cleared so that the base destructor, which runs next, does nothing more with this handle.
  m_hDC = HDC{};
}

CClientDC::CClientDC(CWnd* wnd) {
  window_ = wnd ? wnd->m_hWnd : HWND{};
  Attach(::GetDC(window_));
  // The base destructor hands the DC back through ReleaseDC with window_, so window_ must keep its
  // value until then.
  release_ = Release::release_dc;
}

CWindowDC::CWindowDC(CWnd* wnd) {
  window_ = wnd ? wnd->m_hWnd : HWND{};
  Attach(::GetWindowDC(window_));
  release_ = Release::release_dc;
}
