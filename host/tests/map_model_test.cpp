// The host's map through the faces the components use: view reads and changes with their events,
// annotation objects and layers with their messages, the display log, selection and the hit test.
#include <host/framework.h>
#include <host/map/map_model.h>
#include <host/testing/map_testing.h>
#include <plat/win/winuser.h>

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

namespace {

using host::map::MapCall;
using host::map::MapModel;
using host::testing::MapEventRecorder;
using plat::ComPtr;

// Unsigned, so sums above the signed range are well defined. The interfaces take LONG, and the
// casts in the tests pass on the same 32 bits.
constexpr uint32_t kC = 0x80000000u;

// Asks an object for another interface and takes over the reference it returns. A function with a
// return value can't use the fatal ASSERT macros, so a refusal is recorded as a failure and the
// caller gets an empty pointer.
template <typename I>
ComPtr<I> query(IUnknown* from, REFIID iid) {
  ComPtr<I> p;
  EXPECT_EQ(from->QueryInterface(iid, p.put_void()), S_OK);
  return p;
}

// Keeps only the text of each call, not its result, so refused calls appear in a comparison just
// like accepted ones.
std::vector<std::string> texts(const std::vector<MapCall>& calls) {
  std::vector<std::string> out;
  for (const MapCall& c : calls) out.push_back(c.text);
  return out;
}

// Gives each test a fresh host with the default configuration, which includes the annotation
// component. The order of the members matters: host_ must exist before map_ and the interface
// pointers are taken from it, and being declared first it is destroyed last, after those pointers
// have let go.
class MapModelTest : public ::testing::Test {
 protected:
  host::Host host_;
  MapModel& map_ = host_.map();
  ComPtr<IQuorvelFramework_MapViewSource> source_ =
      query<IQuorvelFramework_MapViewSource>(host_.framework_unknown(), IID_IQuorvelFramework_MapViewSource);
  ComPtr<IQuorvelFramework_MapViewSource2> source2_ =
      query<IQuorvelFramework_MapViewSource2>(host_.framework_unknown(), IID_IQuorvelFramework_MapViewSource2);
  // Both annotation interfaces are asked of the annotation component itself, while the view
  // sources come from the framework.
  ComPtr<IQuorvelFramework_AnnotationList> list_ =
      query<IQuorvelFramework_AnnotationList>(map_.annotation_component(), IID_IQuorvelFramework_AnnotationList);
  ComPtr<IQuorvelFramework_AnnotationList2> service_ =
      query<IQuorvelFramework_AnnotationList2>(map_.annotation_component(), IID_IQuorvelFramework_AnnotationList2);

