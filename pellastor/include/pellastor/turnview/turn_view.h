// The turn-by-turn view: the report control's second face while a route is driven with GPS tracking. It
// shows the next turn (name, distance, time and a picture of its direction), the distance and time to the
// next waypoint and to the finish, in seven rich-static fields, and a button back to the directions.
//
// Off route (distance -1.0) the three distances read "Off Route"; without a time (-1) the three times
// keep their text. Every refresh leaves each field's font size at its full size (the unit is appended at
// half size, then the size is set back).
#pragma once

#include <pellastor/controls/colour_dialog.h>
#include <pellastor/controls/shaped_button.h>
#include <pellastor/report/route_report.h>
#include <pellastor/turnview/rich_static_x.h>
#include <pellastor/turnview/turn_text.h>

#include <array>
#include <cstdint>

namespace pellastor {

inline constexpr UINT IDD_TURN_VIEW = 18069;
inline constexpr UINT IDC_SHOW_DIRECTIONS = 18072;
inline constexpr UINT IDC_NEXT_TURN_GROUP = 18078;
inline constexpr UINT IDC_PICTURE_GROUP = 18089;
inline constexpr UINT IDC_PICTURE = 18088;
inline constexpr UINT IDC_STOP_GROUP = 18079;
inline constexpr UINT IDC_FINISH_GROUP = 18080;

// The seven fields, in this order.
enum TurnField : int {
  kNextTurnName,      // 18090
  kDistanceToTurn,    // 18091
  kTimeToTurn,        // 18092
  kDistanceToStop,    // 18093
  kTimeToStop,        // 18094
  kDistanceToFinish,  // 18096
  kTimeToFinish,      // 18095
  kTurnFieldCount,
};
inline constexpr UINT kTurnFieldIds[kTurnFieldCount] = {18090, 18091, 18092, 18093, 18094, 18096, 18095};

class CTurnByTurnDlg : public CDColorDlg {
 public:
  explicit CTurnByTurnDlg(ReportControlSite* control);
  ~CTurnByTurnDlg() override;

  // Creates the view from its template in the parent; FALSE when a field cannot be created.
  BOOL CreateView(CWnd* parent);
  void SetReport(CRouteReport* report) { m_pReport = report; }

  void Update(const CRouteLine* route, int32_t leg, int32_t entry, double distance, LONG time);
  void Refresh();
  void CopyColors(const DlgColorSet& record);
  void Layout();

  CRichStaticX& Field(int i) { return m_fields[static_cast<size_t>(i)]; }
  CShapedButton& DirectionsButton() { return m_button; }
  // The picture's current index (-1 none).
  int32_t PictureIndex() const;
  HBITMAP PictureBitmap(int i) const { return m_bitmaps[static_cast<size_t>(i)]; }
  const CString& UnitText() const { return m_unit; }

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 private:
  void LayoutNextTurn(const RECT& block);
  void SetPicture(int32_t index);
  void RefreshDistance(CRichStaticX& f, const CString& text);
  void RefreshTime(CRichStaticX& f, const TurnTimeText& t);
  void BeginField(CRichStaticX& f, SHORT& full, bool coloured);
  void ReadUnit();

  ReportControlSite* m_pControl;
  CRouteReport* m_pReport = nullptr;
  std::array<CRichStaticX, kTurnFieldCount> m_fields;
  CShapedButton m_button;
  CStatic m_picture;
  CToolTipCtrl m_pictureTip;
  std::array<HBITMAP, 6> m_bitmaps{};
  CString m_distanceToTurn = "0", m_name = " ", m_distanceToStop = "0", m_distanceToFinish = "0", m_unit;
  TurnTimeText m_timeToTurn, m_timeToStop, m_timeToFinish;
  int32_t m_nUnitSystem = 0;
  RECT m_nextTurnBlock{};
};

}  // namespace pellastor
