// The child-window thunks of a control or pane: each subclassed child's messages reach the owner's
// ProcessWindowMessage under the owner's message map id for children (1); unhandled ones go to the
// child's previous procedure. The window layer unwinds a thunk at the child's WM_NCDESTROY; a thunk whose
// child is gone is stale and skipped by every walk here.
#pragma once

#include <plat/win/window.h>

#include <memory>
#include <vector>

namespace toolkit {

inline constexpr DWORD kChildMessageMap = 1;

class ChildThunkList {
 public:
  ChildThunkList() = default;
  ~ChildThunkList() { ReleaseAll(); }
  ChildThunkList(const ChildThunkList&) = delete;
  ChildThunkList& operator=(const ChildThunkList&) = delete;

  // Subclasses `child` for `owner`; nothing for a null or dead window. Answers whether it was added.
  bool Add(HWND child, plat::Window* owner, DWORD map_id = kChildMessageMap);
  // Removes every thunk still installed and frees them all.
  void ReleaseAll();
  size_t size() const { return thunks_.size(); }
  // The first / last live child that is enabled and visible, in subclassing order; null when none.
  HWND FirstEnabledVisible() const;
  HWND LastEnabledVisible() const;
  bool Contains(HWND child) const;
  // The child's previous procedure's answer; 0 when the child has no live thunk here.
  LRESULT CallPrevious(HWND child, UINT msg, WPARAM w, LPARAM l) const;

 private:
  std::vector<std::unique_ptr<plat::ChildSubclass>> thunks_;
};

}  // namespace toolkit
