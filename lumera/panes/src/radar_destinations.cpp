// The Radar pane's destinations: the list 462 over ControlState::pItins with the destinations' icons,
// the description or directions of the selected one, the route highlights, Recenter and Insert Stop.
#include <lumera/component/drive_time.h>
#include <lumera/component/exit_code.h>
#include <lumera/component/lumera_component.h>
#include <lumera/control/lumera_control.h>
#include <lumera/panes/radar_pane.h>
#include <lumera/resources/find_resources.h>

#include <plat/com/classreg.h>
#include <plat/com/variant.h>
#include <sarnex/sarnex.h>
#include <typelibs/host/framework.h>
#include <typelibs/lumera/radar_destination.h>
#include <wendle/richtext.h>
#include <wendle/wendle.h>

#include <algorithm>

#include "radar_pane_ids.h"

namespace lumera {

using namespace radar_ids;

namespace {

// The VARIANT carries just the address and the callers here don't clear it, so the object must
// live until the message returns.
VARIANT Pointer(const void* p) {
  VARIANT v;
  VariantInit(&v);
  plat::SetVariantPtr(v, p);
  return v;
}

}  // namespace

// The caller owns the one reference returned and must release it or hand it on; null means that
// creation failed.
IQuorvelFramework_PointCollection* CRadarPane::NewPointCollection() const {
  IQuorvelFramework_PointCollection* points = nullptr;
  if (FAILED(CoCreateInstance(CLSID_QuorvelFrameworkPointCollection, nullptr,
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IQuorvelFramework_PointCollection,
                              reinterpret_cast<void**>(&points))))
    return nullptr;
  return points;
}

// The address kept in the row is compared with the entries of pItins and not dereferenced itself,
// so a row whose destination has left the list gives null and not a dangling pointer.
RadarDestination* CRadarPane::DestinationOfItem(int item) const {
  const ControlState* s = state();
  const HWND list = Item(kList);
  if (!s || !s->pItins || !list || item < 0) return nullptr;
  LVITEMA row{};
  row.mask = LVIF_PARAM;
  row.iItem = item;
  if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&row))) return nullptr;
  const auto* address = reinterpret_cast<const RadarDestination*>(row.lParam);
  for (RadarDestination* destination : *s->pItins)
    if (destination && destination == address) return destination;
  return nullptr;
}

// LVM_GETNEXTITEM searches after the given row, so -1 starts at the top and the result is
// ascending: with rows 1 and 3 selected, i runs -1, 1, 3, -1.
std::vector<int> CRadarPane::SelectedItems() const {
  std::vector<int> out;
  const HWND list = Item(kList);
  if (!list) return out;
  int i = -1;
  while ((i = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0)
    out.push_back(i);
  return out;
}

void CRadarPane::FillResultsList() {
  UpdateControls();
  const ControlState* s = state();
  const HWND list = Item(kList);
  if (!list) return;
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  if (!s || !s->pItins) return;
  for (size_t i = 0; i < s->pItins->size(); ++i) {
    const RadarDestination* destination = (*s->pItins)[i];
    if (!destination) continue;
    const CString& text = destination->candidate.name.IsEmpty() ? destination->candidate.info[0]
                                                                 : destination->candidate.name;
    const int image = GetItemImage(*destination);
    // The icon request goes out to the component, and the window may be gone by the time it
    // returns.
    if (!Alive()) return;
    LVITEMA row{};
    row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    // A null entry makes no row, and a list view appends when the index lies past its end: for {A,
    // null, C}, C asks for 2 and becomes row 1. That is why rows are mapped back by lParam and not
    // by index.
    row.iItem = static_cast<int>(i);
    row.pszText = const_cast<char*>(static_cast<const char*>(text));
    row.iImage = image;
    row.lParam = reinterpret_cast<LPARAM>(destination);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row));
  }
  // Deselecting all rows leaves ItinSelectionParam alone, because OnDestinationChanged stores
  // newly selected rows only. The saved row can therefore be restored next, with a negative value
  // taken as row 0.
  LVITEMA none{};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  LVITEMA chosen{};
  chosen.state = chosen.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(std::max(s->ItinSelectionParam, 0)),
               reinterpret_cast<LPARAM>(&chosen));
  if (!Alive()) return;
  // Selecting a row has already done this through OnDestinationChanged, but an empty list sends no
  // such notification and still needs its hint text and cleared highlights.
  ShowDestinationInfo();
  UpdateControls();
  ApplyRadarHighlights();
  if (Alive() && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 0) ::SetFocus(list);
}