  // A new annotation object with its command interface.
  ComPtr<IUnknown> annotation_object(ComPtr<IQuorvelFramework_MapLayerOwner>* owner) {
    // The handle is what the service's calls identify the object by; the owner interface is what
    // takes messages about its contents. In a fresh fixture the first object made here is
    // container 1, which the tests rely on when they read map_.container(1).
    ComPtr<IUnknown> handle;
    EXPECT_EQ(service_->CreateObject(handle.put(), nullptr), S_OK);
    *owner = query<IQuorvelFramework_MapLayerOwner>(handle.get(), IID_IQuorvelFramework_MapLayerOwner);
    return handle;
  }
  // A new class-3 object in it: its serial.
  static uint32_t new_object(IQuorvelFramework_MapLayerOwner* owner) {
    // The block serves for input and output: the message writes the new object's serial into id2.
    QvCreateTagBlock create{3, 0, 0, 0, 0};
    EXPECT_EQ(owner->Message(MAPOBJ_CREATE, reinterpret_cast<intptr_t>(&create)), S_OK);
    return create.id2;
  }
};

// The component is compared by pointer, so entry 1 must be the very object the map works with, not
// merely one with the same ProgID.
TEST_F(MapModelTest, TheAnnotationComponentComesFirstAndTheFrameworkAnswersTheMapServices) {
  ASSERT_NE(host_.framework().entry(1), nullptr);
  EXPECT_EQ(host_.framework().entry(1)->prog_id, "Quorvel.TB2003.Brevand.1");
  EXPECT_EQ(host_.framework().entry(1)->component.get(), map_.annotation_component());
  for (const IID& iid : MapModel::map_services()) {
    ComPtr<IUnknown> s;
    EXPECT_EQ(host_.framework_unknown()->QueryInterface(iid, s.put_void()), S_OK);
  }
  host::HostConfig config;
  config.annotation_component = false;
  host::Host without(config);
  EXPECT_EQ(without.framework().entries().size(), 0u);
}

// Five events are expected from seven changes of the view, because the batch joins two into one
// and the empty batch adds none. The event text gives y before x.
TEST_F(MapModelTest, ABatchFiresOnceWithItsCookieAMessageWithItsOwnAndTheUserWithMinusOne) {
  MapEventRecorder events(map_);
  EXPECT_EQ(source_->BeginChange(5, 0), S_OK);
  EXPECT_EQ(source_->SetCentre(5, 0, LONG(kC + 100), LONG(kC + 200)), S_OK);
  // The magnification asked for is 40, and the clamp to 31 is read back once the batch has ended.
  EXPECT_EQ(source_->SetMagnification(5, 0, 40, 1.5, -1, -1), S_OK);
  EXPECT_TRUE(events.events().empty());
  EXPECT_EQ(source_->EndChange(5, 0), S_OK);
  EXPECT_EQ(map_.primary().magnification, 31);  // clamped
  // An empty batch fires nothing; a change outside a batch fires at once.
  source_->BeginChange(5, 0);
  source_->EndChange(5, 0);
  EXPECT_EQ(source_->SetCentre(5, 0, LONG(kC), LONG(kC)), S_OK);
  // The GPS component's messages carry their own cookie in c.
  QvAnnotationMessage centre{int32_t(kC + 7), int32_t(kC - 7), 14, 0, 9};
  // This message takes x before y, the reverse of SetCentre, which is why the expected event shows
  // kC - 7 first.
  EXPECT_EQ(list_->Message(18, &centre), S_OK);
  // The angle has no exact binary form and needs the full precision of a double, so a detour
  // through float would fail the exact comparison at the end.
  const double angle = 0.123456789;
  uint64_t bits;
  std::memcpy(&bits, &angle, sizeof bits);
  // A double doesn't fit one 32-bit field, so its bits travel in two: the low half in a, the high
  // half in b. memcpy takes the bits without breaking the aliasing rules.
  QvAnnotationMessage rotate{int32_t(uint32_t(bits)), int32_t(uint32_t(bits >> 32)), 14, 0, 9};
  EXPECT_EQ(list_->Message(5, &rotate), S_OK);
  // The pan leaves the centre where it was and still fires, as did the rotation before it: an
  // event follows the action, not a difference in the coordinates.
  host::testing::UserPan(map_, 0, 0);
  const std::vector<std::string> expected = {
      "ViewChanged(5, " + std::to_string(kC + 100) + ", " + std::to_string(kC + 200) + ")",
      "ViewChanged(5, " + std::to_string(kC) + ", " + std::to_string(kC) + ")",
      "ViewChanged(9, " + std::to_string(kC - 7) + ", " + std::to_string(kC + 7) + ")",
      "ViewChanged(9, " + std::to_string(kC - 7) + ", " + std::to_string(kC + 7) + ")",
      "ViewChanged(-1, " + std::to_string(kC - 7) + ", " + std::to_string(kC + 7) + ")"};
  EXPECT_EQ(events.events(), expected);
  // Query(5) answers the rotation bit for bit.
  int32_t halves[2] = {};
  EXPECT_EQ(list_->Query(5, halves), S_OK);
  EXPECT_EQ(halves[0], rotate.a);
  EXPECT_EQ(halves[1], rotate.b);
  EXPECT_EQ(map_.primary().rotation, angle);
}

// What a user does on the map: each change fires once with source -1. At magnification 16 a pixel is
// 11520 packed units; a click centres on the clicked pixel.
TEST_F(MapModelTest, UserClickZoomRotateAndResizeFireWithMinusOne) {
  // The default view is 800 by 600, so its middle is pixel (400, 300) and a click at (410, 320)
  // lies 10 pixels right and 20 down. That moves the centre by 115200 units in x and 230400 in y.
  MapEventRecorder events(map_);
  host::testing::UserClick(map_, 410, 320);
  EXPECT_EQ(map_.primary().x, kC + 10 * 11520);
  EXPECT_EQ(map_.primary().y, kC + 20 * 11520);
  host::testing::UserZoom(map_, 20);
  EXPECT_EQ(map_.primary().magnification, 20);
  host::testing::UserRotate(map_, 0.75);
  EXPECT_EQ(map_.primary().rotation, 0.75);
  host::testing::UserResize(map_, 320, 200);
  EXPECT_EQ(map_.primary().width, 320);
  EXPECT_EQ(map_.primary().height, 200);
  // Only the click moves the centre. Zoom, rotation and resize report the same one, hence four
  // equal texts, y first.
  const std::string centre = std::to_string(kC + 20 * 11520) + ", " + std::to_string(kC + 10 * 11520);
  const std::vector<std::string> expected(4, "ViewChanged(-1, " + centre + ")");
  EXPECT_EQ(events.events(), expected);
}

// A refusal must leave no trace: the centre stays at its default and no event reaches the
// recorder.
TEST_F(MapModelTest, CentresOutsideTheWorldUnknownCodesAndNullBlocksAreRefused) {
  MapEventRecorder events(map_);
  // The first call has x outside the world, the second y. Each leaves the other coordinate valid,
  // so each check is tried alone.
  EXPECT_EQ(source_->SetCentre(1, 0, LONG(kC), LONG(0x10000000)), E_INVALIDARG);
  EXPECT_EQ(source_->SetCentre(1, 0, LONG(0xB0000000), LONG(kC)), E_INVALIDARG);
  QvAnnotationMessage outside{0x10000000, int32_t(kC), 14, 0, 2};
  EXPECT_EQ(list_->Message(18, &outside), E_INVALIDARG);
  // The block is the same as before, but here the code itself is unknown. The result for a missing
  // block is E_POINTER, which tells the two mistakes apart.
  EXPECT_EQ(list_->Message(99, &outside), E_INVALIDARG);
  EXPECT_EQ(list_->Message(18, nullptr), E_POINTER);
  int32_t halves[2];
  EXPECT_EQ(list_->Query(6, halves), E_INVALIDARG);
  EXPECT_EQ(map_.primary().x, kC);
  EXPECT_EQ(map_.primary().y, kC);
  EXPECT_TRUE(events.events().empty());
}

TEST_F(MapModelTest, SetViewCentresOnTheRectangleAtTheLargestMagnificationThatFits) {
  // The corners are passed y first. The width of 2304000 units is exactly 800 pixels at the 2880
  // units of magnification 20, and the height of 2000 units is no constraint, so 20 is the largest
  // fit between 10 and 25.
  EXPECT_EQ(source_->SetView(3, 0, LONG(kC - 1000), LONG(kC - 1152000), LONG(kC + 1000), LONG(kC + 1152000), 10, 25), S_OK);
  EXPECT_EQ(map_.primary().magnification, 20);
  EXPECT_EQ(map_.primary().x, kC);
  EXPECT_EQ(map_.primary().y, kC);
}

TEST_F(MapModelTest, ReadsAnswerThePrimaryView) {
  // The rotation is written straight into the view state, past the interfaces, so the reads below
  // are checked independently of the calls that change the view.
  map_.primary().rotation = std::numbers::pi / 2;
  LONG y = 0, x = 0, mag = 0, pair[2] = {}, kind = 0;
  double value = 0;
  EXPECT_EQ(source2_->GetCentre(&y, &x), S_OK);
  EXPECT_EQ(uint32_t(y), kC);
  // The second argument receives the range of magnifications, 0 to 31, the same upper end that
  // SetMagnification clamps to.
  EXPECT_EQ(source2_->GetMagnification(&mag, pair), S_OK);
  EXPECT_EQ(mag, 16);
  EXPECT_EQ(pair[0], 0);
  EXPECT_EQ(pair[1], 31);
  EXPECT_EQ(source2_->GetViewValue(&value), S_OK);
  EXPECT_EQ(value, std::numbers::pi / 2);
  EXPECT_EQ(source2_->GetViewValueKind(&kind), S_OK);
  EXPECT_EQ(kind, 17);
  LONG r[4];
  EXPECT_EQ(source2_->GetViewRect(&r[0], &r[1], &r[2], &r[3]), S_OK);
  EXPECT_EQ(uint32_t(r[0]), kC - 4608000);  // y1: a quarter turn puts the width upright
  EXPECT_EQ(uint32_t(r[1]), kC - 3456000);
  auto corners_service =
      query<IQuorvelFramework_HostService15>(host_.framework_unknown(), IID_IQuorvelFramework_HostService15);
  // Here each corner comes as x and then y, unlike the rectangle above, whose values start with y.
  // The casts to 32 bits are harmless for this view because its corners lie inside the world.
  LONG c[8];
  EXPECT_EQ(corners_service->GetViewCorners(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]), S_OK);
  const auto expected = host::map::ViewCorners(map_.primary());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(uint32_t(c[2 * i]), uint32_t(expected[i].x)) << i;
    EXPECT_EQ(uint32_t(c[2 * i + 1]), uint32_t(expected[i].y)) << i;
  }
  EXPECT_EQ(source2_->GetCentre(nullptr, &x), E_POINTER);
}

