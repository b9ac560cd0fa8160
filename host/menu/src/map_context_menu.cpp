/*
 * Builds the map's context menu from the items that components add, then runs the chosen one on
 * the component that owns it. open() collects the objects under the click and calls AddItems on
 * each connected component, which answers by calling MenuService; show() or run() later sends the
 * choice back as RunItem. The item list lives in the MenuService and is shared by both sides. Each
 * open() empties it, so item numbers hold only until the next open(). Items are identified by
 * cookie and id together, because two components may use the same id.
 */
#include <host/menu/map_context_menu.h>

#include <host/map/map_geometry.h>
#include <plat/com/bstr.h>
#include <plat/text/format.h>
#include <plat/win/menu.h>
#include <typelibs/host/map_blocks.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace host::menu {

namespace {

constexpr double kHitRadius = 4.0;  // pixels, as the map's hit test

// The menu context of the map's own menu.
class PrimaryContext : public plat::ComObjectRoot, public IQuorvelFramework_MenuContext {
 public:
  QV_COM_MAP_BEGIN(PrimaryContext)
  QV_COM_ENTRY(IID_IQuorvelFramework_MenuContext, IQuorvelFramework_MenuContext)
  QV_COM_MAP_END()
  HRESULT GetPaneName(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = plat::bstr_from_cp1252("Primary");
    return S_OK;
  }
};

// Whether the item stands directly under `parent` of component `cookie` (parent 0: in the menu itself).
bool ChildOf(const MenuItem& item, SHORT cookie, LONG parent) {
  // At the top level the cookie is not compared, so items of all components stand side by side.
  // Below that it must match: parent 1 of cookie 2 is a different item from parent 1 of cookie 3.
  return parent == 0 ? item.parent == 0 : item.cookie == cookie && item.parent == parent;
}

}  // namespace

// ---- MenuService ----

const std::vector<IID>& MenuService::iids() {
  static const std::vector<IID> list = {IID_IQuorvelFramework_HostService7, IID_IQuorvelFramework_SearchEngine2};
  return list;
}

// The pointer returned is not counted, because the local ComPtr gives up its reference on return;
// the host has to keep the service alive.
MenuService* MenuService::Of(IUnknown* framework) {
  plat::ComPtr<IQuorvelFramework_HostService7> service;
  if (!framework || FAILED(framework->QueryInterface(IID_IQuorvelFramework_HostService7, service.put_void())) ||
      !service)
    return nullptr;
  // Only the host's own object is answered: it is the one whose identity the map's services share.
  return dynamic_cast<MenuService*>(service.get());
}

// The pointer leads into items, so adding an item or clearing the list can invalidate it. Use it
// at once and do not store it.
MenuItem* MenuService::find(SHORT cookie, LONG id) {
  for (MenuItem& item : items)
    if (item.cookie == cookie && item.id == id) return &item;
  return nullptr;
}

MenuItem* MenuService::find(LONG number) {
  // Number n sits at index n - 1. This holds because items are only appended or cleared as a
  // whole; removing a single one would shift the numbers after it.
  return number >= 1 && static_cast<size_t>(number) <= items.size() ? &items[static_cast<size_t>(number - 1)] : nullptr;
}

// Both AddItem and AddSubItem end here. A refused call is still logged, but adds no item and
// leaves *position unwritten. The parent must already exist, so a component has to add it before
// its sub-items.
HRESULT MenuService::add(SHORT cookie, LONG parent, BSTR text, LONG id, LONG* position, const char* call) {
  const std::string t = plat::bstr_to_cp1252(text);
  std::string line = plat::format("%s(%d, ", call, static_cast<int>(cookie));
  if (parent != 0) line += std::to_string(parent) + ", ";
  line += std::to_string(id) + ", \"" + t + "\")";
  if (find(cookie, id) || (parent != 0 && !find(cookie, parent))) return note(line + " = E_INVALIDARG", E_INVALIDARG);
  MenuItem item;
  item.number = static_cast<LONG>(items.size() + 1);
  item.cookie = cookie;
  item.id = id;
  item.parent = parent;
  item.text = t;
  // A parent becomes a popup with its first sub-item, even without EndPopup, and run() then
  // refuses it. This is done before push_back, which may move the items.
  if (parent != 0) find(cookie, parent)->popup = true;
  items.push_back(std::move(item));
  if (position) *position = items.back().number;
  return note(line, S_OK);
}

HRESULT MenuService::AddItem(SHORT cookie, BSTR text, LONG id, LONG* position) {
  return add(cookie, 0, text, id, position, "AddItem");
}

HRESULT MenuService::AddSubItem(SHORT cookie, LONG parent, BSTR text, LONG id, LONG* position) {
  return add(cookie, parent, text, id, position, "AddSubItem");
}

HRESULT MenuService::EndPopup(SHORT cookie, LONG id) {
  const std::string line = plat::format("EndPopup(%d, %d)", static_cast<int>(cookie), static_cast<int>(id));
  MenuItem* item = find(cookie, id);
  if (!item) return note(line + " = E_INVALIDARG", E_INVALIDARG);
  // An item closed this way counts as a popup even with no sub-items: show() gives it an empty
  // submenu and run() rejects it.
  item->popup = true;
  return note(line, S_OK);
}