// The component looks up icons by point collection, so a temporary one carries the feature code. A
// missing control or a result that isn't VT_I4 leaves the icon at 0, and an index below 0 becomes
// image 0.
int CRadarPane::GetItemImage(const RadarDestination& destination) {
  uint32_t icon = 0;
  if (IQuorvelFramework_PointCollection* points = NewPointCollection()) {
    points->SetFeatureCode(static_cast<LONG>(destination.candidate.featureCode));
    const VARIANT collection = Pointer(points);
    VARIANT result;
    VariantInit(&result);
    if (control_)
      control_->SendComponentMessage(LCMD_GET_ITEM_ICON, &collection, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     &result);
    if (result.vt == VT_I4) icon = static_cast<uint32_t>(plat::VariantI4(result));
    VariantClear(&result);
    points->Release();
  }
  return std::max(icons_.IndexFor(icon), 0);
}

void CRadarPane::OnDestinationChanged(const NMLISTVIEW& change) {
  ControlState* s = state();
  // Moving the selection from row 2 to row 5 sends a change for each row. Both pass this test, but
  // only the one for row 5 has the new selected state and is stored.
  if (!(change.uChanged & LVIF_STATE) || !((change.uOldState | change.uNewState) & LVIS_SELECTED)) return;
  if (s && (change.uNewState & LVIS_SELECTED)) s->ItinSelectionParam = change.iItem;
  ShowDestinationInfo();
  ApplyRadarHighlights();
}

void CRadarPane::ShowDestinationInfo() {
  const ControlState* s = state();
  const HWND rich = Item(kText);
  if (!s || !rich) return;
  CString text(LumeraControlString(kStrDestinationsHint).c_str());
  // This prefix and the hint are fallback text; a selected destination replaces them below.
  if (s->LastRadarSearchType != 0 && s->LastRadarSearchType != 2 && (!s->pItins || s->pItins->empty()))
    text = CString((LumeraControlString(kStrNoResults) + " ").c_str()) + text;
  const std::vector<int> selected = SelectedItems();
  const RadarDestination* d = selected.empty() ? nullptr : DestinationOfItem(selected.front());
  if (d) {
    const WDLPOIInfo& poi = d->candidate;
    text.Empty();
    if (s->RadarInfoMode == 0) {
      CString dist;
      WendleFormatDistance(d->distance / 1000.0, GeoUnits_DefUnitFromSys(s->m_current_system), 1, 0, 1, dist, 1, 1);
      const CString time = d->time > 0 && d->routed ? FormatDriveTime(d->time) : CString();
      // The drive time leads when there is one, with the distance in brackets: "<b>12 min (5
      // km)</b> to ". Without a time the distance leads, and an unrouted destination gets "<b>5 km
      // (Direct)</b> to ". With neither, the sentence starts at the name.
      CString lead, note;
      if (!time.IsEmpty()) {
        lead = time;
        note = dist;
      } else if (!dist.IsEmpty()) {
        lead = dist;
        if (!d->routed) note = "Direct";
      }
      if (!lead.IsEmpty()) {
        text += "<b>";
        text += lead;
        if (!note.IsEmpty()) {
          text += " (";
          text += note;
          text += ")";
        }
        text += "</b> to ";
      }
      // The first info line stands in for a missing name, and is added as a sentence of its own
      // only when there is a name, so it isn't printed twice.
      const CString& second = poi.info[0];
      const bool named = !poi.name.IsEmpty();
      text += "<b>";
      text += named ? poi.name : second;
      text += "</b>. ";
      if (named && !second.IsEmpty()) {
        text += second;
        text += ". ";
      }
      if (!poi.info[3].IsEmpty()) {
        text += "Phone: ";
        text += poi.info[3];
        text += ". ";
      }
      if (IsRadarExitCode(poi.featureCode)) text += LumeraControlString(kStrRoutedToExit).c_str();
      if (!poi.info[1].IsEmpty()) {
        text += poi.info[1];
        if (!poi.info[2].IsEmpty()) {
          text += ", ";
          text += poi.info[2];
        }
        text += ". ";
      }
      if (!poi.description.IsEmpty()) {
        CString description = poi.description;
        description.Replace("\r\n\t\t", " ");
        description.Trim();
        text += description;
        text += ". ";
      }
    } else {
      for (const CString& line : d->directions) {
        if (line.IsEmpty()) continue;
        text += line;
        text += "\n";
      }
    }
  }
  text.Trim();
  WDLSetRichTextFromMarkup(rich, text);
}

