// GDI classes with the framework's names: CGdiObject, CFont, CBrush, CPen, CBitmap, CImageList and CDC
// with CPaintDC, CClientDC and CWindowDC.
//
// The object and the handle are kept apart: Attach/Detach move a handle in and out; FromHandle answers a
// temporary wrapper that only borrows the handle. Destroying a wrapper deletes the object it owns (made
// by its Create methods or attached), never a borrowed one; a stock object survives (DeleteObject
// answers TRUE and frees nothing). CDC made by CreateCompatibleDC deletes its DC; the paint, client and
// window DCs end their paint or release their DC.
#pragma once

#include <plat/mfc/cstring.h>
#include <plat/win/gdi.h>
#include <plat/win/imagelist.h>

// Gives handles of drawing objects, image lists and device contexts a typed C++ face: most inline
// methods pass the stored handle to the flat function and return its answer unchanged. The inline
// Create methods hand the new handle straight to Attach, so creating and attaching share one path
// and one BOOL result. A wrapper starts with a null handle, is filled by a Create or Attach call,
// and is then passed by pointer to CDC, which unwraps it through the conversion operators. A
// borrowed_ flag beside the handle keeps ownership apart from the handle's value.
class CWnd;

// Copying is deleted because two wrappers holding one handle would both delete it. The virtual
// destructor lets a derived wrapper be destroyed through a CGdiObject pointer.
class PLAT_API CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject();
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  // Public, so it can be written directly, but such a write leaves borrowed_ as it was; Attach and
  // Detach are the way to change the owner.
  HGDIOBJ m_hObject{};
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return m_hObject; }
  BOOL Attach(HGDIOBJ h);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  int GetObject(int size, void* out) const { return ::GetObjectA(m_hObject, size, out); }
  BOOL CreateStockObject(int index);
  static CGdiObject* FromHandle(HGDIOBJ h);

 protected:
  // GdiBorrow may set the protected flag on these wrappers; CImageList and CDC keep flags of their
  // own and name no such friend.
  friend struct GdiBorrow;
  bool borrowed_ = false;
};

class PLAT_API CFont : public CGdiObject {
 public:
  operator HFONT() const { return HFONT(m_hObject); }
  BOOL CreateFontIndirect(const LOGFONTA* lf) { return Attach(::CreateFontIndirectA(lf)); }
  // Arguments go on in the order ::CreateFontA takes them. The eight BYTE values stand in a row,
  // so swapping two of them still compiles.
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strike_out, BYTE charset, BYTE out_precision, BYTE clip_precision, BYTE quality,
                  BYTE pitch_and_family, LPCSTR face) {
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strike_out, charset,
                                out_precision, clip_precision, quality, pitch_and_family, face));
  }
  int GetLogFont(LOGFONTA* lf) const { return GetObject(sizeof(LOGFONTA), lf); }
  static CFont* FromHandle(HFONT h);
};

class PLAT_API CBrush : public CGdiObject {
 public:
  CBrush() = default;
  // The constructor drops the BOOL; a caller that must see a failure default-constructs the brush
  // and calls CreateSolidBrush itself.
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  operator HBRUSH() const { return HBRUSH(m_hObject); }
  // The :: is needed: an unqualified CreateSolidBrush would find this member, not the platform
  // function. The same holds for the other wrappers that share a name with their function.
  BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
  BOOL CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
  static CBrush* FromHandle(HBRUSH h);
};

class PLAT_API CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  operator HPEN() const { return HPEN(m_hObject); }
  BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
  static CPen* FromHandle(HPEN h);
};

// CBitmap and CImageList take CDC pointers before the class is defined, so methods that look
// inside the CDC cannot have their bodies here.
class CDC;

class PLAT_API CBitmap : public CGdiObject {
 public:
  operator HBITMAP() const { return HBITMAP(m_hObject); }
  BOOL LoadBitmap(UINT id);
  BOOL LoadMappedBitmap(UINT id, UINT flags = 0, COLORMAP* map = nullptr, int count = 0);
  BOOL CreateBitmap(int w, int h, UINT planes, UINT bits, const void* data) {
    return Attach(::CreateBitmap(w, h, planes, bits, data));
  }
  BOOL CreateCompatibleBitmap(CDC* dc, int w, int h);
  int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
  static CBitmap* FromHandle(HBITMAP h);
};

// An image list is not a GDI object, so this class stands outside CGdiObject and repeats the
// handle, the ownership flag and the ban on copying.
class PLAT_API CImageList {
 public:
  CImageList() = default;
  virtual ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  HIMAGELIST m_hImageList{};
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  BOOL Attach(HIMAGELIST h);
  HIMAGELIST Detach();
  BOOL DeleteImageList();
  static CImageList* FromHandle(HIMAGELIST h);
  int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
  // Appends and answers the new index, or -1. The list keeps a copy, so the caller still owns the
  // icon.
  int Add(HICON icon) { return ::ImageList_AddIcon(m_hImageList, icon); }
  // One bitmap can add several images: 64 pixels wide in a list of 16-pixel images gives 4, and if
  // the list held 3 before, the answer is 3 and the count becomes 7. `image` is dereferenced and
  // must not be null; a null `mask` becomes a null handle.
  int Add(CBitmap* image, CBitmap* mask) { return ::ImageList_Add(m_hImageList, *image, mask ? HBITMAP(*mask) : HBITMAP{}); }
  // For black pass RGB(0, 0, 0): a bare 0 also fits the null CBitmap pointer of the overload
  // above.
  int Add(CBitmap* image, COLORREF mask) { return ::ImageList_AddMasked(m_hImageList, *image, mask); }
  int Replace(int index, HICON icon) { return ::ImageList_ReplaceIcon(m_hImageList, index, icon); }
  BOOL Remove(int index) { return ::ImageList_Remove(m_hImageList, index); }
  COLORREF SetBkColor(COLORREF c) { return ::ImageList_SetBkColor(m_hImageList, c); }
  // The answer is a new icon that the caller must destroy, not a view into the list.
  HICON ExtractIcon(int index) { return ::ImageList_GetIcon(m_hImageList, index, ILD_NORMAL); }
  BOOL Draw(CDC* dc, int index, POINT pt, UINT style);

