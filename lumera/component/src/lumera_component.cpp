// The find component object: construction and release, the host's plug-in sinks and the lifecycle.
#include <lumera/component/lumera_component.h>
#include <lumera/component/search_strings.h>

#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <plat/res/resources.h>
#include <plat/sys/module.h>
#include <plat/win/gdi.h>
#include <plat/win/icon.h>
#include <typelibs/host/map_blocks.h>
#include <qvfc/qvfc.h>

#include <cstring>
#include <mutex>

namespace lumera {

namespace {

// 11 x 12 menu icons drawn in one colour ('#') on a transparent ground ('.').
constexpr const char* kRadiusPicture[12] = {
    "...#####...", "..#.....#..", ".#.......#.", "#.........#", "#.........#", "#....#....#",
    "#.........#", "#.........#", ".#.......#.", "..#.....#..", "...#####...", "...........",
};
constexpr const char* kAlongTheWayPicture[12] = {
    "........##.", ".......#...", "......#....", ".....#.....", "....#......", "...#.......",
    "...#.......", "....#......", ".....#.....", "......#....", ".......##..", "...........",
};

// Turns a text picture into an icon of a single size. The parameter type fixes the row count at
// 12, and each row must hold at least 11 characters, because the inner loop reads row[0] to
// row[10] without looking for the terminator. The ring's first row "...#####..." gives three
// masked pixels, five coloured ones and three masked ones.
plat::win::IconResource MenuIcon(const char* const (&rows)[12], COLORREF colour) {
  plat::win::IconPicture picture{11, 12, {}, {}};
  for (const char* row : rows)
    for (int x = 0; x < 11; ++x) {
      picture.pixels.push_back(row[x] == '#' ? colour : RGB(0xFF, 0xFF, 0xFF));
      // A mask of 1 lets the background show through and 0 paints the pixel, so the mask must get
      // exactly one entry for each colour pushed, in the same order.
      picture.mask.push_back(row[x] == '#' ? 0 : 1);
    }
  plat::win::IconResource icon;
  icon.sizes.push_back(std::move(picture));
  return icon;
}

// The service IIDs in ServiceSlot order.
const IID* const kServiceIids[kServiceCount] = {
    &IID_IQuorvelFramework_MessageBox,    &IID_IQuorvelFramework_SearchEngine,   &IID_IQuorvelFramework_HostService9,
    &IID_IQuorvelFramework_HostService10, &IID_IQuorvelFramework_HostService11,  &IID_IQuorvelFramework_HostService12,
    &IID_IQuorvelFramework_HostService13, &IID_IQuorvelFramework_HostService14,  &IID_IQuorvelFramework_MapViewSource,
    &IID_IQuorvelFramework_MapViewSource2, &IID_IQuorvelFramework_HostService15, &IID_IQuorvelFramework_Routes,
    &IID_IQuorvelFramework_HostService1,  &IID_IQuorvelFramework_RadarRouteHost, &IID_IQuorvelFramework_HostService2,
    &IID_IQuorvelFramework_HostService3,  &IID_IQuorvelFramework_HostService4,   &IID_IQuorvelFramework_SearchEngine2,
    &IID_IQuorvelFramework_ResultMap,     &IID_IQuorvelFramework_CategoryCatalog, &IID_IQuorvelFramework_CommandMenu,
    &IID_IQuorvelFramework_Speech,        &IID_IQuorvelFramework_HostService7,   &IID_IQuorvelFramework_InfoDisplay,
    &IID_IQuorvelFramework_SearchHost,    &IID_IQuorvelFramework_RouteEditor,    &IID_IQuorvelFramework_ActiveRoute,
    &IID_IQuorvel_GPS_Status,             &IID_IQuorvel_GPS_Advanced,            &IID_IQuorvelFramework_RoadRouter4,
    &IID_IQuorvelFramework_Timer,         &IID_IQuorvelFramework_HostService20,  &IID_IQuorvelFramework_TrackRoute,
};

// The Notify record of id 11.
struct NotifyRecord {
  // Notify copies sizeof(NotifyRecord) bytes out of the sender's block. With the usual alignment
  // that is 8 bytes, the two after `second` being padding, so a field added here also makes Notify
  // read further into that block.
  int32_t first;
  int16_t second;
};
constexpr LONG kNotifyWindowCookie = 11;

// The result is empty when there is no control or when it lacks the interface, so callers test it
// before use. It holds a reference of its own, separate from the one in m_control, and gives it
// back when it goes out of scope.
plat::ComPtr<IQuorvel_Lumera_Control> ControlInterface(IUnknown* control) {
  plat::ComPtr<IQuorvel_Lumera_Control> c;
  if (control) control->QueryInterface(IID_IQuorvel_Lumera_Control, c.put_void());
  return c;
}

}  // namespace

// Can be called any number of times and from several threads, since the once flag lets the body
// complete a single time. An exception inside leaves the flag unset, and the next call then runs
// the body again.
void RegisterLumeraResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::res::RegisterStrings(
        plat::this_module(),
        {
            {201, "Find"},
            {207, "Component"},
            {236, "<Type a Placename or Address>"},
            {293, "The <b>%s</b> field is required."},
            {294, "The <b>%s</b> field must contain a number."},
            {295, "The <b>%s</b> field must contain a five-digit ZIP Code."},
            {296, "The <b>%s</b> field must contain at least part of a ZIP Code."},
            {297, "The <b>%s</b> field must contain a distance. <i>Example:</i> 2.5 mi"},
            {299, "QuickSearch"},
        });
    RegisterSearchStrings();
    // The default result icon, and the icons of the map menu's radius items (a ring) and along-the-way
    // items (a winding route).
    plat::win::IconResource icon;
    icon.sizes.push_back(plat::win::IconPicture{11, 12, {}, {}});
    plat::win::RegisterIcon(plat::this_module(), kIconDefaultResult, std::move(icon));
    plat::win::RegisterIcon(plat::this_module(), kIconRadiusItems, MenuIcon(kRadiusPicture, RGB(0x00, 0x40, 0xC0)));
    plat::win::RegisterIcon(plat::this_module(), kIconAlongTheWayItems,
                            MenuIcon(kAlongTheWayPicture, RGB(0x00, 0x90, 0x30)));
    RegisterMenuBitmaps();
  });
}