// A GPS-style layer: its four-word creation, attributes set and read, counts and deletion.
TEST_F(MapModelTest, LayerMessagesOfTheGpsComponent) {
  auto layers = query<IQuorvelFramework_MapLayers2>(host_.framework_unknown(), IID_IQuorvelFramework_MapLayers2);
  ComPtr<IUnknown> layer;
  // The interface ID passed in chooses the kind of layer. This kind answers MapObjects but refuses
  // MapLayerOwner, the interface an annotation object takes its messages through.
  ASSERT_EQ(layers->CreateLayer(IID_IQuorvelFramework_MapLayers, layer.put()), S_OK);
  auto objects = query<IQuorvelFramework_MapObjects>(layer.get(), IID_IQuorvelFramework_MapObjects);
  ComPtr<IQuorvelFramework_MapLayerOwner> refused;
  EXPECT_EQ(layer->QueryInterface(IID_IQuorvelFramework_MapLayerOwner, refused.put_void()), E_NOINTERFACE);
  EXPECT_EQ(objects->Message(37, 0x02002000), S_OK);  // a layer of another kind than MapTags: its style

  // Both halves of each ID are kept, because the later blocks name an object by the pair. The
  // first half is 0 here and the second is never 0.
  uint32_t ids[3][2];
  for (auto& id : ids) {
    QvCreateBlock create{16, 0, 7, 7};
    ASSERT_EQ(objects->Message(MAPOBJ_CREATE, reinterpret_cast<intptr_t>(&create)), S_OK);
    EXPECT_EQ(create.id1, 0u);
    EXPECT_NE(create.id2, 0u);
    id[0] = create.id1;
    id[1] = create.id2;
  }
  // The first and third objects carry the two codes that are counted below, and the second a code
  // that isn't, so the count has to be 2 of 3.
  const QvTypeCodesValue averaged{0x08820817, 0}, trail{0x08820800, 0}, averaged2{0x08820818, 0};
  const QvTypeCodesValue* codes[3] = {&averaged, &trail, &averaged2};
  for (int i = 0; i < 3; ++i) {
    // The attribute block carries the address of the value, not the value, so the value must stay
    // alive until the message returns.
    QvAttributeBlock set{ids[i][0], ids[i][1], MAPATTR_TYPE_CODES, reinterpret_cast<intptr_t>(codes[i])};
    EXPECT_EQ(objects->Message(MAPOBJ_SET_ATTRIBUTE, reinterpret_cast<intptr_t>(&set)), S_OK);
  }
  QvPointValue point{kC + 5, kC - 5, 123.5};
  QvAttributeBlock set_point{ids[0][0], ids[0][1], MAPATTR_POINT, reinterpret_cast<intptr_t>(&point)};
  EXPECT_EQ(objects->Message(MAPOBJ_SET_ATTRIBUTE, reinterpret_cast<intptr_t>(&set_point)), S_OK);
  QvLabelValue label{0, "12:00:05"};
  QvAttributeBlock set_label{ids[0][0], ids[0][1], MAPATTR_LABEL, reinterpret_cast<intptr_t>(&label)};
  EXPECT_EQ(objects->Message(MAPOBJ_SET_ATTRIBUTE, reinterpret_cast<intptr_t>(&set_label)), S_OK);

  // value68 starts as 9, so reading 0 afterwards proves that the message wrote its answer instead
  // of leaving the variable alone.
  uint32_t type = 0, value68 = 9;
  QvPointValue read_point{};
  // The read hands over a new string that belongs to the caller, who frees it with SysFreeString
  // after the comparison.
  BSTR text = nullptr;
  QvAttributeBlock get21{ids[0][0], ids[0][1], MAPATTR_TYPE, reinterpret_cast<intptr_t>(&type)};
  QvAttributeBlock get66{ids[0][0], ids[0][1], MAPATTR_LABEL_TEXT, reinterpret_cast<intptr_t>(&text)};
  QvAttributeBlock get67{ids[0][0], ids[0][1], MAPATTR_POINT_READ, reinterpret_cast<intptr_t>(&read_point)};
  QvAttributeBlock get68{ids[0][0], ids[0][1], MAPATTR_VALUE, reinterpret_cast<intptr_t>(&value68)};
  for (QvAttributeBlock* get : {&get21, &get66, &get67, &get68})
    EXPECT_EQ(objects->Message(MAPOBJ_GET_ATTRIBUTE, reinterpret_cast<intptr_t>(get)), S_OK) << get->attribute;
  EXPECT_EQ(type, 0x08820817u);
  EXPECT_EQ(plat::bstr_to_cp1252(text), "12:00:05");
  SysFreeString(text);
  EXPECT_EQ(read_point.x, point.x);
  EXPECT_EQ(read_point.value, 123.5);
  EXPECT_EQ(value68, 0u);

  const uint32_t mark[5] = {1, 2, 3, 4, 0x08820841};
  QvAttributeBlock set_mark{ids[2][0], ids[2][1], MAPATTR_MARK5, reinterpret_cast<intptr_t>(mark)};
  EXPECT_EQ(objects->Message(MAPOBJ_SET_ATTRIBUTE, reinterpret_cast<intptr_t>(&set_mark)), S_OK);
  // The mark can be checked only in the model here. The layer is the first container on this map,
  // and its objects stand in the order of their creation, so ids[2] is objects[2].
  EXPECT_EQ((*map_.container(1)->objects[2].mark5)[4], 0x08820841u);
  // The index counts from 0, so 1 asks for the second object made.
  QvIndexBlock second{1, 0, 0};
  EXPECT_EQ(objects->Message(MAPOBJ_GET_BY_INDEX, reinterpret_cast<intptr_t>(&second)), S_OK);
  EXPECT_EQ(second.id2, ids[1][1]);
  QvCountTypesBlock averaged_count{0, 0x08820817, 0x08820818};
  EXPECT_EQ(objects->Message(MAPOBJ_COUNT_TYPES, reinterpret_cast<intptr_t>(&averaged_count)), S_OK);
  EXPECT_EQ(averaged_count.count, 2);
  QvObjectIdBlock del{ids[1][0], ids[1][1], 0};
  EXPECT_EQ(objects->Message(MAPOBJ_DELETE, reinterpret_cast<intptr_t>(&del)), S_OK);
  EXPECT_EQ(objects->Message(MAPOBJ_DELETE, reinterpret_cast<intptr_t>(&del)), E_FAIL);  // gone already
  int32_t count = 0;
  EXPECT_EQ(objects->Message(MAPOBJ_GET_COUNT, reinterpret_cast<intptr_t>(&count)), S_OK);
  EXPECT_EQ(count, 2);
  // The object asked about was deleted above. The message itself still succeeds, and the absence
  // is told by the flag, which starts as 5 and must come back as 0.
  QvTestBlock test{ids[1][0], ids[1][1], 5};
  EXPECT_EQ(objects->Message(MAPOBJ_TEST, reinterpret_cast<intptr_t>(&test)), S_OK);  // the question, answered 0
  EXPECT_EQ(test.flag, 0);
}

