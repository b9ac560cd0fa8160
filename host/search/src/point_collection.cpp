/*
 * Holds a list of map points with one feature code and presents them as a single map item.
 * AddPoint and SetFeatureCode fill it, and the getters read points_ and code_ directly, so changes
 * show at once. The country, region and icon texts are always empty.
 */
#include <host/search/point_collection.h>

#include <plat/com/bstr.h>
#include <plat/com/classreg.h>

#include <algorithm>
#include <mutex>

namespace host::search {

namespace {

// Gives an allocated string of length zero rather than null; the caller frees it.
HRESULT EmptyText(BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(nullptr, 0);
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The casts keep the bits of the coordinates, so -1 is stored as 4294967295. A full collection
// refuses the point and keeps what it has.
HRESULT PointCollectionObject::AddPoint(LONG x, LONG y) {
  if (points_.size() >= kMaxPoints) return E_OUTOFMEMORY;
  points_.push_back({static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
  return S_OK;
}

HRESULT PointCollectionObject::SetFeatureCode(LONG code) {
  code_ = static_cast<uint32_t>(code);
  return S_OK;
}

HRESULT PointCollectionObject::GetCountryCode(BSTR* code) { return EmptyText(code); }
HRESULT PointCollectionObject::GetRegionCode(BSTR* code) { return EmptyText(code); }

HRESULT PointCollectionObject::GetRegionCodes(BSTR* country, BSTR* subdivision) {
  // Both pointers are checked before anything is allocated, so a refused call leaves no string to
  // free.
  if (!country || !subdivision) return E_POINTER;
  EmptyText(country);
  return EmptyText(subdivision);
}

HRESULT PointCollectionObject::GetTypeCode(LONG* type) {
  if (!type) return E_POINTER;
  *type = static_cast<LONG>(code_);
  return S_OK;
}

// Only list 0 holds points; any other list counts as empty, while GetShapePoint refuses it.
HRESULT PointCollectionObject::GetShapeCount(LONG list, LONG* count) {
  if (!count) return E_POINTER;
  *count = list == 0 ? static_cast<LONG>(points_.size()) : 0;
  return S_OK;
}

HRESULT PointCollectionObject::GetShapePoint(LONG list, LONG index, QvMapPoint* point) {
  if (!point) return E_POINTER;
  if (list != 0 || index < 0 || static_cast<size_t>(index) >= points_.size()) return E_INVALIDARG;
  *point = points_[static_cast<size_t>(index)];
  return S_OK;
}

HRESULT PointCollectionObject::GetIconFileName(BSTR* name) { return EmptyText(name); }

HRESULT PointCollectionObject::HasPosition(SHORT* has) {
  if (!has) return E_POINTER;
  *has = points_.empty() ? 0 : 1;
  return S_OK;
}

// Gives the smallest rectangle around the points: (5, 9) and (2, 12) give 2, 9, 5, 12. An empty
// collection gives zeros and S_FALSE, which SUCCEEDED accepts, so callers must test for it.
HRESULT PointCollectionObject::GetRect(QvMapRect* rect) {
  if (!rect) return E_POINTER;
  *rect = {0, 0, 0, 0};
  if (points_.empty()) return S_FALSE;
  *rect = {points_[0].x, points_[0].y, points_[0].x, points_[0].y};
  for (const QvMapPoint& p : points_) {
    rect->x1 = std::min(rect->x1, p.x);
    rect->y1 = std::min(rect->y1, p.y);
    rect->x2 = std::max(rect->x2, p.x);
    rect->y2 = std::max(rect->y2, p.y);
  }
  return S_OK;
}

HRESULT PointCollectionObject::GetDisplayRect(QvMapRect* rect) { return GetRect(rect); }

// The first point added stands for the whole collection.
HRESULT PointCollectionObject::GetPoint(QvMapPoint* point) {
  if (!point) return E_POINTER;
  *point = {0, 0};
  if (points_.empty()) return S_FALSE;
  *point = points_.front();
  return S_OK;
}

HRESULT PointCollectionObject::GetFeatureCode(LONG* code) {
  if (!code) return E_POINTER;
  *code = static_cast<LONG>(code_);
  return S_OK;
}

void RegisterPointCollectionClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
    if (FAILED(plat::CreateObject(&factory))) return;
    // The creator is set before registration, so the class is never offered with a factory that
    // cannot create.
    factory->set_creator(&plat::CreateInstance<PointCollectionObject>);
    DWORD cookie = 0;
    plat::register_inproc_class(CLSID_QuorvelFrameworkPointCollection, "", "", factory, &cookie);
    factory->Release();
  });
}

}  // namespace host::search