// Registers the resources first, so a text can be asked for before any component has been
// constructed. An unknown id gives an empty string, which a caller cannot tell from a text that is
// really empty.
std::string LumeraString(uint32_t id) {
  RegisterLumeraResources();
  return plat::res::FindString(plat::this_module(), id).value_or(std::string());
}

CLumeraComponent::CLumeraComponent() = default;

// m_caption stays allocated through FinalRelease and is freed here. After a Disconnect the control
// and framework pointers are already null, so their two releases below only matter when the
// component goes without one.
CLumeraComponent::~CLumeraComponent() {
  // FinalRelease ran; whatever a failed construction left is freed here.
  if (m_caption) SysFreeString(m_caption);
  for (IUnknown*& s : m_services) toolkit::ReleaseFrameworkService(&s);
  if (m_control) m_control->Release();
  if (m_framework) m_framework->Release();
}

// Builds all that does not need the host's framework; the services, sinks and annotation object
// follow in Connect. It answers S_OK even when the category filter or the data-driver wrapper
// could not be made, which is why later code tests those members before using them.
HRESULT CLumeraComponent::FinalConstruct() {
  RegisterLumeraResources();
  // 1. Binding to its initial state.
  m_framework = nullptr;
  m_control = nullptr;
  m_componentCookie = -1;
  m_windowCookie = -1;
  m_disconnecting = false;
  m_settingsRootReceived = false;
  // 2. The category filter.
  m_categoryFilter = FilterCreate(QVFC_KIND_INCLUDE);
  // A filter handle of 0 means there is none; the same test guards FilterDestroy in FinalRelease.
  if (m_categoryFilter) FilterAdd(m_categoryFilter, kCategoryFilterCode);
  m_radarFilter = 0;
  // 3-5. The record, its defaults and what it points to.
  m_inputDisplay = std::make_unique<char[]>(kInputDisplayBufferSize);
  m_inputDisplay[0] = '\0';
  m_atwRouteShape = std::make_unique<PackedPointArray>();
  InitControlState();
  // 6. Caption and default icon.
  m_caption = plat::bstr_from_cp1252(LumeraString(kStrFind));
  // This handle is shared: ItemIcon also stores it in m_itemIcons under the name of each file that
  // could not be loaded.
  m_defaultIcon = plat::win::LoadResourceIcon(plat::this_module(), kIconDefaultResult, 11, 12, false);
  // 7. Full reset.
  ResetAll();
  // 8. The host's data-driver wrapper serves the component's driver, named by string 201.
  m_searchDataDriver.SetName(LumeraString(kStrFind).c_str());
  IQuorvelFramework_DataDriver* wrapper = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_QuorvelFrameworkDataDriver, nullptr, CLSCTX_ALL, IID_IQuorvelFramework_DataDriver,
                                 reinterpret_cast<void**>(&wrapper))) &&
      wrapper) {
    // Takes over the reference CoCreateInstance returned, so there is no AddRef here; FinalRelease
    // gives it back.
    m_hostDataDriver = wrapper;
    // The second pointer is only for handing over the driver and releases itself at the end of the
    // block. What the wrapper receives is the address of a member, not a counted object.
    plat::ComPtr<IQuorvelFramework_DataDriver> again;
    if (SUCCEEDED(wrapper->QueryInterface(IID_IQuorvelFramework_DataDriver, again.put_void())) && again)
      again->SetDriver(&m_searchDataDriver);
  }
  // 9. No service held.
  for (IUnknown*& s : m_services) s = nullptr;
  return S_OK;
}

