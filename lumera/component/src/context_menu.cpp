// The map context menu's share of the component: the entries it adds to the host's map menu ("Delete
// MapTa&g", the travel-POI searches by radius and along the way), running the chosen one, the distance
// lists of those entries (also the along-the-way work's choice of list), the host's menu notifications
// and the annotation events that keep the MapTag records in step with the map.
#include <lumera/component/lumera_component.h>
#include <lumera/component/search_strings.h>

#include <plat/com/bstr.h>
#include <plat/sys/module.h>
#include <plat/win/gdi.h>
#include <plat/win/icon.h>
#include <sarnex/sarnex.h>
#include <typelibs/host/map_blocks.h>
#include <wendle/wendle.h>

#include <algorithm>
#include <strings.h>

namespace lumera {

namespace {

// Either of these type codes on an object under the click sets onRoute in AddItems, and without it
// no along-the-way entry is offered.
constexpr uint32_t kRouteLineType = 0x110F0420u;
constexpr uint32_t kRouteLineType2 = 0x110F1420u;
constexpr int kMenuBitmapSize = 13;

// One value above zero is enough. A null list, an empty one, or one holding just zeros, negatives
// or NaN gives false, so callers may pass the result of SelectDistanceList unchecked and use the
// pointer once this returned true.
bool HasPositive(const std::vector<double>* list) {
  return list && std::any_of(list->begin(), list->end(), [](double d) { return d > 0.0; });
}

// The type code and map-object id of an object under the click (0 when it answers none).
uint32_t HitType(IUnknown* object, LONG* id1 = nullptr, LONG* id2 = nullptr) {
  // The ids are written only after the type was read, so a return of 0 leaves them as the caller
  // set them; callers should initialise them. When only the id call fails, both become 0 and the
  // type is still returned.
  plat::ComPtr<IQuorvelFramework_MapHitObject> hit;
  if (!object || FAILED(object->QueryInterface(IID_IQuorvelFramework_MapHitObject, hit.put_void())) || !hit) return 0;
  LONG type = 0;
  if (FAILED(hit->GetTypeCode(&type))) return 0;
  if (id1 && id2 && FAILED(hit->GetObjectId(id1, id2))) *id1 = *id2 = 0;
  return static_cast<uint32_t>(type);
}

// A 13 x 13 picture: a frame in `frame` round a field of `fill`, with a cross of `mark` when `cross`.
std::vector<COLORREF> MenuPicture(COLORREF frame, COLORREF fill, COLORREF mark, bool cross) {
  std::vector<COLORREF> pixels;
  pixels.reserve(kMenuBitmapSize * kMenuBitmapSize);
  for (int y = 0; y < kMenuBitmapSize; ++y) {
    for (int x = 0; x < kMenuBitmapSize; ++x) {
      const bool edge = x == 0 || y == 0 || x == kMenuBitmapSize - 1 || y == kMenuBitmapSize - 1;
      // With size 13 the centre is 6 and the last index 12. The cross takes both diagonals, for
      // example (3,3) and (3,9) since 3 + 9 = 12; the other form takes column 6 and row 6. The
      // test below keeps the mark to 3..9 in both directions, which leaves two pixels of fill
      // inside the frame.
      const bool onMark = cross ? (x == y || x + y == kMenuBitmapSize - 1) : (x == kMenuBitmapSize / 2 || y == kMenuBitmapSize / 2);
      pixels.push_back(edge ? frame : (x > 2 && x < 10 && y > 2 && y < 10 && onMark) ? mark : fill);
    }
  }
  return pixels;
}

}  // namespace

// AddItems loads these pictures from the same module by the same resource ids, so they must be
// registered before the first menu is built.
void RegisterMenuBitmaps() {
  // "Delete MapTa&g": a red cross on a tag's yellow; "&Find Travel POIs": a blue target on white.
  plat::win::RegisterBitmap(plat::this_module(), kBitmapDeleteTag, kMenuBitmapSize, kMenuBitmapSize,
                            MenuPicture(RGB(96, 96, 96), RGB(255, 236, 128), RGB(200, 0, 0), true));
  plat::win::RegisterBitmap(plat::this_module(), kBitmapTravelPois, kMenuBitmapSize, kMenuBitmapSize,
                            MenuPicture(RGB(0, 64, 160), RGB(255, 255, 255), RGB(0, 64, 160), false));
}

// Returns a pointer to a member list, not a copy. Systems 2 and 3 share the nautical lists; an
// unknown system gives null, which HasPositive turns into no search entries and RunItem into a
// refusal. Menu ids are positions in these lists, so AddItems and RunItem must both choose the
// list here.
const std::vector<double>* CLumeraComponent::SelectDistanceList(bool alongTheWay) const {
  switch (m_state.m_current_system) {
    case 0: return alongTheWay ? &m_atwPoisMetric : &m_findPoisMetric;
    case 1: return alongTheWay ? &m_atwPoisUS : &m_findPoisUS;
    case 2:
    case 3: return alongTheWay ? &m_atwPoisNautical : &m_findPoisNautical;
    default: return nullptr;
  }
}

// A list number counts in the default unit of the current unit system, so the same 5 means another
// length after the system changes. It goes through kilometres because the formatter takes those,
// together with the unit to show.
CString CLumeraComponent::MenuDistanceText(double distance) const {
  const GEO_UNIT_DISTANCE unit = GeoUnits_DefUnitFromSys(m_state.m_current_system);
  const double km = GeoUnits_ConvertDistance(distance, unit, GEO_KILOMETERS);
  CString text;
  WendleFormatDistance(km, unit, 1, 0, 2, text, 1, 1);
  return text;
}

// An uncalculated route passes only while m_bATWOnlyIfCalculated is 0. The positive distance is
// required so that AddItems can dereference the along-the-way list without a null check.
bool CLumeraComponent::AlongTheWayAllowed(bool onRoute) const {
  return m_settings.rtClickAtwPois != 0 && onRoute && !m_atwPoisCategory.IsEmpty() && !m_activeRouteName.IsEmpty() &&
         (m_state.m_bActiveRtIsCalculated != 0 || m_state.m_bATWOnlyIfCalculated == 0) &&
         HasPositive(SelectDistanceList(true));
}

HRESULT CLumeraComponent::AddItems(LONG kind, IUnknown* context, LONG, LONG count, IUnknown* const* objects) {
  if (kind != 1 || !context) return E_FAIL;
  return plat::com_guard([&] {
    // 1.
    plat::ComPtr<IQuorvelFramework_MenuContext> menuContext;
    if (FAILED(context->QueryInterface(IID_IQuorvelFramework_MenuContext, menuContext.put_void())) || !menuContext)
      return E_FAIL;
    Bstr name;
    if (FAILED(menuContext->GetPaneName(name.put())) || strcasecmp(name.ToString().c_str(), "Primary") != 0)
      return E_FAIL;
    // Cleared only once the pane is known to be "Primary", so a call for another pane keeps the
    // ids of the last menu. Clearing before the early return in step 4 keeps RunItem from
    // accepting ids of a menu that is gone.
    m_radiusMenuIds.clear();
    m_alongMenuIds.clear();
    auto* menu = svc<IQuorvelFramework_HostService7>(kSvcHostService7);
    const SHORT cookie = m_componentCookie;
    const HMODULE module = plat::this_module();
    // Parent 0 means the top level of the menu. Without a menu service this does nothing, and the
    // rest of the method still runs.
    auto add = [&](LONG parent, const CString& text, LONG id) {
      if (!menu) return;
      Bstr wide(text);
      LONG position = 0;
      if (parent == 0)
        menu->AddItem(cookie, wide, id, &position);
      else
        menu->AddSubItem(cookie, parent, wide, id, &position);
    };
    // The handle is loaded on first use and kept in the member for later menus; a failed load
    // leaves it null and is tried again next time.
    auto bitmap = [&](int which, uint32_t resource, LONG id) {
      if (!m_menuBitmaps[which]) m_menuBitmaps[which] = LoadBitmapA(module, MAKEINTRESOURCEA(resource));
      if (menu) menu->SetItemBitmap(cookie, id, m_menuBitmaps[which]);
    };
    auto icon = [&](int which, uint32_t resource) {
      if (!m_icons[which]) m_icons[which] = plat::win::LoadResourceIcon(module, resource, 11, 12, false);
      return m_icons[which];
    };
    // 2.
    bool onRoute = false;
    // A null array or a negative count is taken as no objects, so the loop below never indexes a
    // null array.
    const LONG objectCount = objects ? std::max<LONG>(count, 0) : 0;
    if (objectCount > 0) {
      add(0, CString(LumeraString(kStrDeleteMapTag).c_str()), kMenuDeleteTag);
      bitmap(0, kBitmapDeleteTag, kMenuDeleteTag);
    }
    // One pass serves two purposes: tags are attached to the delete entry, and route lines set
    // onRoute. It has to finish before AlongTheWayAllowed is asked.
    for (LONG i = 0; i < objectCount; ++i) {
      const uint32_t type = HitType(objects[i]);
      if (type == kMapTagFeatureCode && menu) menu->AttachObject(cookie, kMenuDeleteTag, objects[i]);
      if (type == kRouteLineType || type == kRouteLineType2) onRoute = true;
    }
    // 3.
    const bool along = AlongTheWayAllowed(onRoute);
    if (along) icon(1, kIconAlongTheWayItems);
    // 4.
    const std::vector<double>* radii = SelectDistanceList(false);
    // The along-the-way entries hang under the same popup as the radius entries, so a missing
    // radius setting, category or distance drops both. The menu then holds at most the delete
    // entry, which still counts as success.
    if (m_settings.rtClickFindPois == 0 || m_findPoisCategory.IsEmpty() || !HasPositive(radii)) return S_OK;
    icon(0, kIconRadiusItems);
    add(0, CString(LumeraString(kStrFindTravelPois).c_str()), kMenuTravelPois);
    bitmap(1, kBitmapTravelPois, kMenuTravelPois);
    if (menu) menu->EndPopup(cookie, kMenuTravelPois);
    if (along) {
      // The two submenus exist only when both kinds of search are offered; otherwise the radius
      // distances go directly under the travel entry.
      for (const auto& [id, text, which] : {std::tuple{kMenuByRadius, kStrByRadius, 0},
                                            std::tuple{kMenuAlongTheWay, kStrAlongTheWay, 1}}) {
        add(kMenuTravelPois, CString(LumeraString(text).c_str()), id);
        if (menu) {
          menu->SetItemIcon(cookie, id, m_icons[which]);
          menu->EndPopup(cookie, id);
        }
      }
    }
    // 5. and 6. At most kMaxRadiusItems and kMaxAlongItems: the ids of one range never reach the next.
    const CString within(LumeraString(kStrWithin).c_str());
    auto items = [&](const std::vector<double>& list, size_t most, LONG first, LONG parent, int which,
                     std::vector<LONG>* ids) {
      for (size_t k = 0; k < list.size() && k < most; ++k) {
        const CString distance = MenuDistanceText(list[k]);
        if (distance.IsEmpty()) continue;
        CString text;
        text.Format(static_cast<const char*>(within), static_cast<const char*>(distance));
        // The id comes from the list position, not from the number of entries added. If the second
        // of three distances has no text, the ids are first + 0 and first + 2, and RunItem still
        // finds the right distance by subtracting first.
        const LONG id = first + static_cast<LONG>(k);
        add(parent, text, id);
        if (menu) menu->SetItemIcon(cookie, id, m_icons[which]);
        ids->push_back(id);
      }
    };
    items(*radii, kMaxRadiusItems, kMenuFirstRadius, along ? kMenuByRadius : kMenuTravelPois, 0, &m_radiusMenuIds);
    if (along) items(*SelectDistanceList(true), kMaxAlongItems, kMenuFirstAlong, kMenuAlongTheWay, 1, &m_alongMenuIds);
    return S_OK;
  });
}

void CLumeraComponent::StartMenuSearch(const CString& category, int32_t option, double distance) {
  // The place lookup around the point: its texts are read; they do not change the search.
  if (m_settings.gazInfoForMouseClick != 0) {
    // Reads m_storedMapPoint, so RunItem must have stored the clicked point before. Any failure in
    // this block just ends the lookup, and the search below is started all the same.
    auto* near = svc<IQuorvelFramework_HostService14>(kSvcHostService14);
    auto* results = svc<IQuorvelFramework_HostService9>(kSvcHostService9);
    plat::ComPtr<IUnknown> setValue;
    if (near && SUCCEEDED(near->GetObjectsNear(QvMapPoint{m_storedMapPoint.x, m_storedMapPoint.y}, 0.1,
                                               setValue.put())) && setValue && results) {
      plat::ComPtr<IQuorvelFramework_ResultSet> set;
      LONG n = 0;
      if (SUCCEEDED(setValue->QueryInterface(IID_IQuorvelFramework_ResultSet, set.put_void())) && set &&
          SUCCEEDED(set->GetCount(&n))) {
        for (LONG i = 0; i < n; ++i) {
          plat::ComPtr<IUnknown> item;
          if (FAILED(set->GetItem(i, item.put())) || !item) continue;
          for (LONG field : {0, 17, 14}) {
            Bstr text;
            results->GetFieldText(field, item.get(), text.put());
          }
        }
      }
    }
  }
  FindWithinRegion(category, option, MenuDistanceText(distance));
}

HRESULT CLumeraComponent::RunItem(LONG kind, IUnknown* object, SHORT cookie, LONG item, LONG x, LONG y) {
  // 1.
  if (kind != 1 || cookie != m_componentCookie) return S_OK;
  return plat::com_guard([&] {
    // 2.
    auto* engine = svc<IQuorvelFramework_SearchEngine2>(kSvcSearchEngine2);
    QvMapPoint point{0, 0};
    if (!engine || FAILED(engine->PositionToMapPoint(x, y, &point))) return E_FAIL;
    // The point is checked before any entry is run, deletion included. A point outside the world
    // resets the stored point to 0,0, while a failed conversion above leaves the earlier one in
    // place.
    if (!IsPackedPointInWorld(PackedPoint{point.x, point.y})) {
      m_storedMapPoint = {0, 0};
      return E_FAIL;
    }
    m_storedMapPoint = {point.x, point.y};
    // 3. A MapTag this component does not hold deletes nothing and is answered E_FAIL.
    if (item == kMenuDeleteTag && object) {
      // Tag editing ends before the object is examined, so it is off even when the object turns
      // out not to be a MapTag.
      SetMapTagEditMode(false);
      LONG id1 = 0, id2 = 0;
      if (HitType(object, &id1, &id2) != kMapTagFeatureCode) return E_FAIL;
      return DeleteMapTag(static_cast<uint32_t>(id1), static_cast<uint32_t>(id2)) ? S_OK : E_FAIL;
    }
    // 4. and 5.: the list entry the id was made from.
    const bool radius = std::find(m_radiusMenuIds.begin(), m_radiusMenuIds.end(), item) != m_radiusMenuIds.end();
    const bool along = std::find(m_alongMenuIds.begin(), m_alongMenuIds.end(), item) != m_alongMenuIds.end();
    if (!radius && !along) return E_FAIL;
    const std::vector<double>* list = SelectDistanceList(along);
    // The third along-the-way distance has id kMenuFirstAlong + 2 and gives k = 2. The size check
    // below is still needed, because the list is chosen again from the current unit system and may
    // be shorter than the one the menu showed.
    const size_t k = static_cast<size_t>(item - (along ? kMenuFirstAlong : kMenuFirstRadius));
    if (!list || k >= list->size()) return E_FAIL;
    StartMenuSearch(along ? m_atwPoisCategory : m_findPoisCategory, along ? 26 : 32, (*list)[k]);
    return E_FAIL;
  });
}

HRESULT CLumeraComponent::AnnotationsChanged(IUnknown*, LONG) {
  return plat::com_guard([&] {
    // The arguments are ignored and every held record is checked against the map, so one call also
    // catches up on earlier removals. The test dereferences each entry, so m_mapTags must not hold
    // null. The counts are updated after the erase, so they reflect the remaining records.
    std::erase_if(m_mapTags, [&](const std::unique_ptr<toolkit::MapTagRecord>& tag) {
      return !m_mapObject.ObjectExists(static_cast<LONG>(tag->id1), static_cast<LONG>(tag->id2));
    });
    UpdateMapTagCounts();
    return S_OK;
  });
}

HRESULT CLumeraComponent::ClearMenuFlag() {
  return plat::com_guard([&] {
    // Cleared before the refresh, so the panes are redrawn with the flag already down.
    m_menuFlag = false;
    RefreshPanes(0);
    return S_OK;
  });
}

// Does the same refresh as ClearMenuFlag but leaves m_menuFlag as it is.
HRESULT CLumeraComponent::RefreshAfterMenu() {
  return plat::com_guard([&] {
    RefreshPanes(0);
    return S_OK;
  });
}

}  // namespace lumera
