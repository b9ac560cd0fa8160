// The host's point collection (class QuorvelFrameworkPointCollection, CLSID_QuorvelFrameworkPointCollection):
// a list of packed points with a feature code that a component fills (IQuorvelFramework_PointCollection
// slot 3 AddPoint(x, y), slot 4 SetFeatureCode(code)) and hands to itself or the host like a result item.
// It describes itself as a result item's record does (IQuorvelFramework_ResultItem): the type code and the
// feature code are the code set (0 while none is set: the Radar's highlights set none and are drawn),
// point list 0 the points in the order added (list 1 and any other: none), "has a position" once it holds a point, no
// icon file of its own (empty name), no region codes (empty), the rectangle and display rectangle the
// points' bounding box (all zero without points, S_FALSE) and the point the first point.
// At most kMaxPoints points: a further AddPoint answers E_OUTOFMEMORY and adds nothing.
#pragma once

#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <cstdint>
#include <vector>

namespace host::search {

class PointCollectionObject : public plat::ComObjectRoot,
                              public IQuorvelFramework_PointCollection,
                              public IQuorvelFramework_ResultItem {
 public:
  QV_COM_MAP_BEGIN(PointCollectionObject)
  QV_COM_ENTRY(IID_IQuorvelFramework_PointCollection, IQuorvelFramework_PointCollection)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultItem, IQuorvelFramework_ResultItem)
  QV_COM_MAP_END()

  static constexpr size_t kMaxPoints = 65536;

  // PointCollection
  HRESULT AddPoint(LONG x, LONG y) override;
  HRESULT SetFeatureCode(LONG code) override;
  // ResultItem
  HRESULT GetCountryCode(BSTR* code) override;
  HRESULT GetRegionCode(BSTR* code) override;
  HRESULT GetRegionCodes(BSTR* country, BSTR* subdivision) override;
  HRESULT GetTypeCode(LONG* type) override;
  HRESULT GetShapeCount(LONG list, LONG* count) override;
  HRESULT GetShapePoint(LONG list, LONG index, QvMapPoint* point) override;
  HRESULT GetIconFileName(BSTR* name) override;
  HRESULT HasPosition(SHORT* has) override;
  HRESULT GetRect(QvMapRect* rect) override;
  HRESULT GetDisplayRect(QvMapRect* rect) override;
  HRESULT GetPoint(QvMapPoint* point) override;
  HRESULT GetFeatureCode(LONG* code) override;

  const std::vector<QvMapPoint>& points() const { return points_; }
  uint32_t code() const { return code_; }

 private:
  std::vector<QvMapPoint> points_;
  uint32_t code_ = 0;
};

// Registers the class in process (once); the host does it when it starts.
void RegisterPointCollectionClass();

}  // namespace host::search