 private:
  bool borrowed_ = false;
};

class PLAT_API CDC {
 public:
  CDC() = default;
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC{};
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }
  BOOL Attach(HDC dc);
  HDC Detach();
  static CDC* FromHandle(HDC dc);
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();

  CGdiObject* SelectStockObject(int index);
  // As in Win32, the answer stands for the object being replaced. Keep it and select it back
  // before the new object is destroyed, so that the DC is not left using a deleted one.
  CFont* SelectObject(CFont* font);
  CBrush* SelectObject(CBrush* brush);
  CPen* SelectObject(CPen* pen);
  CBitmap* SelectObject(CBitmap* bitmap);
  HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
  // Saves nest: after answers 1 and 2, RestoreDC(1) undoes both, while RestoreDC(-1) undoes the
  // latest.
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  // The setters answer the previous value, which the caller can keep to put the DC back as it was.
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
  int SetROP2(int rop) { return ::SetROP2(m_hDC, rop); }
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
  int GetClipBox(RECT* r) const { return ::GetClipBox(m_hDC, r); }

  // The brush is dereferenced, so it must not be null; FrameRect has the same rule.
  void FillRect(const RECT* r, CBrush* brush) { ::FillRect(m_hDC, r, *brush); }
  void FillSolidRect(const RECT* r, COLORREF color);
  void FillSolidRect(int x, int y, int w, int h, COLORREF color);
  void FrameRect(const RECT* r, CBrush* brush) { ::FrameRect(m_hDC, r, *brush); }
  void InvertRect(const RECT* r) { ::InvertRect(m_hDC, r); }
  BOOL DrawEdge(RECT* r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  void DrawFocusRect(const RECT* r) { ::DrawFocusRect(m_hDC, r); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(const RECT* r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(const RECT* r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL Polygon(const POINT* pts, int count) { return ::Polygon(m_hDC, pts, count); }
  POINT MoveTo(int x, int y) {
    // Zeroed first, so that a call that writes nothing answers (0, 0) and not stray memory.
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
  }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
  // A null `src` is allowed and becomes a null HDC, for raster operations that read no source,
  // such as BLACKNESS or PATCOPY.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : HDC{}, sx, sy, rop);
  }
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : HDC{}, sx, sy, sw, sh, rop);
  }
  BOOL TextOut(int x, int y, LPCSTR text, int count) { return ::TextOutA(m_hDC, x, y, text, count); }
  BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, static_cast<LPCSTR>(text), text.GetLength()); }
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* r, LPCSTR text, UINT count, const int* dx) {
    return ::ExtTextOutA(m_hDC, x, y, options, r, text, count, dx);
  }
  // The rectangle is not const because DT_CALCRECT makes ::DrawTextA write the measured size into
  // it.
  int DrawText(LPCSTR text, int count, RECT* r, UINT format) { return ::DrawTextA(m_hDC, text, count, r, format); }
  int DrawText(const CString& text, RECT* r, UINT format) { return DrawText(static_cast<LPCSTR>(text), text.GetLength(), r, format); }
  SIZE GetTextExtent(LPCSTR text, int count) const;
  SIZE GetTextExtent(const CString& text) const { return GetTextExtent(static_cast<LPCSTR>(text), text.GetLength()); }
  BOOL GetTextMetrics(TEXTMETRICA* tm) const { return ::GetTextMetricsA(m_hDC, tm); }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  // With no callback, the LPARAM carries the icon's 32-bit handle value. DST_ICON is added here,
  // so `flags` should hold just the DSS_* state bits.
  BOOL DrawState(POINT pt, SIZE size, HICON icon, UINT flags, HBRUSH brush = HBRUSH{}) {
    return ::DrawStateA(m_hDC, brush, nullptr, static_cast<LPARAM>(icon.to_u32()), 0, pt.x, pt.y, size.cx, size.cy,
                        flags | DST_ICON);
  }
  BOOL DrawState(POINT pt, SIZE size, CBitmap* bitmap, UINT flags, HBRUSH brush = HBRUSH{}) {
    return ::DrawStateA(m_hDC, brush, nullptr, static_cast<LPARAM>(HBITMAP(*bitmap).to_u32()), 0, pt.x, pt.y,
                        size.cx, size.cy, flags | DST_BITMAP);
  }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

 protected:
  // The way a DC is given back depends on how it was got: a created one is deleted, one taken from
  // a window is released, and a paint DC ends its paint.
  enum class Release { none, delete_dc, release_dc, end_paint };
  Release release_ = Release::none;
  bool borrowed_ = false;
  // ::ReleaseDC and ::EndPaint need the window as well as the DC, so it is kept beside the handle.
  HWND window_{};
};

class PLAT_API CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  // ::EndPaint needs the structure ::BeginPaint filled, so it lives as long as the DC. Its rcPaint
  // bounds the area to redraw.
  PAINTSTRUCT m_ps{};
};

// Declares no destructor, so giving the DC back is left to ~CDC.
class PLAT_API CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
};

// Its origin is the corner of the whole window, frame and title bar included, where CClientDC
// starts at the client area.
class PLAT_API CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* wnd);
};
