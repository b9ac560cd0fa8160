// The dialog base of the report's two faces: a colour record passed down the window tree by private
// messages, the colouring of edit, list, button and static children, and one tooltip control children
// register with.
#pragma once

#include <pellastor/controls/colour_set.h>

#include <plat/win/wrappers.h>

#include <cstdint>
#include <vector>

namespace pellastor {

class CDColorDlg : public CDialog {
 public:
  CDColorDlg(UINT templateId, CWnd* parent);
  ~CDColorDlg() override = default;

  // 1 = selected face (slot 1 behind buttons and statics), anything else the normal face.
  void SetState(int32_t state);
  int32_t GetState() const { return m_nState; }
  const DlgColorSet& Colours() const { return m_colors; }
  CToolTipCtrl& ToolTip() { return m_toolTip; }

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 protected:
  DlgColorSet m_colors;
  int32_t m_nState = 1;
  CToolTipCtrl m_toolTip;
  std::vector<uint32_t> m_words;  // kept for the faces built on this base

 private:
  LRESULT OnCtlColor(UINT msg, LRESULT dialogAnswer, WPARAM dc);
};

}  // namespace pellastor
