// The receiver table: 199 bucket trees (unbalanced binary search trees keyed by id) and the ascending
// list that owns the receiver records.
#include <gps/engine/dispatch.h>
#include <gps/engine/manager.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace gps {

// Keeps each receiver in two structures: a list in ascending id order that owns the record, and a
// tree per bucket that finds it by id through a plain pointer. Insert and Remove must change both
// together, or Find would return a dead pointer. The public lookups take m_lock, while Find,
// Insert, Remove and SnapshotDevices take no lock and leave that to the caller.
struct CGpsManager::TreeNode {
  uint32_t id;
  CGpsDevice* device;
  TreeNode* left = nullptr;
  TreeNode* right = nullptr;
};

struct CGpsManager::ListNode {
  uint32_t id;
  std::unique_ptr<CGpsDevice> device;
  ListNode* next = nullptr;
};

CGpsManager::CGpsManager() = default;

CGpsManager::~CGpsManager() {
  // The worker goes first, before the records it may use are destroyed.
  StopWorker();
  while (m_list) Stop(m_list->id);
  for (auto& root : m_buckets) {
    // Stop removed every node; anything left is freed here.
    std::vector<TreeNode*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
      TreeNode* n = stack.back();
      stack.pop_back();
      if (n->left) stack.push_back(n->left);
      if (n->right) stack.push_back(n->right);
      delete n;
    }
    root = nullptr;
  }
}

CGpsDevice* CGpsManager::Find(uint32_t id) {
  TreeNode* n = m_buckets[BucketOf(id)];
  while (n) {
    if (id == n->id) return n->device;
    n = id < n->id ? n->left : n->right;
  }
  return nullptr;
}

// The id must not be present yet; CreateDevice checks that under the same lock.
void CGpsManager::Insert(uint32_t id, std::unique_ptr<CGpsDevice> d) {
  // Taken before the move below empties d; the tree needs the plain pointer.
  CGpsDevice* raw = d.get();
  auto* node = new ListNode{id, std::move(d), nullptr};
  ListNode** at = &m_list;
  while (*at && (*at)->id < id) at = &(*at)->next;
  node->next = *at;
  *at = node;

  TreeNode** t = &m_buckets[BucketOf(id)];
  while (*t) {
    if (id == (*t)->id) return;
    t = id < (*t)->id ? &(*t)->left : &(*t)->right;
  }
  *t = new TreeNode{id, raw};
}

int CGpsManager::Remove(uint32_t id) {
  ListNode** at = &m_list;
  while (*at && (*at)->id != id) at = &(*at)->next;
  if (!*at) return -1;
  ListNode* gone = *at;
  *at = gone->next;

  TreeNode** t = &m_buckets[BucketOf(id)];
  while (*t && (*t)->id != id) t = id < (*t)->id ? &(*t)->left : &(*t)->right;
  while (*t) {
    TreeNode* n = *t;
    // With one child or none, the child (or null) takes the node's place.
    if (!n->left || !n->right) {
      *t = n->left ? n->left : n->right;
      delete n;
      break;
    }
    // Two children: take the in-order predecessor's entry, then remove the predecessor.
    TreeNode** p = &n->left;
    while ((*p)->right) p = &(*p)->right;
    // Only the entry moves; the node stays. The predecessor has no right child, so the next pass
    // removes it by the simple branch and the loop ends.
    n->id = (*p)->id;
    n->device = (*p)->device;
    t = p;
  }
  // The record dies with its list node, after the tree has let go of it.
  delete gone;
  return 0;
}

std::vector<uint32_t> CGpsManager::ListIds() {
  plat::SingleLock lock(&m_lock, true);
  std::vector<uint32_t> ids;
  for (ListNode* n = m_list; n; n = n->next) ids.push_back(n->id);
  return ids;
}

// The pointers do not own anything and hold only until the receiver is removed, so the caller has
// to prevent removal while using them.
void CGpsManager::SnapshotDevices(std::vector<std::pair<uint32_t, CGpsDevice*>>* out) {
  out->clear();
  for (ListNode* n = m_list; n; n = n->next) out->emplace_back(n->id, n->device.get());
}

int CGpsManager::IsValidId(uint32_t id) {
  plat::SingleLock lock(&m_lock, true);
  return Find(id) ? 1 : 0;
}

bool CGpsManager::WithDevice(uint32_t id, const std::function<void(CGpsDevice&)>& fn) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d) return false;
  // Runs with m_lock held, which keeps the record alive but makes other table calls wait until fn
  // returns.
  fn(*d);
  return true;
}

int CGpsManager::CancelTransfer(uint32_t id) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d) return 0;
  // Only raises the flag; 1 means the receiver exists, not that a transfer was running.
  d->m_bTransferDone.store(1);
  return 1;
}

int CGpsManager::CreateDevice(uint32_t id, const char* name, int16_t protocol, uint8_t portKind) {
  plat::SingleLock lock(&m_lock, true);
  // An id already in use gives 0, the same answer as a failed allocation.
  if (Find(id)) return 0;
  std::unique_ptr<CGpsDevice> d(new (std::nothrow) CGpsDevice());
  if (!d) return 0;
  d->m_nId = id;
  // At most 27 characters and a terminator.
  std::snprintf(d->m_szName, sizeof(d->m_szName), "%s", name ? name : "");
  d->m_port.kind = portKind;
  d->m_nState = 0;
  d->m_nProtocol = protocol;
  SetSerialDefaults(*d, protocol);
  if (portKind == kPortSerial) d->m_port.address = 1;
  ClockStamp(*d);
  d->m_nLastError = 0;
  // The record is filled in before this, because d is empty after the move.
  Insert(id, std::move(d));
  m_bAutoDetect.store(1);
  return 1;
}

}  // namespace gps
