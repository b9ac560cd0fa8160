// The result list: Go To and MapTags of the selected results.
#include <lumera/control/lumera_control.h>
#include <lumera/packed_points.h>
#include <lumera/panes/result_list_pane.h>
#include <lumera/resources/find_resources.h>

#include <plat/com/bstr.h>
#include <typelibs/host/framework.h>

namespace lumera {

namespace {

constexpr uint32_t kStrNoPlace = 270;
constexpr LONG kZipAreaType = 0x8813061;

bool IsPoint(const PackedRect& r) { return r.x1 == r.x2 && r.y1 == r.y2; }

// A rectangle the item answers through `get`, when it answers a valid one (a single point only when
// `points` is set).
template <typename Get>
bool TakeRect(Get get, bool points, PackedRect* out) {
  QvMapRect r{};
  if (FAILED(get(&r))) return false;
  const PackedRect rect{r.x1, r.y1, r.x2, r.y2};
  // `out` is written just on success, so a failed try leaves it untouched for the next rectangle
  // in a chain of tries.
  if (!IsValidRect(rect) || (!points && IsPoint(rect))) return false;
  *out = rect;
  return true;
}

// a * 0.5 + b * 0.5 + 0.5, truncated, when a and b differ.
uint32_t Middle(uint32_t a, uint32_t b) {
  // The halves are added as doubles, so two large coordinates cannot wrap as their uint32_t sum
  // could. 10 and 13 give 12; 10 and 12 give 11.5, truncated to 11.
  return a == b ? a : static_cast<uint32_t>(a * 0.5 + b * 0.5 + 0.5);
}

}  // namespace

// `index` counts in the current result set, and the item is fetched from there rather than from
// the list's row. Both answers are zeroed before the checks, so a caller that gets an early return
// reads "cannot" and not stale values.
void ResultListCore::GoToResultAt(int index, bool go_to, bool act, int* can_go_to, int* can_tag) {
  if (can_go_to) *can_go_to = 0;
  if (can_tag) *can_tag = 0;
  const ControlState* s = state();
  // An index equal to the count is past the set's end.
  if (laying_out_ || !s || index < 0 || index >= s->m_CurResultCount || !s->pCurResults) return;
  plat::ComPtr<IQuorvelFramework_ResultSet> set;
  s->pCurResults->QueryInterface(IID_IQuorvelFramework_ResultSet, set.put_void());
  plat::ComPtr<IUnknown> item;
  if (!set || FAILED(set->GetItem(index, item.put()))) return;
  MarkResult(index);
  // MarkResult has just started the deferred update; with AutoMapTagsState set it is called off
  // again.
  if (s->AutoMapTagsState) KillTimer(PaneWindow(), kDeferredUpdateTimer);
  GoToOrTagResult(item.get(), index, go_to, act, can_go_to, can_tag);
}

// A row of 0 or more is handled directly; a negative row means the selection, and the method then
// calls itself for the selected rows one by one. `part` tells such a call that it is one of
// several, so it must not mark its row: MarkResult would deselect the others.
void ResultListCore::GoToOrTagSelection(int row, bool go_to, bool act, bool part, int* can_go_to, int* can_tag) {
  if (can_go_to) *can_go_to = 0;
  if (can_tag) *can_tag = 0;
  const ControlState* s = state();
  if (laying_out_ || !List() || !control_ || !s) return;
  const HCURSOR old = SetCursor(LoadCursorA(HINSTANCE{}, IDC_WAIT));
  if (row >= 0) {
    if (!part) {
      MarkResult(row);
      if (s->AutoMapTagsState) KillTimer(PaneWindow(), kDeferredUpdateTimer);
    }
    if (row < RowCount()) {
      // The row's reference may go with a refill while the map moves: the item is held meanwhile.
      plat::ComPtr<IUnknown> item(RowItem(row));
      GoToOrTagResult(item.get(), row, go_to, act, can_go_to, can_tag);
    }
  } else {
    const std::vector<int> rows = SelectedRows();
    const bool multi = rows.size() > 1;
    // With several rows the map is not moved (go_to is dropped), and the answers are or-ed: one
    // row that can be tagged is enough for can_tag. The rows were copied beforehand, so a change
    // of the selection in between does not upset the loop.
    for (int selected : rows) {
      int one_go = 0, one_tag = 0;
      GoToOrTagSelection(selected, go_to && !multi, act, multi, &one_go, &one_tag);
      if (can_go_to) *can_go_to |= one_go;
      if (can_tag) *can_tag |= one_tag;
      if (!Alive()) break;
    }
  }
  SetCursor(old);
}

void ResultListCore::GoToOrTagResult(IUnknown* item, int row, bool go_to, bool act, int* can_go_to, int* can_tag) {
  if (can_go_to) *can_go_to = 0;
  if (can_tag) *can_tag = 0;
  ControlState* s = state();
  if (laying_out_ || !control_ || !s) return;
  const HCURSOR old = SetCursor(LoadCursorA(HINSTANCE{}, IDC_WAIT));
  auto finish = [&] {
    if (Alive()) {
      UpdateWindow(PaneWindow());
      UpdateControls();
    }
    SetCursor(old);
  };
  if (!item) return finish();
  VARIANT off;
  VariantInit(&off);
  plat::SetVariantBool(off, false);
  control_->SendComponentMessage(LCMD_SET_MAPTAG_EDIT_MODE, &off);
  plat::ComPtr<IQuorvelFramework_ResultItem> result;
  item->QueryInterface(IID_IQuorvelFramework_ResultItem, result.put_void());
  LONG result_type = 0;
  if (!result || FAILED(result->GetResultType(&result_type))) {
    SetCursor(old);
    return;
  }
  // The go-to tag: 0x0104, then the tab (5 bits), the hint and the row (10 bits) in the low 16 bits.
  const uint32_t hint = static_cast<uint32_t>(CurrentHint());
  // The hint starts at bit 10 and the tab at bit 15. An m_TabOfLastResults of 428 gives tab 1;
  // with hint 3 and row 5 the low bits are ((1 << 5 | 3) << 10) | 5 = 0x8C05, so the tag is
  // 0x01048C05. A row outside 0 to 1023 does not fit its 10 bits and sets all the low bits:
  // 0x0104FFFF.
  const uint32_t r = row >= 0 && row <= 1023 ? static_cast<uint32_t>(row) : 0xFFFFFFFFu;
  const uint32_t tab = static_cast<uint32_t>(s->m_TabOfLastResults) - 427u;
  const uint32_t tag = 0x01040000u | ((((tab << 5) | hint) << 10 | r) & 0xFFFFu);

  const std::string region(static_cast<const char*>(control_->GetObjectTexts(item)));
  int32_t max_mag = s->m_nMaxFindMag, min_mag = s->m_nMinFindMag;
  control_->ApplyRegionMaxMag(&max_mag, region);
  control_->ApplyRegionMinMag(&min_mag, region);
  LONG mag = -1;
  if (FAILED(result->GetPreferredMagnification(&mag))) mag = -1;
  // No usable preference (a failure, a value outside 0 to 31, or one not below the maximum) means
  // the maximum. The minimum is applied last and so wins if the two cross. With limits 3 and 14, a
  // preferred 20 gives 14 and a preferred 1 gives 3.
  if (mag < 0 || mag > 31 || mag >= max_mag) mag = max_mag;
  if (mag <= min_mag) mag = min_mag;

  std::string zip;
  LONG zips = 0;
  if (SUCCEEDED(result->GetZipCount(&zips)) && zips == 1) {
    BSTR text = nullptr;
    if (SUCCEEDED(result->GetZip(0, &text)) && text) zip = plat::bstr_to_cp1252(text);
    SysFreeString(text);
  }
  if (s->m_nShowZIPForGoTo) {
    VARIANT key;
    VariantInit(&key);
    plat::SetVariantBstr(key, plat::bstr_from_cp1252(zip));
    control_->SendComponentMessage(LCMD_LOAD_RESULT_INFO, &key);
    VariantClear(&key);
  } else {
    Send(LCMD_CLEAR_RESULT_INFO);
  }
  if (!Alive()) return SetCursor(old), void();

  LONG kind = 0;
  if (FAILED(result->GetKind(&kind))) kind = 0;
  QvMapPoint p{};
  if (FAILED(result->GetPoint(&p))) p = QvMapPoint{};
  const PackedPoint point{p.x, p.y};
  const bool point_valid = IsPackedPointInWorld(point);
  PackedPoint tag_point = point;
  bool forced = false;

  PackedRect area{};
  // The first rectangle accepted wins. The first two tries refuse a single point, so that a real
  // area from a later source is preferred to it; the display rectangle, tried last, may be a
  // point.
  const bool has_area =
      TakeRect([&](QvMapRect* out) { return result->GetFirstChoiceRect(out); }, false, &area) ||
      TakeRect([&](QvMapRect* out) { return result->GetRect(out); }, false, &area) ||
      TakeRect([&](QvMapRect* out) { return result->GetDisplayRect(out); }, true, &area);

  bool tag_it = false;
  if (has_area && IsPoint(area)) {
    const PackedPoint at{area.x1, area.y1};
    if (IsPackedPointInWorld(at)) {
      if (go_to) control_->GotoPointAtMag(&at, mag, 1, static_cast<int32_t>(tag));
      if (can_go_to) *can_go_to = 1;
      if (!point_valid) tag_point = at;
      tag_it = true;
    } else {
      tag_it = point_valid;
    }
  } else if (has_area) {
    if (point_valid && go_to) {
      if (kind == 1 && s->m_PtGoTo_Alg == 1) {
        const int32_t at_mag = s->m_PtGoTo_Alg_Mag >= 0 && s->m_PtGoTo_Alg_Mag <= 31 ? s->m_PtGoTo_Alg_Mag : mag;
        control_->GotoPointAtMag(&point, at_mag, 1, static_cast<int32_t>(tag));
      } else {
        control_->GotoResultMbr(&area, &point, static_cast<int32_t>(tag), min_mag, max_mag,
                                CString(zip.c_str()), !zip.empty());
      }
    } else if (go_to) {
      control_->ZoomToMbr(&area, static_cast<int32_t>(tag), min_mag, max_mag);
    }
    if (can_go_to) *can_go_to = 1;
    LONG feature = 0;
    if (SUCCEEDED(result->GetFeatureCode(&feature)) && feature == kZipAreaType) {
      if (point_valid) {
        forced = true;
      } else {
        // An item of this type can be tagged without a valid point of its own, at the middle of
        // its area: x 100 to 200 and y 40 to 60 give (150, 50).
        tag_point = PackedPoint{Middle(area.x1, area.x2), Middle(area.y1, area.y2)};
        forced = IsPackedPointInWorld(tag_point);
      }
    }
    tag_it = point_valid || forced;
  } else if (point_valid) {
    if (go_to) control_->GotoPointAtMag(&point, mag, 1, static_cast<int32_t>(tag));
    if (can_go_to) *can_go_to = 1;
    tag_it = true;
  } else {
    control_->ShowHostMessage(CString(LumeraControlString(kStrNoPlace).c_str()));
  }
  if (tag_it && Alive()) {
    int32_t answer = 0;
    // `act` goes in inverted. ShowContextMenu passes go_to and act as false to learn what to
    // offer, which is why can_go_to is set above even when the map is not moved.
    control_->AddMapTag(item, &tag_point, s->m_nMaptagType, forced ? 1 : 0, act ? 0 : 1, &answer);
    if (can_tag) *can_tag = answer;
  }
  finish();
}

}  // namespace lumera