void CLumeraComponent::FinalRelease() {
  RadarReset();
  RadarStopTimers();
  // The record holds a pointer to the radar filter's handle, so both the pointer and the handle
  // behind it are tested. Zeroing the handle through the pointer keeps others who read it from
  // using a destroyed filter.
  if (m_state.pRadarHFILTER && *m_state.pRadarHFILTER) {
    FilterDestroy(*m_state.pRadarHFILTER);
    *m_state.pRadarHFILTER = 0;
  }
  if (m_categoryFilter) {
    FilterDestroy(m_categoryFilter);
    m_categoryFilter = 0;
  }
  for (HICON& icon : m_icons) {
    if (icon) DestroyIcon(icon);
    icon = nullptr;
  }
  for (HBITMAP& bitmap : m_menuBitmaps) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
  }
  ClearHighlights(true);
  // Must run while m_defaultIcon is still set. DestroyItemIcons skips entries equal to that
  // handle; if the member were already null, the shared icon would be destroyed once for each file
  // name that fell back to it.
  DestroyItemIcons();
  if (m_defaultIcon) {
    DestroyIcon(m_defaultIcon);
    m_defaultIcon = nullptr;
  }
  ClearResultFieldTables();
  // Every cached result set goes, not only the current one; then the place cursors.
  ClearCurrentResults(true);
  ReleasePlaceCursors();
  ResetSearchTexts(true, true);
  // The wrapper may outlive the component: it must not keep the address of the embedded driver.
  if (m_hostDataDriver) {
    m_hostDataDriver->SetDriver(nullptr);
    m_hostDataDriver->Release();
    m_hostDataDriver = nullptr;
  }
  DropAllDrivers();
  m_dataDriverListPoint.UnadviseAll();
  m_controlSitePoint.UnadviseAll();
}

// ---- ComponentSink ----

HRESULT CLumeraComponent::SetCookie(SHORT cookie) {
  // Has to come before Connect, which passes this cookie to the service lookup and to every sink
  // set. Until then it is the -1 from FinalConstruct.
  m_componentCookie = cookie;
  return S_OK;
}