// A layer's sink that keeps the values of its notifications (event 3).
class LayerNotifications : public plat::ComObjectRoot, public IQuorvelFramework_MapLayerSink {
 public:
  QV_COM_MAP_BEGIN(LayerNotifications)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapLayerSink, IQuorvelFramework_MapLayerSink)
  QV_COM_MAP_END()
  HRESULT OnLayerEvent(IUnknown*, LONG event, LONG value) override {
    // Other events are accepted but not kept, so they can't disturb the comparison.
    if (event == 3) values.push_back(value);
    return S_OK;
  }
  std::vector<LONG> values;
};

// The pick tool works on one layer at a time: message 24 with 1 starts it on the layer (its sink hears
// -1, also when the tool was on it already, and the layer it worked on before hears -2); 0 ends it on the
// layer it works on and changes nothing on another; other values are refused; a layer leaving the map
// takes the tool with it.
TEST_F(MapModelTest, ThePickToolStartsAndEndsByTheLayersMessage) {
  auto layers = query<IQuorvelFramework_MapLayers2>(host_.framework_unknown(), IID_IQuorvelFramework_MapLayers2);
  ComPtr<IUnknown> layer[2];
  ComPtr<IQuorvelFramework_MapObjects> objects[2];
  plat::ComObject<LayerNotifications>* sink[2] = {};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(layers->CreateLayer(IID_IQuorvelFramework_MapLayers, layer[i].put()), S_OK);
    objects[i] = query<IQuorvelFramework_MapObjects>(layer[i].get(), IID_IQuorvelFramework_MapObjects);
    plat::CreateObject(&sink[i]);
    ASSERT_EQ(objects[i]->AttachSink(static_cast<IQuorvelFramework_MapLayerSink*>(sink[i]), 0, 0), S_OK);
  }
  // One message to one layer and the state expected after it. The layer is an index from 0,
  // whereas the tool names the container from 1, with 0 for none.
  struct Step {
    int layer;  // 0 or 1: the layers 1 and 2 of the map
    intptr_t arg;
    HRESULT hr;
    int32_t tool;  // the layer the tool works on afterwards
    std::vector<LONG> heard[2];
  };
  // The steps build on each other and can't be reordered. In the fourth the tool moves from the
  // first layer to the second, so the first hears -2 and the second -1. The last step puts the
  // tool back on the first layer, which the log check and the hiding of that layer below depend
  // on.
  const Step steps[] = {
      {0, 1, S_OK, 1, {{-1}, {}}},
      {0, 1, S_OK, 1, {{-1}, {}}},
      {1, 0, S_OK, 1, {{}, {}}},
      {1, 1, S_OK, 2, {{-2}, {-1}}},
      {0, 0, S_OK, 2, {{}, {}}},
      {1, 2, E_INVALIDARG, 2, {{}, {}}},
      {1, 0, S_OK, 0, {{}, {-2}}},
      {0, 1, S_OK, 1, {{-1}, {}}},
  };
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Step& s = steps[k];
    // Emptied before each step, so that heard lists only what this one message caused.
    for (auto* each : sink) each->values.clear();
    EXPECT_EQ(objects[s.layer]->Message(MAPOBJ_PICK_TOOL, s.arg), s.hr) << k;
    EXPECT_EQ(map_.pick_tool_layer(), s.tool) << k;
    EXPECT_EQ(sink[0]->values, s.heard[0]) << k;
    EXPECT_EQ(sink[1]->values, s.heard[1]) << k;
  }
  const std::vector<std::string> log = texts(map_.message_log());
  // The last step leaves two entries at the end of the log: the message with its code 24, then the
  // notification it caused.
  const std::vector<std::string> last(log.end() - 2, log.end());
  EXPECT_EQ(last, (std::vector<std::string>{"c1 24 1", "c1 event 3 -1"})) << "the message, then what the layer hears";
  EXPECT_EQ(objects[0]->Message(MAPOBJ_SHOW, 0), S_OK);  // the layer leaves the map
  EXPECT_EQ(map_.pick_tool_layer(), 0);
  for (int i = 0; i < 2; ++i) {
    // The layer is parted from its sink before the test gives up its own reference, so no layer
    // still points to a sink the test has finished with.
    objects[i]->DetachSink(0, 0);
    sink[i]->Release();
  }
}

