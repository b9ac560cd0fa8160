// The window calls of a view (IQuorvelFramework_MapPane4 messages 1, 7, 42, 43, slots 9 and 15) over
// the view's geometry (map_geometry.h).
#include <host/map/map_model.h>
#include <host/map/map_panes.h>

#include <plat/win/winuser.h>

#include <cmath>
#include <cstring>

namespace host::map {

namespace {

// Splits the bit pattern of a double over two LONGs, low half first. 1.0 is 0x3FF0000000000000, so
// low becomes 0 and high 0x3FF00000.
void PutDouble(double v, LONG* low, LONG* high) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  *low = static_cast<LONG>(static_cast<uint32_t>(bits));
  *high = static_cast<LONG>(static_cast<uint32_t>(bits >> 32));
}

}  // namespace

// A view of the second set borrows the primary view's geometry under its own name. Only its
// magnification is its own, and until one is stored it follows the primary's.
ViewState MapPanes::view_state(const MapViewFace& view) {
  if (view.space == MapViewSpace::kSecondSet) {
    ViewState v = model_->primary();
    v.name = view.name;
    auto it = second_set_views_.find(view.name);
    if (it != second_set_views_.end()) v.magnification = it->second;
    return v;
  }
  return model_->view(view.name);
}

HRESULT MapViewFace::WindowMessage(LONG code, MapMessageRecord& r) {
  const ViewState v = tree->view_state(*this);
  switch (code) {
    case 1:
      r.a = static_cast<LONG>(tree->model()->window().to_u32());
      return S_OK;
    case 7:
      ++tree->redraws[name];
      return S_OK;
    case 42:
      PutDouble(MetresPerPixel(v.magnification), &r.a, &r.b);
      return S_OK;
    case 43: {
      // A negative margin counts as 0. With width 800 and margin 10, x = 790 is clear and x = 791
      // is near.
      const LONG margin = r.e < 0 ? 0 : r.e;
      // Closer to an edge than the margin (a point exactly the margin away is clear of it), or outside.
      const bool near = r.a < margin || r.b < margin || r.a > v.width - margin || r.b > v.height - margin;
      r.c = near ? 1 : 0;
      return S_OK;
    }
    default:
      return E_INVALIDARG;
  }
}

// x and y carry the packed point in and the pixel out, so a second call on the same variables
// would project pixels.
HRESULT MapViewFace::MapToScreen(LONG* x, LONG* y) {
  if (!x || !y) return E_POINTER;
  if (!tree || !tree->model()) return E_UNEXPECTED;
  const ViewState v = tree->view_state(*this);
  double px = 0, py = 0;
  PackedToPixel(v, static_cast<uint32_t>(*x), static_cast<uint32_t>(*y), &px, &py);
  // The 2e9 limit keeps the rounded values inside a 32-bit LONG. On failure the packed input is
  // left as it was.
  if (!std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > 2e9 || std::fabs(py) > 2e9) return E_FAIL;
  *x = static_cast<LONG>(std::lround(px));
  *y = static_cast<LONG>(std::lround(py));
  return S_OK;
}

// words[0] selects the question, and the answer's place depends on it: 1 fills words 2 to 9 with
// four x, y pairs, 2 uses word 3, and 4 puts a double in words 2 and 3.
HRESULT MapViewFace::QueryView(MapViewRecord* record) {
  if (!record) return E_POINTER;
  if (!tree || !tree->model()) return E_UNEXPECTED;
  const ViewState v = tree->view_state(*this);
  LONG* w = record->words;
  switch (w[0]) {
    case 1: {
      const auto corners = ViewCorners(v);
      for (size_t i = 0; i < 4; ++i) {
        w[2 + 2 * i] = static_cast<LONG>(static_cast<uint32_t>(corners[i].x));
        w[3 + 2 * i] = static_cast<LONG>(static_cast<uint32_t>(corners[i].y));
      }
      return S_OK;
    }
    case 2:
      w[3] = v.magnification;
      return S_OK;
    case 4:
      PutDouble(MetresPerPixel(v.magnification), &w[2], &w[3]);
      return S_OK;
    default:
      return E_INVALIDARG;
  }
}

}  // namespace host::map
