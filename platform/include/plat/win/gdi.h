// Drawing without a display: brushes, pens, bitmaps, memory DCs and the drawing calls, recorded into
// display lists with every value resolved; pixels only in bitmaps.
//
// What is recorded where:
//  - A window or screen DC has no pixels. Each drawing call adds a DrawOp (kind "draw") to the window's
//    display list (its last paint and the direct draws since), with device coordinates, the DC's
//    colours, pen, brush, font, background mode, ROP2, text alignment and clip box. A blit into a window
//    records a copy of the source pixels that reached it, so a test can check what was shown after the
//    source bitmap is gone.
//  - A memory DC draws into its selected bitmap. Fills (FillRect, ExtTextOut ETO_OPAQUE rectangles,
//    PatBlt), blits with the raster operations below, SetPixel and ImageList_Draw change the bitmap's
//    pixels, within the bitmap. Everything drawn (lines, ellipses, polygons, text, icons and DrawState
//    included, which are not rasterised) is recorded in the bitmap's own display list.
//  - CreateCompatibleDC starts with a 1 x 1 monochrome bitmap. CreateCompatibleBitmap(dc, w, h) is colour,
//    except for a memory DC holding a monochrome bitmap, which gives a monochrome one.
//  - Colour to monochrome: a source pixel equal to the source DC's background colour becomes 1 (white),
//    others 0; monochrome to colour: 1 becomes the destination DC's background colour, 0 its text colour.
//  - Zero or negative sizes draw nothing; coordinates are clipped to the target.
// Metrics and text layout: see <plat/win/font.h> and DrawTextA below.
#pragma once

#include <plat/win/font.h>
#include <plat/win/icon.h>
#include <plat/win/imagelist.h>
#include <plat/win/winuser.h>

#include <memory>
#include <string>
#include <vector>

inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5;
inline constexpr int R2_BLACK = 1, R2_NOT = 6, R2_XORPEN = 7, R2_NOTXORPEN = 10, R2_WHITE = 16;
inline constexpr UINT TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24;
inline constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                       SRCINVERT = 0x00660046, NOTSRCCOPY = 0x00330008, PATCOPY = 0x00F00021,
                       PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042,
                       WHITENESS = 0x00FF0062;
inline constexpr UINT BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8;
inline constexpr UINT EDGE_RAISED = 0x5, EDGE_SUNKEN = 0xA, EDGE_ETCHED = 0x6, EDGE_BUMP = 0x9;
inline constexpr UINT BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_RECT = 0xF,
                      BF_ADJUST = 0x2000;
inline constexpr UINT ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4;
inline constexpr UINT DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
                      DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
                      DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_END_ELLIPSIS = 0x8000,
                      DT_WORD_ELLIPSIS = 0x40000;
inline constexpr UINT DST_ICON = 0x3, DST_BITMAP = 0x4, DSS_NORMAL = 0x0, DSS_DISABLED = 0x20;
inline constexpr UINT DI_MASK = 0x1, DI_IMAGE = 0x2, DI_NORMAL = 0x3;
inline constexpr int STRETCH_ANDSCANS = 1, STRETCH_ORSCANS = 2, STRETCH_DELETESCANS = 3, HALFTONE = 4;
inline constexpr int HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, LOGPIXELSX = 88, LOGPIXELSY = 90;
inline constexpr DWORD OBJ_MEMDC = 10;

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
struct COLORMAP {
  COLORREF from;
  COLORREF to;
};

// ---- Objects ----
PLAT_API HBRUSH CreateSolidBrush(COLORREF color);
PLAT_API HPEN CreatePen(int style, int width, COLORREF color);
// A colour bitmap of w x h (pixels black); bits_per_pixel 1 makes a monochrome one.
PLAT_API HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bits_per_pixel, const void* bits);
PLAT_API HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h);
PLAT_API HBITMAP LoadBitmapA(HINSTANCE inst, LPCSTR name);
// A copy of a bitmap resource with each `from` colour replaced by its `to` colour.
PLAT_API HBITMAP CreateMappedBitmap(HINSTANCE inst, INT_PTR id, UINT flags, COLORMAP* map, int count);

// ---- Memory DCs and device values ----
PLAT_API HDC CreateCompatibleDC(HDC dc);
PLAT_API BOOL DeleteDC(HDC dc);
PLAT_API int GetDeviceCaps(HDC dc, int index);
PLAT_API int SetStretchBltMode(HDC dc, int mode);
// The DC's drawing area: the client area (the window with GetWindowDC), the selected bitmap, the screen.
PLAT_API int GetClipBox(HDC dc, RECT* r);

// ---- Drawing ----
// FillRect also takes (HBRUSH)(COLOR_x + 1): the system colour x.
PLAT_API int FillRect(HDC dc, const RECT* r, HBRUSH brush);
PLAT_API int FrameRect(HDC dc, const RECT* r, HBRUSH brush);
PLAT_API BOOL InvertRect(HDC dc, const RECT* r);
PLAT_API BOOL DrawEdge(HDC dc, RECT* r, UINT edge, UINT flags);
PLAT_API BOOL DrawFocusRect(HDC dc, const RECT* r);
PLAT_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
PLAT_API BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
PLAT_API BOOL Polygon(HDC dc, const POINT* points, int count);
PLAT_API BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
PLAT_API BOOL LineTo(HDC dc, int x, int y);
PLAT_API BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
PLAT_API BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
PLAT_API BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
PLAT_API BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
PLAT_API BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* r, LPCSTR text, UINT count,
                          const int* dx);