// Binds the component to the host. The framework pointer is stored first because the service
// lookup, the sink sets and the annotation lookup below all read m_framework. The component holds
// its own reference until Disconnect, or until the destructor if that never came.
HRESULT CLumeraComponent::Connect(IUnknown* framework) {
  return plat::com_guard([&] {
    // 1.
    if (m_framework) m_framework->Release();
    m_framework = framework;
    if (m_framework) m_framework->AddRef();
    // 2-3.
    for (int i = 0; i < kServiceCount; ++i)
      toolkit::FindFrameworkService(*kServiceIids[i], m_componentCookie, m_framework, &m_services[i]);
    // 4.
    for (toolkit::CHostSinkSet* set : m_sinkSets) set->AdviseAll(m_componentCookie, OwnUnknown(), m_framework);
    // 5.
    toolkit::BindGlobalHostServices(m_framework);
    // 6. The MapTags' annotation object (made once; a second Connect keeps it) and the layer's owner.
    m_mapObject.Create();
    m_mapObject.SetStyle(kMapTagContainerStyle);
    m_mapTagLayer.SetOwner(&m_mapTagLayerEvents);
    // 7.
    AdviseAnnotationSink();
    // The settings arrive before Connect: the product code the host answers only now selects the
    // product variants, so the settings are applied again when it differs from the one used.
    if (m_settingsRootReceived && m_framework && ProductCodeFromHost() != m_productCode) ApplySettingsRoot();
    return S_OK;
  });
}

// Expects Connect to have run, because the test of the routes slot below relies on the services
// found there. Before that the slot is null, and the route shape pointer would be cleared even if
// the host has the service.
HRESULT CLumeraComponent::Start() {
  return plat::com_guard([&] {
    // The removal is announced for the wrapper, if one was made, and then once more with a null
    // driver whether or not there is a wrapper.
    if (m_hostDataDriver) toolkit::FireDataDriverRemoved(m_dataDriverListPoint, m_componentCookie, m_hostDataDriver);
    toolkit::FireDataDriverRemoved(m_dataDriverListPoint, m_componentCookie, nullptr);
    // Without the routes service the control's record offers no route shape. Only the pointer in
    // the record is cleared; the array owned by m_atwRouteShape stays allocated.
    if (!m_services[kSvcRoutes]) m_state.parATWRouteShapePoints = nullptr;
    m_storedMapPoint = {0, 0};
    m_mapObject.RemoveFromMap();
    return S_OK;
  });
}

// Writes -1, the COM value for true, while a radar search is in progress. Otherwise the caller's
// variable is left as it was, so the caller has to set it to its "no" value first.
HRESULT CLumeraComponent::QueryFlag(SHORT* result) {
  if (m_state.RadarInProgress && result) *result = -1;
  return S_OK;
}

// Takes only the map object off the map; services, sinks and the control stay bound until
// Disconnect, so Start can follow again.
HRESULT CLumeraComponent::Stop() {
  return plat::com_guard([&] {
    m_mapObject.RemoveFromMap();
    return S_OK;
  });
}

// Undoes Connect and AttachControl. The order matters: what needs the framework pointer goes
// before step 4, the control's state is fetched before it is saved in step 6, and the services are
// released only after that save.
HRESULT CLumeraComponent::Disconnect() {
  return plat::com_guard([&] {
    // 1.
    m_disconnecting = true;
    m_state.TimerInterrupt = 1;
    RadarStopTimers();
    // 2.
    UnadviseAnnotationSink();
    // 3.
    ClearHighlights(true);
    DeleteAllMapTags();
    // The MapTag layer goes while the host pointers are still bound, so that the host keeps no sink
    // pointer into a component that is going away.
    if (m_mapTagLayer.layer()) m_mapTagLayer.DestroyLayer();
    // 4.
    if (m_framework) {
      // From here on AnnotationComponent answers null. An annotation sink still advised at this
      // point could no longer be found and unadvised, hence step 2 above.
      m_framework->Release();
      m_framework = nullptr;
    }
    // 5.
    if (m_control) {
      if (plat::ComPtr<IQuorvel_Lumera_Control> c = ControlInterface(m_control)) {
        // Brings what the user last entered into m_state. Done after SaveSavedSettings, or after
        // the control's release, it would come too late and the save would write the older record.
        c->GetState(&m_state, VARIANT_TRUE);
        c->Disconnect();
      }
      m_control->Release();
      m_control = nullptr;
    }
    // 6.
    SaveSavedSettings(true);
    // 7.
    for (IUnknown*& s : m_services) toolkit::ReleaseFrameworkService(&s);
    // 8.
    for (toolkit::CHostSinkSet* set : m_sinkSets) set->UnadviseAll();
    // The tracked drivers go too: their sinks would keep the component alive and called.
    DropAllDrivers();
    // 9.
    toolkit::ReleaseGlobalHostServices();
    return S_OK;
  });
}