void CRadarPane::ApplyRadarHighlights() {
  ControlState* s = state();
  if (!s || !s->pSelections) return;
  std::vector<IUnknown*>& selections = *s->pSelections;
  // The vector owns one reference to each collection. The old ones are released before the clear,
  // and the reference from NewPointCollection passes to the vector on push_back.
  for (IUnknown* held : selections)
    if (held) held->Release();
  selections.clear();
  auto collection_of = [this](const lumera::PackedPointArray& shape, uint32_t first) -> IUnknown* {
    IQuorvelFramework_PointCollection* points = NewPointCollection();
    if (!points) return nullptr;
    // The start index picks the part of the shape: 0 copies the whole line, while 39 for a shape
    // of 40 points copies the end point alone.
    for (uint32_t i = first; i < shape.GetSize(); ++i)
      points->AddPoint(static_cast<LONG>(shape[i].x), static_cast<LONG>(shape[i].y));
    return points;
  };
  for (int item : SelectedItems()) {
    // The limit applies to the full lines of selected rows and not to the end points added after
    // them. With a limit of 3, five selected rows and ten destinations, all with shapes, the
    // vector ends with 3 lines and 10 points.
    if (static_cast<int64_t>(selections.size()) >= s->m_nMaxSelHilites) break;
    const RadarDestination* d = DestinationOfItem(item);
    if (!d || d->shape.GetSize() < 1) continue;
    if (IUnknown* points = collection_of(d->shape, 0)) selections.push_back(points);
  }
  if (s->pItins) {
    for (const RadarDestination* d : *s->pItins) {
      if (!d || d->shape.GetSize() < 1) continue;
      if (IUnknown* points = collection_of(d->shape, d->shape.GetSize() - 1)) selections.push_back(points);
    }
  }
  Send(LCMD_APPLY_SELECTION_HILITES);
}

void CRadarPane::Recenter(int item) {
  const RadarDestination* d = DestinationOfItem(item);
  if (!d || !control_) return;
  // The cast relies on the packed points having the same memory layout as geoPoint.
  const geoRect box =
      geoLineSingleMBR(reinterpret_cast<const geoPoint*>(d->shape.GetData()), static_cast<int32_t>(d->shape.GetSize()));
  const PackedRect rect{box.p1.x, box.p1.y, box.p2.x, box.p2.y};
  if (!IsValidRect(rect)) return;
  control_->ZoomToMbr(&rect, 0, 0, kZoomLast);
  if (Alive()) ApplyRadarHighlights();
}

void CRadarPane::InsertStop() {
  const ControlState* s = state();
  // Needs an active route, the same condition UpdateControls uses for the button. The destination
  // stays owned by pItins; the message carries its address.
  if (!s || !s->pstrActiveRouteName || s->pstrActiveRouteName->IsEmpty()) return;
  const std::vector<int> selected = SelectedItems();
  const RadarDestination* d = selected.empty() ? nullptr : DestinationOfItem(selected.front());
  if (!d) return;
  const VARIANT destination = Pointer(d);
  Send(LCMD_RADAR_INSERT_STOP, &destination);
}

}  // namespace lumera
