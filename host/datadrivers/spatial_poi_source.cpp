/*
 * Answers region queries from locator files by running the manager's spatial query and copying its
 * results into the caller's array. The first valid box opens the manager, and the outcome of that
 * one attempt, manager or error text, serves every later query. The manager holds the query and
 * its results between calls, so each run resets the query before filling it and clears the results
 * before returning.
 */
#include <host/datadrivers/spatial_poi_source.h>

#include <ambrel/qvl_mgr.h>
#include <ambrel/qvl_query.h>
#include <ambrel/qvl_result.h>
#include <lumera/packed_points.h>
#include <qvfc/qvfc.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace host {

bool HasSpatialLocatorFiles(const std::string& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // More than 9 characters means something stands between prefix and suffix: "SpLoc1.idx" has 10
    // and passes, "SpLoc.idx" has 9 and does not.
    if (name.size() > 9 && name.compare(0, 5, "SpLoc") == 0 && name.compare(name.size() - 4, 4, ".idx") == 0)
      return true;
  }
  return false;
}

SpatialPoiSource::SpatialPoiSource(std::string referenceFolder, std::string locatorFolder)
    : reference_(std::move(referenceFolder)), folder_(std::move(locatorFolder)) {}
// Defined here because unique_ptr needs the complete CQVLMgr to delete it, and the header only
// declares that class.
SpatialPoiSource::~SpatialPoiSource() = default;

bool SpatialPoiSource::Open() {
  if (tried_) return mgr_ != nullptr;
  tried_ = true;
  auto mgr = std::make_unique<CQVLMgr>();
  const CString reference(reference_.c_str()), folder(folder_.c_str());
  CString errors;
  if (mgr->SetRefDir(reference, errors) == CQVLMgr::kRefDirErrors) {
    openError_ = "the reference data in " + reference_ + " was refused: " + std::string(errors.str());
    return false;
  }
  CString error;
  if (!mgr->SetSources(CString(), folder, folder, error) || !mgr->HasSpatialLocator()) {
    openError_ = "the locator files in " + folder_ + " were refused" +
                 (error.IsEmpty() ? std::string() : ": " + std::string(error.str()));
    return false;
  }
  // Stored only after both steps succeed, so a null mgr_ after the attempt means failure.
  mgr_ = std::move(mgr);
  return true;
}

int32_t SpatialPoiSource::QueryRegion(const geoRect& box, HFILTER include, CArray<WDLPOIInfo, WDLPOIInfo&>& found,
                                      CString& error) {
  if (!lumera::IsValidRect(lumera::PackedRect{box.p1.x, box.p1.y, box.p2.x, box.p2.y})) {
    error = "The region is not a rectangle of the world.";
    return -1;
  }
  if (!Open()) {
    error = openError_.c_str();
    return -1;
  }
  CQVLQuerySpatial& q = mgr_->m_querySpatial;
  q.Clear();
  q.m_nResultType = 2;
  q.m_nMag = kQueryMagnification;
  q.m_bUseUserEdits = 0;
  q.AddMBR(box.p1.x, box.p1.y, box.p2.x, box.p2.y);
  CString queryError;
  mgr_->DoQuery(5, queryError);
  // Failure is read from the error text; DoQuery's own result is not looked at.
  if (!queryError.IsEmpty()) {
    mgr_->ClearSpatialResults();
    error = queryError;
    return -1;
  }
  CQVLResultArray& results = mgr_->GetSpatialResults();
  lastResults_ = results.GetSize();
  for (int32_t i = 0; i < results.GetSize(); ++i) {
    const CQVLResult* r = results[i];
    if (r == nullptr) continue;
    const uint32_t fc = r->GetFC(TRUE);
    if (include != 0 && FilterCompare(include, fc) == 0) continue;
    WDLPOIInfo info;
    info.id = r->m_nID;
    info.featureCode = fc;
    info.name = r->m_strName;
    // Sorted so that p1 holds the lower values whichever way the result stores its corners.
    info.rect = geoRect{{std::min(r->m_nLon1, r->m_nLon2), std::min(r->m_nLat1, r->m_nLat2)},
                        {std::max(r->m_nLon1, r->m_nLon2), std::max(r->m_nLat1, r->m_nLat2)}};
    found.Add(info);
  }
  mgr_->ClearSpatialResults();
  return 0;
}

}  // namespace host
