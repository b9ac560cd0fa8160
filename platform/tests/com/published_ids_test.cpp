// Every class, interface and type-library identity the host and the deliverables publish, against its
// text form. Hosts and components built elsewhere find each other only by these bytes, so a slipped
// digit shows as E_NOINTERFACE far from its cause; this table keeps each one where it was published.
#include <typelibs/gps/gps_component.h>
#include <typelibs/gps/gps_status.h>
#include <typelibs/host/framework.h>
#include <typelibs/host/map_interfaces.h>
#include <typelibs/kelvarn/road_router.h>
#include <typelibs/lumera/lumera_interfaces.h>
#include <typelibs/pellastor/pellastor.h>

#include <plat/com/guid.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// One row ties an id constant, as compiled from its header, to the text it was published under.
// The two sides are written separately, so a slip in either one shows up as a difference between
// them. The struct owns nothing: both members point to data that lives as long as the program.
struct PublishedId {
  // A pointer and not a copy, so the test reads the very constant that other code uses. It is
  // followed without a null check, so each row must name a real constant.
  const GUID* id;
  // Compared as a plain string, so it must have exactly the form StringFromGUID2 writes: braces,
  // four dashes and upper-case digits. A correct id typed in lower case would fail here, although
  // parse_guid accepts that form elsewhere.
  const char* text;
};