// Each kind of mistake has its own result: E_POINTER for a missing block or value, E_INVALIDARG
// for an unknown handle, code or attribute, and E_FAIL for a serial that the object doesn't hold.
TEST_F(MapModelTest, RefusedBlocksChangeNothing) {
  ComPtr<IQuorvelFramework_MapLayerOwner> owner;
  ComPtr<IUnknown> handle = annotation_object(&owner);
  const QvCreateTagBlock create{3, 0, 0, 0, new_object(owner.get())};

  // Its address is readable memory but no handle the service ever gave out. The service therefore
  // has to recognise handles by comparing them with its own, not by using them.
  int stranger = 0;
  QvDisplayBlock unknown{2, reinterpret_cast<uintptr_t>(&stranger), reinterpret_cast<uintptr_t>(&stranger), 0, create.id2};
  EXPECT_EQ(service_->ShowObject(1, &unknown, -1), E_INVALIDARG);
  EXPECT_EQ(service_->ShowObject(1, nullptr, -1), E_POINTER);
  // The handle is right and only the serial is wrong, so the failure comes from the search among
  // the objects.
  QvObjectBlock missing{reinterpret_cast<uintptr_t>(handle.get()), 0, create.id2 + 1000000};
  EXPECT_EQ(service_->DeleteItem(&missing, -1, 0), E_FAIL);
  EXPECT_EQ(service_->ClearObject(reinterpret_cast<uintptr_t>(&stranger), -1, 0, 0), E_INVALIDARG);
  EXPECT_EQ(owner->Message(MAPOBJ_SET_ATTRIBUTE, 0), E_POINTER);
  EXPECT_EQ(owner->Message(MAPOBJ_GET_BY_INDEX, 0), E_INVALIDARG);  // a layer's code on an annotation object
  EXPECT_EQ(owner->Message(4711, 0), E_INVALIDARG);
  QvAttributeBlock absent{0, create.id2 + 1000000, MAPATTR_HIDDEN, 0};
  EXPECT_EQ(owner->Message(MAPOBJ_SET_ATTRIBUTE, reinterpret_cast<intptr_t>(&absent)), E_FAIL);
  // The object and the attribute both exist here; only the value's address is missing.
  QvAttributeBlock no_value{0, create.id2, MAPATTR_POSITION, 0};
  EXPECT_EQ(owner->Message(MAPOBJ_SET_ATTRIBUTE, reinterpret_cast<intptr_t>(&no_value)), E_POINTER);
  QvAttributeBlock unknown_attribute{0, create.id2, 999, 0};
  EXPECT_EQ(owner->Message(MAPOBJ_SET_ATTRIBUTE, reinterpret_cast<intptr_t>(&unknown_attribute)), E_INVALIDARG);
  EXPECT_EQ(map_.container(1)->objects.size(), 1u);
  // A method call through this pointer would take the integer for a table of functions. The
  // refusal has to come from a comparison of addresses alone.
  EXPECT_EQ(service_->RemoveObject(reinterpret_cast<IUnknown*>(&stranger)), E_INVALIDARG);
  EXPECT_EQ(map_.annotation_list().size(), 1u);
}

