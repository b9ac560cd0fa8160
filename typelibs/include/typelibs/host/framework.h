// The host framework's interfaces: the IIDs of every host-defined interface the components implement or
// call, and the methods of those the host and the binding use now.
//
// Every interface is a plain abstract struct derived from IUnknown, its first own method in slot 3,
// methods in table order, no virtual destructor. Slots whose meaning is not known are placeholders that
// keep the slot numbers (the host answers E_NOTIMPL there). An interface declared without methods gets
// them from the module that first calls it.
#pragma once

#include <plat/base/handles.h>
#include <plat/base/wintypes.h>
#include <plat/com/bstr.h>
#include <plat/com/guid.h>
#include <plat/com/unknown.h>
#include <plat/com/variant.h>

#include <cstdint>

class ParameterSet;  // qvparam

// Packed map coordinates as the search objects pass them.
struct QvMapPoint {
  uint32_t x;
  uint32_t y;
};
struct QvMapRect {
  uint32_t x1;
  uint32_t y1;
  uint32_t x2;
  uint32_t y2;
};

class QuorvelDataDriverProtocol;  // typelibs/host/data_driver.h

inline constexpr IID IID_IQuorvelFramework_ComponentSink = {0x7EE9EA8B, 0x7D3A, 0x11D2, {0xA5, 0x6A, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_ComponentSink2 = {0x15940621, 0x9214, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_ComponentSink3 = {0x72CAC8E1, 0x3621, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_ControlProviderSink = {0xC5809701, 0xDB03, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_SettingsRootSink = {0xC56864C1, 0x1379, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_SettingsRootSink2 = {0x3B42B521, 0xC2AB, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_FocusSink = {0x8DB69C01, 0x19E0, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_TimerSink = {0x492E2F21, 0x784F, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_SettingChangeSink = {0xC7C90001, 0xBD14, 0x11D2, {0xA3, 0x81, 0x00, 0x60, 0x97, 0x78, 0xAE, 0x54}};
inline constexpr IID IID_IQuorvelFramework_OptionChangeSink = {0x8D70AD41, 0x45C6, 0x11D4, {0x80, 0x3E, 0x00, 0x10, 0x5A, 0x08, 0x7C, 0x88}};
inline constexpr IID IID_IQuorvelFramework_UpdateBatchSink = {0x36260D81, 0x77F6, 0x11D3, {0x80, 0x3E, 0x00, 0x10, 0x5A, 0x08, 0x7C, 0x88}};
inline constexpr IID IID_IQuorvelFramework_ChangeNotifySink = {0x77DB8B42, 0x346E, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_MapViewSink = {0x10FED701, 0xCB29, 0x11D2, {0xA5, 0x80, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_MapViewSink2 = {0x10FED702, 0xCB29, 0x11D2, {0xA5, 0x80, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_RouteChangeSink = {0x7602F0E1, 0x6D28, 0x11D3, {0x87, 0x36, 0x00, 0xE0, 0x29, 0x33, 0x97, 0xF1}};
inline constexpr IID IID_IQuorvelFramework_ContextMenuSink = {0x5127E100, 0x5F2E, 0x11D5, {0xBD, 0x4C, 0x00, 0x01, 0x02, 0x2D, 0x9F, 0x70}};
inline constexpr IID IID_IQuorvelFramework_AnnotationSink = {0xC6E8D701, 0xC9EC, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_ProgressSink = {0x829F0F21, 0x8ACC, 0x11D3, {0x80, 0x3E, 0x00, 0x10, 0x5A, 0x08, 0x7C, 0x88}};
inline constexpr IID IID_IQuorvelFramework_ItemListSink = {0xFDF0B2A1, 0xA8EA, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_ValueChoiceSink = {0x3FC95741, 0xEC9C, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_FindTextSink = {0xE249AE98, 0xAE54, 0x48DB, {0xAF, 0x1D, 0x9A, 0x7C, 0x99, 0xDA, 0xBF, 0xF1}};
inline constexpr IID IID_IQuorvelFramework_SearchEngineSink = {0x70BC9842, 0x9E3C, 0x11D2, {0xA5, 0x72, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_RefreshSink = {0xD93F8B81, 0x598B, 0x11D3, {0xB1, 0xED, 0x00, 0x90, 0x27, 0x0F, 0xAE, 0xEF}};
inline constexpr IID IID_IQuorvelFramework_DataDriverListSink = {0xD3FB826C, 0x8F8A, 0x11D2, {0xA5, 0x6E, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_DataDriverListSink2 = {0xFC5CFAD3, 0x69C7, 0x49E5, {0xB6, 0x4D, 0xD9, 0x52, 0x45, 0x18, 0x54, 0x01}};
inline constexpr IID IID_IQuorvelFramework_DataDriverSink = {0x200D67E3, 0xAA2F, 0x11D2, {0xA5, 0x77, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_MapLayerSink = {0x419BBF69, 0x32A5, 0x4ECF, {0xB4, 0x1E, 0xF3, 0xFE, 0xB6, 0x1D, 0x8A, 0x4B}};
inline constexpr IID IID_IQuorvelFramework_MapLayerOwner = {0x7BEFBC21, 0x4CFE, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_MessageBox = {0x67610805, 0xD5A8, 0x11D2, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_SearchEngine = {0x70BC9841, 0x9E3C, 0x11D2, {0xA5, 0x72, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_HostService9 = {0xB5BF7589, 0x4412, 0x11D3, {0x95, 0xC6, 0x00, 0x90, 0x27, 0x17, 0x25, 0x79}};
inline constexpr IID IID_IQuorvelFramework_HostService10 = {0x8ABA8C01, 0x2CAE, 0x11D4, {0x80, 0x3E, 0x00, 0x10, 0x5A, 0x08, 0x7C, 0x88}};
inline constexpr IID IID_IQuorvelFramework_HostService11 = {0xBFBFA1B0, 0xF75A, 0x45FD, {0x9B, 0x2A, 0x99, 0xED, 0xF5, 0x0C, 0xC5, 0x51}};
inline constexpr IID IID_IQuorvelFramework_HostService12 = {0x2FCB6784, 0x1538, 0x40C8, {0x8A, 0x5F, 0x80, 0x4B, 0x20, 0xCB, 0xC9, 0x0D}};
inline constexpr IID IID_IQuorvelFramework_HostService13 = {0x3C2B8330, 0xC84F, 0x4181, {0x8C, 0x36, 0x46, 0xA2, 0x3E, 0xA0, 0x5C, 0xF2}};
inline constexpr IID IID_IQuorvelFramework_HostService14 = {0xD52AACD3, 0xA784, 0x4930, {0xB5, 0xEB, 0xB9, 0xD3, 0xBE, 0xF5, 0xF6, 0x85}};
inline constexpr IID IID_IQuorvelFramework_MapViewSource = {0x10FED704, 0xCB29, 0x11D2, {0xA5, 0x80, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_MapViewSource2 = {0x10FED705, 0xCB29, 0x11D2, {0xA5, 0x80, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_HostService15 = {0xCE8EC361, 0x622D, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_Routes = {0x00533861, 0x6D0E, 0x11D3, {0x87, 0x36, 0x00, 0xE0, 0x29, 0x33, 0x97, 0xF1}};
inline constexpr IID IID_IQuorvelFramework_HostService1 = {0x602FDBD1, 0xE08B, 0x11D2, {0xA2, 0x7E, 0x00, 0x60, 0x08, 0x9A, 0x98, 0x25}};
inline constexpr IID IID_IQuorvelFramework_RadarRouteHost = {0x24FAFB80, 0x7C4E, 0x47EB, {0x87, 0x62, 0x01, 0x05, 0x6D, 0x14, 0x93, 0xDD}};
inline constexpr IID IID_IQuorvelFramework_HostService2 = {0xF7A1F541, 0xDC70, 0x11D2, {0x95, 0xC6, 0x00, 0x90, 0x27, 0x17, 0x25, 0x79}};
inline constexpr IID IID_IQuorvelFramework_HostService3 = {0x839A32A1, 0x7731, 0x11D3, {0x80, 0x3E, 0x00, 0x10, 0x5A, 0x08, 0x7C, 0x88}};
inline constexpr IID IID_IQuorvelFramework_HostService4 = {0x2DF306E1, 0x8561, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_SearchEngine2 = {0x70BC9848, 0x9E3C, 0x11D2, {0xA5, 0x72, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_ResultMap = {0x840FBBA1, 0x86E6, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_CategoryCatalog = {0x7DD3F381, 0x8D32, 0x11D3, {0x80, 0x3E, 0x00, 0x10, 0x5A, 0x08, 0x7C, 0x88}};
inline constexpr IID IID_IQuorvelFramework_CommandMenu = {0x6D5A6EC1, 0xF43A, 0x11D3, {0x80, 0x3E, 0x00, 0x10, 0x5A, 0x08, 0x7C, 0x88}};
inline constexpr IID IID_IQuorvelFramework_Speech = {0xF6C89BA2, 0x4961, 0x4E30, {0xBD, 0xAB, 0xD7, 0x57, 0xF8, 0x3E, 0x25, 0x18}};
inline constexpr IID IID_IQuorvelFramework_HostService7 = {0x463CF7C0, 0x5F2F, 0x11D5, {0xBD, 0x4C, 0x00, 0x01, 0x02, 0x2D, 0x9F, 0x70}};
inline constexpr IID IID_IQuorvelFramework_InfoDisplay = {0x9DEAECE0, 0xD8EF, 0x11D5, {0xBD, 0x4C, 0x00, 0x01, 0x02, 0x2D, 0x9F, 0x70}};
inline constexpr IID IID_IQuorvelFramework_SearchHost = {0xFCE5CE40, 0x6B12, 0x11D5, {0xBC, 0x29, 0x00, 0x50, 0x04, 0x02, 0xF5, 0x32}};
inline constexpr IID IID_IQuorvelFramework_RouteEditor = {0xD2B69B01, 0x0266, 0x11D5, {0x87, 0x36, 0x00, 0xE0, 0x29, 0x33, 0x97, 0xF1}};
inline constexpr IID IID_IQuorvelFramework_ActiveRoute = {0x5702FAA6, 0xB935, 0x4FD3, {0x9F, 0x38, 0x52, 0x3F, 0x7C, 0x9F, 0xCB, 0x00}};
inline constexpr IID IID_IQuorvelFramework_RoadRouter4 = {0x5ED3FA7E, 0xB1DB, 0x4239, {0xA2, 0x1B, 0xA1, 0x20, 0x3F, 0xE4, 0xE7, 0xDA}};
inline constexpr IID IID_IQuorvelFramework_Timer = {0x410FEFE1, 0x784F, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_HostService20 = {0x506E6545, 0xABEB, 0x4896, {0xBC, 0xBC, 0x53, 0x41, 0x76, 0xC2, 0xD4, 0x6C}};
inline constexpr IID IID_IQuorvelFramework_TrackRoute = {0x1101BEE2, 0x6BD9, 0x11D5, {0x87, 0x36, 0x00, 0xE0, 0x29, 0x33, 0x97, 0xF1}};
inline constexpr IID IID_IQuorvelFramework_TrackRoute2 = {0xBF8D5A70, 0xFD5E, 0x4FDE, {0x8C, 0x86, 0x47, 0xB2, 0xD0, 0x61, 0x83, 0xE8}};
inline constexpr IID IID_IQuorvelFramework_TrackRoute3 = {0x047AFA63, 0x2E82, 0x4A96, {0x8E, 0x24, 0x4E, 0x8D, 0x3C, 0xCD, 0x8D, 0x32}};
inline constexpr IID IID_IQuorvelFramework_AnnotationList2 = {0xF04359A1, 0x6DDE, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_AnnotationList = {0x8DD14CE1, 0x3D4C, 0x11D4, {0x96, 0x60, 0x00, 0x50, 0xDA, 0x61, 0x1F, 0x54}};
inline constexpr IID IID_IQuorvelFramework_ComponentManager = {0x17460DC1, 0xE8A2, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_ComponentList = {0x7EE9EA88, 0x7D3A, 0x11D2, {0xA5, 0x6A, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_Appearance = {0x28114D8D, 0x96A1, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_Focus = {0x8DB69C02, 0x19E0, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_MapLayers2 = {0x36AF5C81, 0x54DF, 0x11D5, {0x87, 0x35, 0x00, 0x80, 0xC8, 0x8D, 0xF2, 0x2B}};
inline constexpr IID IID_IQuorvelFramework_MapLayers = {0x2198F742, 0xA349, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_MapObjects = {0xBED69F81, 0x833C, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_WindowManager = {0x29B7DE41, 0xC57F, 0x11D2, {0xA5, 0x80, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_DataDriver = {0x200D67E2, 0xAA2F, 0x11D2, {0xA5, 0x77, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_DataDriverSink2 = {0xE6EC4282, 0xDAD8, 0x11D2, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_ProductInfo = {0x6C8E39E1, 0x9139, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_StatusText = {0x905545E1, 0xC695, 0x11D2, {0xA5, 0x80, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_FileDialog = {0x857C8FA1, 0x56FB, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_HostService19 = {0xDF61A2E1, 0xABD4, 0x11D2, {0xA5, 0x77, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_ResultHost = {0xD574DD07, 0xBF8F, 0x11D2, {0xA5, 0x7F, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_PlaceSearch = {0x9E0DCAA0, 0x63C8, 0x11D4, {0x80, 0x3E, 0x00, 0x10, 0x5A, 0x08, 0x7C, 0x88}};
inline constexpr IID IID_IQuorvelFramework_MapWindow = {0x4394F824, 0x5776, 0x4A43, {0x95, 0x96, 0x58, 0x6E, 0x7F, 0x4E, 0x10, 0xD1}};
inline constexpr IID IID_IQuorvelFramework_ItemSet = {0xC7D834E1, 0x21CB, 0x11D4, {0x80, 0x3E, 0x00, 0x10, 0x5A, 0x08, 0x7C, 0x88}};
inline constexpr IID IID_IQuorvelFramework_PointCollection = {0x18C83EA0, 0x06B5, 0x11D3, {0x95, 0xC6, 0x00, 0x90, 0x27, 0x17, 0x25, 0x79}};
inline constexpr CLSID CLSID_QuorvelFrameworkPointCollection = {0xC2E2E168, 0x0072, 0x45B1, {0x89, 0xA0, 0x84, 0xA6, 0x27, 0xDF, 0x25, 0xF7}};
inline constexpr IID IID_IQuorvelFramework_ItemList = {0x93504001, 0xA8EA, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_ControlSite = {0x401C94E1, 0x6CE2, 0x11D3, {0x80, 0x3E, 0x00, 0x10, 0x5A, 0x08, 0x7C, 0x88}};
inline constexpr IID IID_IQuorvelFramework_FolderService = {0x564CE32D, 0x3913, 0x4591, {0xBC, 0x39, 0x2A, 0x8E, 0xC6, 0xBB, 0x10, 0x84}};
inline constexpr IID IID_IQuorvelFramework_Folders = {0xD80849C1, 0xE6FA, 0x11D2, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_RouteProgressSink = {0x0136C407, 0x0CFA, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_BusySink = {0x7E137781, 0xC703, 0x11D2, {0xA5, 0x80, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};

class ParameterSet;                // qvparam
class QuorvelDataDriverProtocol;   // typelibs/host/data_driver.h

#include <typelibs/host/map_interfaces.h>

struct IQuorvelFramework_ComponentSink : IUnknown {
  virtual HRESULT SetCookie(SHORT cookie) = 0;
  virtual HRESULT Connect(IUnknown* framework) = 0;
  virtual HRESULT Start() = 0;
  virtual HRESULT QueryFlag(SHORT* result) = 0;
  virtual HRESULT Disconnect() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT ComponentAdded(SHORT cookie) = 0;
  virtual HRESULT ComponentRemoved(SHORT cookie) = 0;
  virtual HRESULT Idle() = 0;
  virtual HRESULT Notify(LONG id, void* data) = 0;
};

struct IQuorvelFramework_ControlProviderSink : IUnknown {
  virtual HRESULT GetControlCount(SHORT* count) = 0;
  virtual HRESULT GetControlInfo(SHORT index, HINSTANCE* module, LONG* captionStringId, LONG* arg4, LONG* arg5,
                                 LONG* value4, LONG* arg7, BSTR* controlProgId, LONG* value6) = 0;
  virtual HRESULT GetDefaultControl(SHORT* result) = 0;
  virtual HRESULT AttachControl(SHORT index, SHORT windowCookie, IUnknown* control) = 0;
  // flag -1: the control became the active one; 0: it stopped being active.
  virtual HRESULT ActivateControl(SHORT windowCookie, SHORT flag) = 0;
  // event 4: save the control's state; 2: the control closes.
  virtual HRESULT ControlEvent(LONG arg, LONG event) = 0;
};

struct IQuorvelFramework_SettingsRootSink : IUnknown {
  virtual HRESULT SetRegistryKey(BSTR key) = 0;
  virtual HRESULT SetProfilePaths(BSTR profile, BSTR second, LONG arg) = 0;
  virtual HRESULT SetSettingsPath(BSTR path) = 0;
  virtual HRESULT Placeholder6(LONG a, LONG b, LONG c) = 0;
};

struct IQuorvelFramework_FocusSink : IUnknown {
  virtual HRESULT FocusFirst(SHORT windowCookie) = 0;
  virtual HRESULT FocusLast(SHORT windowCookie) = 0;
};

struct IQuorvelFramework_TimerSink : IUnknown {
  // codes: `count` tick codes (count 0: none; code 2 = do not move the map on this tick).
  virtual HRESULT OnTimer(SHORT id, LONG* codes, LONG count) = 0;
};

struct IQuorvelFramework_SettingChangeSink : IUnknown {
  // A host setting changed. The host's own argument types are not published: scope and reserved are
  // passed as LONG (the host passes 0), id is the setting (10030 unit system, 10040 bearings, 10060
  // lat/lon format, ...), value its new value.
  virtual HRESULT OnSettingChanged(LONG scope, LONG id, LONG reserved, LONG value) = 0;
  virtual HRESULT Placeholder4() = 0;
};

struct IQuorvelFramework_OptionChangeSink : IUnknown {
  virtual HRESULT Method3() = 0;
  // An option changed: scope as LONG (the host passes 0), the option code (10070: result texts), and the
  // option's text (null: none given).
  virtual HRESULT OnOptionChanged(LONG scope, LONG code, BSTR text) = 0;
};

struct IQuorvelFramework_UpdateBatchSink : IUnknown {
  virtual HRESULT BeginUpdate() = 0;
  virtual HRESULT EndUpdate() = 0;
};

struct IQuorvelFramework_ChangeNotifySink : IUnknown {
  // The data changed: kind 0..3, the data volume (negative: none), and a value the callers here ignore.
  virtual HRESULT OnDataChanged(LONG kind, SHORT volume, LONG extra) = 0;
};

struct IQuorvelFramework_RouteChangeSink : IUnknown {
  virtual HRESULT OnRouteChanged(SHORT present, LONG routeId, LONG changeBits) = 0;
  virtual HRESULT OnRouteUpdated(LONG a, LONG routeId) = 0;
};

// The map context menu: slot 3 asks the component to add its items (kind 1: the map's menu; context
// answers IQuorvelFramework_MenuContext; `objects` the `count` objects under the click, each answering
// IQuorvelFramework_MapHitObject), slot 4 runs an item (the chosen object or null, the cookie of the
// component that added the item, the item id, the click position in pixels of the primary view).
struct IQuorvelFramework_ContextMenuSink : IUnknown {
  virtual HRESULT AddItems(LONG /*kind*/, IUnknown* /*context*/, LONG /*reserved*/, LONG /*count*/ = 0,
                           IUnknown* const* /*objects*/ = nullptr) { return E_NOTIMPL; }           // 3
  virtual HRESULT RunItem(LONG /*kind*/, IUnknown* /*object*/, SHORT /*cookie*/, LONG /*item*/, LONG /*x*/ = 0,
                          LONG /*y*/ = 0) { return E_NOTIMPL; }                                      // 4
  virtual HRESULT MenuClosed() { return E_NOTIMPL; }                                           // 5
  virtual HRESULT MenuPlaceholder6() { return E_NOTIMPL; }
  // The host clears a component's menu flag and has it refresh its panes (7), or only the refresh (8).
  virtual HRESULT ClearMenuFlag() { return E_NOTIMPL; }                                        // 7
  virtual HRESULT RefreshAfterMenu() { return E_NOTIMPL; }                                     // 8
};

// The host's progress display for long searches (found by the component at ProgressSink::Begin and
// released at End): values, a percentage, an animation and the user's cancel.
inline constexpr IID IID_IQuorvelFramework_ProgressDisplay = {
    0x6A1C2F40, 0x5B7E, 0x4C21, {0x9D, 0x3A, 0x71, 0x0E, 0x84, 0x52, 0xC6, 0x1B}};
struct IQuorvelFramework_ProgressDisplay : IUnknown {
  virtual HRESULT DisplayPlaceholder3() { return E_NOTIMPL; }
  virtual HRESULT Close() = 0;  // 4
  virtual HRESULT DisplayPlaceholder5() { return E_NOTIMPL; }
  virtual HRESULT DisplayPlaceholder6() { return E_NOTIMPL; }
  virtual HRESULT DisplayPlaceholder7() { return E_NOTIMPL; }
  // *cancelled non-zero when the user asked to stop.
  virtual HRESULT IsCancelled(SHORT* cancelled) = 0;  // 8
  virtual HRESULT EnableFirstValue(SHORT on) = 0;     // 9
  virtual HRESULT SetFirstValue(LONG value) = 0;      // 10
  virtual HRESULT EnableSecondValue(SHORT on) = 0;    // 11
  virtual HRESULT SetSecondValue(LONG value) = 0;     // 12
  virtual HRESULT EnablePercentage(SHORT on) = 0;     // 13
  virtual HRESULT SetRange(LONG low, LONG high) = 0;  // 14
  virtual HRESULT DisplayPlaceholder15() { return E_NOTIMPL; }
  virtual HRESULT SetPercentage(LONG percent) = 0;    // 16
  virtual HRESULT DisplayPlaceholder17() { return E_NOTIMPL; }
  virtual HRESULT DisplayPlaceholder18() { return E_NOTIMPL; }
  // *loaded non-zero when the animation file could be loaded.
  virtual HRESULT LoadAnimation(BSTR file, SHORT* loaded) = 0;  // 19
  virtual HRESULT DisplayPlaceholder20() { return E_NOTIMPL; }
  virtual HRESULT PlayAnimation() = 0;  // 21
};

struct IQuorvelFramework_ProgressSink : IUnknown {
  virtual HRESULT Begin(LONG delayMs) = 0;
  virtual HRESULT SetFlags(SHORT percentage, SHORT firstValue, SHORT secondValue) = 0;
  virtual HRESULT End() = 0;
  // *bContinue is set to 1 first; the sink writes 0 to stop the search. Null bContinue: E_POINTER.
  virtual HRESULT Progress(LONG found, LONG total, LONG a, LONG b, double fraction, LONG* bContinue) = 0;
};

struct IQuorvelFramework_ItemListSink : IUnknown {
  virtual HRESULT GetCount(LONG* count) = 0;
  // Item text i; *selected -1 when the item is selected, else 0.
  virtual HRESULT GetItem(LONG index, BSTR* text, SHORT* selected) = 0;
  virtual HRESULT Method5() = 0;
};

// The record of a value choice (kind 1): the sink writes one of the two candidates into `answer`.
struct QvValueChoice {
  int32_t answer;
  int32_t first;
  int32_t second;
};

struct IQuorvelFramework_ValueChoiceSink : IUnknown {
  // kind 1: the record's answer word receives one of its candidate values (the record belongs to the
  // host; its layout comes with the module that fills it). Null record: E_POINTER.
  virtual HRESULT ChooseValue(LONG kind, void* record) = 0;
  virtual HRESULT Method4() = 0;
};

struct IQuorvelFramework_FindTextSink : IUnknown {
  // A find request of the host: kind 2 is a text search (text VT_BSTR, option VT_I4, flags; answer: the
  // packed MBR of the results); other kinds E_INVALIDARG. reserved is 0.
  virtual HRESULT FindText(LONG reserved, LONG kind, VARIANT text, VARIANT option, LONG flags, VARIANT* answer) = 0;
};

struct IQuorvelFramework_SearchEngineSink : IUnknown {
  // S_OK, or E_POINTER for a null pointer; nothing written.
  virtual HRESULT Method3(LONG a, LONG b, LONG c, LONG d, void* p) = 0;
  virtual HRESULT Method4() = 0;
  // Writes 0; E_POINTER for null.
  virtual HRESULT Method5(LONG a, LONG b, LONG c, LONG d, SHORT* result) = 0;
  virtual HRESULT Method6() = 0;
};

struct IQuorvelFramework_RefreshSink : IUnknown {
  virtual HRESULT Refresh() = 0;
};

struct IQuorvelFramework_DataDriverListSink : IUnknown {
  virtual HRESULT DataDriverAdded(LONG id, IUnknown* driver) = 0;
  virtual HRESULT DataDriverRemoved(LONG cookie, IUnknown* driver) = 0;
};

struct IQuorvelFramework_DataDriverListSink2 : IUnknown {
  // The driver's usage changed (id: the announcer's cookie).
  virtual HRESULT DataDriverChanged(LONG id, IUnknown* driver) = 0;
};

// Events of one data driver, fired by the driver's wrapper to the components advised on it.
struct IQuorvelFramework_DataDriverSink : IUnknown {
  virtual HRESULT DriverClosing(IUnknown* driver) = 0;                           // 3: the driver ends
  virtual HRESULT DataChanged(IUnknown* driver, void* info) = 0;                  // 4
  virtual HRESULT DataChanged2(IUnknown* driver, void* info) = 0;                 // 5
  virtual HRESULT SourceChanged(LONG a, LONG b, IUnknown* source) = 0;            // 6
};

struct IQuorvelFramework_MessageBox : IUnknown {
  // A modal message box; *answer the button pressed (IDOK 1, IDCANCEL 2, ...).
  virtual HRESULT Show(BSTR /*text*/, BSTR /*title*/, LONG /*style*/, LONG* /*answer*/) { return E_NOTIMPL; }  // 3
  virtual HRESULT MessageBoxPlaceholder4() { return E_NOTIMPL; }
  virtual HRESULT MessageBoxPlaceholder5() { return E_NOTIMPL; }
  // The same with a check box: its text and initial state (-1 ticked) in, its state out.
  virtual HRESULT ShowWithCheck(BSTR /*text*/, BSTR /*title*/, BSTR /*checkText*/, LONG /*style*/,
                                VARIANT_BOOL /*checked*/, LONG* /*answer*/,
                                SHORT* /*check*/) { return E_NOTIMPL; }  // 6
};

struct IQuorvelFramework_SearchEngine : IUnknown {};  // methods come with the module that uses them

struct IQuorvelFramework_HostService9 : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }
  // The text of the last failure ("" when none).
  virtual HRESULT GetErrorText(BSTR* /*text*/) { return E_NOTIMPL; }  // 4
  // Pages a place cursor `step` pages on (negative: back): a new result set in *results (one reference,
  // may stay null), queried with the request flags; progress goes to the sink (may be null).
  virtual HRESULT BrowsePlaces(IUnknown* /*cursor*/, LONG /*step*/, IUnknown** /*results*/, LONG /*requestFlags*/,
                               IUnknown* /*progress*/, LONG /*hint*/) { return E_NOTIMPL; }  // 5
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  virtual HRESULT Placeholder7() { return E_NOTIMPL; }
  virtual HRESULT Placeholder8() { return E_NOTIMPL; }
  virtual HRESULT Placeholder9() { return E_NOTIMPL; }
  virtual HRESULT Placeholder10() { return E_NOTIMPL; }
  virtual HRESULT Placeholder11() { return E_NOTIMPL; }
  virtual HRESULT Placeholder12() { return E_NOTIMPL; }
  virtual HRESULT Placeholder13() { return E_NOTIMPL; }
  // Whether a data volume concerns the component (*concerns non-zero: yes).
  virtual HRESULT ConcernsVolume(SHORT /*volume*/, SHORT* /*concerns*/) { return E_NOTIMPL; }  // 14
  virtual HRESULT Placeholder15() { return E_NOTIMPL; }
  // The host's highlight layer: removes the component's highlights; highlights one item.
  virtual HRESULT ClearHighlights(SHORT componentCookie) = 0;
  virtual HRESULT AddHighlight(SHORT componentCookie, LONG item) = 0;
  // Re-formats a result set's texts for the current unit system and latitude/longitude format.
  virtual HRESULT ReformatResults(IUnknown* /*results*/) { return E_NOTIMPL; }  // 18
  // The name of a heading (category kind 1).
  virtual HRESULT GetHeadingName(LONG /*code*/, BSTR* /*name*/) { return E_NOTIMPL; }  // 19
  // The text of one result field of one result item.
  virtual HRESULT GetFieldText(LONG /*field*/, IUnknown* /*item*/, BSTR* /*text*/) { return E_NOTIMPL; }  // 20
  // A result item's name (which 0) or detail text (which 1).
  virtual HRESULT GetItemText(IUnknown* /*item*/, LONG /*which*/, BSTR* /*text*/) { return E_NOTIMPL; }  // 21
  virtual HRESULT ResultPlaceholder22() { return E_NOTIMPL; }
  virtual HRESULT ResultPlaceholder23() { return E_NOTIMPL; }
  virtual HRESULT ResultPlaceholder24() { return E_NOTIMPL; }
  // A subdivision's and a country's display names (flag 1 or 0 as the caller passes it).
  virtual HRESULT GetRegionName(BSTR /*region*/, BSTR /*country*/, BSTR* /*name*/, BSTR* /*unused*/,
                                LONG /*flag*/) { return E_NOTIMPL; }  // 25
  virtual HRESULT GetCountryName(BSTR /*country*/, BSTR* /*name*/, LONG /*flag*/) { return E_NOTIMPL; }  // 26
};

struct IQuorvelFramework_HostService10 : IUnknown {
  // Whether the host offers a capability (7: objects by position); *flag non-zero when it does.
  virtual HRESULT QueryCapability(LONG capability, SHORT* flag) = 0;
  // The place object at a packed position (IQuorvelFramework_PlaceObject, one reference), or null.
  virtual HRESULT GetPlaceAt(LONG x, LONG y, IUnknown** place) = 0;
};

struct IQuorvelFramework_HostService11 : IUnknown {
  // The place parser: a place query object (one reference) and the parse code (1 understood, 2 product
  // region undefined, 4 ambiguous region: the candidate codes in *message, *regionIndex the region part;
  // others: not enough information). The last four arguments are 0.
  virtual HRESULT ParseQuery(BSTR /*text*/, LONG /*hint*/, BSTR /*regions*/, BSTR /*productRegions*/,
                             double /*minDistKm*/, double /*maxDistKm*/, LONG /*flags*/, IUnknown** /*query*/,
                             LONG* /*parseCode*/, BYTE* /*needsMapArea*/, BYTE* /*needsRoute*/, BSTR* /*message*/,
                             LONG* /*regionIndex*/, LONG /*a*/, LONG /*b*/, LONG /*c*/,
                             LONG /*d*/) { return E_NOTIMPL; }  // 3
  virtual HRESULT ParserPlaceholder4() { return E_NOTIMPL; }
  virtual HRESULT ParserPlaceholder5() { return E_NOTIMPL; }
  // Keywords to the comma-separated category codes they match and the keys matched.
  virtual HRESULT MatchKeywords(BSTR /*keywords*/, BSTR* /*codes*/, BSTR* /*keys*/) { return E_NOTIMPL; }  // 6
  // Result information: a query of a kind (1 region parts, 3 county, 6 numbered area, 7 ZIP Code areas,
  // 10 area parts) for a key text, as a query object (one reference) and its item count.
  virtual HRESULT OpenInfoQuery(LONG /*kind*/, BSTR /*key*/, IUnknown** /*query*/, LONG* /*count*/) { return E_NOTIMPL; }  // 7
  // One item of the query: its point count, value and name.
  virtual HRESULT GetInfoItem(IUnknown* /*query*/, LONG /*index*/, LONG* /*pointCount*/, LONG* /*value*/,
                              BSTR* /*name*/) { return E_NOTIMPL; }  // 8
  // One point of an item, packed.
  virtual HRESULT GetInfoPoint(IUnknown* /*query*/, LONG /*index*/, LONG /*point*/,
                               QvMapPoint* /*packed*/) { return E_NOTIMPL; }  // 9
  virtual HRESULT ParserPlaceholder10() { return E_NOTIMPL; }
  // Whether a place cursor can be paged forward and backward (non-zero: yes).
  virtual HRESULT GetBrowseFlags(IUnknown* /*cursor*/, SHORT* /*forward*/,
                                 SHORT* /*backward*/) { return E_NOTIMPL; }  // 11
};

struct IQuorvelFramework_HostService12 : IUnknown {};  // methods come with the module that uses them

struct IQuorvelFramework_HostService13 : IUnknown {
  // The QuickSearch parser: the input's search hint, whether it is reliable, the discriminants, the
  // display text and the normalised input. Outputs start 0 / null; the caller frees the BSTRs.
  virtual HRESULT ParseQuickSearch(BSTR input, BSTR regions, BSTR productRegions, LONG* hint, SHORT* reliable,
                                   BSTR* discriminants, BSTR* display, BSTR* normalised) = 0;
  // The name and the default width of a result field.
  virtual HRESULT GetFieldName(LONG /*field*/, BSTR* /*name*/) { return E_NOTIMPL; }  // 4
  virtual HRESULT GetFieldWidth(LONG /*field*/, LONG* /*width*/) { return E_NOTIMPL; }  // 5
  virtual HRESULT ExecutorPlaceholder6() { return E_NOTIMPL; }
  // How many results of the set match a text under the hint (tab: -1 QuickSearch, 0 Advanced): *count
  // the number of matches, *value the match's value (the caller presets -1 and 0).
  virtual HRESULT MatchText(BSTR /*text*/, IUnknown* /*results*/, LONG /*hint*/, LONG /*tab*/, LONG* /*value*/,
                            LONG* /*count*/) { return E_NOTIMPL; }  // 7
  virtual HRESULT ExecutorPlaceholder8() { return E_NOTIMPL; }
  // Runs a place query: the result set and a new place cursor (one reference each, either may be null),
  // progress reported to the sink (E_ABORT when it answers bContinue 0), the execution code (1/2 several
  // places with an area, exact / at least; 4/5 the same as points; 3 an area too large; else plain
  // results) and the matched text.
  virtual HRESULT RunQuery(IUnknown* /*query*/, IUnknown** /*resultSet*/, IUnknown** /*cursor*/,
                           IUnknown* /*progress*/, LONG* /*unused*/, LONG* /*executionCode*/,
                           BSTR* /*matched*/) { return E_NOTIMPL; }  // 9
};

struct IQuorvelFramework_HostService14 : IUnknown {
  // The default search radius around a chosen point.
  virtual HRESULT GetDefaultRadius(double* /*radiusKm*/) { return E_NOTIMPL; }  // 3
  // The objects near a point: a result set (IQuorvelFramework_ResultSet, one reference) of the places
  // within `radius` kilometres of it.
  virtual HRESULT GetObjectsNear(QvMapPoint /*point*/, double /*radius*/, IUnknown** /*set*/) { return E_NOTIMPL; }  // 4
};

struct IQuorvelFramework_Routes : IUnknown {
  // The active route (< 1: none).
  virtual HRESULT GetActiveRouteId(LONG* /*routeId*/) { return E_NOTIMPL; }  // 3
  virtual HRESULT GetShapeCount(LONG /*routeId*/, LONG* /*count*/) { return E_NOTIMPL; }  // 4
  virtual HRESULT GetShapePoint(LONG /*routeId*/, LONG /*index*/, QvMapPoint* /*point*/) { return E_NOTIMPL; }  // 5
  virtual HRESULT GetRouteName(LONG /*routeId*/, BSTR* /*name*/) { return E_NOTIMPL; }  // 6
  virtual HRESULT IsCalculated(LONG /*routeId*/, SHORT* /*calculated*/) { return E_NOTIMPL; }  // 7
};

// The host's progress window. Slots 5 and 6 are the modal run of a GPS transfer; the modeless use (a
// long log loading) takes 7 (open), 23 (title), 10 (text), 14 (range), 16 (position), 15 and 17 (cancel
// button and its text), 13 (step), 21 (cancelled?) and 6 (close). The host answers what it draws.
struct IQuorvelFramework_HostService1 : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }                                              // 3
  virtual HRESULT Placeholder4() { return E_NOTIMPL; }                                              // 4
  // Runs the window modally on the calling thread until slot 6 ends it (*result = the value given) or
  // the user closes it (*result 0); each pass fires IQuorvelFramework_GpsHostSink slot 3 with `cookie`.
  // E_FAIL while a window is open.
  virtual HRESULT RunModal(LONG /*id*/, LONG /*cookie*/, LONG* /*result*/) { return E_NOTIMPL; }  // 5
  // Ends the modal run with `result`, or closes the modeless window.
  virtual HRESULT End(LONG /*result*/) { return E_NOTIMPL; }                                        // 6
  // Opens the window modelessly; E_FAIL while a window is open.
  virtual HRESULT Open(LONG /*cookie*/) { return E_NOTIMPL; }                                       // 7
  virtual HRESULT Placeholder8() { return E_NOTIMPL; }                                              // 8
  virtual HRESULT Placeholder9() { return E_NOTIMPL; }                                              // 9
  virtual HRESULT SetText(BSTR /*text*/) { return E_NOTIMPL; }                                      // 10
  virtual HRESULT Placeholder11() { return E_NOTIMPL; }                                             // 11
  virtual HRESULT SetDetail(BSTR /*text*/) { return E_NOTIMPL; }                                    // 12
  // Moves the position by `amount` (0: the bar only shows activity).
  virtual HRESULT Step(LONG /*amount*/) { return E_NOTIMPL; }                                       // 13
  virtual HRESULT SetRange(LONG /*low*/, LONG /*high*/) { return E_NOTIMPL; }                       // 14
  virtual HRESULT ShowCancel(LONG /*show*/) { return E_NOTIMPL; }                                   // 15
  virtual HRESULT SetPosition(LONG /*position*/, LONG* /*previous*/) { return E_NOTIMPL; }         // 16
  virtual HRESULT SetCancelText(BSTR /*text*/) { return E_NOTIMPL; }                                // 17
  virtual HRESULT Placeholder18() { return E_NOTIMPL; }                                             // 18
  virtual HRESULT Placeholder19() { return E_NOTIMPL; }                                             // 19
  // An animation resource of `module` (0: none); *shown 1 when the window shows it.
  virtual HRESULT SetAnimation(HINSTANCE /*module*/, LONG /*resource*/, SHORT* /*shown*/) { return E_NOTIMPL; }  // 20
  // *cancelled 1 once the user pressed the cancel button.
  virtual HRESULT Cancelled(SHORT* /*cancelled*/) { return E_NOTIMPL; }                             // 21
  virtual HRESULT Placeholder22() { return E_NOTIMPL; }                                             // 22
  virtual HRESULT SetTitle(BSTR /*title*/) { return E_NOTIMPL; }                                    // 23
};
// The record the progress window hands to IQuorvelFramework_GpsHostSink slot 3 on each pass.
struct QvProgressRecord {
  int32_t pass;       // 0, 1, ... of the modal run
  int32_t low;        // the range (slot 14)
  int32_t high;
  int32_t position;   // slot 16 / slot 13
};

// The host's route button while the Radar runs.
struct IQuorvelFramework_RadarRouteHost : IUnknown {
  // The caption the button shows ("Cancel", "Interrupt"); the host copies the text.
  virtual HRESULT SetButtonCaption(BSTR /*caption*/) { return E_NOTIMPL; }  // 3
};

struct IQuorvelFramework_HostService2 : IUnknown {};  // methods come with the module that uses them

struct IQuorvelFramework_HostService3 : IUnknown {};  // methods come with the module that uses them

struct IQuorvelFramework_HostService4 : IUnknown {};  // methods come with the module that uses them

struct IQuorvelFramework_SearchEngine2 : IUnknown {
  virtual HRESULT Engine2Placeholder3() { return E_NOTIMPL; }
  virtual HRESULT Engine2Placeholder4() { return E_NOTIMPL; }
  virtual HRESULT Engine2Placeholder5() { return E_NOTIMPL; }
  virtual HRESULT Engine2Placeholder6() { return E_NOTIMPL; }
  virtual HRESULT Engine2Placeholder7() { return E_NOTIMPL; }
  virtual HRESULT Engine2Placeholder8() { return E_NOTIMPL; }
  virtual HRESULT Engine2Placeholder9() { return E_NOTIMPL; }
  virtual HRESULT Engine2Placeholder10() { return E_NOTIMPL; }
  virtual HRESULT Engine2Placeholder11() { return E_NOTIMPL; }
  // The packed map point under a position (pixels from the primary view's top-left corner); E_FAIL when
  // the position has none.
  virtual HRESULT PositionToMapPoint(LONG /*x*/, LONG /*y*/, QvMapPoint* /*point*/) { return E_NOTIMPL; }  // 12
};

struct IQuorvelFramework_ResultMap : IUnknown {};  // methods come with the module that uses them

struct IQuorvelFramework_CategoryCatalog : IUnknown {
  virtual HRESULT CatalogPlaceholder3() { return E_NOTIMPL; }
  virtual HRESULT CatalogPlaceholder4() { return E_NOTIMPL; }
  virtual HRESULT CatalogPlaceholder5() { return E_NOTIMPL; }
  // The category's keywords, comma-separated (the six other outs are not used).
  virtual HRESULT GetKeywords(LONG /*code*/, LONG* /*a*/, LONG* /*b*/, LONG* /*c*/, LONG* /*d*/, LONG* /*e*/,
                              LONG* /*f*/, BSTR* /*keywords*/) { return E_NOTIMPL; }  // 6
  virtual HRESULT GetName(LONG /*code*/, LONG /*zero*/, BSTR* /*name*/, BSTR* /*unused*/) { return E_NOTIMPL; }  // 7
  virtual HRESULT CatalogPlaceholder8() { return E_NOTIMPL; }
  virtual HRESULT GetIconFile(LONG /*code*/, BSTR* /*file*/) { return E_NOTIMPL; }  // 9
};

// The host's command menu. A component opens its registration (3), adds its menu (5) and commands (6),
// closes it (4) and sets command states (10: -1 enabled, 0 disabled). Ids are unique and non-zero.
struct IQuorvelFramework_CommandMenu : IUnknown {
  virtual HRESULT BeginCommands(SHORT cookie) = 0;                                             // 3
  virtual HRESULT EndCommands(SHORT cookie) = 0;                                               // 4
  virtual HRESULT AddMenu(SHORT cookie, LONG* id, LONG zero, BSTR text, BSTR text2, BSTR help, HICON icon,
                          LONG voiceIndex) = 0;                                                // 5
  virtual HRESULT AddCommand(SHORT cookie, LONG* id, LONG zero, BSTR text, BSTR text2, BSTR shortcut,
                             BSTR menuText, BSTR help, LONG position, LONG a, LONG b) = 0;      // 6
  virtual HRESULT Placeholder7() { return E_NOTIMPL; }
  virtual HRESULT Placeholder8() { return E_NOTIMPL; }
  virtual HRESULT Placeholder9() { return E_NOTIMPL; }
  virtual HRESULT SetCommandState(SHORT cookie, LONG id, LONG state) = 0;                      // 10
  virtual HRESULT Placeholder11() { return E_NOTIMPL; }
  virtual HRESULT Placeholder12() { return E_NOTIMPL; }
  virtual HRESULT Placeholder13() { return E_NOTIMPL; }
  virtual HRESULT Placeholder14() { return E_NOTIMPL; }
  virtual HRESULT Placeholder15() { return E_NOTIMPL; }
  virtual HRESULT Placeholder16() { return E_NOTIMPL; }
  virtual HRESULT Placeholder17() { return E_NOTIMPL; }
  virtual HRESULT Placeholder18() { return E_NOTIMPL; }
  // The host command that the Radar toggles by keyboard around a run: two texts (the caller frees
  // them) and five numbers; when the first two numbers are both non-zero the command is live.
  virtual HRESULT GetRadarToggleCommand(BSTR* /*text*/, BSTR* /*text2*/, LONG* /*a*/, LONG* /*b*/, LONG* /*c*/,
                                        LONG* /*d*/, LONG* /*e*/) {
    return E_NOTIMPL;
  }  // 19
};

struct IQuorvelFramework_Speech : IUnknown {
  virtual HRESULT CanSpeak(SHORT* flag, LONG reserved) = 0;
  // The text as it is to be spoken; the caller frees *spoken.
  virtual HRESULT PrepareText(BSTR text, BSTR* spoken, LONG mode) = 0;
  virtual HRESULT Speak(BSTR text, LONG a, LONG b) = 0;
};

// The host's map context menu while components add their items; every call carries the adding
// component's cookie, so item ids are the component's own. Slot 6 adds an item to the menu, slot 7 an
// item under a popup item (parent id); *position answers the item's place in the menu (may be null). Slot
// 4 closes a popup item after it was added; slot 3 attaches an object (kept with one reference) to an
// item, handed back to RunItem when that item is chosen; slots 9 and 12 give an item a bitmap or an icon
// (borrowed: the component keeps them).
struct IQuorvelFramework_HostService7 : IUnknown {
  virtual HRESULT AttachObject(SHORT /*cookie*/, LONG /*id*/, IUnknown* /*object*/) { return E_NOTIMPL; }  // 3
  virtual HRESULT EndPopup(SHORT /*cookie*/, LONG /*id*/) { return E_NOTIMPL; }                          // 4
  virtual HRESULT MenuServicePlaceholder5() { return E_NOTIMPL; }
  virtual HRESULT AddItem(SHORT /*cookie*/, BSTR /*text*/, LONG /*id*/, LONG* /*position*/) { return E_NOTIMPL; }  // 6
  virtual HRESULT AddSubItem(SHORT /*cookie*/, LONG /*parent*/, BSTR /*text*/, LONG /*id*/, LONG* /*position*/) {
    return E_NOTIMPL;
  }  // 7
  virtual HRESULT MenuServicePlaceholder8() { return E_NOTIMPL; }
  virtual HRESULT SetItemBitmap(SHORT /*cookie*/, LONG /*id*/, HBITMAP /*bitmap*/) { return E_NOTIMPL; }  // 9
  virtual HRESULT MenuServicePlaceholder10() { return E_NOTIMPL; }
  virtual HRESULT MenuServicePlaceholder11() { return E_NOTIMPL; }
  virtual HRESULT SetItemIcon(SHORT /*cookie*/, LONG /*id*/, HICON /*icon*/) { return E_NOTIMPL; }  // 12
};

// An object under a click of the map context menu: its type code (0x08860421 a MapTag, 0x110F0420 and
// 0x110F1420 a route's line) and its map-object id {id1, id2}.
inline constexpr IID IID_IQuorvelFramework_MapHitObject = {
    0x2B7E9C14, 0x6D03, 0x4A8F, {0xB2, 0x51, 0x9E, 0x0C, 0x37, 0xD4, 0x18, 0x6A}};
struct IQuorvelFramework_MapHitObject : IUnknown {
  virtual HRESULT GetTypeCode(LONG* type) = 0;           // 3
  virtual HRESULT GetObjectId(LONG* id1, LONG* id2) = 0;  // 4
};

struct IQuorvelFramework_InfoDisplay : IUnknown {
  virtual HRESULT Placeholder3() = 0;
  virtual HRESULT Placeholder4() = 0;
  virtual HRESULT ShowText(BSTR text, LONG reserved) = 0;
};

struct IQuorvelFramework_SearchHost : IUnknown {
  virtual HRESULT SearchHostPlaceholder3() { return E_NOTIMPL; }
  // The map magnification (0..31).
  virtual HRESULT GetMagnification(LONG* /*unused*/, LONG* /*magnification*/) { return E_NOTIMPL; }  // 4
};

struct IQuorvelFramework_RouteEditor : IUnknown {
  virtual HRESULT Placeholder3() = 0;
  virtual HRESULT Placeholder4() = 0;
  virtual HRESULT Placeholder5() = 0;
  virtual HRESULT Placeholder6() = 0;
  virtual HRESULT Placeholder7() = 0;
  virtual HRESULT Placeholder8() = 0;
  virtual HRESULT Placeholder9() = 0;
  virtual HRESULT Placeholder10() = 0;
  virtual HRESULT Placeholder11() = 0;
  virtual HRESULT Placeholder12() = 0;
  virtual HRESULT Placeholder13() = 0;
  virtual HRESULT Placeholder14() = 0;
  virtual HRESULT Placeholder15() = 0;
  virtual HRESULT Placeholder16() = 0;
  virtual HRESULT GetCurrentRouteId(LONG* routeId) = 0;
  virtual HRESULT Placeholder18() = 0;
  virtual HRESULT Placeholder19() = 0;
  virtual HRESULT Placeholder20() = 0;
  virtual HRESULT Placeholder21() = 0;
  virtual HRESULT Placeholder22() = 0;
  virtual HRESULT Placeholder23() = 0;
  virtual HRESULT Placeholder24() = 0;
  virtual HRESULT Placeholder25() = 0;
  virtual HRESULT Placeholder26() = 0;
  virtual HRESULT Placeholder27() = 0;
  virtual HRESULT Placeholder28() = 0;
  // Packed position (x, y) of the route's start or finish.
  virtual HRESULT SetStart(LONG routeId, LONG x, LONG y) = 0;
  virtual HRESULT SetFinish(LONG routeId, LONG x, LONG y) = 0;
  virtual HRESULT Placeholder31() = 0;
  virtual HRESULT Placeholder32() = 0;
  virtual HRESULT NameStart(LONG routeId, BSTR name) = 0;
  virtual HRESULT NameFinish(LONG routeId, BSTR name) = 0;
  virtual HRESULT Placeholder35() = 0;
  virtual HRESULT Placeholder36() = 0;
  virtual HRESULT Placeholder37() = 0;
  virtual HRESULT Placeholder38() = 0;
  // Recalculates the route when it is loaded.
  virtual HRESULT RecalculateRoute(LONG /*routeId*/) { return E_NOTIMPL; }  // 39
  virtual HRESULT Placeholder40() = 0;
  virtual HRESULT Placeholder41() = 0;
  virtual HRESULT Placeholder42() = 0;
  virtual HRESULT Placeholder43() = 0;
  virtual HRESULT Placeholder44() = 0;
  virtual HRESULT Placeholder45() = 0;
  virtual HRESULT Placeholder46() = 0;
  virtual HRESULT Placeholder47() = 0;
  virtual HRESULT Placeholder48() = 0;
  virtual HRESULT Placeholder49() = 0;
  virtual HRESULT Placeholder50() = 0;
  virtual HRESULT Placeholder51() = 0;
  // Inserts a stop: (route id, 1, -1, x, y, kind 1 or 2, name, 0).
  virtual HRESULT InsertStop(LONG routeId, LONG a, LONG position, LONG x, LONG y, LONG kind, BSTR name, LONG b) = 0;
  virtual HRESULT Placeholder53() { return E_NOTIMPL; }
  virtual HRESULT Placeholder54() { return E_NOTIMPL; }
  virtual HRESULT Placeholder55() { return E_NOTIMPL; }
  virtual HRESULT Placeholder56() { return E_NOTIMPL; }
  virtual HRESULT Placeholder57() { return E_NOTIMPL; }
  virtual HRESULT Placeholder58() { return E_NOTIMPL; }
  virtual HRESULT Placeholder59() { return E_NOTIMPL; }
  virtual HRESULT Placeholder60() { return E_NOTIMPL; }
  virtual HRESULT Placeholder61() { return E_NOTIMPL; }
  virtual HRESULT Placeholder62() { return E_NOTIMPL; }
  virtual HRESULT Placeholder63() { return E_NOTIMPL; }
  virtual HRESULT Placeholder64() { return E_NOTIMPL; }
  virtual HRESULT Placeholder65() { return E_NOTIMPL; }
  virtual HRESULT Placeholder66() { return E_NOTIMPL; }
  virtual HRESULT Placeholder67() { return E_NOTIMPL; }
  virtual HRESULT Placeholder68() { return E_NOTIMPL; }
  virtual HRESULT Placeholder69() { return E_NOTIMPL; }
  virtual HRESULT Placeholder70() { return E_NOTIMPL; }
  // Route-editing settings; setting 1 is "recalculate after each edit". *exists 1 or 0.
  virtual HRESULT HasEditSetting(LONG /*setting*/, LONG* /*exists*/) { return E_NOTIMPL; }     // 71
  virtual HRESULT SetEditSetting(LONG /*setting*/, LONG /*value*/) { return E_NOTIMPL; }       // 72
  virtual HRESULT GetEditSetting(LONG /*setting*/, LONG* /*value*/) { return E_NOTIMPL; }      // 73
};

struct IQuorvelFramework_ActiveRoute : IUnknown {
  // The route selection: a route id, 0 none, -1 as the Radar sets it.
  virtual HRESULT SetSelection(LONG selection) = 0;
  virtual HRESULT GetSelection(LONG* selection) = 0;
  virtual HRESULT Apply() = 0;
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  // *calculated 1 when the route is calculated, else 0.
  virtual HRESULT IsRouteCalculated(LONG /*routeId*/, LONG* /*calculated*/) { return E_NOTIMPL; }  // 7
};

struct IQuorvelFramework_Timer : IUnknown {
  // A repeating timer every ms calling the sink's IQuorvelFramework_TimerSink; *id non-zero, unique.
  virtual HRESULT SetTimer(LONG ms, IUnknown* sink, SHORT* id) = 0;
  virtual HRESULT KillTimer(SHORT id) = 0;
};

// Route tracking: the host's followed route (a polyline of packed points) for route-aware panning.
// Slots no module uses yet answer E_NOTIMPL.
struct IQuorvelFramework_HostService20 : IUnknown {
  // *has 1 when the followed route has at least two shape points.
  virtual HRESULT HasFollowedShape(LONG* /*has*/) { return E_NOTIMPL; }  // 3
  // The segment a of the shape behind `handle` (TrackRoute slot 8) nearest to (x, y); *b 0.
  virtual HRESULT NearestShapeSegment(LONG /*handle*/, LONG /*x*/, LONG /*y*/, LONG /*zero1*/, LONG /*zero2*/,
                                      LONG* /*a*/, LONG* /*b*/) {
    return E_NOTIMPL;
  }  // 4
  virtual HRESULT Placeholder5() { return E_NOTIMPL; }
  // The point of the route nearest to (x, y) (geoDistanceToLine); E_INVALIDARG for another route id.
  virtual HRESULT NearestRoutePoint(LONG /*routeId*/, LONG /*x*/, LONG /*y*/, QvMapPoint* /*nearest*/) {
    return E_NOTIMPL;
  }  // 6
  virtual HRESULT Placeholder7() { return E_NOTIMPL; }
  // The point of segment a (of the shape behind `handle`) nearest to (x, y).
  virtual HRESULT NearestPointOnSegment(LONG /*handle*/, LONG /*a*/, LONG /*b*/, LONG /*x*/, LONG /*y*/,
                                        QvMapPoint* /*point*/) {
    return E_NOTIMPL;
  }  // 8
};

struct IQuorvelFramework_TrackRoute : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }
  // The id of the route being followed, -1 when none is.
  virtual HRESULT GetTrackedRoute(LONG* /*routeId*/) { return E_NOTIMPL; }  // 4
  // The route's segment nearest to (x, y): *a its index (segment k joins points k and k + 1), *b 0;
  // `buffer` is the caller's 30-word work area.
  virtual HRESULT FindRouteSegment(LONG /*routeId*/, LONG /*x*/, LONG /*y*/, LONG /*one*/, LONG* /*buffer*/,
                                   LONG* /*a*/, LONG* /*b*/) {
    return E_NOTIMPL;
  }  // 5
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  virtual HRESULT Placeholder7() { return E_NOTIMPL; }
  // A handle of the route's shape in the host's route list (for HostService20 slots 4 and 8); fails for a
  // route without a shape.
  virtual HRESULT GetRouteShapeHandle(LONG /*routeId*/, LONG* /*handle*/) { return E_NOTIMPL; }  // 8
};

struct IQuorvelFramework_TrackRoute2 : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }
  virtual HRESULT Placeholder4() { return E_NOTIMPL; }
  virtual HRESULT Placeholder5() { return E_NOTIMPL; }
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  // Whether the route is being followed: *following 1 or 0.
  virtual HRESULT IsRouteFollowed(LONG /*routeId*/, LONG* /*following*/, LONG /*zero*/) { return E_NOTIMPL; }  // 7
};

struct IQuorvelFramework_TrackRoute3 : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }
  virtual HRESULT Placeholder4() { return E_NOTIMPL; }
  virtual HRESULT Placeholder5() { return E_NOTIMPL; }
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  virtual HRESULT Placeholder7() { return E_NOTIMPL; }
  virtual HRESULT Placeholder8() { return E_NOTIMPL; }
  virtual HRESULT Placeholder9() { return E_NOTIMPL; }
  virtual HRESULT Placeholder10() { return E_NOTIMPL; }
  virtual HRESULT Placeholder11() { return E_NOTIMPL; }
  virtual HRESULT Placeholder12() { return E_NOTIMPL; }
  virtual HRESULT Placeholder13() { return E_NOTIMPL; }
  virtual HRESULT Placeholder14() { return E_NOTIMPL; }
  virtual HRESULT Placeholder15() { return E_NOTIMPL; }
  virtual HRESULT Placeholder16() { return E_NOTIMPL; }
  // The route point ahead on segment a (b as FindRouteSegment answered it): the segment's far end.
  virtual HRESULT GetSegmentEnd(LONG /*a*/, LONG /*b*/, LONG /*zero*/, QvMapPoint* /*point*/) { return E_NOTIMPL; }  // 17
};

struct IQuorvelFramework_ComponentManager : IUnknown {
  virtual HRESULT Placeholder3() = 0;
  virtual HRESULT Placeholder4() = 0;
  virtual HRESULT Placeholder5() = 0;
  virtual HRESULT Placeholder6() = 0;
  virtual HRESULT Placeholder7() = 0;
  virtual HRESULT Placeholder8() = 0;
  // The loaded component whose ProgID matches (versioned or not, any case); one reference.
  virtual HRESULT GetComponentByProgID(BSTR progId, IUnknown** component) = 0;
};

struct IQuorvelFramework_ComponentList : IUnknown {
  virtual HRESULT GetCount(SHORT* count) = 0;
  virtual HRESULT GetItem(SHORT index, IUnknown** component, SHORT* cookie) = 0;
  virtual HRESULT GetComponent(SHORT cookie, IUnknown** component) = 0;
};

struct IQuorvelFramework_Appearance : IUnknown {
  // id 1-10 (kAppearance...); another id: E_INVALIDARG, *value untouched; null value: E_POINTER.
  virtual HRESULT GetValue(LONG id, LONG* value) = 0;
};

struct IQuorvelFramework_Focus : IUnknown {
  // direction -1 backward, 0 forward; mode -1 Ctrl+Tab, 0 leaving the control.
  virtual HRESULT MoveFocus(SHORT direction, SHORT mode, SHORT componentCookie, SHORT windowCookie) = 0;
};

struct IQuorvelFramework_WindowManager : IUnknown {
  virtual HRESULT Placeholder3() = 0;
  virtual HRESULT Placeholder4() = 0;
  virtual HRESULT Placeholder5() = 0;
  virtual HRESULT Placeholder6() = 0;
  virtual HRESULT Placeholder7() = 0;
  virtual HRESULT Placeholder8() = 0;
  // Brings the page of the window with this cookie up.
  virtual HRESULT BringPageUp(SHORT windowCookie) = 0;
};

struct IQuorvelFramework_DataDriver : IUnknown {
  // Serves this driver (not owned; kept until the next call or the wrapper's end); null detaches it.
  virtual HRESULT SetDriver(QuorvelDataDriverProtocol* driver) = 0;
  // The wrapper's parameter set (owned by the wrapper).
  virtual HRESULT GetParameterSet(ParameterSet** set) = 0;
  // The served driver's name (empty when none is served); the caller frees *name.
  virtual HRESULT GetName(BSTR* name) = 0;
};

struct IQuorvelFramework_DataDriverSink2 : IUnknown {};  // known by its IID only: nothing fires it

struct IQuorvelFramework_ProductInfo : IUnknown {
  virtual HRESULT Placeholder3() = 0;
  virtual HRESULT Placeholder4() = 0;
  virtual HRESULT Placeholder5() = 0;
  virtual HRESULT Placeholder6() = 0;
  virtual HRESULT Placeholder7() = 0;
  virtual HRESULT Placeholder8() = 0;
  virtual HRESULT Placeholder9() = 0;
  virtual HRESULT Placeholder10() = 0;
  virtual HRESULT Placeholder11() = 0;
  virtual HRESULT Placeholder12() = 0;
  virtual HRESULT Placeholder13() = 0;
  virtual HRESULT Placeholder14() = 0;
  // which 1: the product code ("" when none); the caller frees the BSTR.
  virtual HRESULT GetProductText(LONG which, BSTR* text) = 0;
};

struct IQuorvelFramework_StatusText : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }
  virtual HRESULT SetText(SHORT cookie, BSTR text) = 0;                                        // 4
  // A component's message for the user, shown on the status line.
  virtual HRESULT ShowMessageText(SHORT /*cookie*/, BSTR /*text*/) { return E_NOTIMPL; }       // 5
};

// kind 2 before a file dialog, 1 after it; *window the host's top window.
struct IQuorvelFramework_FileDialog : IUnknown {
  virtual HRESULT DialogOwner(LONG kind, HWND* window) = 0;                                    // 3
};

struct IQuorvelFramework_HostService19 : IUnknown {
  // A host window: which 6 is the host's top window.
  virtual HRESULT GetHostWindow(HWND* /*window*/, LONG /*which*/) { return E_NOTIMPL; }  // 3
};

struct IQuorvelFramework_PlaceSearch : IUnknown {
  virtual HRESULT PlaceSearchPlaceholder3() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder4() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder5() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder6() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder7() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder8() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder9() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder10() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder11() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder12() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder13() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder14() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder15() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder16() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder17() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder18() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder19() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder20() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder21() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder22() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder23() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder24() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder25() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder26() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder27() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder28() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder29() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder30() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder31() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder32() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder33() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder34() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder35() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder36() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder37() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder38() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder39() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder40() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder41() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder42() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder43() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder44() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder45() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder46() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder47() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder48() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder49() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder50() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder51() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder52() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder53() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder54() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder55() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder56() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder57() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder58() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder59() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder60() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder61() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder62() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder63() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder64() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder65() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder66() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder67() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder68() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder69() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder70() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder71() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder72() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder73() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder74() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder75() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder76() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder77() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder78() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder79() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder80() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder81() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder82() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder83() { return E_NOTIMPL; }
  // The search polygon: a corner added; cleared.
  virtual HRESULT AddPolygonPoint(LONG /*x*/, LONG /*y*/) { return E_NOTIMPL; }  // 84
  virtual HRESULT PlaceSearchPlaceholder85() { return E_NOTIMPL; }
  virtual HRESULT PlaceSearchPlaceholder86() { return E_NOTIMPL; }
  virtual HRESULT ClearPolygon() { return E_NOTIMPL; }  // 87
};

struct IQuorvelFramework_MapWindow : IUnknown {};  // methods come with the module that uses them

// The host's item set class (QuorvelFrameworkItemSet), created in process for IQuorvelFramework_ItemSet:
// a list of result items the host's result service takes as a result set.
inline constexpr CLSID CLSID_QuorvelFrameworkItemSet = {0xFE58E108, 0x4424, 0x4BA4, {0x8D, 0x9C, 0x36, 0xF0, 0x1C, 0x43, 0x4B, 0xF1}};
struct IQuorvelFramework_ItemSet : IUnknown {
  // One result item added (the set takes a reference); null: E_POINTER.
  virtual HRESULT AddItem(IUnknown* /*item*/) { return E_NOTIMPL; }  // 3
  virtual HRESULT ItemSetPlaceholder4() { return E_NOTIMPL; }
  virtual HRESULT ItemSetPlaceholder5() { return E_NOTIMPL; }
  virtual HRESULT ItemSetPlaceholder6() { return E_NOTIMPL; }
  virtual HRESULT ItemSetPlaceholder7() { return E_NOTIMPL; }
  virtual HRESULT ItemSetPlaceholder8() { return E_NOTIMPL; }
  virtual HRESULT ItemSetPlaceholder9() { return E_NOTIMPL; }
  virtual HRESULT ItemSetPlaceholder10() { return E_NOTIMPL; }
  virtual HRESULT ItemSetPlaceholder11() { return E_NOTIMPL; }
  virtual HRESULT ItemSetPlaceholder12() { return E_NOTIMPL; }
  virtual HRESULT ItemSetPlaceholder13() { return E_NOTIMPL; }
  // "sort field,...": the field the set is sorted by first.
  virtual HRESULT GetFieldOrder(BSTR* /*order*/) { return E_NOTIMPL; }  // 14
};

// A host-made list of packed points with a feature code (class QuorvelFrameworkPointCollection); a
// component hands it to the host like a result item (a record with the points and the code as its type).
struct IQuorvelFramework_PointCollection : IUnknown {
  virtual HRESULT AddPoint(LONG /*x*/, LONG /*y*/) { return E_NOTIMPL; }  // 3
  virtual HRESULT SetFeatureCode(LONG /*code*/) { return E_NOTIMPL; }     // 4
};

struct IQuorvelFramework_ItemList : IUnknown {
  // Shows the list modally; the rows are read through the sink.
  virtual HRESULT Show(BSTR /*title*/, BSTR /*prompt*/, LONG /*style*/, IQuorvelFramework_ItemListSink* /*items*/,
                       LONG* /*answer*/) { return E_NOTIMPL; }  // 3
  virtual HRESULT GetSelectedCount(LONG* /*count*/) { return E_NOTIMPL; }  // 4
  virtual HRESULT GetSelectedRow(LONG /*index*/, LONG* /*row*/) { return E_NOTIMPL; }  // 5
  virtual HRESULT Close() { return E_NOTIMPL; }  // 6
};

struct IQuorvelFramework_ControlSite : IUnknown {
  virtual HRESULT ComponentEvent(LONG cookie, LONG value) = 0;
};

// Folder tokens ("?ProductData.RoutingConnectivity", ...) to paths: kFolderResolved (0x00040009) and the
// path for a known token, kFolderUnknown (0x00040008) and a null path for an unknown one.
struct IQuorvelFramework_FolderService : IUnknown {
  virtual HRESULT ResolveToken(BSTR token, BSTR* path) = 0;                      // 3
};
inline constexpr HRESULT kFolderResolved = 0x00040009;
inline constexpr HRESULT kFolderUnknown = 0x00040008;

// A folder spec to a path: a string (a "?" token or a path) or a 32-bit folder id.
struct IQuorvelFramework_Folders : IUnknown {
  virtual HRESULT GetFolder(VARIANT spec, BSTR* path) = 0;                       // 3
};

// Progress of a route calculation; *cancel -1 (65535) stops it.
struct IQuorvelFramework_RouteProgressSink : IUnknown {
  virtual HRESULT Progress(LONG percent, SHORT* cancel) = 0;                     // 3
};

struct IQuorvelFramework_BusySink : IUnknown {
  virtual HRESULT BusyBegin(LONG value) = 0;                                     // 3
  virtual HRESULT BusyEnd(LONG value) = 0;                                       // 4
};

// The object IQuorvelFramework_HostService10::GetPlaceAt hands out (a project interface: the host's
// own has no published name).
inline constexpr IID IID_IQuorvelFramework_PlaceObject = {0x5B0E3A52, 0x7C41, 0x4D2E, {0x9A, 0x11, 0x3E, 0x62, 0xC8, 0x0F, 0x47, 0xB5}};
inline constexpr IID IID_IQuorvelFramework_PlaceRegion = {0x39299AB3, 0x7969, 0x4D87, {0xB0, 0x48, 0xCA, 0xC2, 0xFE, 0x80, 0x2D, 0xC5}};
struct IQuorvelFramework_PlaceObject : IUnknown {
  virtual HRESULT Placeholder3() = 0;
  virtual HRESULT Placeholder4() = 0;
  virtual HRESULT Placeholder5() = 0;
  virtual HRESULT Placeholder6() = 0;
  virtual HRESULT GetKind(LONG* kind) = 0;  // 1: a named place
  virtual HRESULT GetName(LONG which, BSTR* name) = 0;
  virtual HRESULT PlacePlaceholder9() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder10() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder11() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder12() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder13() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder14() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder15() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder16() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder17() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder18() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder19() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder20() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder21() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder22() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder23() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder24() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder25() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder26() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder27() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder28() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder29() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder30() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder31() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder32() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder33() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder34() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder35() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder36() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder37() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder38() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder39() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder40() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder41() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder42() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder43() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder44() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder45() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder46() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder47() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder48() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder49() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder50() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder51() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder52() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder53() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder54() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder55() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder56() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder57() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder58() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder59() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder60() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder61() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder62() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder63() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder64() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder65() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder66() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder67() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder68() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder69() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder70() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder71() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder72() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder73() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder74() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder75() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder76() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder77() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder78() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder79() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder80() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder81() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder82() { return E_NOTIMPL; }
  // The place's phone number, empty when the host has none.
  virtual HRESULT GetPhone(BSTR* /*phone*/) { return E_NOTIMPL; }  // 83
  virtual HRESULT PlacePlaceholder84() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder85() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder86() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder87() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder88() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder89() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder90() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder91() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder92() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder93() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder94() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder95() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder96() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder97() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder98() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder99() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder100() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder101() { return E_NOTIMPL; }
  virtual HRESULT PlacePlaceholder102() { return E_NOTIMPL; }
  // The region the place lies in (IQuorvelFramework_PlaceRegion, one reference).
  virtual HRESULT GetRegion(IUnknown** /*region*/) { return E_NOTIMPL; }  // 103
};

// The region object of a place (slot 103 above).
struct IQuorvelFramework_PlaceRegion : IUnknown {
  virtual HRESULT RegionPlaceholder3() { return E_NOTIMPL; }
  virtual HRESULT RegionPlaceholder4() { return E_NOTIMPL; }
  virtual HRESULT RegionPlaceholder5() { return E_NOTIMPL; }
  virtual HRESULT RegionPlaceholder6() { return E_NOTIMPL; }
  virtual HRESULT RegionPlaceholder7() { return E_NOTIMPL; }
  virtual HRESULT RegionPlaceholder8() { return E_NOTIMPL; }
  virtual HRESULT RegionPlaceholder9() { return E_NOTIMPL; }
  virtual HRESULT RegionPlaceholder10() { return E_NOTIMPL; }
  virtual HRESULT RegionPlaceholder11() { return E_NOTIMPL; }
  virtual HRESULT RegionPlaceholder12() { return E_NOTIMPL; }
  virtual HRESULT RegionPlaceholder13() { return E_NOTIMPL; }
  virtual HRESULT GetRegionName(BSTR* /*name*/) { return E_NOTIMPL; }  // 14
};

// ---- The host's search objects (project interfaces: the host's own have no published names) ----

inline constexpr IID IID_IQuorvelFramework_PlaceQuery = {0x15B9E63D, 0x9234, 0x44B8, {0xA1, 0xA5, 0x3E, 0xB0, 0x5D, 0x1B, 0x7D, 0x8B}};
inline constexpr IID IID_IQuorvelFramework_ResultSet = {0x6408B946, 0xDA96, 0x4761, {0x8B, 0xD8, 0x7D, 0x89, 0xD9, 0xDC, 0xAC, 0x41}};
inline constexpr IID IID_IQuorvelFramework_ResultItem = {0xBD47C7E4, 0xDD69, 0x4C52, {0xAC, 0x83, 0x4E, 0x4F, 0xC2, 0x56, 0x71, 0x61}};
inline constexpr IID IID_IQuorvelFramework_PlaceCursor = {0xE3BF61DD, 0x5463, 0x4B35, {0x9D, 0xA9, 0x04, 0x39, 0x3A, 0x12, 0x2E, 0xD3}};

// The place query object of the place parser (it also answers IQuorvelFramework_PlaceSearch).
struct IQuorvelFramework_PlaceQuery : IUnknown {
  virtual HRESULT QueryPlaceholder3() { return E_NOTIMPL; }
  // One ZIP Code added to the area; the area forgotten.
  virtual HRESULT AddZip(BSTR /*zip*/) { return E_NOTIMPL; }  // 4
  virtual HRESULT QueryPlaceholder5() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder6() { return E_NOTIMPL; }
  virtual HRESULT ClearArea() { return E_NOTIMPL; }  // 7
  virtual HRESULT GetCountry(BSTR* /*country*/) { return E_NOTIMPL; }  // 8
  virtual HRESULT QueryPlaceholder9() { return E_NOTIMPL; }
  virtual HRESULT GetSecondRegion(BSTR* /*region*/) { return E_NOTIMPL; }  // 10
  // An empty text clears the region.
  virtual HRESULT SetAdminRegion(BSTR /*region*/) { return E_NOTIMPL; }  // 11
  virtual HRESULT QueryPlaceholder12() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder13() { return E_NOTIMPL; }
  virtual HRESULT GetRegion(BSTR* /*region*/) { return E_NOTIMPL; }  // 14
  virtual HRESULT SetSecondRegion(BSTR /*region*/) { return E_NOTIMPL; }  // 15
  virtual HRESULT QueryPlaceholder16() { return E_NOTIMPL; }
  virtual HRESULT SetFirstIndex(LONG /*index*/) { return E_NOTIMPL; }  // 17
  virtual HRESULT QueryPlaceholder18() { return E_NOTIMPL; }
  virtual HRESULT SetPageSize(LONG /*size*/) { return E_NOTIMPL; }  // 19
  virtual HRESULT QueryPlaceholder20() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder21() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder22() { return E_NOTIMPL; }
  virtual HRESULT SetForwardDepth(LONG /*depth*/) { return E_NOTIMPL; }  // 23
  virtual HRESULT QueryPlaceholder24() { return E_NOTIMPL; }
  virtual HRESULT SetBackwardDepth(LONG /*depth*/) { return E_NOTIMPL; }  // 25
  virtual HRESULT QueryPlaceholder26() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder27() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder28() { return E_NOTIMPL; }
  // {0, 0, 0, 0}: no search area.
  virtual HRESULT SetSearchRect(QvMapRect /*rect*/) { return E_NOTIMPL; }  // 29
  virtual HRESULT GetRadius(double* /*radiusKm*/) { return E_NOTIMPL; }  // 30
  virtual HRESULT SetRadius(double /*radiusKm*/) { return E_NOTIMPL; }  // 31
  virtual HRESULT QueryPlaceholder32() { return E_NOTIMPL; }
  virtual HRESULT SetMagnification(LONG /*magnification*/) { return E_NOTIMPL; }  // 33
  virtual HRESULT QueryPlaceholder34() { return E_NOTIMPL; }
  virtual HRESULT SetMinScore(LONG /*score*/) { return E_NOTIMPL; }  // 35
  virtual HRESULT QueryPlaceholder36() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder37() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder38() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder39() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder40() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder41() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder42() { return E_NOTIMPL; }
  virtual HRESULT SetMaxZipsNotify(LONG /*count*/) { return E_NOTIMPL; }  // 43
  virtual HRESULT QueryPlaceholder44() { return E_NOTIMPL; }
  virtual HRESULT SetLevel(LONG /*level*/) { return E_NOTIMPL; }  // 45
  virtual HRESULT QueryPlaceholder46() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder47() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder48() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder49() { return E_NOTIMPL; }
  virtual HRESULT SetMaxResults(LONG /*count*/) { return E_NOTIMPL; }  // 50
  virtual HRESULT QueryPlaceholder51() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder52() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder53() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder54() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder55() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder56() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder57() { return E_NOTIMPL; }
  virtual HRESULT SetRouteShape(LONG /*count*/, const QvMapPoint* /*points*/) { return E_NOTIMPL; }  // 58
  virtual HRESULT QueryPlaceholder59() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder60() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder61() { return E_NOTIMPL; }
  virtual HRESULT SetRequestFlags(LONG /*flags*/) { return E_NOTIMPL; }  // 62
  virtual HRESULT QueryPlaceholder63() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder64() { return E_NOTIMPL; }
  // The keywords the parser kept.
  virtual HRESULT GetKeywords(BSTR* /*keywords*/) { return E_NOTIMPL; }  // 65
  virtual HRESULT QueryPlaceholder66() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder67() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder68() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder69() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder70() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder71() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder72() { return E_NOTIMPL; }
  virtual HRESULT QueryPlaceholder73() { return E_NOTIMPL; }
  virtual HRESULT SetRouteId(LONG /*routeId*/) { return E_NOTIMPL; }  // 74
  // Categories the keywords matched: kind 0 general categories, 1 headings.
  virtual HRESULT GetCategoryCount(LONG /*kind*/, LONG* /*count*/) { return E_NOTIMPL; }  // 75
  virtual HRESULT GetCategoryCode(LONG /*kind*/, LONG /*index*/, LONG* /*code*/) { return E_NOTIMPL; }  // 76
  // The category selection: begun, one code added, ended.
  virtual HRESULT BeginCategories(LONG /*kind*/) { return E_NOTIMPL; }  // 77
  virtual HRESULT AddCategory(LONG /*kind*/, LONG /*code*/, LONG /*zero*/) { return E_NOTIMPL; }  // 78
  virtual HRESULT EndCategories(LONG /*kind*/) { return E_NOTIMPL; }  // 79
};

// A result set (it also answers IQuorvelFramework_ItemSet).
struct IQuorvelFramework_ResultSet : IUnknown {
  virtual HRESULT GetCount(LONG* /*count*/) { return E_NOTIMPL; }  // 3
  virtual HRESULT ResultSetPlaceholder4() { return E_NOTIMPL; }
  virtual HRESULT ResultSetPlaceholder5() { return E_NOTIMPL; }
  // One reference on *item (IQuorvelFramework_ResultItem).
  virtual HRESULT GetItem(LONG /*index*/, IUnknown** /*item*/) { return E_NOTIMPL; }  // 6
  virtual HRESULT ResultSetPlaceholder7() { return E_NOTIMPL; }
  // A stable sort of the items by a result field's text (fields 2 and 3, latitude and longitude, by
  // value): direction 0 ascending, non-zero descending; blank order 1 puts empty texts first, any other
  // value last. The field becomes the first of the set's field order.
  virtual HRESULT Sort(LONG /*field*/, BYTE /*direction*/, LONG /*blankOrder*/) { return E_NOTIMPL; }  // 8
};

// One result of a result set.
struct IQuorvelFramework_ResultItem : IUnknown {
  // The result's country code (two letters) and its region code within the country (empty for a whole
  // country); the find control joins them into the region key of its magnification maps.
  virtual HRESULT GetCountryCode(BSTR* /*code*/) { return E_NOTIMPL; }  // 3
  virtual HRESULT GetRegionCode(BSTR* /*code*/) { return E_NOTIMPL; }  // 4
  // A text of the result by index: 0 its name, 1 its detail text.
  virtual HRESULT GetText(LONG /*index*/, BSTR* /*text*/) { return E_NOTIMPL; }  // 5
  virtual HRESULT ResultItemPlaceholder6() { return E_NOTIMPL; }
  virtual HRESULT GetZipCount(LONG* /*count*/) { return E_NOTIMPL; }  // 7
  virtual HRESULT GetZip(LONG /*index*/, BSTR* /*zip*/) { return E_NOTIMPL; }  // 8
  // The record description the map highlights read. The country code and the subdivision code ("" when
  // none).
  virtual HRESULT GetRegionCodes(BSTR* /*country*/, BSTR* /*subdivision*/) { return E_NOTIMPL; }  // 9
  // The feature type code of the record (0x08813061 a ZIP Code area, ...).
  virtual HRESULT GetTypeCode(LONG* /*type*/) { return E_NOTIMPL; }  // 10
  // The record's point lists: list 0 its shape, list 1 a second point list (count 0: none).
  virtual HRESULT GetShapeCount(LONG /*list*/, LONG* /*count*/) { return E_NOTIMPL; }  // 11
  virtual HRESULT GetShapePoint(LONG /*list*/, LONG /*index*/, QvMapPoint* /*point*/) { return E_NOTIMPL; }  // 12
  // The record's own icon file ("" for the category's).
  virtual HRESULT GetIconFileName(BSTR* /*name*/) { return E_NOTIMPL; }  // 13
  // Non-zero when the record has a map position.
  virtual HRESULT HasPosition(SHORT* /*has*/) { return E_NOTIMPL; }  // 14
  // The texts and the number that key the record's area parts (which: 0 first text, 1 second text).
  virtual HRESULT GetKeyText(LONG /*which*/, BSTR* /*text*/) { return E_NOTIMPL; }  // 15
  virtual HRESULT GetKeyNumber(LONG* /*number*/) { return E_NOTIMPL; }  // 16
  virtual HRESULT ResultItemPlaceholder17() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder18() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder19() { return E_NOTIMPL; }
  virtual HRESULT GetRect(QvMapRect* /*rect*/) { return E_NOTIMPL; }  // 20
  virtual HRESULT ResultItemPlaceholder21() { return E_NOTIMPL; }
  // The display rectangle: a point result's degenerate rectangle at its point.
  virtual HRESULT GetDisplayRect(QvMapRect* /*rect*/) { return E_NOTIMPL; }  // 22
  virtual HRESULT ResultItemPlaceholder23() { return E_NOTIMPL; }
  virtual HRESULT GetPoint(QvMapPoint* /*point*/) { return E_NOTIMPL; }  // 24
  virtual HRESULT ResultItemPlaceholder25() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder26() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder27() { return E_NOTIMPL; }
  // The feature code of the result's type.
  virtual HRESULT GetFeatureCode(LONG* /*code*/) { return E_NOTIMPL; }  // 28
  virtual HRESULT ResultItemPlaceholder29() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder30() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder31() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder32() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder33() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder34() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder35() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder36() { return E_NOTIMPL; }
  virtual HRESULT GetResultType(LONG* /*type*/) { return E_NOTIMPL; }  // 37
  virtual HRESULT ResultItemPlaceholder38() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder39() { return E_NOTIMPL; }
  // The type's preferred magnification (-1: none).
  virtual HRESULT GetPreferredMagnification(LONG* /*magnification*/) { return E_NOTIMPL; }  // 40
  virtual HRESULT ResultItemPlaceholder41() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder42() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder43() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder44() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder45() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder46() { return E_NOTIMPL; }
  // Kind: 0 unknown, 1 a place with a point, 2 an area or region, 3 a street or line.
  virtual HRESULT GetKind(LONG* /*kind*/) { return E_NOTIMPL; }  // 47
  virtual HRESULT ResultItemPlaceholder48() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder49() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder50() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder51() { return E_NOTIMPL; }
  // The first-choice rectangle: a place's area, else an invalid rectangle.
  virtual HRESULT GetFirstChoiceRect(QvMapRect* /*rect*/) { return E_NOTIMPL; }  // 52
  virtual HRESULT ResultItemPlaceholder53() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder54() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder55() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder56() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder57() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder58() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder59() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder60() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder61() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder62() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder63() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder64() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder65() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder66() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder67() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder68() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder69() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder70() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder71() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder72() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder73() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder74() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder75() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder76() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder77() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder78() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder79() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder80() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder81() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder82() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder83() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder84() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder85() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder86() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder87() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder88() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder89() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder90() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder91() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder92() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder93() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder94() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder95() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder96() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder97() { return E_NOTIMPL; }
  virtual HRESULT ResultItemPlaceholder98() { return E_NOTIMPL; }
  // An information text (empty when none).
  virtual HRESULT GetInfoText(BSTR* /*text*/) { return E_NOTIMPL; }  // 99
};

// A place cursor: the host's paging state of a place-name result list; opaque to the components.
struct IQuorvelFramework_PlaceCursor : IUnknown {};

// Same methods as IQuorvelFramework_ComponentSink: one struct answers both IIDs.
using IQuorvelFramework_ComponentSink2 = IQuorvelFramework_ComponentSink;

// Same methods as IQuorvelFramework_ComponentSink: one struct answers both IIDs.
using IQuorvelFramework_ComponentSink3 = IQuorvelFramework_ComponentSink;

// Same methods as IQuorvelFramework_SettingsRootSink: one struct answers both IIDs.
using IQuorvelFramework_SettingsRootSink2 = IQuorvelFramework_SettingsRootSink;

// Appearance value ids (IQuorvelFramework_Appearance::GetValue).
inline constexpr LONG kAppearanceNormalFont = 1;
inline constexpr LONG kAppearanceBoldFont = 2;
inline constexpr LONG kAppearanceFieldBrush = 3;
inline constexpr LONG kAppearancePanelBrush = 4;
inline constexpr LONG kAppearanceFieldBackground = 5;
inline constexpr LONG kAppearancePanelBackground = 6;
inline constexpr LONG kAppearanceListBackground = 7;
inline constexpr LONG kAppearanceValue8 = 8;
inline constexpr LONG kAppearanceTextColour = 9;
inline constexpr LONG kAppearanceValue10 = 10;

// ControlProviderSink::ControlEvent events.
inline constexpr LONG kControlEventClose = 2;
inline constexpr LONG kControlEventSaveState = 4;

// ---- Host interfaces of the GPS component that the host's tables lack (GUIDs assigned by this
// project) ----

inline constexpr IID IID_IQuorvelFramework_GpsHostSink = {0x62E2F4EE, 0x53B8, 0x43F7, {0xAE, 0xBE, 0xA3, 0xA4, 0x66, 0x6C, 0x95, 0x1E}};
inline constexpr IID IID_IQuorvelFramework_CommandMenuSink = {0x20B32715, 0x5927, 0x4981, {0x92, 0x94, 0x68, 0x34, 0x23, 0x46, 0xCD, 0xCD}};
inline constexpr IID IID_IQuorvelFramework_GpsRouteSink = {0xBDB26835, 0xE08C, 0x430D, {0x8E, 0x64, 0x08, 0x26, 0xCE, 0x07, 0x18, 0x6B}};
inline constexpr IID IID_IQuorvelFramework_SuspendSink = {0xD7236E0B, 0x3CBD, 0x4F4C, {0x9E, 0xC7, 0x96, 0x34, 0xF2, 0xD1, 0x5D, 0x0D}};
inline constexpr IID IID_IQuorvelFramework_StubSinkA = {0x0794B2F5, 0x434F, 0x4B85, {0xAD, 0xCE, 0x9E, 0x14, 0xB2, 0x0C, 0x55, 0x5E}};
inline constexpr IID IID_IQuorvelFramework_StubSinkB = {0xFD2CB5F3, 0x1B19, 0x4D4E, {0x84, 0xBF, 0xCE, 0x78, 0xEA, 0x83, 0x18, 0x87}};
inline constexpr IID IID_IQuorvelFramework_StubSinkC = {0x1B8D56C7, 0x1F74, 0x4DBC, {0x90, 0x8A, 0x5B, 0x81, 0xD2, 0x71, 0xA1, 0xCA}};
inline constexpr IID IID_IQuorvelFramework_MapPane = {0x2AC8916E, 0xECC3, 0x4FD5, {0xA2, 0x61, 0x82, 0x67, 0xD3, 0xF9, 0xF4, 0x02}};
inline constexpr IID IID_IQuorvelFramework_MapPaneSet = {0xC42710FA, 0x832F, 0x4BD0, {0x8E, 0x3F, 0xAD, 0xFE, 0xD8, 0xFD, 0x2D, 0x07}};
inline constexpr IID IID_IQuorvelFramework_MapPane5 = {0xC570799C, 0x80C1, 0x49D2, {0x84, 0xF3, 0xFD, 0x51, 0x02, 0x62, 0x2D, 0xC3}};
inline constexpr IID IID_IQuorvelFramework_GpsEventSink = {0xC4CF8FCD, 0xE230, 0x484F, {0xA0, 0x20, 0x03, 0xCF, 0x76, 0xB2, 0x0E, 0x29}};

inline constexpr IID IID_IQuorvelFramework_KeyCommandHost = {0x9A4E17C2, 0x5B3D, 0x4E61, {0xB0, 0x7A, 0x2C, 0x83, 0xD1, 0x46, 0xF5, 0x19}};
inline constexpr IID IID_IQuorvelFramework_GpsHostService = {0x3F6B8D21, 0xA7C4, 0x4B92, {0x8E, 0x15, 0x6D, 0x20, 0xC9, 0x7A, 0x43, 0xB8}};
inline constexpr IID IID_IQuorvelFramework_HostService16 = {0x71C2E9A4, 0x0D5F, 0x4A38, {0x9B, 0x66, 0xE4, 0x18, 0x2F, 0xA3, 0x5C, 0x07}};
inline constexpr IID IID_IQuorvelFramework_HostService17 = {0xB85D3F60, 0x2E9A, 0x47C1, {0xA4, 0x3B, 0x19, 0x7E, 0x60, 0xD2, 0x8F, 0x4C}};
inline constexpr IID IID_IQuorvelFramework_HostService18 = {0x4C09A7E3, 0x6F12, 0x4D85, {0x82, 0xD9, 0x5A, 0xB1, 0x34, 0x0E, 0xC6, 0x7F}};
inline constexpr IID IID_IQuorvelFramework_MenuContext = {0x49905FA1, 0x3DF4, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_ITavellexWizard = {0xE2D4B6A8, 0x1C3E, 0x4F50, {0x97, 0x2B, 0x8D, 0x6F, 0x01, 0xA3, 0xC5, 0xE7}};

// The host's progress window calls the component that runs it on every pass (record null: E_POINTER;
// another component's cookie: S_OK, nothing done).
struct IQuorvelFramework_GpsHostSink : IUnknown {
  virtual HRESULT OnProgress(LONG /*cookie*/, QvProgressRecord* /*record*/) { return E_NOTIMPL; }  // 3
};
// The host asks the component to register its menu commands (3) and runs one it chose (4).
struct IQuorvelFramework_CommandMenuSink : IUnknown {
  virtual HRESULT AddCommands() = 0;                                                           // 3
  virtual HRESULT RunCommand(SHORT cookie, LONG id, LONG a, LONG b) = 0;                       // 4
};
// A registered keyboard command was pressed: slot 4 (command 1, 2, ... in registration order, code 1).
struct IQuorvelFramework_GpsRouteSink : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }                                                          // 3
  virtual HRESULT KeyCommand(LONG command, LONG code, LONG reserved, LONG* handled) = 0;       // 4
};
// The host is hidden (3) and shown again (4).
struct IQuorvelFramework_SuspendSink : IUnknown {
  virtual HRESULT Suspend() = 0;                                                               // 3
  virtual HRESULT Resume() = 0;                                                                // 4
};
// Keyboard commands: slot 4 registers (key, modifier, text, the sink answering
// IQuorvelFramework_GpsRouteSink, -1, out id), slot 5 frees an id.
struct IQuorvelFramework_KeyCommandHost : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }                                                          // 3
  virtual HRESULT RegisterKey(LONG key, LONG modifier, BSTR text, IUnknown* sink, LONG a, LONG* id) = 0;  // 4
  virtual HRESULT UnregisterKey(LONG id) = 0;                                                  // 5
};
// The host's GPS position service: slot 3 a position, slot 4 a reset.
struct IQuorvelFramework_GpsHostService : IUnknown {
  virtual HRESULT SetPosition(double x, double y, double elevation, double heading, double speed, LONG status,
                              double time) = 0;                                                // 3
  virtual HRESULT ResetPosition(LONG a, LONG b) = 0;                                           // 4
};
// Held only by the GPS component until their behaviour is built.
struct IQuorvelFramework_HostService16 : IUnknown {
  // name "DrawLayer": the host's active draw layer (answers IQuorvelFramework_MapObjects); one reference.
  virtual HRESULT GetLayer(BSTR /*name*/, IUnknown** /*layer*/) { return E_NOTIMPL; }  // 3
};
struct IQuorvelFramework_HostService17 : IUnknown {};
struct IQuorvelFramework_HostService18 : IUnknown {};
// The menu context of the map context menu: slot 4 the pane name ("Primary").
struct IQuorvelFramework_MenuContext : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }                                                          // 3
  virtual HRESULT GetPaneName(BSTR* name) = 0;                                                 // 4
};
// The exchange wizard's host side: slot 7 the folder of the wizard library.
struct ITavellexWizard : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }
  virtual HRESULT Placeholder4() { return E_NOTIMPL; }
  virtual HRESULT Placeholder5() { return E_NOTIMPL; }
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  virtual HRESULT GetWizardFolder(BSTR* folder) = 0;                                           // 7
};
struct IQuorvelFramework_StubSinkA : IUnknown {};        // methods come with the module that uses them
struct IQuorvelFramework_StubSinkB : IUnknown {};        // methods come with the module that uses them
struct IQuorvelFramework_StubSinkC : IUnknown {};        // methods come with the module that uses them

// The map panes of the host frame: entries (IID and object; one is the map-pane set) and windows.
struct IQuorvelFramework_MapPane : IUnknown {
  virtual HRESULT GetEntryCount(LONG* count) = 0;
  // One reference on *entry; *iid names what the entry is.
  virtual HRESULT GetEntry(LONG index, IID* iid, IUnknown** entry) = 0;
  virtual HRESULT Placeholder5() { return E_NOTIMPL; }
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  virtual HRESULT GetWindowCount(LONG* count) = 0;
  // *kind: the window's 16-byte kind (kMapWindowKindPrimary for the host's map window); one reference on *window.
  virtual HRESULT GetWindow(LONG index, GUID* kind, IUnknown** window) = 0;
};

// The map-pane set: its map windows.
struct IQuorvelFramework_MapPane5 : IUnknown {
  virtual HRESULT GetWindowCount(LONG* count) = 0;
  virtual HRESULT GetWindow(LONG index, IUnknown** window) = 0;  // one reference on *window
};

// What a map window calls on its advised sinks. flags points at a byte of event flags; bit value 2:
// the view's magnification changed.
inline constexpr BYTE kGpsEventMagnificationChanged = 2;
struct IQuorvelFramework_GpsEventSink : IUnknown {
  virtual HRESULT Reserved3() = 0;  // does nothing
  virtual HRESULT Notify(IUnknown* source, LONG code, BYTE* flags) = 0;
};

// ---- Map views and the split map (slot layouts chosen by this project where the host's are open) ----

// The host's second map-pane-set kind (an entry of IQuorvelFramework_MapPane like the map-pane set).
inline constexpr IID IID_IQuorvelFramework_MapPaneSet2 = {0x12D4E210, 0x80A2, 0x414F, {0xA2, 0x86, 0x1C, 0x17, 0x82, 0x03, 0x3B, 0x3F}};
inline constexpr IID IID_IQuorvelFramework_MapViews = {0x6E3A91C4, 0x2F57, 0x4B0D, {0x9C, 0x28, 0x71, 0xE5, 0x0A, 0xB3, 0x64, 0xD9}};
inline constexpr IID IID_IQuorvelFramework_MapViewInfo = {0xA9157D3E, 0x84C2, 0x4F6B, {0xB1, 0x0E, 0x3D, 0x92, 0x57, 0xC6, 0x28, 0x4A}};
inline constexpr IID IID_IQuorvelFramework_MapPane4 = {0x2D7B6F05, 0xC3E8, 0x41A9, {0x8F, 0x54, 0x06, 0xBD, 0x29, 0x7A, 0xE1, 0x93}};
inline constexpr IID IID_IQuorvelFramework_MapPane2 = {0xF4C80A17, 0x5D6B, 0x4E23, {0xA7, 0x39, 0xC8, 0x1F, 0x64, 0x0D, 0x92, 0xB5}};
// Map-window kinds whose views the GPS component binds to; the host's map window has the first.
inline constexpr GUID kMapWindowKindPrimary = {0xA5B17EE1, 0x83D6, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr GUID kMapWindowKindOther = {0x5BCC01E2, 0x8A62, 0x4E61, {0x90, 0xC1, 0xCD, 0xA2, 0xD5, 0x5A, 0x00, 0x99}};

// Named views of a map-pane set or a map window (one reference on *view; null when none).
struct IQuorvelFramework_MapViews : IUnknown {
  virtual HRESULT FindView(BSTR name, IUnknown** view) = 0;                                    // 3
  virtual HRESULT CreateView(BSTR name, IUnknown** view) = 0;                                  // 4
  virtual HRESULT Placeholder5() { return E_NOTIMPL; }
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  virtual HRESULT Placeholder7() { return E_NOTIMPL; }
  virtual HRESULT GetView(BSTR name, IUnknown** view) = 0;                                     // 8
};
// A view's descriptor: non-zero, the same for the view as long as it lives.
struct IQuorvelFramework_MapViewInfo : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }
  virtual HRESULT Placeholder4() { return E_NOTIMPL; }
  virtual HRESULT GetDescriptor(LONG* descriptor) = 0;                                         // 5
};
// Map message 46: the view's magnification relative to the Primary view's.
inline constexpr LONG kMapMessageRelativeMagnification = 46;
// A view's window messages (slot 3), in this host:
//   1   a := the map window's handle (HWND as 32 bits; its client rectangle is the view's size), 0 none
//   7   the view redrawn
//   42  (a, b) := the scale in metres per pixel, a double, low word first
//   43  (a, b) a screen point, e a margin in pixels: c := 1 when the point lies closer to an edge than
//       the margin or outside the view, else 0 (d is 1 and not read)
//   46  b: minus the view's magnification relative to the Primary view's
struct MapMessageRecord {
  LONG a;
  LONG b;
  LONG c;
  LONG d;
  LONG e = 0;
};
// Slot 15's 528-byte record: word 0 the question; 2 -> word 3 the level (the magnification); 4 -> words
// 2-3 the scale (metres per pixel, a double); 1 -> words 2-9 the view's corners (x, y) top-left,
// top-right, bottom-right, bottom-left.
struct MapViewRecord {
  LONG words[132];
};
static_assert(sizeof(MapViewRecord) == 528);
struct IQuorvelFramework_MapPane4 : IUnknown {
  virtual HRESULT Message(LONG code, MapMessageRecord* record) = 0;                            // 3
  virtual HRESULT Placeholder4() { return E_NOTIMPL; }
  virtual HRESULT Placeholder5() { return E_NOTIMPL; }
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  virtual HRESULT Placeholder7() { return E_NOTIMPL; }
  virtual HRESULT Placeholder8() { return E_NOTIMPL; }
  // In place: packed (x, y) to the view's pixels (rounded).
  virtual HRESULT MapToScreen(LONG* /*x*/, LONG* /*y*/) { return E_NOTIMPL; }               // 9
  virtual HRESULT Placeholder10() { return E_NOTIMPL; }
  virtual HRESULT Placeholder11() { return E_NOTIMPL; }
  virtual HRESULT Placeholder12() { return E_NOTIMPL; }
  virtual HRESULT Placeholder13() { return E_NOTIMPL; }
  virtual HRESULT Placeholder14() { return E_NOTIMPL; }
  virtual HRESULT QueryView(MapViewRecord* /*record*/) { return E_NOTIMPL; }                 // 15
};
// The split of the host's map window: kind 7, the second view's descriptor, the fraction the second
// view takes and the limits of that fraction.
struct MapSplitRecord {
  LONG kind;
  LONG descriptor;
  double fraction;
  double minimum;
  double maximum;
};
struct IQuorvelFramework_MapPane2 : IUnknown {
  virtual HRESULT Split(MapSplitRecord* record) = 0;                                           // 3
  virtual HRESULT IsSplit(SHORT* split) = 0;                                                   // 4
  virtual HRESULT Unsplit() = 0;                                                               // 5
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  virtual HRESULT Placeholder7() { return E_NOTIMPL; }
  virtual HRESULT Placeholder8() { return E_NOTIMPL; }
  virtual HRESULT GetSecondView(LONG* descriptor) = 0;                                         // 9: 0 none
};
