// Reading back what was drawn: a window's recorded operations (its last paint and the direct draws
// since), a bitmap's, a popup menu's, the texts in order, and the colour that covers a point.
#pragma once

#include <plat/win/gdi.h>

#include <optional>
#include <string>
#include <vector>

namespace plat::testing {

// The operations recorded on a window or a bitmap, optionally only those named `op` ("FillRect", ...).
std::vector<plat::win::DrawOp> draw_ops(HWND h, const std::string& op = {});
std::vector<plat::win::DrawOp> bitmap_ops(HBITMAP b, const std::string& op = {});
// What a popup menu drew the last time it was shown (its owner-drawn items, in the menu's coordinates).
std::vector<plat::win::DrawOp> menu_ops(HMENU m, const std::string& op = {});
// The texts drawn (TextOut, ExtTextOut, DrawText), in order, with their boxes, fonts and colours.
std::vector<plat::win::DrawOp> drawn_texts(HWND h);
// The colour of the last fill or blit that covers a point of the window (client coordinates); none when
// nothing filled it.
std::optional<COLORREF> color_at(HWND h, POINT p);
// The pixels of a bitmap; empty when the handle is stale.
plat::win::BitmapPixels bitmap_pixels(HBITMAP b);

}  // namespace plat::testing
