/*
 * Carries the host's view and layer calls over to the map model and turns the model's state into
 * COM out parameters. BeginChange opens a batch on the model and EndChange closes it; the setters
 * in between pass !in_batch() so the model can tell a batched change from a single one. Packed
 * coordinates are unsigned in the model but cross this interface as LONG, so they are cast in both
 * directions. Calls that need the model answer E_UNEXPECTED while it is null.
 */
#include "map_faces.h"

#include <plat/com/guid.h>

namespace host::map {

namespace {

// Joins numbers for the log, so {7, 1} gives "7, 1". The 64-bit element type lets an unsigned
// coordinate such as 4294967295 print as itself instead of -1.
std::string args(std::initializer_list<int64_t> values) {
  std::string text;
  for (int64_t v : values) text += (text.empty() ? "" : ", ") + std::to_string(v);
  return text;
}

}  // namespace

HRESULT MapServices::BeginChange(SHORT cookie, LONG view) {
  if (!model) return E_UNEXPECTED;
  model->begin_batch();
  model->log_view("BeginChange(" + args({cookie, view}) + ")", S_OK);
  return S_OK;
}

// The interface passes y before x while change_centre takes x first; keep the swap when editing
// either side.
HRESULT MapServices::SetCentre(SHORT cookie, LONG view, LONG y, LONG x) {
  if (!model) return E_UNEXPECTED;
  HRESULT hr = model->change_centre(cookie, static_cast<uint32_t>(x), static_cast<uint32_t>(y), !model->in_batch());
  model->log_view("SetCentre(" + args({cookie, view, static_cast<uint32_t>(y), static_cast<uint32_t>(x)}) + ")", hr);
  return hr;
}

// Only mag reaches the model; value, a and b appear in the log line alone.
HRESULT MapServices::SetMagnification(SHORT cookie, LONG view, LONG mag, double value, LONG a, LONG b) {
  if (!model) return E_UNEXPECTED;
  HRESULT hr = model->change_magnification(cookie, mag, !model->in_batch());
  model->log_view("SetMagnification(" + args({cookie, view, mag}) + ", " + std::to_string(value) + ", " + args({a, b}) + ")",
                  hr);
  return hr;
}

HRESULT MapServices::SetView(SHORT cookie, LONG view, LONG y1, LONG x1, LONG y2, LONG x2, LONG mag1, LONG mag2) {
  if (!model) return E_UNEXPECTED;
  const lumera::PackedRect rect{static_cast<uint32_t>(x1), static_cast<uint32_t>(y1), static_cast<uint32_t>(x2),
                                static_cast<uint32_t>(y2)};
  HRESULT hr = model->change_view(cookie, rect, mag1, mag2, !model->in_batch());
  model->log_view("SetView(" + args({cookie, view, rect.y1, rect.x1, rect.y2, rect.x2, mag1, mag2}) + ")", hr);
  return hr;
}

HRESULT MapServices::EndChange(SHORT cookie, LONG view) {
  if (!model) return E_UNEXPECTED;
  // Logged before the batch ends, so that whatever end_batch logs comes after this line.
  model->log_view("EndChange(" + args({cookie, view}) + ")", S_OK);
  model->end_batch(cookie);
  return S_OK;
}

HRESULT MapServices::GetCentre(LONG* y, LONG* x) {
  if (!model) return E_UNEXPECTED;
  if (!y || !x) return E_POINTER;
  *y = static_cast<LONG>(model->primary().y);
  *x = static_cast<LONG>(model->primary().x);
  return S_OK;
}

HRESULT MapServices::GetMagnification(LONG* mag, LONG pair[2]) {
  if (!model) return E_UNEXPECTED;
  if (!mag || !pair) return E_POINTER;
  *mag = model->primary().magnification;
  // The pair is the permitted range of magnifications and does not depend on the current view.
  pair[0] = kMinMagnification;
  pair[1] = kMaxMagnification;
  return S_OK;
}

HRESULT MapServices::GetViewValue(double* value) {
  if (!model) return E_UNEXPECTED;
  if (!value) return E_POINTER;
  *value = model->primary().rotation;
  return S_OK;
}

HRESULT MapServices::GetViewValueKind(LONG* kind) {
  if (!kind) return E_POINTER;
  *kind = 17;  // the view value is the rotation in radians
  return S_OK;
}

HRESULT MapServices::GetViewRect(LONG* y1, LONG* x1, LONG* y2, LONG* x2) {
  if (!model) return E_UNEXPECTED;
  if (!y1 || !x1 || !y2 || !x2) return E_POINTER;
  // A coordinate above 0x7FFFFFFF comes out as a negative LONG, for example 0xFFFFFFFF as -1. The
  // caller has to cast it back to unsigned before comparing or subtracting.
  const lumera::PackedRect r = ViewRect(model->primary());
  *y1 = static_cast<LONG>(r.y1);
  *x1 = static_cast<LONG>(r.x1);
  *y2 = static_cast<LONG>(r.y2);
  *x2 = static_cast<LONG>(r.x2);
  return S_OK;
}

HRESULT MapServices::GetViewCorners(LONG* x0, LONG* y0, LONG* x1, LONG* y1, LONG* x2, LONG* y2, LONG* x3, LONG* y3) {
  if (!model) return E_UNEXPECTED;
  LONG* xs[4] = {x0, x1, x2, x3};
  LONG* ys[4] = {y0, y1, y2, y3};
  // All eight pointers are checked before the first write, so E_POINTER leaves every output
  // untouched.
  for (int i = 0; i < 4; ++i)
    if (!xs[i] || !ys[i]) return E_POINTER;
  const auto corners = ViewCorners(model->primary());
  for (int i = 0; i < 4; ++i) {
    *xs[i] = static_cast<LONG>(static_cast<uint32_t>(corners[i].x));
    *ys[i] = static_cast<LONG>(static_cast<uint32_t>(corners[i].y));
  }
  return S_OK;
}

HRESULT MapServices::CreateLayer(GUID kind, IUnknown** layer) {
  if (!model) return E_UNEXPECTED;
  return plat::com_guard([&] {
    HRESULT hr = model->create_layer(kind, layer);
    // The container is looked up by the address of the returned interface, only to put its number
    // in the log; "none" stands for no layer or no match.
    Container* c = layer && *layer ? model->container_by_word(reinterpret_cast<uintptr_t>(*layer)) : nullptr;
    model->log_display("CreateLayer(" + plat::format_guid(kind) + ") -> " + (c ? "c" + std::to_string(c->number) : "none"),
                       hr);
    return hr;
  });
}

HRESULT MapServices::Notify(LONG code, LONG zero) {
  if (!model) return E_UNEXPECTED;
  // Codes 5 and 10 are accepted and others get E_INVALIDARG. The notify_destroyed fault turns code
  // 5 alone into E_FAIL; code 10 still succeeds while it is set.
  HRESULT hr = code == 5 && model->faults.notify_destroyed ? E_FAIL : (code == 5 || code == 10) ? S_OK : E_INVALIDARG;
  model->log_display("LayersNotify(" + args({code, zero}) + ")", hr);
  return hr;
}

HRESULT MapServices::RedrawComponentLayer(SHORT cookie) {
  if (!model) return E_UNEXPECTED;
  return plat::com_guard([&] {
    model->redraw_component_layer(cookie);
    return S_OK;
  });
}

}  // namespace host::map
