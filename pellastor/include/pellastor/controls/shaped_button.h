// The owner-drawn push button of the report ("Go To", "Show Turns"): painted inside its window region with
// one face rendered per state (normal, pressed, hot, disabled), colours from the dialogs' colour record,
// optionally a two-state check button, hot tracking, and configurable before its window exists.
//
// The button keeps its own copy of the shape and hands the window a copy (the window owns what it is
// given), so a later window made for the same object gets the shape too; the destructor frees only its
// own copy.
#pragma once

#include <plat/mfc/cstring.h>
#include <plat/win/gdi_wrappers.h>
#include <plat/win/region.h>
#include <plat/win/wrappers.h>

#include <array>
#include <cstdint>

namespace pellastor {

inline constexpr uint32_t SBS_COLORRECORD = 0x0001, SBS_NOPRESSEDEDGE = 0x0002, SBS_FLATCOLORS = 0x0004,
                          SBS_FOCUSRECT = 0x0008, SBS_NOSTATEONLEAVE = 0x0010, SBS_CHECK = 0x0020,
                          SBS_NOHOT = 0x0080, SBS_DROPDISABLED = 0x0100, SBS_RENDERONPAINT = 0x0200,
                          SBS_BOLDPRESSED = 0x0400, SBS_ARROW = 0x0800;

class CShapedButton : public CButton {
 public:
  enum Face { kFaceNormal = 0, kFacePressed = 1, kFaceHot = 2, kFaceDisabled = 3 };

  CShapedButton();
  ~CShapedButton() override;

  // Keeps a copy of the shape (client coordinates) and gives the window a copy of it.
  void SetShape(HRGN region);
  BOOL SetFlatColors(BOOL flat);
  void ModifyButtonStyle(uint32_t remove, uint32_t add);
  uint32_t ButtonStyle() const { return m_nStyle; }
  void SetDrawMode(int32_t edgeMode, BOOL acceptColourRecords);
  void SetToolTip(int32_t stringId);
  void SetCheck(int check);
  int GetCheck() const;
  void SetButtonState(BOOL pushed) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(pushed)); }
  void EnableButton(BOOL enable);
  BOOL IsButtonEnabled() const;
  void MoveButton(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
  void GetButtonRect(RECT* r) const;
  void GetButtonText(CString& text) const;
  void SetButtonText(LPCSTR text);
  void RedrawFaces();

  // The face the next paint shows.
  Face ChooseFace() const;
  COLORREF FaceColour(Face f) const { return m_faceColours[f]; }
  HBITMAP FaceBitmap(Face f) const { return m_faces[f]; }

  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override;

 private:
  void ShapeOf(CRgn& out) const;
  bool Inside(POINT client) const;
  void RenderFaces();
  void RenderFace(Face face, CDC* dc);
  void FreeFaces();
  void DrawItem(const DRAWITEMSTRUCT& dis);
  void SetHot(bool hot);
  void RelayToolTip();

  uint32_t m_nStyle = 0x280;
  int32_t m_nEdgeMode = 0;
  std::array<COLORREF, 4> m_faceColours;
  COLORREF m_textColour;
  std::array<CBitmap, 4> m_faces;
  bool m_bRenderFaces = true;
  int m_nCheck = 0;
  bool m_bDown = false;
  bool m_bHot = false;
  bool m_bCaptured = false;
  int32_t m_nToolTipId = -1;
  CString m_strText;
  RECT m_rect{};
  bool m_bDisabled = false;
  CRgn m_region;  // own copy of the shape; empty handle when none
};

}  // namespace pellastor