HRESULT MenuService::AttachObject(SHORT cookie, LONG id, IUnknown* object) {
  const std::string line = plat::format("AttachObject(%d, %d)", static_cast<int>(cookie), static_cast<int>(id));
  MenuItem* item = find(cookie, id);
  if (!item || !object) return note(line + " = E_INVALIDARG", E_INVALIDARG);
  // Order matters: run() hands only the first attached object to the component.
  item->objects.emplace_back(object);
  return note(line, S_OK);
}

HRESULT MenuService::SetItemBitmap(SHORT cookie, LONG id, HBITMAP bitmap) {
  const std::string line = plat::format("SetItemBitmap(%d, %d, %s)", static_cast<int>(cookie), static_cast<int>(id),
                                        bitmap ? "bitmap" : "null");
  MenuItem* item = find(cookie, id);
  if (!item) return note(line + " = E_INVALIDARG", E_INVALIDARG);
  // Only the handle is stored, so the component must keep the bitmap alive; null takes an earlier
  // one away.
  item->bitmap = bitmap;
  return note(line, S_OK);
}

HRESULT MenuService::SetItemIcon(SHORT cookie, LONG id, HICON icon) {
  const std::string line = plat::format("SetItemIcon(%d, %d, %s)", static_cast<int>(cookie), static_cast<int>(id),
                                        icon ? "icon" : "null");
  MenuItem* item = find(cookie, id);
  if (!item) return note(line + " = E_INVALIDARG", E_INVALIDARG);
  item->icon = icon;
  return note(line, S_OK);
}

HRESULT MenuService::PositionToMapPoint(LONG x, LONG y, QvMapPoint* point) {
  if (!point) return E_POINTER;
  if (!model) return E_FAIL;
  const map::WidePoint p = map::PixelToPacked(model->primary(), x, y);
  // The range is tested on the wide values before narrowing. Cast directly, -1 would turn into
  // 0xFFFFFFFF, a point at the opposite end of the range.
  if (p.x < 0 || p.y < 0 || p.x > 0xFFFFFFFFll || p.y > 0xFFFFFFFFll) return E_FAIL;
  *point = QvMapPoint{static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y)};
  return S_OK;
}

// ---- HitObject ----

HRESULT HitObject::GetTypeCode(LONG* t) {
  if (!t) return E_POINTER;
  *t = static_cast<LONG>(type);
  return S_OK;
}

HRESULT HitObject::GetObjectId(LONG* a, LONG* b) {
  if (!a || !b) return E_POINTER;
  *a = static_cast<LONG>(id1);
  *b = static_cast<LONG>(id2);
  return S_OK;
}

// Answers an empty pointer when the object cannot be created.
plat::ComPtr<IUnknown> HitObject::Make(uint32_t type, uint32_t id1, uint32_t id2, int32_t container) {
  plat::ComObject<HitObject>* o = nullptr;
  plat::CreateObject(&o);
  plat::ComPtr<IUnknown> held;
  if (!o) return held;
  o->type = type;
  o->id1 = id1;
  o->id2 = id2;
  o->container = container;
  // Attach takes over the reference from creation; adding another here would leak the object.
  held.Attach(o->GetControllingUnknown());
  return held;
}

// ---- MapContextMenu ----

MapContextMenu::MapContextMenu(Host& host) : host_(host), service_(MenuService::Of(host.framework_unknown())) {}

const std::vector<MenuItem>& MapContextMenu::items() const {
  static const std::vector<MenuItem> none;
  return service_ ? service_->items : none;
}

// Keeps the order of hit_test, so MapTags come before the route's line. Hits of other types are
// dropped.
void MapContextMenu::gather() {
  objects_.clear();
  // The MapTags of the shown annotation objects, then the route's line the map draws.
  for (const map::MapHit& hit : host_.map().hit_test(px_, py_, kHitRadius))
    if (hit.type_code == kMapTagFeatureCode || hit.type_code == kRouteLineType)
      objects_.push_back(HitObject::Make(hit.type_code, hit.id1, hit.id2, hit.container));
}

