// CRoadRouter's half of the road edits: finding "RoadEdits.tbl" through the host, loading it on demand
// without losing edits made before the load, and saving it at Disconnect only when the edits changed.
#include <kelvarn_component/road_router.h>

#include <plat/sys/debug_output.h>
#include <plat/sys/fs.h>
#include <plat/sys/path.h>

namespace kelvarn {

namespace {
constexpr char kRoadEditsToken[] = "?ProductData.RoutingRoadEdits";

std::string EditsPath(const std::string& folder) { return folder + "\\RoadEdits.tbl"; }

// A path of the file layer as the user types it on this system.
std::string Shown(const std::string& path) {
  const plat::MappedPath mapped = plat::map_path(path);
  return mapped.path.empty() ? path : mapped.path;
}
}  // namespace

bool CRoadRouter::FindEditsFolder(std::string* folder) {
  if (!engine_) return false;
  if (ResolveFolderToken(kRoadEditsToken, true, folder)) return true;
  return ResolveRegistryFolder("RoadEditsPath", folder);
}

void CRoadRouter::EnsureEditsLoaded() {
  RoadEditStore& edits = engine_->state().edits();
  if (edits.Loaded() || editsClearedAsLoad_) return;
  std::string folder;
  if (!FindEditsFolder(&folder)) return;
  // Edits made before the file could be found live only in the store; a load replaces the store, so
  // they go in again after the file's records (the unsaved edit wins over the file's same edit).
  std::vector<RoadEdit> unsaved;
  if (edits.ChangedSinceLoad()) unsaved = edits.edits();
  std::string error;
  if (!edits.LoadRoadEdits(folder, &error)) {
    if (!error.empty()) {
      editsFileUnreadable_ = true;
      OutputDebugStringA(("CRoadRouter: " + Shown(EditsPath(folder)) + " not loaded: " + error).c_str());
    }
    return;
  }
  for (RoadEdit e : unsaved) edits.AddRoadEdit(&e);
}

void CRoadRouter::SaveEditsIfChanged() {
  if (!engine_) return;
  RoadEditStore& edits = engine_->state().edits();
  // Unchanged edits (or none ever read) leave the stored file exactly as it is.
  if (!edits.ChangedSinceLoad()) return;
  // A file that appeared since the last try is read first, so that its edits are kept.
  EnsureEditsLoaded();
  std::string folder;
  if (!FindEditsFolder(&folder)) {
    OutputDebugStringA("CRoadRouter: road edits not saved: no folder");
    return;
  }
  std::string path = EditsPath(folder);
  if (editsFileUnreadable_ && !edits.Loaded()) {
    // Never replace a file that could not be read: keep it beside.
    std::string aside = path + ".unreadable";
    if (CopyFileA(path.c_str(), aside.c_str(), FALSE))
      OutputDebugStringA(("CRoadRouter: unreadable " + Shown(path) + " kept as " + Shown(aside)).c_str());
    else {
      OutputDebugStringA(("CRoadRouter: road edits not saved to " + Shown(path) + ": the unreadable file could not be kept").c_str());
      return;
    }
  }
  std::string error;
  if (!edits.SaveRoadEdits(folder, &error))
    OutputDebugStringA(("CRoadRouter: road edits not saved to " + Shown(path) + ": " + error).c_str());
}

}  // namespace kelvarn
