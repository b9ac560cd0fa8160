// Fonts: LOGFONT records (and GetObjectA for fonts and bitmaps) in the GDI handle table and the deterministic metric rule.
#include <plat/win/font.h>
#include <plat/win/gdi_table.h>

#include "win/gdi/gdi_internal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>

namespace {

std::atomic<bool> g_fail_fonts{false};
// Guards the predicate below, since a std::function can't be replaced while another thread calls
// it.
std::mutex g_font_predicate_lock;
std::function<bool(const LOGFONTA&)> g_font_predicate;

// The general switch wins over the predicate. The predicate runs with the lock held, so it must
// not create fonts or call FailFontCreationWhen itself.
bool creation_fails(const LOGFONTA& lf) {
  if (g_fail_fonts) return true;
  std::lock_guard<std::mutex> lock(g_font_predicate_lock);
  return g_font_predicate && g_font_predicate(lf);
}

// Stands in when a handle is no font; its height matches what MetricsOf assumes for height 0.
LOGFONTA default_logfont() {
  LOGFONTA lf{};
  lf.lfHeight = -11;
  lf.lfWeight = FW_NORMAL;
  return lf;
}

}  // namespace

namespace plat::win {

// Depends on nothing but the LOGFONT, so equal records always measure alike.
TEXTMETRICA MetricsOf(const LOGFONTA& lf) {
  const LONG h = lf.lfHeight == 0 ? -11 : lf.lfHeight;
  // A negative height excludes the internal leading, a positive one includes it: -11 and 13 both
  // end up 13 high. Clamping before the negation keeps the lowest LONG from overflowing.
  const LONG e = h < 0 ? -static_cast<LONG>(std::max<int64_t>(h, -100000)) : std::min<LONG>(h, 100000);
  TEXTMETRICA tm{};
  tm.tmHeight = h < 0 ? e + 2 : e;
  // Heights of 1 and 2 get no leading, which keeps the height left for the width rule below above
  // zero.
  tm.tmInternalLeading = (h < 0 || e > 2) ? 2 : 0;
  tm.tmDescent = tm.tmHeight / 5;
  // Taken as the remainder, so ascent and descent add up exactly: 13 splits into 11 and 2.
  tm.tmAscent = tm.tmHeight - tm.tmDescent;
  tm.tmExternalLeading = 0;
  // For -11 this is 0.45 * 11 = 4.95, rounded to 5; semibold and heavier make it 5.5, rounded to
  // 6. The floor of 1 keeps tiny fonts from having no width.
  LONG w = std::max<LONG>(1, static_cast<LONG>(std::lround(0.45 * (tm.tmHeight - tm.tmInternalLeading))));
  if (lf.lfWeight >= FW_SEMIBOLD) w = std::max<LONG>(1, static_cast<LONG>(std::lround(w * 1.1)));
  tm.tmAveCharWidth = w;
  tm.tmMaxCharWidth = 2 * w;
  tm.tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = '?';
  tm.tmBreakChar = ' ';
  tm.tmItalic = lf.lfItalic;
  tm.tmUnderlined = lf.lfUnderline;
  tm.tmStruckOut = lf.lfStrikeOut;
  tm.tmPitchAndFamily = lf.lfPitchAndFamily;
  tm.tmCharSet = lf.lfCharSet;
  return tm;
}

LOGFONTA LogFontOf(HFONT font) {
  auto o = FindGdiObject(font);
  // The type is checked before the cast because the payload carries none of its own.
  if (o && o->type == OBJ_FONT && o->payload) return *static_cast<const LOGFONTA*>(o->payload.get());
  return default_logfont();
}

int TextWidth(const TEXTMETRICA& tm, std::string_view text) {
  int64_t w = 0;
  // Characters below 0x20 add no width; the rest add the average, so "AB" and a newline at width 5
  // give 10. The unsigned cast keeps bytes from 0x80 up from counting as negative.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20) w += tm.tmAveCharWidth;
  // Summed in 64 bits and capped, so a very long text can't overflow the int.
  return static_cast<int>(std::min<int64_t>(w, 0x3FFFFFFF));
}

void FailFontCreation(bool fail) { g_fail_fonts = fail; }

// Passing an empty function removes the condition.
void FailFontCreationWhen(std::function<bool(const LOGFONTA&)> fails) {
  std::lock_guard<std::mutex> lock(g_font_predicate_lock);
  g_font_predicate = std::move(fails);
}

}  // namespace plat::win

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf || creation_fails(*lf)) return HFONT{};
  // The font keeps its own copy, so the caller's record may change or go away afterwards.
  auto copy = std::make_shared<LOGFONTA>(*lf);
  // The caller's array may be full without a terminator.
  copy->lfFaceName[sizeof copy->lfFaceName - 1] = '\0';
  auto o = std::make_shared<plat::win::GdiObject>();
  o->type = OBJ_FONT;
  o->payload = copy;
  return HFONT(plat::win::AddGdiObject(o));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision,
                  DWORD quality, DWORD pitch_and_family, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strike_out);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(out_precision);
  lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  // One byte less than the array, which was zeroed above, so a long name is cut and still
  // terminated.
  if (face) std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  return CreateFontIndirectA(&lf);
}

// A null out asks for the size needed. A buffer that is too small gets 0 and no partial copy.
int GetObjectA(HGDIOBJ obj, int size, LPVOID out) {
  auto o = plat::win::FindGdiObject(obj);
  if (!o) return 0;
  if (o->type == OBJ_FONT) {
    if (!out) return static_cast<int>(sizeof(LOGFONTA));
    if (size < static_cast<int>(sizeof(LOGFONTA))) return 0;
    const LOGFONTA lf = plat::win::LogFontOf(HFONT(obj));
    std::memcpy(out, &lf, sizeof lf);
    return static_cast<int>(sizeof lf);
  }
  if (o->type == OBJ_BITMAP) {
    auto b = plat::win::detail::bitmap_data(HBITMAP(obj));
    if (!b) return 0;
    if (!out) return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP bm{};
    bm.bmWidth = b->width;
    bm.bmHeight = b->height;
    bm.bmBitsPixel = b->monochrome ? 1 : 32;
    bm.bmPlanes = 1;
    // Monochrome rows are padded to 16-bit units: width 17 takes 4 bytes, against 68 at four bytes
    // per pixel.
    bm.bmWidthBytes = b->monochrome ? ((b->width + 15) / 16) * 2 : b->width * 4;
    std::memcpy(out, &bm, sizeof bm);
    return static_cast<int>(sizeof bm);
  }
  return 0;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm) {
  // Every live DC has a font selected (its default one at the start); none means no such DC.
  const HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  if (!tm || !font) return FALSE;
  *tm = plat::win::MetricsOf(plat::win::LogFontOf(HFONT(font)));
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size) {
  // Null text is allowed with a count of 0, giving width 0 and the font's height. On failure size
  // is not written.
  if (!size || count < 0 || (count > 0 && !text)) return FALSE;
  TEXTMETRICA tm;
  if (!GetTextMetricsA(dc, &tm)) return FALSE;
  size->cx = plat::win::TextWidth(tm, std::string_view(text ? text : "", static_cast<size_t>(count)));
  size->cy = tm.tmHeight;
  return TRUE;
}