// Advises the component's sinks on a newcomer. Both loops use fixed indexes, so the order of
// m_sinkSets is part of the contract: moving a set across the border between 4 and 5 changes how
// it is advised. Without a framework, before Connect or after Disconnect, the event is ignored.
HRESULT CLumeraComponent::ComponentAdded(SHORT cookie) {
  return plat::com_guard([&] {
    if (!m_framework) return S_OK;
    // 1. The first five sets, advised here and inserted (the set's duplicate rule keeps one advise).
    for (int i = 0; i < 5; ++i) {
      plat::ComPtr<IQuorvelFramework_ComponentList> list;
      // A failure skips only this set; the remaining ones are still tried, and the host gets S_OK
      // in either case.
      if (FAILED(m_framework->QueryInterface(IID_IQuorvelFramework_ComponentList, list.put_void())) || !list) continue;
      // A raw pointer on purpose: the reference GetComponent returns is kept along with the entry
      // when the advise succeeds and released here only when it fails. A smart pointer would drop
      // it in both cases.
      IUnknown* component = nullptr;
      if (FAILED(list->GetComponent(cookie, &component)) || !component) continue;
      DWORD adviseCookie = 0;
      if (SUCCEEDED(plat::com_advise(component, OwnUnknown(), m_sinkSets[i]->iid(), &adviseCookie)))
        m_sinkSets[i]->Insert(component, adviseCookie);
      else
        component->Release();
    }
    // 2.
    for (int i = 5; i < 9; ++i) m_sinkSets[i]->AdviseOne(cookie, OwnUnknown(), m_framework);
    return S_OK;
  });
}

// The counterpart of ComponentAdded, but split at another index: sets 0 to 3 are erased here by
// component pointer, and 4 to 8 go through UnadviseOne. Set 4 is thus filled by hand there and
// emptied by cookie here.
HRESULT CLumeraComponent::ComponentRemoved(SHORT cookie) {
  return plat::com_guard([&] {
    if (!m_framework) return S_OK;
    for (int i = 0; i < 4; ++i) {
      plat::ComPtr<IQuorvelFramework_ComponentList> list;
      if (FAILED(m_framework->QueryInterface(IID_IQuorvelFramework_ComponentList, list.put_void())) || !list) continue;
      plat::ComPtr<IUnknown> component;
      // The host must still answer the component for this cookie while the event runs; if it does
      // not, the set is passed over and keeps its entry.
      if (FAILED(list->GetComponent(cookie, component.put())) || !component) continue;
      m_sinkSets[i]->Erase(component.get());
    }
    for (int i = 4; i < 9; ++i) m_sinkSets[i]->UnadviseOne(cookie, m_framework);
    return S_OK;
  });
}

// Learns the cookie of the component's window from the host. A record with first 0 and second 7
// makes m_windowCookie 7, the number FocusControl and ActivateControl then compare with; another
// id, a null block or a nonzero first changes nothing.
HRESULT CLumeraComponent::Notify(LONG id, void* data) {
  if (id != kNotifyWindowCookie || !data) return S_OK;
  NotifyRecord record;
  // Copied rather than read through a cast pointer, so the sender's block needs no particular
  // alignment.
  std::memcpy(&record, data, sizeof record);
  if (record.first == 0) m_windowCookie = record.second;
  return S_OK;
}

// ---- Annotation sink on the host's annotation component ----

IUnknown* CLumeraComponent::AnnotationComponent() {
  // Looks the component up anew on each call instead of keeping a pointer. The reference in the
  // answer belongs to the caller, so both callers take it with Attach, which adds none. Null means
  // no framework, no manager or no such component.
  if (!m_framework) return nullptr;
  plat::ComPtr<IQuorvelFramework_ComponentManager> manager;
  if (FAILED(m_framework->QueryInterface(IID_IQuorvelFramework_ComponentManager, manager.put_void())) || !manager)
    return nullptr;
  Bstr progId(kAnnotationComponentProgId);
  IUnknown* component = nullptr;
  if (FAILED(manager->GetComponentByProgID(progId.get(), &component))) return nullptr;
  return component;
}