// Calls that are refused or find nothing to do are logged too. Messages sent through the owner
// interface are not: creating the objects leaves no entry between the service's calls.
TEST_F(MapModelTest, TheDisplayLogKeepsEveryServiceCallInOrder) {
  ComPtr<IQuorvelFramework_MapLayerOwner> owner;
  ComPtr<IUnknown> handle = annotation_object(&owner);
  const QvCreateTagBlock create{3, 0, 0, 0, new_object(owner.get())};
  const uintptr_t h = reinterpret_cast<uintptr_t>(handle.get());
  // The handle stands in the block twice, and the log writes it as c1 both times, since a raw
  // address would differ from run to run.
  QvDisplayBlock display{2, h, h, 0, create.id2};
  map_.undo_tip = "Undo move";
  // Code 11 is left out of the loop because it is refused, yet it still gets its line in the log.
  for (LONG code : {9, 10, 12, 13}) EXPECT_EQ(service_->Notify(code, 0), S_OK);
  EXPECT_EQ(service_->Notify(11, 0), E_INVALIDARG);
  EXPECT_EQ(service_->ShowObject(1, &display, -1), S_OK);
  EXPECT_EQ(service_->HideObject(1, &display, -1), S_OK);
  EXPECT_EQ(service_->RedrawObject(1, &display, -1), S_OK);
  // Nothing recorded: no undo, no redo.
  EXPECT_EQ(service_->UndoState(), S_FALSE);
  EXPECT_EQ(service_->BeginStep(), S_OK);
  EXPECT_EQ(service_->EndStep(), S_OK);
  EXPECT_EQ(service_->RedoState(), S_FALSE);
  EXPECT_EQ(service_->Undo(), S_FALSE);
  EXPECT_EQ(service_->Redo(), S_FALSE);
  BSTR undo = nullptr, redo = nullptr;
  // The tip is text set on the model and doesn't depend on recorded steps: it is returned although
  // Undo has just answered S_FALSE. The redo tip was never set and comes back empty.
  EXPECT_EQ(service_->GetUndoTip(&undo), S_OK);
  EXPECT_EQ(service_->GetRedoTip(&redo), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(undo), "Undo move");
  EXPECT_EQ(plat::bstr_to_cp1252(redo), "");
  SysFreeString(undo);
  SysFreeString(redo);
  EXPECT_EQ(service_->Redraw(0), S_OK);
  // A second object, so that DeleteItem has one to remove while the first stays for the
  // ClearObject calls.
  const uint32_t other = new_object(owner.get());
  QvObjectBlock one{h, 0, other};
  EXPECT_EQ(service_->DeleteItem(&one, -1, 0), S_OK);
  EXPECT_EQ(service_->ClearObject(h, -1, 0, 0), S_OK);
  EXPECT_EQ(service_->ClearObject(h, -1, -1, 0), S_OK);
  const std::string id = std::to_string(create.id2);
  const std::vector<std::string> expected = {
      "CreateObject() -> c1", "Notify(9, 0)", "Notify(10, 0)", "Notify(12, 0)", "Notify(13, 0)", "Notify(11, 0)",
      "ShowObject(1, {2, c1, c1, 0, " + id + "}, -1)", "HideObject(1, {2, c1, c1, 0, " + id + "}, -1)",
      "RedrawObject(1, {2, c1, c1, 0, " + id + "}, -1)", "UndoState()", "BeginStep()", "EndStep()", "RedoState()",
      "Undo()", "Redo()", "GetUndoTip()", "GetRedoTip()", "Redraw(0)",
      "DeleteItem({c1, 0, " + std::to_string(other) + "}, -1, 0)", "ClearObject(c1, -1, 0, 0)",
      "ClearObject(c1, -1, -1, 0)"};
  EXPECT_EQ(texts(map_.display_log()), expected);
  EXPECT_TRUE(map_.container(1)->objects.empty());
}

