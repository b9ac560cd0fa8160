// The window calls of CGpsMapView through the bound view's IQuorvelFramework_MapPane4.
#include <gps/component/map_view_binding.h>

#include <plat/win/winuser.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace gps::component {

namespace {

// Both halves go through uint32_t so that a negative one is not sign-extended: a low half of -1
// fills only the lower 32 bits. For example, low 0 and high 0x3FF00000 give 1.0.
double DoubleOf(LONG low, LONG high) {
  const uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(low)) | (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

// The window handle comes back in record.a, and 0 there counts as failure. Either output pointer
// may be null, and neither is written unless the call succeeds.
bool CGpsMapView::GetWindowSize(int32_t* width, int32_t* height) const {
  if (!IsBound()) return false;
  MapMessageRecord record{0, 0, 0, 0};
  if (FAILED(m_pane4->Message(1, &record)) || record.a == 0) return false;
  RECT rc{};
  if (!::GetClientRect(HWND::from_u32(static_cast<uint32_t>(record.a)), &rc)) return false;
  if (width) *width = std::abs(rc.right - rc.left);
  if (height) *height = std::abs(rc.bottom - rc.top);
  return true;
}

void CGpsMapView::MapToScreen(LONG* a, LONG* b) const {
  if (IsBound() && a && b) m_pane4->MapToScreen(a, b);
}

// The point is converted to screen coordinates in the by-value parameters, so the caller's numbers
// don't change. The answer is read from record.c, which starts at 0.
LONG CGpsMapView::TestPoint(LONG a, LONG b, LONG margin) const {
  if (!IsBound()) return 0;
  MapToScreen(&a, &b);
  MapMessageRecord record{a, b, 0, 1};
  record.e = margin;
  m_pane4->Message(43, &record);
  return record.c;
}

bool CGpsMapView::QueryMap42(LONG out[2]) const {
  if (!IsBound() || !out) return false;
  MapMessageRecord record{0, 0, 0, 0};
  m_pane4->Message(42, &record);
  out[0] = record.a;
  out[1] = record.b;
  return true;
}

void CGpsMapView::RefreshView() const {
  MapMessageRecord record{0, 0, 0, 0};
  if (IsBound()) m_pane4->Message(7, &record);
}

// words[0] selects what is asked for, and the position of the answer depends on it: here it is
// words[3].
LONG CGpsMapView::GetViewValue2() const {
  if (!IsBound()) return 0;
  MapViewRecord record{};
  record.words[0] = 2;
  m_pane4->QueryView(&record);
  return record.words[3];
}

// An unbound view reports 1.0, not 0. Otherwise the double arrives split, with its low half in
// words[2] and its high half in words[3].
double CGpsMapView::GetViewScale() const {
  if (!IsBound()) return 1.0;
  MapViewRecord record{};
  record.words[0] = 4;
  m_pane4->QueryView(&record);
  return DoubleOf(record.words[2], record.words[3]);
}

bool CGpsMapView::GetViewCorners(LONG corners[8]) const {
  if (!IsBound() || !corners) return false;
  auto record = std::make_unique<MapViewRecord>();  // 528 bytes: not on the tick's stack
  record->words[0] = 1;
  if (FAILED(m_pane4->QueryView(record.get()))) return false;
  for (int i = 0; i < 8; ++i) corners[i] = record->words[2 + i];
  return true;
}

}  // namespace gps::component