void CLumeraComponent::AdviseAnnotationSink() {
  // A second Connect without Disconnect: the first advise is undone first, so that it is never lost.
  UnadviseAnnotationSink();
  plat::ComPtr<IUnknown> annotation;
  annotation.Attach(AnnotationComponent());
  if (!annotation) return;
  // The cookie reaches m_annotationCookie only when the advise succeeded, so 0 there reliably
  // means that nothing is advised.
  DWORD cookie = 0;
  if (SUCCEEDED(plat::com_advise(annotation.get(), OwnUnknown(), IID_IQuorvelFramework_AnnotationSink, &cookie)))
    m_annotationCookie = cookie;
}

// Needs m_framework still bound, since the annotation component is looked up through it. The
// cookie is cleared even when the component is no longer found, so a later call does not try the
// same cookie again.
void CLumeraComponent::UnadviseAnnotationSink() {
  if (!m_annotationCookie) return;
  plat::ComPtr<IUnknown> annotation;
  annotation.Attach(AnnotationComponent());
  if (annotation) plat::com_unadvise(annotation.get(), IID_IQuorvelFramework_AnnotationSink, m_annotationCookie);
  m_annotationCookie = 0;
}

// ---- ControlProviderSink ----

HRESULT CLumeraComponent::GetControlCount(SHORT* count) {
  // The single control has index 0, the only one GetControlInfo describes and AttachControl
  // accepts; the three have to change together.
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT CLumeraComponent::GetControlInfo(SHORT index, HINSTANCE* module, LONG* captionStringId, LONG*, LONG* arg5,
                                         LONG* value4, LONG*, BSTR* controlProgId, LONG* value6) {
  return plat::com_guard([&]() -> HRESULT {
    // The three unnamed or unchecked outputs differ: arg5 must be given although nothing is
    // written to it, value6 may be null, and the two unnamed ones are ignored.
    if (!module || !captionStringId || !arg5 || !value4 || !controlProgId) return E_POINTER;
    // Another index succeeds without writing anything, so the caller's outputs keep the values
    // they came with.
    if (index != 0) return S_OK;
    // Allocated before the first output is written, so that running out of memory leaves all
    // outputs untouched. By COM convention the caller frees the string.
    BSTR progId = plat::bstr_from_cp1252(kLumeraControlProgId);
    if (!progId) return E_OUTOFMEMORY;
    *module = plat::this_module();
    *captionStringId = static_cast<LONG>(kStrFind);
    *value4 = 4;
    *controlProgId = progId;
    if (value6) *value6 = 6;
    return S_OK;
  });
}

HRESULT CLumeraComponent::GetDefaultControl(SHORT* result) {
  if (!result) return E_POINTER;
  *result = -1;
  return S_OK;
}

// Takes the control the host created and holds a reference to it until the close event, Disconnect
// or the next attach. A null control simply leaves the component without one.
HRESULT CLumeraComponent::AttachControl(SHORT index, SHORT windowCookie, IUnknown* control) {
  return plat::com_guard([&]() -> HRESULT {
    if (index != 0) return E_FAIL;
    m_windowCookie = windowCookie;
    if (m_control) m_control->Release();
    m_control = control;
    if (m_control) m_control->AddRef();
    if (plat::ComPtr<IQuorvel_Lumera_Control> c = ControlInterface(m_control)) {
      // Connect comes before SetState, so the control already knows its component, framework and
      // cookies when the state arrives. The record is passed by address and is a member, so it
      // lives as long as the component.
      c->Connect(OwnUnknown(), m_framework, m_componentCookie, m_windowCookie);
      c->SetState(&m_state);
    }
    return S_OK;
  });
}

HRESULT CLumeraComponent::ActivateControl(SHORT windowCookie, SHORT flag) {
  return plat::com_guard([&] {
    // Only flag 0 for the component's own window acts: it ends MapTag editing, then updates the
    // display so that it reflects the cleared mode, and removes the highlights.
    if (windowCookie == m_windowCookie && flag == 0) {
      m_state.MapTagEditMode = 0;
      UpdateMapTagDisplay();
      ClearHighlights(true);
    }
    return S_OK;
  });
}

// The save event only copies the control's state into m_state; writing it out is left to
// SaveSavedSettings. The close event does not fetch the state, so entries made after the last save
// event are not in the record. Since m_control is then null, Disconnect skips its own fetch as
// well.
HRESULT CLumeraComponent::ControlEvent(LONG, LONG event) {
  return plat::com_guard([&] {
    if (event == kControlEventSaveState) {
      if (plat::ComPtr<IQuorvel_Lumera_Control> c = ControlInterface(m_control)) c->GetState(&m_state, VARIANT_FALSE);
    } else if (event == kControlEventClose && m_control) {
      if (plat::ComPtr<IQuorvel_Lumera_Control> c = ControlInterface(m_control)) c->Disconnect();
      m_control->Release();
      m_control = nullptr;
    }
    return S_OK;
  });
}

// ---- SettingsRootSink ----

HRESULT CLumeraComponent::SetRegistryKey(BSTR key) {
  return plat::com_guard([&] {
    m_registryKey = plat::bstr_to_cp1252(key);
    // Whatever was loaded came from the former key, so the mark is taken back.
    m_savedSettingsLoaded = false;
    return S_OK;
  });
}

// Of the three calls that deliver paths, this is the one that applies them; SetRegistryKey and
// SetSettingsPath only store theirs. Both members are set before ApplySettingsRoot, because
// LoadFieldExamples, for one, does nothing while m_profilePath is empty.
HRESULT CLumeraComponent::SetProfilePaths(BSTR profile, BSTR second, LONG) {
  return plat::com_guard([&] {
    m_profilePath = plat::bstr_to_cp1252(profile);
    m_secondProfilePath = plat::bstr_to_cp1252(second);
    ApplySettingsRoot();
    return S_OK;
  });
}

// Runs from SetProfilePaths and again from Connect when the host's product code differs. The
// argument for ApplyDataSetChange is worked out after LoadAppDefaults, so a product code changed
// there already counts. The flag is set last, so Connect repeats only a pass that went through.
void CLumeraComponent::ApplySettingsRoot() {
  LoadAppDefaults();
  ApplyDataSetChange(!m_productCode.empty());
  m_settingsRootReceived = true;
}

HRESULT CLumeraComponent::SetSettingsPath(BSTR path) {
  return plat::com_guard([&] {
    m_settingsPath = plat::bstr_to_cp1252(path);
    // Keeps the path ready for appending a name: one ending in "Data" gets a backslash and one
    // that already has it stays the same. An empty path stays empty, so it never turns into the
    // root directory.
    if (!m_settingsPath.empty() && m_settingsPath.back() != '\\') m_settingsPath += '\\';
    return S_OK;
  });
}

// ---- FocusSink ----

void CLumeraComponent::FocusControl(SHORT windowCookie, LONG code) {
  // A request carrying another window's cookie is dropped silently, and FocusFirst and FocusLast
  // still answer S_OK for it.
  if (windowCookie == m_windowCookie) SendControlCode(code);
}

HRESULT CLumeraComponent::FocusFirst(SHORT windowCookie) {
  return plat::com_guard([&] {
    FocusControl(windowCookie, LCTL_FOCUS_FIRST);
    return S_OK;
  });
}

HRESULT CLumeraComponent::FocusLast(SHORT windowCookie) {
  return plat::com_guard([&] {
    FocusControl(windowCookie, LCTL_FOCUS_LAST);
    return S_OK;
  });
}

// ---- SearchEngineSink ----

HRESULT CLumeraComponent::Method3(LONG, LONG, LONG, LONG, void* p) { return p ? S_OK : E_POINTER; }

// Answers 0 whatever the four numbers are; only a null result pointer is an error.
HRESULT CLumeraComponent::Method5(LONG, LONG, LONG, LONG, SHORT* result) {
  if (!result) return E_POINTER;
  *result = 0;
  return S_OK;
}

}  // namespace lumera
