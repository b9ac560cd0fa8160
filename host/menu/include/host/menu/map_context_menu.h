// The host's map context menu. A right click on the primary view at pixel (px, py) gathers the objects
// under it from the map view model (the MapTags, type 0x08860421, of the shown annotation objects; the
// route's line the map draws, type 0x110F0420, when the click is within 5 pixels of it) and asks every
// component that answers IQuorvelFramework_ContextMenuSink to add its items (AddItems with kind 1, a
// menu context named "Primary" and the objects). The components build the menu through the host's one
// IQuorvelFramework_HostService7, the MenuService below, which records every item with the cookie of
// the component that added it. The menu is shown through the platform's popup menu (its responder picks
// an item) or an item is picked by its number; the chosen item runs on the component that added it
// (RunItem with kind 1, the first object attached to the item or none, its cookie and id, and the click
// position).
//
// The MenuService also answers IQuorvelFramework_SearchEngine2 slot 12 (a position of the primary view
// to its packed map point).
#pragma once

#include <host/framework.h>
#include <host/map/map_model.h>
#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host::menu {

inline constexpr uint32_t kRouteLineType = map::kRouteLineType;

// One item of the menu being built. Numbers count from 1 in the order the items were added; they are
// the host's command ids of the shown menu.
struct MenuItem {
  LONG number = 0;
  SHORT cookie = -1;
  LONG id = 0;
  LONG parent = 0;  // the parent's id among the same component's items; 0: the menu itself
  std::string text;  // CP1252
  bool popup = false;  // closed with slot 4 (or has sub-items)
  HBITMAP bitmap = nullptr;  // borrowed
  HICON icon = nullptr;      // borrowed
  std::vector<plat::ComPtr<IUnknown>> objects;
};

class MenuService : public plat::ComObjectRoot,
                    public IQuorvelFramework_HostService7,
                    public IQuorvelFramework_SearchEngine2 {
 public:
  QV_COM_MAP_BEGIN(MenuService)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService7, IQuorvelFramework_HostService7)
  QV_COM_ENTRY(IID_IQuorvelFramework_SearchEngine2, IQuorvelFramework_SearchEngine2)
  QV_COM_MAP_END()

  static const std::vector<IID>& iids();
  // The service behind the host's HostService7 (null when another object answers it).
  static MenuService* Of(IUnknown* framework);

  // An id already used by the same component, or a parent it did not add: E_INVALIDARG; a null text is
  // an empty one.
  HRESULT AttachObject(SHORT cookie, LONG id, IUnknown* object) override;
  HRESULT EndPopup(SHORT cookie, LONG id) override;
  HRESULT AddItem(SHORT cookie, BSTR text, LONG id, LONG* position) override;
  HRESULT AddSubItem(SHORT cookie, LONG parent, BSTR text, LONG id, LONG* position) override;
  HRESULT SetItemBitmap(SHORT cookie, LONG id, HBITMAP bitmap) override;
  HRESULT SetItemIcon(SHORT cookie, LONG id, HICON icon) override;
  // The packed point under the position; E_FAIL beyond the 32-bit packed range, E_POINTER without out.
  HRESULT PositionToMapPoint(LONG x, LONG y, QvMapPoint* point) override;

  map::MapModel* model = nullptr;  // not counted: the host's map outlives its services
  // The menu being built and the calls that built it ("AddItem(2, 1, \"Delete MapTa&g\") = 0x00000000").
  std::vector<MenuItem> items;
  std::vector<std::string> log;
  MenuItem* find(SHORT cookie, LONG id);
  MenuItem* find(LONG number);
  void clear() { items.clear(), log.clear(); }

 private:
  HRESULT add(SHORT cookie, LONG parent, BSTR text, LONG id, LONG* position, const char* call);
  HRESULT note(std::string call, HRESULT hr) { return log.push_back(std::move(call)), hr; }
};

// An object under the click: its type code and map-object id (a route's line: {0, route id}).
class HitObject : public plat::ComObjectRoot, public IQuorvelFramework_MapHitObject {
 public:
  QV_COM_MAP_BEGIN(HitObject)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapHitObject, IQuorvelFramework_MapHitObject)
  QV_COM_MAP_END()
  HRESULT GetTypeCode(LONG* type) override;
  HRESULT GetObjectId(LONG* id1, LONG* id2) override;
  uint32_t type = 0;
  uint32_t id1 = 0, id2 = 0;
  int32_t container = 0;  // the map model's container number (0: the route line)
  static plat::ComPtr<IUnknown> Make(uint32_t type, uint32_t id1, uint32_t id2, int32_t container);
};

class MapContextMenu {
 public:
  explicit MapContextMenu(Host& host);
  MapContextMenu(const MapContextMenu&) = delete;
  MapContextMenu& operator=(const MapContextMenu&) = delete;

  // A right click at (px, py): gathers the objects, empties the menu and asks every component for its
  // items. False without the host's MenuService.
  bool open(double px, double py);
  const std::vector<plat::ComPtr<IUnknown>>& objects() const { return objects_; }
  const std::vector<MenuItem>& items() const;
  // The answers of the components: "Quorvel.X.1 #2 AddItems = 0x00000000".
  const std::vector<std::string>& answers() const { return answers_; }
  // The menu as text, one line per item: its number, a tab, the text, indented two blanks per level.
  std::string text() const;
  // Runs item `number` on its component; E_INVALIDARG for no such item or a popup item, E_FAIL when its
  // component is gone. The component's answer otherwise.
  HRESULT run(LONG number);
  // Shows the menu through the platform's popup menu; the item the responder picked runs (*hr its
  // answer). Answers the picked number, 0 when dismissed.
  LONG show(HRESULT* hr = nullptr);
  double x() const { return px_; }
  double y() const { return py_; }

 private:
  void gather();
  Host& host_;
  MenuService* service_ = nullptr;
  std::vector<plat::ComPtr<IUnknown>> objects_;
  std::vector<std::string> answers_;
  double px_ = 0, py_ = 0;
};

}  // namespace host::menu
