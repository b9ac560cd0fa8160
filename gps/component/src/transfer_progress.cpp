// The progress window's content during a waypoint, route or track transfer.
#include <gps/component/transfer_progress.h>

#include <plat/com/bstr.h>
#include <typelibs/gps/gps_types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace gps::component {

namespace {

constexpr size_t kMaxCommentShown = 80;

// The waypoint's name as six blank-padded characters on the status line, its comment on the second.
void ShowWaypoint(const GpsWaypoint& w, IQuorvelFramework_HostService1* window) {
  // The lengths are bounded by strnlen because a field filled to its last byte has no terminator.
  const std::string name(w.name, strnlen(w.name, sizeof w.name));
  char line[16];
  // Pads and cuts to six characters: "AB" gets four blanks after it, and "CORNER7" shows as
  // "CORNER".
  std::snprintf(line, sizeof line, "%-6.6s", name.c_str());
  window->SetText(Bstr(line));
  const std::string comment(w.comment, std::min(strnlen(w.comment, sizeof w.comment), kMaxCommentShown));
  window->SetDetail(Bstr(comment));
}

}  // namespace

const char* CTransferProgress::Title(int32_t type) {
  switch (type) {
    case eDOWNLOAD_WAYPOINTS: return "Download Waypoints";
    case eDOWNLOAD_ROUTE: return "Download Route";
    case eUPLOAD_WAYPOINTS: return "Upload Waypoints";
    case eUPLOAD_ROUTE: return "Upload Route";
    case eUPLOAD_TRACK: return "Upload Tracks";
    case eDOWNLOAD_TRACK: return "Download Tracks";
    default: return "No Valid Loading";
  }
}

// Null for an unknown type, unlike Title, so a caller must check before making a string of it.
const char* CTransferProgress::StatusLine(int32_t type) {
  switch (type) {
    case eDOWNLOAD_WAYPOINTS: return "The Waypoints are Downloading";
    case eDOWNLOAD_ROUTE: return "The Route is Downloading";
    case eUPLOAD_WAYPOINTS: return "The Waypoints are Uploading";
    case eUPLOAD_ROUTE: return "The Route is Uploading";
    case eUPLOAD_TRACK: return "The Track is Uploading";
    case eDOWNLOAD_TRACK: return "The Track is Downloading";
    default: return nullptr;
  }
}

LONG CTransferProgress::Animation(int32_t type) {
  switch (type) {
    case eDOWNLOAD_WAYPOINTS:
    case eDOWNLOAD_ROUTE:
    case eDOWNLOAD_TRACK: return 251;
    case eUPLOAD_WAYPOINTS:
    case eUPLOAD_ROUTE:
    case eUPLOAD_TRACK: return 253;
    default: return 0;
  }
}

// Resets the per-transfer latches, so it must run before the first Update of each transfer;
// otherwise the window would keep the previous title and range.
void CTransferProgress::Begin(int32_t type) {
  type_ = type;
  first_ = true;
  rangeSet_ = false;
  uploadRangeShown_ = false;
}

// Called repeatedly with a fresh copy of the store while the transfer runs. The first call with a
// window dresses it; each call then moves the position or shows a waypoint, depending on the
// direction and the make.
void CTransferProgress::Update(const GpsWaypointStore& store, int32_t make, IQuorvelFramework_HostService1* window,
                               HINSTANCE module) {
  if (!window) return;
  LONG previous = 0;
  if (first_) {
    first_ = false;
    window->SetTitle(Bstr(Title(type_)));
    SHORT shown = 0;
    window->SetAnimation(module, Animation(type_), &shown);
    SHORT cancelled = 0;
    window->Cancelled(&cancelled);
    window->ShowCancel(1);
    window->SetPosition(0, &previous);
    window->SetText(Bstr(" "));
    window->SetDetail(Bstr(" "));
    if (const char* line = StatusLine(type_)) window->SetText(Bstr(line));
  }
  // The clamp also guards the indexing below: a negative count becomes 0 and shows no waypoint.
  const int32_t count = std::clamp<int32_t>(store.count, 0, kMaxWaypoints);
  // Decided by the store's own transfer type, not type_; a track upload takes the lower path.
  if (store.transferType == eUPLOAD_WAYPOINTS || store.transferType == eUPLOAD_ROUTE) {
    if (!uploadRangeShown_) {
      uploadRangeShown_ = true;
      window->SetRange(0, count);
    }
    window->SetPosition(store.cursor, &previous);
    // Only a cursor inside the store names a waypoint; past the count the slot may be stale.
    if (store.cursor >= 0 && store.cursor < count) ShowWaypoint(store.waypoints[static_cast<size_t>(store.cursor)], window);
    return;
  }
  const bool magellan = make == eMAGELLAN_NMEA_WPT;
  // Except for Magellan, the range is sent again until the store holds something: counts of 0, 0,
  // 12, 13 send 0, 0 and 12, then nothing more. Magellan settles on its first update, even at 0.
  if (!rangeSet_) {
    window->SetRange(0, count);
    if (magellan) {
      window->Step(0);
      rangeSet_ = true;
    } else if (count >= 1) {
      rangeSet_ = true;
    }
  }
  if (!magellan) {
    window->SetPosition(store.transferProgress, &previous);
  } else if (type_ == eDOWNLOAD_ROUTE) {
    window->SetText(Bstr(StatusLine(eDOWNLOAD_ROUTE)));
  }
  // The newest waypoint is the last one stored, so a count of 12 shows slot 11.
  if (count >= 1) ShowWaypoint(store.waypoints[static_cast<size_t>(count - 1)], window);
}

}  // namespace gps::component
