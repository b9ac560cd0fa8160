// The upload and download waits: the caller's thread waits while the worker's transfer service does
// the transfer.
#include <gps/engine/manager.h>

#include <plat/sys/clock.h>

#include <cstring>

namespace gps {

namespace {

constexpr uint32_t kUploadLimitMs = 10000;
constexpr uint32_t kDownloadLimitMs = 20000;
constexpr uint32_t kPaceMs = 50;

}  // namespace

int CGpsManager::BeginTransfer(uint32_t id, int32_t kind, const char* routeName, int32_t routeNumber,
                               bool download) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d) return 0;
  d->m_bTransferDone.store(0);
  d->SetWaypointCursor(0);
  d->m_nTransferProgress = 0;
  d->m_nTransferType = d->m_nTransferOp = d->m_nTransferCommand = kind;
  d->m_nRouteNumber = routeNumber;
  std::memset(d->m_szRouteName, 0, sizeof(d->m_szRouteName));
  if (routeName && *routeName)
    std::memcpy(d->m_szRouteName, routeName, strnlen(routeName, 50));
  else
    std::memcpy(d->m_szRouteName, "QUORVEL ROUTE  \n", 16);
  if (download) d->SetWaypointCount(0);
  return 1;
}

// Waits until the transfer service sets the done flag, failing after `limit_ms` of monotonic time
// without progress. The receiver is looked up on every pass: when Stop removed it, the wait answers 0.
int CGpsManager::WaitForTransfer(uint32_t id, bool download, uint32_t limit_ms) {
  plat::StopFlag never;
  int32_t last = -1;
  uint64_t last_change = plat::TickNowMs();
  bool ok = false;
  for (;;) {
    {
      plat::SingleLock lock(&m_lock, true);
      CGpsDevice* d = Find(id);
      if (!d) return 0;
      // A service that ends a transfer as failed stores −1 (a request it cannot send, say).
      if (const int32_t done = d->m_bTransferDone.load()) {
        ok = done > 0;
        break;
      }
      int32_t progress = download ? d->m_nWaypointCount : d->m_nWaypointCursor;
      uint64_t now = plat::TickNowMs();
      if (progress != last) {
        last = progress;
        last_change = now;
      } else if (now - last_change >= limit_ms) {
        break;
      }
    }
    plat::WaitFor(kPaceMs, never);
  }
  plat::SingleLock lock(&m_lock, true);
  if (CGpsDevice* d = Find(id)) {
    d->m_bTransferDone.store(1);
    d->m_nTransferCommand = 0;
    if (download) d->m_nTransferOp = 0;
  }
  return ok ? 1 : 0;
}

int CGpsManager::SendToDevice(uint32_t id, int32_t kind, const char* routeName, int32_t routeNumber) {
  if (!BeginTransfer(id, kind, routeName, routeNumber, false)) return 0;
  return WaitForTransfer(id, false, kUploadLimitMs);
}

int CGpsManager::GetFromDevice(uint32_t id, int32_t kind, const char* routeName, int32_t routeNumber) {
  if (!BeginTransfer(id, kind, routeName, routeNumber, true)) return 0;
  return WaitForTransfer(id, true, kDownloadLimitMs);
}

}  // namespace gps
