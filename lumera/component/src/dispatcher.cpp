// The command dispatcher: IQuorvel_Lumera_Component::Message over the codes 1-50 of the control and the
// panes, with the handlers it carries out itself.
//
// The six parameters and the result belong to the caller: they are read through the non-owning VARIANT
// functions (a pointer with plat::VariantPtr, a number with plat::VariantI4) and never wrapped in an
// owning plat::Variant. The result is cleared first, so a command that produces nothing answers empty.
#include <lumera/component/lumera_component.h>
#include <lumera/component/value_checks.h>

#include <plat/com/bstr.h>

#include <cstring>

namespace lumera {

namespace {

// The limits themselves count as inside. The y value grows southwards, so the north pole is the
// lower bound.
bool InWorld(const PackedPoint& p) {
  return p.x >= kWorldMinX && p.x <= kWorldMaxX && p.y >= kNorthPoleY && p.y <= kSouthPoleY;
}

// The corners must be in order, so a rectangle whose left edge lies beyond its right one is
// refused, while one shrunk to a line or a single point passes.
bool ValidRect(const LumeraRect& r) {
  return InWorld({r.x1, r.y1}) && InWorld({r.x2, r.y2}) && r.x1 <= r.x2 && r.y1 <= r.y2;
}

// The result still points into the caller's memory. The handlers test it for null and copy the
// structure out with memcpy before checking it, so the values checked are the values used and
// alignment does not matter.
template <typename T>
const T* PointerParam(const VARIANT& v) {
  return reinterpret_cast<const T*>(plat::VariantPtr(v));
}

// The 16-bit value field compared with 0.
bool BoolParam(const VARIANT& v) { return v.iVal != 0; }

BSTR BstrParam(const VARIANT& v) { return v.bstrVal; }

}  // namespace

// Returns S_OK whatever the command does, since the guard's own result is dropped; a caller can
// judge only by the result value. That pointer may be null, so each command that answers has to
// test it.
HRESULT CLumeraComponent::Message(LONG code, VARIANT p1, VARIANT p2, VARIANT p3, VARIANT p4, VARIANT p5, VARIANT p6,
                                  VARIANT* result) {
  plat::com_guard([&]() -> HRESULT {
    if (result) VariantClear(result);
    switch (code) {
      case LCMD_MESSAGE_BOX: {
        int32_t button = ShowMessage(BstrParam(p1), plat::VariantI4(p2));
        if (result) plat::SetVariantI4(*result, button);
        break;
      }
      case LCMD_CLEAR_RESULTS: ClearCurrentResults(false); break;
      case LCMD_PARSE_QUICKSEARCH: ParseQuickSearch(result); break;
      case LCMD_RUN_QUICKSEARCH:
      // Both searches share one path, and the flag tells RunPlaceSearch which one to run. The
      // result state is published before the answer is set, whether or not anything was found.
      case LCMD_RUN_ADVANCED_SEARCH: {
        bool found = RunPlaceSearch(code == LCMD_RUN_QUICKSEARCH);
        PublishResultState();
        if (result) plat::SetVariantBool(*result, found);
        break;
      }
      case LCMD_SET_MAPTAG_EDIT_MODE: SetMapTagEditMode(BoolParam(p1)); break;
      case LCMD_AUTO_MAPTAGS_CHANGED: AutoMapTagsChanged(); break;
      case LCMD_PUBLISH_RESULT_STATE: PublishResultState(); break;
      case LCMD_GOTO_RESULT_MBR:
      case LCMD_GOTO_RESULT_MBR_NAMED: GoToResultChecked(code, p1, p2, p3, p4, p5, p6); break;
      case LCMD_ADD_MAPTAG: {
        // The handler's result (whether automatic MapTags are on) and its out value (1 when a tag was
        // made); both 0 when it does not run.
        int32_t out = 0;
        int32_t answer = 0;
        const PackedPoint* point = PointerParam<PackedPoint>(p2);
        PackedPoint pt;
        if (point) std::memcpy(&pt, point, sizeof pt);
        // The order of the tests matters: pt is filled only when the point pointer is not null, so
        // InWorld must come after that test.
        if (plat::VariantPtr(p1) != 0 && point && InWorld(pt))
          answer = AddMapTag(reinterpret_cast<IUnknown*>(plat::VariantPtr(p1)), pt, plat::VariantI4(p3),
                             plat::VariantI4(p4) != 0, plat::VariantI4(p5) != 0, &out)
                       ? 1
                       : 0;
        // Written whenever the caller passed a target, so it receives 0 rather than keeping an old
        // value when no tag was made.
        if (auto* target = reinterpret_cast<int32_t*>(plat::VariantPtr(p6))) std::memcpy(target, &out, sizeof out);
        if (result) plat::SetVariantI4(*result, answer);
        break;
      }
      case LCMD_DELETE_ALL_MAPTAGS: DeleteAllMapTags(); break;
      case LCMD_DELETE_SELECTED_MAPTAGS: DeleteSelectedMapTags(); break;
      case LCMD_UPDATE_MAPTAG_COUNTS: UpdateMapTagCounts(); break;
      case LCMD_GET_RESULT_FIELD_TEXT: {
        // The text is owned here once returned: it either passes to the result, which the caller
        // then frees, or is freed at once when there is no result.
        BSTR text = GetResultFieldText(plat::VariantI4(p1), reinterpret_cast<IUnknown*>(plat::VariantPtr(p2)));
        if (result)
          plat::SetVariantBstr(*result, text);
        else if (text)
          SysFreeString(text);
        break;
      }
      case LCMD_GET_FIELD_NAME:
        // Detach gives the string up to the result; otherwise the temporary would free it as well.
        if (result) plat::SetVariantBstr(*result, Bstr(GetResultFieldName(plat::VariantI4(p1))).Detach());
        break;
      case LCMD_HINT_HAS_FIELD:
        // An index or field out of range leaves the result empty, which a caller can tell apart
        // from an answer of 0.
        if (result && IsValidHintIndex(plat::VariantI4(p1), true) && IsValidResultField(plat::VariantI4(p2)))
          plat::SetVariantI4(*result, HintHasField(plat::VariantI4(p1), plat::VariantI4(p2)));
        break;
      case LCMD_ZOOM_TO_MBR: {
        const LumeraRect* rect = PointerParam<LumeraRect>(p1);
        if (!rect) break;
        LumeraRect r;
        std::memcpy(&r, rect, sizeof r);
        const int32_t mag = plat::VariantI4(p3), maxMag = plat::VariantI4(p4);
        // All values must pass, or the map stays where it is; nothing is clamped to the nearest
        // valid value.
        if (ValidRect(r) && IsValidMagnification(mag) && IsValidMagnification(maxMag))
          ZoomToRect(r, plat::VariantI4(p2), mag, maxMag);
        break;
      }
      case LCMD_GOTO_POINT_AT_MAG:
      case LCMD_GOTO_POINT: {
        const PackedPoint* point = PointerParam<PackedPoint>(p1);
        if (!point) break;
        PackedPoint pt;
        std::memcpy(&pt, point, sizeof pt);
        if (!InWorld(pt)) break;
        // The two codes order their parameters differently: here p2 is the value passed on after
        // the point, while with a magnification p2 is the magnification and that value moves to
        // p3.
        if (code == LCMD_GOTO_POINT) {
          GoToPoint(pt, plat::VariantI4(p2), 0, 0.0, false);
          break;
        }
        const int32_t mag = plat::VariantI4(p2);
        if (IsValidMagnification(mag)) GoToPoint(pt, plat::VariantI4(p3), mag, plat::VariantI4(p4), true);
        break;
      }
      // Only exactly 1 turns the second argument on; any other number counts as false.
      case LCMD_BROWSE_RESULTS: BrowseResults(plat::VariantI4(p1), plat::VariantI4(p2) == 1); break;
      case LCMD_TEST_QUICKSEARCH_SUCCESS: {
        const int32_t found = TestQuickSearchText();
        if (result) plat::SetVariantI4(*result, found);
        break;
      }
      case LCMD_GET_QUICKSEARCH_VALUE: {
        const int32_t value = GetQuickSearchValue();
        if (result) plat::SetVariantI4(*result, value);
        break;
      }
      case LCMD_GET_ITEM_ICON: {
        const uint32_t icon = ItemIcon(reinterpret_cast<IUnknown*>(plat::VariantPtr(p1)));
        if (result) plat::SetVariantI4(*result, static_cast<int32_t>(icon));
        break;
      }
      case LCMD_SHOW_HOST_MESSAGE:
        if (p1.vt == VT_BSTR) ShowHostMessage(p1.bstrVal);
        break;
      case LCMD_SET_FIELD_WIDTH: SetResultFieldWidth(plat::VariantI4(p1), plat::VariantI4(p2)); break;
      case LCMD_GET_FIELD_WIDTH:
        if (result) plat::SetVariantI4(*result, GetResultFieldWidth(plat::VariantI4(p1)));
        break;
      case LCMD_CLEAR_SELECTION_HILITES: ClearSelectionHilites(); break;
      case LCMD_ADD_SELECTION_HILITE: AddSelectionHilite(plat::VariantPtr(p1)); break;
      case LCMD_CLEAR_HIGHLIGHTS: ClearHighlights(true); break;
      case LCMD_APPLY_SELECTION_HILITES: ApplySelectionHighlights(); break;
      case LCMD_CLEAR_RESULT_INFO: ClearResultInfo(); break;
      case LCMD_LOAD_RESULT_INFO: {
        const VARIANT* key = &p1;
        // A key that is not a BSTR becomes the empty text, and LoadResultInfo is still called with
        // it.
        LoadResultInfo(key->vt == VT_BSTR ? plat::bstr_to_cp1252(key->bstrVal) : std::string());
        break;
      }
      case LCMD_RUN_OPTION_SEARCH: {
        // A null BSTR, which COM also uses for empty text, starts no search and leaves the result
        // empty.
        if (!IsValidHintIndex(plat::VariantI4(p3), true) || !BstrParam(p1)) break;
        BSTR text = RunOptionSearch(BstrParam(p1), plat::VariantI4(p2), plat::VariantI4(p3));
        if (result)
          plat::SetVariantBstr(*result, text);
        else if (text)
          SysFreeString(text);
        break;
      }
      case LCMD_SPEAK_RESULT: SpeakResult(plat::VariantPtr(p1)); break;
      case LCMD_CAN_SPEAK: CanSpeak(result); break;
      case LCMD_CAN_SHOW_INFO:
        // Answers true or leaves the result empty, never an explicit false; LCMD_CAN_EDIT_ROUTE
        // below does likewise and needs both of its services.
        if (result && m_services[kSvcInfoDisplay]) plat::SetVariantBool(*result, true);
        break;
      case LCMD_SHOW_INFO_TEXT:
        if (auto* info = svc<IQuorvelFramework_InfoDisplay>(kSvcInfoDisplay)) info->ShowText(BstrParam(p1), 0);
        break;
      case LCMD_ADD_RESULT_TO_ROUTE: AddResultToRoute(plat::VariantPtr(p1), plat::VariantI4(p2)); break;
      case LCMD_CAN_EDIT_ROUTE:
        if (result && m_services[kSvcRouteEditor] && m_services[kSvcActiveRoute]) plat::SetVariantBool(*result, true);
        break;
      case LCMD_NOTIFY_ATTACHED: NotifyAttached(); break;
      case LCMD_RADAR_RESET: RadarReset(); break;
      case LCMD_RADAR_RUN:
        // Only a double is accepted; an integer distance is ignored, not converted.
        if (p1.vt == VT_R8) RadarRun(plat::VariantR8(p1));
        break;
      case LCMD_RADAR_INSERT_STOP: RadarInsertStop(plat::VariantPtr(p1)); break;
      case LCMD_SHOW_COMPONENT_WINDOW: ShowComponentWindow(); break;
      case LCMD_RADAR_START_TIMER: RadarStartTimer(); break;
      case LCMD_RADAR_STOP_TIMER: RadarStopTimer(); break;
      case LCMD_FIND_CATEGORIES: {
        // Keywords only from a BSTR; any other type is the empty text.
        const CString keywords = p1.vt == VT_BSTR ? Bstr(p1.bstrVal).ToCString() : CString();
        CString codes, keys;
        // The shared lists are emptied before the search and filled after it, so a search that
        // does not complete leaves them empty instead of showing the previous answer.
        if (m_state.pCurrentFCListCSV) m_state.pCurrentFCListCSV->Empty();
        if (m_state.pCurrentKeyListCSV) m_state.pCurrentKeyListCSV->Empty();
        bool found = FindCategories(keywords, &codes, &keys);
        if (m_state.pCurrentFCListCSV) *m_state.pCurrentFCListCSV = codes;
        if (m_state.pCurrentKeyListCSV) *m_state.pCurrentKeyListCSV = keys;
        if (result) plat::SetVariantBool(*result, found);
        break;
      }
      case LCMD_GET_CATEGORY_NAME:
        if (result) plat::SetVariantBstr(*result, Bstr(GetCategoryName(plat::VariantI4(p1))).Detach());
        break;
      case LCMD_SUBTAB_CHANGED:
        // Reads the subtab from the shared state, so the caller must have stored the new one there
        // before sending this code.
        m_mapClickMode = m_state.SelectedSubtab == kLumeraTabRadar ? kMapClickModeRadar : 0;
        break;
      // A code below 1 or above 50 does nothing.
      default: break;
    }
    return S_OK;
  });
  return S_OK;
}

// Takes the latest quick-search text through the host's parser and spreads the outcome over the
// shared state. It does nothing unless the last results belong to the quick-search tab.
void CLumeraComponent::ParseQuickSearch(VARIANT* result) {
  ControlState& s = m_state;
  if (s.m_TabOfLastResults != kLumeraTabQuickSearch) return;
  // Cleared before the parser is called, so no hint from an earlier text remains while this one is
  // being worked out.
  s.m_CurrentSearchHintQS = 0;
  s.m_CurrentSearchHintQSReliable = 0;
  s.m_CurrentQSSearchAttempted = 0;
  LumeraStringList& texts = m_searchTexts.quickSearch;
  Bstr input;
  // The last entry of the list is the current text; with no entries the parser gets an empty
  // string.
  if (!texts.empty()) input = Bstr(texts.back());
  LONG hint = 0;
  SHORT reliable = 0;
  Bstr discriminants, display, normalised;
  // Without the parser the outputs keep their empty and zero values and the steps below still run,
  // so the stored discriminants and hint are cleared, not left from the last search.
  if (auto* parser = svc<IQuorvelFramework_HostService13>(kSvcHostService13)) {
    Bstr regions(m_cdRegions), productRegions(m_cdRegionsProduct);
    parser->ParseQuickSearch(input, regions, productRegions, &hint, &reliable, discriminants.put(), display.put(),
                             normalised.put());
  }
  if (result && !display.empty()) plat::SetVariantBstr(*result, display.Copy());
  if (s.m_CurrentSearchQSDiscriminants) *s.m_CurrentSearchQSDiscriminants = discriminants.ToCString();
  // The parser's normalised form replaces the typed text in the list, so later readers of the last
  // entry see that form; an empty one leaves the typed text alone.
  if (!texts.empty() && !normalised.empty()) texts.back() = normalised.ToCString();
  s.m_CurrentSearchHintQS = hint;
  s.m_CurrentSearchHintQSReliable = reliable != 0 ? 1 : 0;
  if (s.pCurrentSearchName) *s.pCurrentSearchName = CString(LumeraString(kStrQuickSearch));
  // Comes last, once all the fields it may report are up to date.
  PublishResultState();
}

void CLumeraComponent::AutoMapTagsChanged() {
  // Edit mode is left before the tags are hidden, as it is not kept on while automatic MapTags are
  // off.
  if (m_state.AutoMapTagsState == 0 && m_state.MapTagEditMode) SetMapTagEditMode(false);
  ShowResultMapTags(m_state.AutoMapTagsState != 0);
}

// Serves both result codes: everything is copied and checked before the map is touched, and one
// bad value cancels the whole move.
void CLumeraComponent::GoToResultChecked(LONG code, const VARIANT& p1, const VARIANT& p2, const VARIANT& p3,
                                         const VARIANT& p4, const VARIANT& p5, const VARIANT& p6) {
  const LumeraRect* rect = PointerParam<LumeraRect>(p1);
  const PackedPoint* point = PointerParam<PackedPoint>(p2);
  if (!rect || !point) return;
  LumeraRect r;
  PackedPoint pt;
  std::memcpy(&r, rect, sizeof r);
  std::memcpy(&pt, point, sizeof pt);
  const int32_t mag = plat::VariantI4(p4);
  const int32_t maxMag = plat::VariantI4(p5);
  if (!ValidRect(r) || !InWorld(pt) || !IsValidMagnification(mag) || !IsValidMagnification(maxMag)) return;
  int32_t magnification = mag;
  // Only the requested magnification can be replaced; the maximum in p5 is passed on unchanged.
  if (code == LCMD_GOTO_RESULT_MBR_NAMED) magnification = NamedPlaceMagnification(BstrParam(p6), mag);
  GoToResult(r, pt, plat::VariantI4(p3), magnification, maxMag);
}

// Code 38: when the map shows the named place at its centre, the map's magnification replaces the
// requested one, as long as the requested one is not greater.
int32_t CLumeraComponent::NamedPlaceMagnification(BSTR name, int32_t magnification) {
  // SysStringLen gives 0 for a null BSTR too, so this covers both a missing and an empty name.
  // Each later test falls back the same way, to the requested magnification.
  if (SysStringLen(name) == 0) return magnification;
  auto* view = svc<IQuorvelFramework_MapViewSource2>(kSvcMapViewSource2);
  if (!view) return magnification;
  LONG x = 0, y = 0, mapMag = 0, pair[2] = {0, 0};
  // GetCentre takes y before x, while GetPlaceAt below takes x before y; swapping either pair
  // would look up the wrong spot.
  if (FAILED(view->GetCentre(&y, &x)) || FAILED(view->GetMagnification(&mapMag, pair))) return magnification;
  if (!InWorld({static_cast<uint32_t>(x), static_cast<uint32_t>(y)})) return magnification;
  auto* places = svc<IQuorvelFramework_HostService10>(kSvcHostService10);
  if (!places) return magnification;
  SHORT flag = 0;
  // The place lookup is made only when the service reports capability 7 with a non-zero flag.
  if (FAILED(places->QueryCapability(7, &flag)) || flag == 0) return magnification;
  plat::ComPtr<IUnknown> object;
  places->GetPlaceAt(x, y, object.put());
  if (!object) return magnification;
  plat::ComPtr<IQuorvelFramework_PlaceObject> place;
  if (FAILED(object->QueryInterface(IID_IQuorvelFramework_PlaceObject, place.put_void())) || !place) return magnification;
  LONG kind = 0;
  if (FAILED(place->GetKind(&kind)) || kind != 1) return magnification;
  Bstr placeName;
  if (FAILED(place->GetName(0, placeName.put()))) return magnification;
  // With the map at 12 and the names equal, a request for 10 gives 12, so the map does not zoom
  // out, while a request for 14 stays 14.
  if (placeName.view() == plat::bstr_view(name) && magnification <= mapMag) return mapMag;
  return magnification;
}

void CLumeraComponent::ClearSelectionHilites() {
  if (!m_settings.selService) return;
  // The component's cookie marks whose highlights are meant; AddSelectionHilite adds under the
  // same one, so the two calls work on the same set.
  if (auto* layer = svc<IQuorvelFramework_HostService9>(kSvcHostService9)) layer->ClearHighlights(m_componentCookie);
}

void CLumeraComponent::AddSelectionHilite(intptr_t item) {
  if (!m_settings.selService || item == 0) return;
  if (auto* layer = svc<IQuorvelFramework_HostService9>(kSvcHostService9))
    layer->AddHighlight(m_componentCookie, static_cast<LONG>(item));
}

// Speaks only when every step succeeds: the item has text, the service is there and able to speak,
// and the prepared text is not empty. Otherwise it ends silently.
void CLumeraComponent::SpeakResult(intptr_t item) {
  std::string text = ResultText(reinterpret_cast<IUnknown*>(item));
  auto* speech = svc<IQuorvelFramework_Speech>(kSvcSpeech);
  if (text.empty() || !speech) return;
  SHORT can = 0;
  if (FAILED(speech->CanSpeak(&can, 0)) || can == 0) return;
  Bstr input(text), spoken;
  if (FAILED(speech->PrepareText(input, spoken.put(), 1)) || spoken.empty()) return;
  // The service is looked up and tested again after the calls out to it, instead of relying on the
  // earlier pointer.
  if (auto* again = svc<IQuorvelFramework_Speech>(kSvcSpeech)) again->Speak(spoken, 0, 0);
}

void CLumeraComponent::CanSpeak(VARIANT* result) {
  if (!result) return;
  // Set first, so the caller gets the number 0, not an empty result, when the service is absent or
  // cannot speak.
  plat::SetVariantI4(*result, 0);
  auto* speech = svc<IQuorvelFramework_Speech>(kSvcSpeech);
  SHORT can = 0;
  if (speech && SUCCEEDED(speech->CanSpeak(&can, 0)) && can != 0) plat::SetVariantI4(*result, 1);
}

// Role 1 sets the start, 2 the finish, and 3 or 4 insert a stop; any other role edits nothing. The
// item, its point and both services are checked before the route selection is touched, so the
// early returns have nothing to restore.
void CLumeraComponent::AddResultToRoute(intptr_t itemValue, int32_t role) {
  auto* editor = svc<IQuorvelFramework_RouteEditor>(kSvcRouteEditor);
  auto* active = svc<IQuorvelFramework_ActiveRoute>(kSvcActiveRoute);
  if (itemValue == 0 || !editor || !active) return;
  // The item value is the item's IUnknown: its result-item face gives the point (an object without one
  // adds nothing).
  plat::ComPtr<IQuorvelFramework_ResultItem> item;
  QvMapPoint at{0, 0};
  if (FAILED(reinterpret_cast<IUnknown*>(itemValue)->QueryInterface(IID_IQuorvelFramework_ResultItem, item.put_void())) ||
      !item || FAILED(item->GetPoint(&at)))
    return;
  const PackedPoint point{at.x, at.y};
  if (!InWorld(point)) return;
  // The selection is set to 0 for the edit and put back afterwards, so no return may be added
  // between here and the restoring call. It is restored as -1 if it could not be read.
  LONG saved = -1;
  active->GetSelection(&saved);
  active->SetSelection(0);
  bool changed = false;
  // The route id is asked for once and then kept in the shared state; 0 means not known yet, and
  // if it is still 0 afterwards no edit is made.
  if (m_state.m_nCurrentAppRouteID == 0) {
    LONG id = 0;
    editor->GetCurrentRouteId(&id);
    m_state.m_nCurrentAppRouteID = id;
  }
  const LONG route = m_state.m_nCurrentAppRouteID;
  if (route != 0) {
    Bstr name(ResultText(reinterpret_cast<IUnknown*>(itemValue)));
    const LONG x = static_cast<LONG>(point.x), y = static_cast<LONG>(point.y);
    if (role == 1 || role == 2) {
      HRESULT hr = role == 1 ? editor->SetStart(route, x, y) : editor->SetFinish(route, x, y);
      if (SUCCEEDED(hr)) {
        changed = true;
        // The name is set only after the point was accepted, and an empty one is skipped. A failed
        // naming does not undo the change.
        if (!name.empty()) role == 1 ? editor->NameStart(route, name) : editor->NameFinish(route, name);
      }
    } else if (role == 3 || role == 4) {
      // Roles 3 and 4 differ only in the stop type, 1 or 2; the name goes in with the stop, so no
      // separate naming call is needed.
      if (SUCCEEDED(editor->InsertStop(route, 1, -1, x, y, role == 3 ? 1 : 2, name, 0))) changed = true;
    }
  }
  active->SetSelection(saved);
  // Applied after the selection is back in place, and only if an edit succeeded, so a refused one
  // does not trigger it.
  if (changed) active->Apply();
}

void CLumeraComponent::NotifyAttached() {
  toolkit::FireComponentEvent3(m_controlSitePoint, m_componentCookie, m_notifyValue);
}

void CLumeraComponent::ShowComponentWindow() {
  // The window manager is asked for on each call and not kept; without it, or without the
  // framework, the command does nothing.
  if (!m_framework) return;
  plat::ComPtr<IQuorvelFramework_WindowManager> windows;
  if (SUCCEEDED(m_framework->QueryInterface(IID_IQuorvelFramework_WindowManager, windows.put_void())) && windows)
    windows->BringPageUp(m_windowCookie);
}

}  // namespace lumera
