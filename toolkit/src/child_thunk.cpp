/*
 * Keeps the subclassed child windows of an owner in the order they were added, and passes messages
 * on to a child's previous procedure. That order decides which child counts as first or last, and
 * each lookup tests that the window still exists, since a child can be destroyed while its entry
 * remains.
 */
#include <toolkit/child_thunk.h>

namespace toolkit {

namespace {
bool Live(const plat::ChildSubclass& t) { return t.child && IsWindow(t.child); }
bool Usable(const plat::ChildSubclass& t) { return Live(t) && IsWindowEnabled(t.child) && IsWindowVisible(t.child); }
}  // namespace

bool ChildThunkList::Add(HWND child, plat::Window* owner, DWORD map_id) {
  if (!child || !IsWindow(child) || !owner) return false;
  auto thunk = std::make_unique<plat::ChildSubclass>();
  if (!thunk->Subclass(child, owner, map_id)) return false;
  thunks_.push_back(std::move(thunk));
  return true;
}

void ChildThunkList::ReleaseAll() {
  // Only windows that still exist are unsubclassed; the entries of destroyed ones are just
  // dropped.
  for (auto& t : thunks_)
    if (Live(*t) && t->Installed()) t->Unsubclass();
  thunks_.clear();
}

HWND ChildThunkList::FirstEnabledVisible() const {
  for (const auto& t : thunks_)
    if (Usable(*t)) return t->child;
  return HWND{};
}

HWND ChildThunkList::LastEnabledVisible() const {
  for (auto it = thunks_.rbegin(); it != thunks_.rend(); ++it)
    if (Usable(**it)) return (*it)->child;
  return HWND{};
}

bool ChildThunkList::Contains(HWND child) const {
  for (const auto& t : thunks_)
    if (t->child == child && Live(*t)) return true;
  return false;
}

LRESULT ChildThunkList::CallPrevious(HWND child, UINT msg, WPARAM w, LPARAM l) const {
  for (const auto& t : thunks_)
    if (t->child == child && Live(*t)) return t->CallPrevious(msg, w, l);
  return 0;
}

}  // namespace toolkit