PLAT_API BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int w, int h, UINT step, HBRUSH flicker, UINT flags);
PLAT_API BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// DrawStateA with DST_ICON or DST_BITMAP (lparam the handle's value), DSS_NORMAL or DSS_DISABLED.
using DRAWSTATEPROC = BOOL (*)(HDC, LPARAM, WPARAM, int, int);
PLAT_API BOOL DrawStateA(HDC dc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x, int y, int w,
                         int h, UINT flags);
PLAT_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
// The pixel of a memory DC's bitmap; CLR_INVALID (0xFFFFFFFF) elsewhere.
PLAT_API COLORREF GetPixel(HDC dc, int x, int y);
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// DrawTextA(dc, text, count (-1: to the terminator), rect, format). Layout rules:
//  - "\r\n", "\n" and "\r" end a line unless DT_SINGLELINE (then they are drawn as 0-wide characters);
//  - DT_WORDBREAK breaks at blanks when a line would pass the rectangle's width, dropping the blanks at
//    the break; a word longer than the width stays whole on its own line (cut with "..." under
//    DT_WORD_ELLIPSIS); DT_END_ELLIPSIS cuts a single line at its end with "..." so that it fits;
//  - without DT_NOPREFIX "&x" draws x underlined and "&&" draws "&"; DT_EXPANDTABS sets tab stops every 8
//    average character widths (without it a tab is 0 wide);
//  - DT_CENTER / DT_RIGHT align each line; DT_VCENTER and DT_BOTTOM apply to DT_SINGLELINE only;
//  - the line step is tmHeight; the answer is the text height (for DT_VCENTER / DT_BOTTOM the offset
//    from the rectangle's top to the bottom of the text);
//  - DT_CALCRECT draws nothing and sets right = left + the widest line and bottom = top + lines *
//    tmHeight; an empty text measures as one line of width 0.
PLAT_API int DrawTextA(HDC dc, LPCSTR text, int count, RECT* r, UINT format);
PLAT_API BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

namespace plat::win {

// One recorded drawing operation, with every value resolved at the time of the call.
struct DrawOp {
  std::string op;  // "FillRect", "FrameRect", "InvertRect", "DrawEdge", "DrawFocusRect", "Rectangle",
                   // "Ellipse", "Polygon", "LineTo", "PatBlt", "BitBlt", "StretchBlt", "TextOut", "DrawText",
                   // "DrawState", "DrawIcon", "ImageList_Draw", "SetPixel"
  RECT rect{};     // the area (device coordinates); text: the line's box
  std::vector<POINT> points;  // lines (from, to), polygons
  std::string text;           // text ops: the characters drawn (prefixes resolved)
  int underline = -1;         // the index in `text` of a prefixed (underlined) character, -1 none
  COLORREF color = 0;         // fills: the brush colour; pixels: the colour; text: the text colour
  COLORREF text_color = 0, bk_color = 0;
  int bk_mode = 0, rop2 = 0;
  UINT align = 0;
  COLORREF pen_color = 0, brush_color = 0;
  int pen_style = PS_SOLID, pen_width = 1;
  bool null_brush = false;
  LOGFONTA font{};
  RECT clip{};
  DWORD rop = 0;     // blits and PatBlt
  UINT flags = 0;    // DrawEdge edge << 16 | flags; ExtTextOut options; DrawText format; DrawState flags
  uint32_t source = 0;  // the icon, bitmap or image list handle value drawn
  int index = -1;       // ImageList_Draw: the image
  // Blits into a window: the source pixels that reached it (rect's size, row-major).
  std::vector<COLORREF> pixels;
};
PLAT_API std::vector<DrawOp> WindowDrawOps(HWND h);
PLAT_API std::vector<DrawOp> BitmapDrawOps(HBITMAP bitmap);
// What a popup menu drew the last time it was shown (its owner-drawn items' WM_DRAWITEM drawing, in the
// menu's own coordinates: items stacked from (0, 0)); empty when it was never shown or is destroyed.
PLAT_API std::vector<DrawOp> MenuDrawOps(HMENU menu);
// A bitmap's pixels (row-major; monochrome pixels as RGB(0,0,0) or RGB(255,255,255)); false when stale.
struct BitmapPixels {
  int width = 0, height = 0;
  bool monochrome = false;
  std::vector<COLORREF> pixels;
};
PLAT_API bool GetBitmapPixels(HBITMAP bitmap, BitmapPixels* out);
// A bitmap resource: its size and optional pixels (empty: the placeholder colour).
PLAT_API void RegisterBitmap(HMODULE module, UINT id, int width, int height, std::vector<COLORREF> pixels = {});
// Fault switch: memory DC creation fails.
PLAT_API void FailMemoryDcCreation(bool fail);

}  // namespace plat::win
