// The folder change watch on inotify: one inotify instance per handle, drained at each look.
#include <plat/sys/fs.h>
#include <plat/sys/path.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace {

// One open change handle. It owns fd until FindCloseChangeNotification closes it. signalled is a
// latch: once a wait has seen events, later waits keep reporting them until
// FindNextChangeNotification clears it.
struct Watch {
  int fd = -1;
  bool signalled = false;
};

std::mutex g_watch_mutex;
std::map<uint32_t, Watch> g_watches;
uint32_t g_next_watch = 1;

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// Reads every queued event; true when there was at least one.
bool Drain(int fd) {
  bool any = false;
  // The events are thrown away unread, since only their presence matters. The buffer still has to
  // hold at least one event with the longest file name, or read would fail with EINVAL.
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return any;  // EAGAIN: the queue is empty
  }
}

}  // namespace

HCHANGE FindFirstChangeNotificationA(const char* path, BOOL watchSubtree, DWORD filter) {
  // An inotify watch covers a single folder, not the folders below it, so a subtree request is
  // refused rather than half served.
  if (watchSubtree) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_CHANGE_HANDLE_VALUE;
  }
  uint32_t mask = 0;
  if (filter & FILE_NOTIFY_CHANGE_FILE_NAME) mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  if (filter & FILE_NOTIFY_CHANGE_LAST_WRITE) mask |= IN_MODIFY | IN_CLOSE_WRITE;
  // Filter bits other than the two handled above add nothing to the mask. A filter made only of
  // those is refused, because its handle could never signal.
  if (!path || mask == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_CHANGE_HANDLE_VALUE;
  }
  const plat::MappedPath mapped = plat::map_path(path);
  struct stat st {};
  if (mapped.error != 0 || stat(mapped.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(mapped.error != 0 ? mapped.error : ERROR_PATH_NOT_FOUND);
    return INVALID_CHANGE_HANDLE_VALUE;
  }
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_CHANGE_HANDLE_VALUE;
  }
  if (inotify_add_watch(fd, mapped.path.c_str(), mask | IN_ONLYDIR) < 0) {
    close(fd);
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_CHANGE_HANDLE_VALUE;
  }
  std::lock_guard<std::mutex> lock(g_watch_mutex);
  // Skips 0, 0xFFFFFFFF and ids still open. With the counter at 0xFFFFFFFF, the loop steps over
  // it, wraps to 0, steps over that too and takes 1 if it is free.
  uint32_t id = g_next_watch;
  while (id == 0 || id == 0xFFFFFFFFu || g_watches.count(id)) ++id;
  g_next_watch = id + 1;
  g_watches[id] = Watch{fd, false};
  return HCHANGE::from_u32(id);
}

BOOL FindNextChangeNotification(HCHANGE handle) {
  std::lock_guard<std::mutex> lock(g_watch_mutex);
  auto it = g_watches.find(handle.to_u32());
  if (it == g_watches.end()) return Fail(ERROR_INVALID_HANDLE);
  // Clears only the latch. Events that arrived since the last wait are still queued in the kernel
  // and signal the next one.
  it->second.signalled = false;
  return TRUE;
}

BOOL FindCloseChangeNotification(HCHANGE handle) {
  std::lock_guard<std::mutex> lock(g_watch_mutex);
  auto it = g_watches.find(handle.to_u32());
  if (it == g_watches.end()) return Fail(ERROR_INVALID_HANDLE);
  close(it->second.fd);
  g_watches.erase(it);
  return TRUE;
}

// The timeout argument is ignored: the call looks once and returns, so a caller that wants to wait
// must call again.
DWORD WaitForSingleObject(HCHANGE handle, DWORD) {
  std::lock_guard<std::mutex> lock(g_watch_mutex);
  auto it = g_watches.find(handle.to_u32());
  if (it == g_watches.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  if (Drain(it->second.fd)) it->second.signalled = true;
  return it->second.signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
