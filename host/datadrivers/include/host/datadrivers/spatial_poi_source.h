// A data connection over the location library's spatial locator files (SpLoc<n>.idx/.dat with the ID-name
// files beside them) of one folder, with the type system of a reference folder (LocatorCodes.tab; the
// same folder in the sample data, another for a folder qvloc osm wrote): QueryRegion runs the manager's spatial query (DoQuery(5)) on the
// box and answers every located thing, in the order the query gives, that falls under `include` when it
// is not 0. The feature code is the result's code in the new system (CQVLResult::GetFC(TRUE)); the
// rectangle is the result's box; the four texts stay empty (the spatial records carry none).
//
// The manager is opened at the first query: a folder that cannot be used answers every query with -1
// and the same text. A box that is not an ordered rectangle inside the world range answers -1.
#pragma once

#include <host/datadrivers/poi_table.h>

#include <memory>
#include <string>

class CQVLMgr;

namespace host {

// True when `folder` holds a spatial locator index (a file SpLoc<...>.idx).
bool HasSpatialLocatorFiles(const std::string& folder);

class SpatialPoiSource : public HostRegionSource {
 public:
  // Results are searched at this magnification (the spatial sources are chosen by it): a street-level
  // one, whose source shows every point; a coarser source of a tiered set shows only the larger places.
  static constexpr int16_t kQueryMagnification = 14;

  SpatialPoiSource(std::string referenceFolder, std::string locatorFolder);
  ~SpatialPoiSource() override;
  int32_t QueryRegion(const geoRect& box, HFILTER include, CArray<WDLPOIInfo, WDLPOIInfo&>& found,
                      CString& error) override;
  const std::string& folder() const { return folder_; }
  // The results of the last query before the filter (a test of the filter's effect).
  int32_t lastResultCount() const { return lastResults_; }
  // Empty until an open failed.
  const std::string& openError() const { return openError_; }

 private:
  bool Open();

  std::string reference_;
  std::string folder_;
  int32_t lastResults_ = 0;
  std::unique_ptr<CQVLMgr> mgr_;
  bool tried_ = false;
  std::string openError_;
};

}  // namespace host
