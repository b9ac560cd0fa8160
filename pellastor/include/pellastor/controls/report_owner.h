// What the report's list, header and tree ask of the report that owns them. The report implements it; the
// controls are given a pointer to it or null (no owner: the mouse forwarding and the owner's hooks do
// nothing, the header auto-sizes as usual).
#pragma once

#include <plat/win/winuser.h>

#include <cstdint>

namespace pellastor {

class ReportListOwner {
 public:
  virtual ~ReportListOwner() = default;
  // The splitter between the tree and the list; points in the owner's client coordinates.
  virtual void SplitterMouseMove(POINT pt) = 0;
  virtual void SplitterButtonDown(POINT pt) = 0;
  virtual void SplitterButtonUp(POINT pt) = 0;
  // The list was scrolled by its scroll bars / by the wheel (the report closes its cell editor and notes
  // the user's last scroll).
  virtual void ListScrolled() = 0;
  virtual void ListWheeled() = 0;
  // The report column type of the itinerary list's column 0 (16: the icon column).
  virtual int32_t ItineraryColumn0Type() const = 0;
};

// The signed client point of a mouse message.
inline POINT MousePoint(LPARAM l) {
  return POINT{static_cast<int16_t>(l & 0xFFFF), static_cast<int16_t>((l >> 16) & 0xFFFF)};
}

// A child control's point in its parent's client coordinates (the owner's, in the report).
inline POINT ToParentClient(HWND child, POINT pt) {
  MapWindowPoints(child, GetParent(child), &pt, 1);
  return pt;
}

// Passes a mouse move, button down or button up of a child control to the owner's splitter, with the point
// in the owner's client coordinates; false when there is no owner.
inline bool ForwardSplitterMouse(ReportListOwner* owner, HWND child, UINT msg, LPARAM l) {
  if (!owner) return false;
  const POINT pt = ToParentClient(child, MousePoint(l));
  if (msg == WM_MOUSEMOVE)
    owner->SplitterMouseMove(pt);
  else if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)
    owner->SplitterButtonDown(pt);
  else
    owner->SplitterButtonUp(pt);
  return true;
}

}  // namespace pellastor
