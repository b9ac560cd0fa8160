// Queries over the recorded drawing operations.
#include <plat/testing/win_drawing.h>

namespace plat::testing {

namespace {

// An empty op leaves the list unfiltered. Otherwise the match is exact and case-sensitive, and the
// order of drawing is kept. The list is taken by value, so matching entries can be moved out of
// it.
std::vector<plat::win::DrawOp> only(std::vector<plat::win::DrawOp> all, const std::string& op) {
  if (op.empty()) return all;
  std::vector<plat::win::DrawOp> out;
  for (auto& o : all)
    if (o.op == op) out.push_back(std::move(o));
  return out;
}

// The right and bottom edges lie outside, as usual for a RECT. This also keeps the pixel index in
// color_at within one row's width.
bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

std::vector<plat::win::DrawOp> draw_ops(HWND h, const std::string& op) { return only(plat::win::WindowDrawOps(h), op); }

std::vector<plat::win::DrawOp> bitmap_ops(HBITMAP b, const std::string& op) {
  return only(plat::win::BitmapDrawOps(b), op);
}

std::vector<plat::win::DrawOp> menu_ops(HMENU m, const std::string& op) { return only(plat::win::MenuDrawOps(m), op); }

std::vector<plat::win::DrawOp> drawn_texts(HWND h) {
  std::vector<plat::win::DrawOp> out;
  for (auto& o : plat::win::WindowDrawOps(h))
    if (o.op == "TextOut" || o.op == "DrawText") out.push_back(std::move(o));
  return out;
}

// Walks the log from newest to oldest, so the last operation that painted p decides. Text, other
// kinds of operation and blits recorded without pixels are passed over, and the search goes on to
// what was painted beneath them.
std::optional<COLORREF> color_at(HWND h, POINT p) {
  const auto ops = plat::win::WindowDrawOps(h);
  for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
    const auto& o = *it;
    if (!inside(o.rect, p) || !inside(o.clip, p)) continue;
    if (o.op == "FillRect" || o.op == "ExtTextOutOpaque" || o.op == "SetPixel") return o.color;
    if ((o.op == "BitBlt" || o.op == "StretchBlt" || o.op == "PatBlt") && !o.pixels.empty()) {
      const size_t w = static_cast<size_t>(o.rect.right - o.rect.left);
      // Pixels are stored row by row, starting at the rect's top left. With left 10, top 20 and
      // width 5, the point (12, 21) reads index 1 * 5 + 2 = 7.
      return o.pixels[static_cast<size_t>(p.y - o.rect.top) * w + static_cast<size_t>(p.x - o.rect.left)];
    }
  }
  return std::nullopt;
}

plat::win::BitmapPixels bitmap_pixels(HBITMAP b) {
  plat::win::BitmapPixels p;
  plat::win::GetBitmapPixels(b, &p);
  return p;
}

}  // namespace plat::testing