// A MapTag layer showing an annotation object: the user selects and deletes; the hit test.
TEST_F(MapModelTest, UserSelectionDeletionAndTheHitTest) {
  MapEventRecorder events(map_);
  ComPtr<IQuorvelFramework_MapLayerOwner> owner;
  ComPtr<IUnknown> handle = annotation_object(&owner);
  uint32_t serial[2];
  for (int i = 0; i < 2; ++i) {
    serial[i] = new_object(owner.get());
    // 50 pixels at 11520 units are 576000, far enough apart that a hit on one object can't also
    // reach the other.
    QvPositionValue at{0, kC + uint32_t(i) * 11520 * 50, kC};  // the centre, and 50 pixels east
    QvAttributeBlock pos{0, serial[i], MAPATTR_POSITION, reinterpret_cast<intptr_t>(&at)};
    owner->Message(MAPOBJ_SET_ATTRIBUTE, reinterpret_cast<intptr_t>(&pos));
    QvAttributeBlock feature{0, serial[i], MAPATTR_FEATURE, intptr_t(kMapTagFeatureCode)};
    owner->Message(MAPOBJ_SET_ATTRIBUTE, reinterpret_cast<intptr_t>(&feature));
  }
  // Without a MapTag layer nothing can be selected.
  EXPECT_EQ(map_.user_select(1, 0, serial[0], true), 0);

  // The point is 2 pixels right and 1 down from the centre, about 2.2 pixels away, and so inside
  // the limit of 4.
  auto hits = map_.hit_test(402, 301);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].id2, serial[0]);
  EXPECT_EQ(hits[0].type_code, kMapTagFeatureCode);
  EXPECT_TRUE(map_.hit_test(406, 300).empty());  // beyond 4 pixels
  // An annotation object's message takes the address of a 32-bit flag, whereas the layer in the
  // pick tool test was sent the 0 itself.
  int32_t hide = 0;
  owner->Message(MAPOBJ_SHOW, reinterpret_cast<intptr_t>(&hide));
  EXPECT_TRUE(map_.hit_test(400, 300).empty());  // hidden containers do not count
  int32_t show = 1;
  owner->Message(MAPOBJ_SHOW, reinterpret_cast<intptr_t>(&show));

  auto layers = query<IQuorvelFramework_MapLayers2>(host_.framework_unknown(), IID_IQuorvelFramework_MapLayers2);
  ComPtr<IUnknown> layer;
  ASSERT_EQ(layers->CreateLayer(IID_IQuorvelFramework_MapLayerHost, layer.put()), S_OK);
  auto objects = query<IQuorvelFramework_MapObjects>(layer.get(), IID_IQuorvelFramework_MapObjects);
  // The list of annotation objects is wrapped three times before it reaches the message: the array
  // in a list, the list in a reference, the reference in the layer's block. All are locals that
  // stay alive through the call.
  IUnknown* list[1] = {handle.get()};
  QvObjectList shown{list, 1};
  QvObjectListRef ref{2, &shown};
  QvLayerObjectsBlock block{2, &ref};
  ASSERT_EQ(objects->Message(MAPOBJ_SET_LAYER, reinterpret_cast<intptr_t>(&block)), S_OK);

  // Starts as a non-null value that is never used as a pointer, so the null read afterwards must
  // have been written as the answer for no selection.
  IUnknown* none = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(objects->Message(MAPOBJ_SELECTION, reinterpret_cast<intptr_t>(&none)), S_OK);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(host::testing::MapTags(map_, 1).size(), 2u);
  EXPECT_EQ(map_.user_select(1, 0, serial[1], true), 1);
  EXPECT_EQ(map_.user_select(1, 0, serial[1], false), 1);  // unselected again: also a selection change
  EXPECT_EQ(map_.user_select(1, 0, serial[0], true), 1);
  // Only the first object is selected at this point, because the second was unselected again, so
  // one is deleted and the second remains.
  EXPECT_EQ(map_.user_delete_selection(), 1);
  auto left = host::testing::MapTags(map_, 1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].id2, serial[1]);
  EXPECT_TRUE(left[0].visible);
  // The number after the container is how many MapTags it holds after the change: 2 for each of
  // the three selection changes, 1 after the deletion.
  const std::vector<std::string> expected = {"AnnotationsChanged(c1, 2)", "AnnotationsChanged(c1, 2)",
                                             "AnnotationsChanged(c1, 2)", "AnnotationsChanged(c1, 1)"};
  EXPECT_EQ(events.events(), expected);
}

}  // namespace