// Rows are checked one by one, so their order has no effect, and nothing reports an id that has no
// row: a newly published one is guarded only once it is added here. Watch for near twins when
// editing. MapViewSink, MapViewSink2, MapViewSource and MapViewSource2 start with 10FED701,
// 10FED702, 10FED704 and 10FED705 and are otherwise equal, so one wrong digit can turn an id into
// its neighbour's. Two identical rows would both pass.
const PublishedId kPublishedIds[] = {
    {&CLSID_QuorvelGpsControl, "{4DAB3B7E-6300-423E-8666-2DA0B76CB76D}"},
    {&IID_IQuorvel_GPS_Advanced, "{CA702421-C296-11D2-B1C6-0090270FAEEF}"},
    {&IID_IQuorvel_GPS_Status, "{B73C51F1-C296-11D2-B1C6-0090270FAEEF}"},
    {&CLSID_QuorvelFrameworkItemSet, "{FE58E108-4424-4BA4-8D9C-36F01C434BF1}"},
    {&CLSID_QuorvelFrameworkPointCollection, "{C2E2E168-0072-45B1-89A0-84A627DF25F7}"},
    {&IID_IQuorvelFramework_ActiveRoute, "{5702FAA6-B935-4FD3-9F38-523F7C9FCB00}"},
    {&IID_IQuorvelFramework_AnnotationList, "{8DD14CE1-3D4C-11D4-9660-0050DA611F54}"},
    {&IID_IQuorvelFramework_AnnotationList2, "{F04359A1-6DDE-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_AnnotationSink, "{C6E8D701-C9EC-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_Appearance, "{28114D8D-96A1-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_BusySink, "{7E137781-C703-11D2-A580-00105A21C7E5}"},
    {&IID_IQuorvelFramework_CategoryCatalog, "{7DD3F381-8D32-11D3-803E-00105A087C88}"},
    {&IID_IQuorvelFramework_ChangeNotifySink, "{77DB8B42-346E-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_CommandMenu, "{6D5A6EC1-F43A-11D3-803E-00105A087C88}"},
    {&IID_IQuorvelFramework_ComponentList, "{7EE9EA88-7D3A-11D2-A56A-00105A21C7E5}"},
    {&IID_IQuorvelFramework_ComponentManager, "{17460DC1-E8A2-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_ComponentSink, "{7EE9EA8B-7D3A-11D2-A56A-00105A21C7E5}"},
    {&IID_IQuorvelFramework_ComponentSink2, "{15940621-9214-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_ComponentSink3, "{72CAC8E1-3621-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_ContextMenuSink, "{5127E100-5F2E-11D5-BD4C-0001022D9F70}"},
    {&IID_IQuorvelFramework_ControlProviderSink, "{C5809701-DB03-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_ControlSite, "{401C94E1-6CE2-11D3-803E-00105A087C88}"},
    {&IID_IQuorvelFramework_DataDriver, "{200D67E2-AA2F-11D2-A577-00105A21C7E5}"},
    {&IID_IQuorvelFramework_DataDriverListSink, "{D3FB826C-8F8A-11D2-A56E-00105A21C7E5}"},
    {&IID_IQuorvelFramework_DataDriverListSink2, "{FC5CFAD3-69C7-49E5-B64D-D95245185401}"},
    {&IID_IQuorvelFramework_DataDriverSink, "{200D67E3-AA2F-11D2-A577-00105A21C7E5}"},
    {&IID_IQuorvelFramework_DataDriverSink2, "{E6EC4282-DAD8-11D2-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_FileDialog, "{857C8FA1-56FB-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_FindTextSink, "{E249AE98-AE54-48DB-AF1D-9A7C99DABFF1}"},
    {&IID_IQuorvelFramework_Focus, "{8DB69C02-19E0-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_FocusSink, "{8DB69C01-19E0-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_FolderService, "{564CE32D-3913-4591-BC39-2A8EC6BB1084}"},
    {&IID_IQuorvelFramework_Folders, "{D80849C1-E6FA-11D2-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_HostService1, "{602FDBD1-E08B-11D2-A27E-0060089A9825}"},
    {&IID_IQuorvelFramework_HostService10, "{8ABA8C01-2CAE-11D4-803E-00105A087C88}"},
    {&IID_IQuorvelFramework_HostService11, "{BFBFA1B0-F75A-45FD-9B2A-99EDF50CC551}"},
    {&IID_IQuorvelFramework_HostService12, "{2FCB6784-1538-40C8-8A5F-804B20CBC90D}"},
    {&IID_IQuorvelFramework_HostService13, "{3C2B8330-C84F-4181-8C36-46A23EA05CF2}"},
    {&IID_IQuorvelFramework_HostService14, "{D52AACD3-A784-4930-B5EB-B9D3BEF5F685}"},
    {&IID_IQuorvelFramework_HostService15, "{CE8EC361-622D-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_HostService19, "{DF61A2E1-ABD4-11D2-A577-00105A21C7E5}"},
    {&IID_IQuorvelFramework_HostService2, "{F7A1F541-DC70-11D2-95C6-009027172579}"},
    {&IID_IQuorvelFramework_HostService20, "{506E6545-ABEB-4896-BCBC-534176C2D46C}"},
    {&IID_IQuorvelFramework_HostService3, "{839A32A1-7731-11D3-803E-00105A087C88}"},
    {&IID_IQuorvelFramework_HostService4, "{2DF306E1-8561-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_HostService7, "{463CF7C0-5F2F-11D5-BD4C-0001022D9F70}"},
    {&IID_IQuorvelFramework_HostService9, "{B5BF7589-4412-11D3-95C6-009027172579}"},
    {&IID_IQuorvelFramework_InfoDisplay, "{9DEAECE0-D8EF-11D5-BD4C-0001022D9F70}"},
    {&IID_IQuorvelFramework_ItemList, "{93504001-A8EA-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_ItemListSink, "{FDF0B2A1-A8EA-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_ItemSet, "{C7D834E1-21CB-11D4-803E-00105A087C88}"},
    {&IID_IQuorvelFramework_MapLayerOwner, "{7BEFBC21-4CFE-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_MapLayerSink, "{419BBF69-32A5-4ECF-B41E-F3FEB61D8A4B}"},
    {&IID_IQuorvelFramework_MapLayers, "{2198F742-A349-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_MapLayers2, "{36AF5C81-54DF-11D5-8735-0080C88DF22B}"},
    {&IID_IQuorvelFramework_MapObjects, "{BED69F81-833C-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_MapPaneSet2, "{12D4E210-80A2-414F-A286-1C1782033B3F}"},
    {&IID_IQuorvelFramework_MapViewSink, "{10FED701-CB29-11D2-A580-00105A21C7E5}"},
    {&IID_IQuorvelFramework_MapViewSink2, "{10FED702-CB29-11D2-A580-00105A21C7E5}"},
    {&IID_IQuorvelFramework_MapViewSource, "{10FED704-CB29-11D2-A580-00105A21C7E5}"},
    {&IID_IQuorvelFramework_MapViewSource2, "{10FED705-CB29-11D2-A580-00105A21C7E5}"},
    {&IID_IQuorvelFramework_MapWindow, "{4394F824-5776-4A43-9596-586E7F4E10D1}"},
    {&IID_IQuorvelFramework_MenuContext, "{49905FA1-3DF4-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_MessageBox, "{67610805-D5A8-11D2-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_OptionChangeSink, "{8D70AD41-45C6-11D4-803E-00105A087C88}"},
    {&IID_IQuorvelFramework_PlaceSearch, "{9E0DCAA0-63C8-11D4-803E-00105A087C88}"},
    {&IID_IQuorvelFramework_PointCollection, "{18C83EA0-06B5-11D3-95C6-009027172579}"},
    {&IID_IQuorvelFramework_ProductInfo, "{6C8E39E1-9139-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_ProgressSink, "{829F0F21-8ACC-11D3-803E-00105A087C88}"},
    {&IID_IQuorvelFramework_RadarRouteHost, "{24FAFB80-7C4E-47EB-8762-01056D1493DD}"},
    {&IID_IQuorvelFramework_RefreshSink, "{D93F8B81-598B-11D3-B1ED-0090270FAEEF}"},
    {&IID_IQuorvelFramework_ResultHost, "{D574DD07-BF8F-11D2-A57F-00105A21C7E5}"},
    {&IID_IQuorvelFramework_ResultMap, "{840FBBA1-86E6-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_RoadRouter4, "{5ED3FA7E-B1DB-4239-A21B-A1203FE4E7DA}"},
    {&IID_IQuorvelFramework_RouteChangeSink, "{7602F0E1-6D28-11D3-8736-00E0293397F1}"},
    {&IID_IQuorvelFramework_RouteEditor, "{D2B69B01-0266-11D5-8736-00E0293397F1}"},
    {&IID_IQuorvelFramework_RouteProgressSink, "{0136C407-0CFA-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_Routes, "{00533861-6D0E-11D3-8736-00E0293397F1}"},
    {&IID_IQuorvelFramework_SearchEngine, "{70BC9841-9E3C-11D2-A572-00105A21C7E5}"},
    {&IID_IQuorvelFramework_SearchEngine2, "{70BC9848-9E3C-11D2-A572-00105A21C7E5}"},
    {&IID_IQuorvelFramework_SearchEngineSink, "{70BC9842-9E3C-11D2-A572-00105A21C7E5}"},
    {&IID_IQuorvelFramework_SearchHost, "{FCE5CE40-6B12-11D5-BC29-00500402F532}"},
    {&IID_IQuorvelFramework_SettingChangeSink, "{C7C90001-BD14-11D2-A381-00609778AE54}"},
    {&IID_IQuorvelFramework_SettingsRootSink, "{C56864C1-1379-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_SettingsRootSink2, "{3B42B521-C2AB-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_Speech, "{F6C89BA2-4961-4E30-BDAB-D757F83E2518}"},
    {&IID_IQuorvelFramework_StatusText, "{905545E1-C695-11D2-A580-00105A21C7E5}"},
    {&IID_IQuorvelFramework_Timer, "{410FEFE1-784F-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_TimerSink, "{492E2F21-784F-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_TrackRoute, "{1101BEE2-6BD9-11D5-8736-00E0293397F1}"},
    {&IID_IQuorvelFramework_UpdateBatchSink, "{36260D81-77F6-11D3-803E-00105A087C88}"},
    {&IID_IQuorvelFramework_ValueChoiceSink, "{3FC95741-EC9C-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_WindowManager, "{29B7DE41-C57F-11D2-A580-00105A21C7E5}"},
    {&kMapWindowKindOther, "{5BCC01E2-8A62-4E61-90C1-CDA2D55A0099}"},
    {&kMapWindowKindPrimary, "{A5B17EE1-83D6-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_MapLayerHost, "{DAF35264-888E-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_RoadRouter, "{0136C402-0CFA-11D3-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_RoadRouter2, "{E0E99DC1-3148-11D4-A581-00105A21C7E5}"},
    {&IID_IQuorvelFramework_RoadRouter3, "{31EE72C1-E154-11D4-A581-00105A21C7E5}"},
    {&CLSID_LumeraComponent, "{3FADDC5C-F1C7-4CD6-A192-E226517240A6}"},
    {&CLSID_LumeraControl, "{ACD89E76-5C64-43C0-84C1-D9CE8AE4FA09}"},
    {&IID_IQuorvel_Lumera_Component, "{F4FEE163-7668-472A-80E4-A41A7CAAF565}"},
    {&IID_IQuorvel_Lumera_Control, "{69B6343E-594E-42D0-9F7C-855715BE52EB}"},
    {&LIBID_LumeraLib, "{7B7E9A11-D183-40DF-8690-DC21F1E02D1B}"},
    {&pellastor_tlb::CLSID_Pellastor, "{405C2619-56AB-4BB0-B457-9EF040A9B10C}"},
    {&pellastor_tlb::CLSID_PellastorPropPage, "{20016EF4-4CB6-11D3-A3FA-0000C0506658}"},
    {&pellastor_tlb::DIID__DPellastor, "{F4AAE2D7-B69B-48C1-B392-5BEF8DCCDCFF}"},
    {&pellastor_tlb::DIID__DPellastorEvents, "{5E9614C2-D0E8-4C48-8C4A-B20D2FAB4669}"},
    {&pellastor_tlb::LIBID_PELLASTORLib, "{8492B5D7-B5AC-4F01-A4AF-1B5937B2ED63}"},
};

// Turns an id into narrow text for comparison. The first three groups are printed as numbers and
// the last two as bytes in memory order, so a constant whose final eight bytes are 80 3E 00 10 5A
// 08 7C 88 ends in 803E-00105A087C88. A byte placed in the wrong group of the initializer
// therefore shows in the text at the matching position.
std::string IdText(REFGUID id) {
  // The extra unit holds the terminating NUL, without which the conversion has no room and returns
  // 0. The buffer starts zeroed so that, if the conversion fails, the function still returns
  // defined contents; that string of NULs then cannot equal a published text either.
  char16_t wide[kGuidStringLength + 1] = {};
  // The returned length counts the NUL, hence the + 1 on the expected side. EXPECT is needed here
  // because the ASSERT macros return without a value and so do not compile in a function that
  // returns a string.
  EXPECT_EQ(StringFromGUID2(id, wide, static_cast<int>(std::size(wide))), static_cast<int>(kGuidStringLength + 1));
  // Copies the characters without the NUL, narrowing each from 16 bits to 8. Nothing is lost,
  // since the text holds only hexadecimal digits, dashes and braces, which are plain ASCII.
  return std::string(wide, wide + kGuidStringLength);
}

// A failure means that a constant and its text no longer agree. Find out which side changed before
// editing: altering the text to match a changed constant makes the test pass, but components built
// against the earlier value would still ask for the old bytes and no longer find the interface.
TEST(PublishedIds, EveryIdHasItsPublishedValue) {
  // EXPECT carries on after a mismatch, so one run lists every id that differs. The message shows
  // the actual and the expected text but not the constant's name; search the table for the
  // expected text to find its row.
  for (const PublishedId& p : kPublishedIds) EXPECT_EQ(IdText(*p.id), p.text);
}

}  // namespace