bool MapContextMenu::open(double px, double py) {
  if (!service_) return false;
  // The position is stored before gather(), which reads it, and is kept for show() and run().
  px_ = px;
  py_ = py;
  service_->clear();
  answers_.clear();
  gather();
  // Plain pointers for the AddItems call; objects_ holds the references while the components are
  // asked.
  std::vector<IUnknown*> objects;
  for (const auto& o : objects_) objects.push_back(o.get());
  plat::ComObject<PrimaryContext>* context = nullptr;
  plat::CreateObject(&context);
  plat::ComPtr<IUnknown> contextHeld;
  if (context) contextHeld.Attach(context->GetControllingUnknown());
  // A copy of the list: a component may leave while it is asked.
  std::vector<std::pair<SHORT, plat::ComPtr<IUnknown>>> components;
  // Runs parallel to components. The names are copied as well, since an entry may be gone by the
  // time its answer is noted.
  std::vector<std::string> names;
  for (const ComponentEntry& e : host_.framework().entries())
    if (e.component && e.connected && !e.leaving) components.emplace_back(e.cookie, e.component), names.push_back(e.prog_id);
  for (size_t i = 0; i < components.size(); ++i) {
    plat::ComPtr<IQuorvelFramework_ContextMenuSink> sink;
    // A component without the sink interface is passed over and leaves no line in answers_.
    if (FAILED(components[i].second->QueryInterface(IID_IQuorvelFramework_ContextMenuSink, sink.put_void())) || !sink)
      continue;
    const HRESULT hr = sink->AddItems(1, contextHeld.get(), 0, static_cast<LONG>(objects.size()),
                                      objects.empty() ? nullptr : objects.data());
    // A failing answer is recorded like any other. The next component is still asked, and items
    // added before the failure stay in the menu.
    answers_.push_back(plat::format("%s #%d AddItems = 0x%08X", names[i].c_str(), static_cast<int>(components[i].first),
                                    static_cast<unsigned>(hr)));
    host_.framework().note(components[i].first, names[i], "AddItems(1, Primary, " + std::to_string(objects.size()) + ")", hr);
  }
  return true;
}

// Sub-items follow their parent, whatever their number. With 1 a popup, 2 a plain item and 3 a
// child of 1, the lines come as 1, 3, 2, and 3 is indented by two blanks.
std::string MapContextMenu::text() const {
  std::string out;
  std::function<void(SHORT, LONG, int)> level = [&](SHORT cookie, LONG parent, int depth) {
    for (const MenuItem& item : items()) {
      if (!ChildOf(item, cookie, parent)) continue;
      out += std::string(static_cast<size_t>(depth) * 2, ' ') + std::to_string(item.number) + "\t" + item.text + "\n";
      if (item.popup) level(item.cookie, item.id, depth + 1);
    }
  };
  level(-1, 0, 0);
  return out;
}

HRESULT MapContextMenu::run(LONG number) {
  const MenuItem* item = service_ ? service_->find(number) : nullptr;
  if (!item || item->popup) return E_INVALIDARG;
  // Cookie, id and object are copied out because RunItem may lead to a new menu, which would leave
  // item dangling. The component's name is copied below for the same reason.
  const SHORT cookie = item->cookie;
  const LONG id = item->id;
  plat::ComPtr<IUnknown> object = item->objects.empty() ? plat::ComPtr<IUnknown>() : item->objects.front();
  ComponentEntry* e = host_.framework().entry(cookie);
  plat::ComPtr<IQuorvelFramework_ContextMenuSink> sink;
  if (!e || !e->component || e->leaving ||
      FAILED(e->component->QueryInterface(IID_IQuorvelFramework_ContextMenuSink, sink.put_void())) || !sink)
    return E_FAIL;
  const std::string name = e->prog_id;
  // The click position is rounded to the nearest whole pixel, so 10.6 is passed as 11.
  const HRESULT hr = sink->RunItem(1, object.get(), cookie, id, static_cast<LONG>(std::lround(px_)),
                                   static_cast<LONG>(std::lround(py_)));
  host_.framework().note(cookie, name, "RunItem(1, " + std::string(object ? "object" : "null") + ", " +
                                           std::to_string(cookie) + ", " + std::to_string(id) + ")", hr);
  return hr;
}

LONG MapContextMenu::show(HRESULT* hr) {
  // S_FALSE stays in *hr when the menu is empty or dismissed, which tells these apart from an item
  // that ran.
  if (hr) *hr = S_FALSE;
  if (items().empty()) return 0;
  // Builds one menu per level, depth first, because a submenu's handle must exist before its
  // parent can append it. Plain items use their number as command id.
  std::function<HMENU(SHORT, LONG)> build = [&](SHORT cookie, LONG parent) {
    HMENU m = CreatePopupMenu();
    for (const MenuItem& item : items()) {
      if (!ChildOf(item, cookie, parent)) continue;
      if (item.popup)
        AppendMenuA(m, MF_POPUP, static_cast<UINT_PTR>(build(item.cookie, item.id).to_u32()), item.text.c_str());
      else
        AppendMenuA(m, MF_STRING, static_cast<UINT_PTR>(item.number), item.text.c_str());
    }
    return m;
  };
  HMENU menu = build(-1, 0);
  // TPM_RETURNCMD makes the call return the picked command id instead of sending it to the window.
  // A return of 0 means nothing was picked, which is why item numbers start at 1.
  const LONG chosen = static_cast<LONG>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                                       static_cast<int>(px_), static_cast<int>(py_), 0,
                                                       host_.top_window(), nullptr));
  DestroyMenu(menu);  // its submenus with it
  if (chosen <= 0) return 0;
  // Runs after DestroyMenu, so no menu handle is left open while the component acts.
  const HRESULT r = run(chosen);
  if (hr) *hr = r;
  return chosen;
}

}  // namespace host::menu