namespace {

TEST_F(MapModelTest, TheHostHasATopWindowWithTheMapWindowInIt) {
  HWND top = host_.top_window();
  ASSERT_TRUE(top);
  char name[32] = {};
  GetClassNameA(top, name, sizeof name);
  EXPECT_STREQ(name, "QuorvelHost");
  ASSERT_TRUE(map_.window());
  EXPECT_EQ(GetParent(map_.window()), top);
  // A user's resize must reach the real window as well as the view state, so the size is read back
  // from the window system.
  host::testing::UserResize(map_, 640, 480);
  RECT r{};
  GetClientRect(map_.window(), &r);
  EXPECT_EQ(r.right - r.left, 640);
  EXPECT_EQ(r.bottom - r.top, 480);
}

TEST_F(MapModelTest, ViewsAreMadeOnRequestAndSecondaryComesWithTheSplit) {
  EXPECT_EQ(map_.views().size(), 1u);
  EXPECT_EQ(map_.primary().name, "Primary");
  // find_view only looks and answers null for a missing view, while view, used below, creates it.
  EXPECT_EQ(map_.find_view("Secondary"), nullptr);
  map_.set_split(true, 0.25);
  ASSERT_NE(map_.find_view("Secondary"), nullptr);
  EXPECT_EQ(map_.split_fraction(), 0.25);
  map_.view("Overview").magnification = 3;
  EXPECT_EQ(map_.find_view("Overview")->magnification, 3);
  // The new view has its own state: setting its magnification to 3 leaves the primary at the
  // default 16.
  EXPECT_EQ(map_.primary().magnification, 16);
}

TEST_F(MapModelTest, HighlightsHoldTheirItemsAndARedrawAsksTheDrawingSource) {
  ComPtr<IUnknown> item;
  ASSERT_EQ(service_->CreateObject(item.put(), nullptr), S_OK);
  // The count is compared with this starting value, not a fixed number, because the model may hold
  // references of its own to the object.
  const ULONG refs = host::testing::RefCount(item.get());
  map_.add_highlight(4, item.get());
  EXPECT_EQ(host::testing::RefCount(item.get()), refs + 1);
  map_.clear_highlights(4);
  EXPECT_EQ(host::testing::RefCount(item.get()), refs);

  auto result_host = query<IQuorvelFramework_ResultHost>(host_.framework_unknown(), IID_IQuorvelFramework_ResultHost);
  EXPECT_EQ(result_host->RedrawComponentLayer(4), S_OK);
  // A redraw is counted even when no drawing source is set.
  EXPECT_EQ(map_.highlights(4).redraws, 1);
  const std::vector<host::map::DrawRecord> records = {{7, 0x08820817, "Well", {{kC, kC}}}};
  // The source is called at the next redraw, not when it is set, and what it returns is kept as
  // the layer's records. Number 5 was never redrawn, which shows that the numbers are kept apart.
  map_.highlights(4).source = [&] { return records; };
  EXPECT_EQ(result_host->RedrawComponentLayer(4), S_OK);
  EXPECT_EQ(map_.highlights(4).redraws, 2);
  EXPECT_EQ(map_.highlights(4).records, records);
  EXPECT_EQ(map_.highlights(5).redraws, 0);
}

TEST_F(MapModelTest, WithheldServicesAreNotAnswered) {
  // A null provider withdraws the service from the framework, so a new query is refused. The
  // fixture's source_ was obtained before that and isn't asked again.
  host_.framework().provide_service(IID_IQuorvelFramework_MapViewSource, nullptr);
  ComPtr<IUnknown> s;
  EXPECT_EQ(host_.framework_unknown()->QueryInterface(IID_IQuorvelFramework_MapViewSource, s.put_void()), E_NOINTERFACE);
}

}  // namespace
