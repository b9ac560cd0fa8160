// Global memory and the in-process clipboard.
#include <plat/win/clipboard.h>

#include "win/internal.h"

#include <cstring>
#include <vector>

using namespace plat::win::detail;

namespace {

// Memory behind one HGLOBAL. `bytes` never changes size after GlobalAlloc, so pointers from
// GlobalLock hold while the block exists.
struct Block {
  std::vector<uint8_t> bytes;
  int locks = 0;
};

// Allocated once and never destroyed, so handles can still be used while other static objects are
// torn down.
HandleTable<Block>& blocks() {
  static auto* t = new HandleTable<Block>;
  return *t;
}

// Guards the variables below. GlobalFree is called with it held, which works because GlobalFree
// does not take it; GlobalAlloc does, and would deadlock there.
std::mutex g_mutex;
bool g_open = false;
HWND g_owner{};
HGLOBAL g_text{};
bool g_fail_open = false;
bool g_fail_alloc = false;

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_fail_alloc) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return HGLOBAL{};
    }
  }
  auto b = std::make_shared<Block>();
  b->bytes.assign(bytes, 0);  // always zeroed
  return HGLOBAL::from_u32(blocks().add(b));
}

LPVOID GlobalLock(HGLOBAL h) {
  auto b = blocks().get(h.to_u32());
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Counted even when an empty block answers null, so that lock needs its GlobalUnlock too.
  ++b->locks;
  return b->bytes.empty() ? nullptr : b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL h) {
  auto b = blocks().get(h.to_u32());
  // FALSE has two meanings: here nothing was locked, below the last lock was released. TRUE means
  // locks remain.
  if (!b || b->locks == 0) return FALSE;
  --b->locks;
  return b->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL h) {
  auto b = blocks().get(h.to_u32());
  return b ? b->bytes.size() : 0;
}

// Success answers a null handle and failure gives `h` back. Freeing a null handle does nothing and
// succeeds.
HGLOBAL GlobalFree(HGLOBAL h) {
  if (!h) return HGLOBAL{};
  if (!blocks().remove(h.to_u32())) {
    SetLastError(ERROR_INVALID_HANDLE);
    return h;
  }
  return HGLOBAL{};
}

namespace {
// Call with `g_mutex` held, as it reads `g_open`.
bool need_open() {
  if (!g_open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
  }
  return true;
}
}  // namespace

BOOL OpenClipboard(HWND owner) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A second open fails until CloseClipboard, even for the same owner.
  if (g_fail_open || g_open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  g_open = true;
  g_owner = owner;
  return TRUE;
}

BOOL EmptyClipboard() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!need_open()) return FALSE;
  if (g_text) GlobalFree(g_text);
  g_text = HGLOBAL{};
  return TRUE;
}

// Ownership moves only on success; after a null answer the caller still has to free `data`.
HGLOBAL SetClipboardData(UINT format, HGLOBAL data) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!need_open()) return HGLOBAL{};
  if (format != CF_TEXT || !blocks().get(data.to_u32())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HGLOBAL{};
  }
  // Setting the handle already held must not free it, or the clipboard would keep a dead handle.
  if (g_text && g_text != data) GlobalFree(g_text);
  g_text = data;  // the clipboard owns it now
  return data;
}

HGLOBAL GetClipboardData(UINT format) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!need_open()) return HGLOBAL{};
  // The block still belongs to the clipboard, so the caller must not free it.
  return format == CF_TEXT ? g_text : HGLOBAL{};
}

BOOL IsClipboardFormatAvailable(UINT format) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return format == CF_TEXT && g_text ? TRUE : FALSE;
}

BOOL CloseClipboard() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!need_open()) return FALSE;
  g_open = false;
  g_owner = HWND{};
  return TRUE;
}

namespace plat::win {

// Works whether or not the clipboard is open. strnlen stops at the block's end if the text has no
// terminator.
std::string ClipboardText() {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto b = blocks().get(g_text.to_u32());
  if (!b || b->bytes.empty()) return {};
  const auto* p = reinterpret_cast<const char*>(b->bytes.data());
  return std::string(p, strnlen(p, b->bytes.size()));
}

void FailOpenClipboard(bool fail) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fail_open = fail;
}

void FailGlobalAlloc(bool fail) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fail_alloc = fail;
}

void ResetClipboard() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_text) GlobalFree(g_text);
  g_text = HGLOBAL{};
  g_open = false;
  g_owner = HWND{};
  g_fail_open = g_fail_alloc = false;
}

}  // namespace plat::win
