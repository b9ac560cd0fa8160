// Fonts and text metrics without font files.
//
// Any face name succeeds; a font is its LOGFONTA, given back unchanged by GetObjectA. Metrics follow one
// rule, so that callers and tests compute the same sizes:
//   e = |lfHeight| (lfHeight 0 counts as -11);
//   tmHeight = e + 2 when lfHeight < 0 (2 pixels of internal leading), = e when lfHeight > 0 (the cell
//   height given; its internal leading is 2 when e > 2, else 0);
//   tmDescent = tmHeight / 5, tmAscent = tmHeight - tmDescent, tmExternalLeading = 0;
//   every character is tmAveCharWidth = max(1, round(0.45 * (tmHeight - internal leading))) wide, and
//   round(that * 1.1) for a weight of 600 or more; tmMaxCharWidth = 2 * tmAveCharWidth;
//   control characters (below 0x20) are 0 wide.
// Example: lfHeight -11 gives height 13, width 5 (6 when bold). A DC without a selected font, and the
// stock fonts, measure as lfHeight -11, weight 400.
#pragma once

#include <plat/win/winuser.h>

#include <functional>
#include <string_view>

inline constexpr LONG FW_DONTCARE = 0, FW_NORMAL = 400, FW_SEMIBOLD = 600, FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1;
inline constexpr int SYSTEM_FONT = 13;

struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[32];
};

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

PLAT_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                           DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                           DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face);
PLAT_API HFONT CreateFontIndirectA(const LOGFONTA* lf);
// Fonts: fills a LOGFONTA; bitmaps: a BITMAP (<plat/win/gdi.h>); answers the bytes written (the size
// needed when out is null), 0 on failure or too small a buffer.
PLAT_API int GetObjectA(HGDIOBJ obj, int size, LPVOID out);
PLAT_API BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm);
PLAT_API BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);

namespace plat::win {
// The metric rule applied to a LOGFONT (see above).
PLAT_API TEXTMETRICA MetricsOf(const LOGFONTA& lf);
// The LOGFONT of a font handle; the default (-11, weight 400) for stock fonts and unknown handles.
PLAT_API LOGFONTA LogFontOf(HFONT font);
// The width of a text in a font by the rule (no tab expansion; control characters are 0 wide).
PLAT_API int TextWidth(const TEXTMETRICA& tm, std::string_view text);
// Fault switch: font creation fails (the callers' fallback paths).
PLAT_API void FailFontCreation(bool fail);
// Selective fault switch: creation fails for the LOGFONTs the predicate accepts (a null one: none);
// the face name is empty for a font asked without one.
PLAT_API void FailFontCreationWhen(std::function<bool(const LOGFONTA&)> fails);
}  // namespace plat::win
