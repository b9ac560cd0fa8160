// Undo and redo of layer edits through the display service: what one action records, its tip, the
// can-undo and can-redo answers, and a cleared layer forgetting its actions.
#include <host/framework.h>
#include <host/map/map_model.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using plat::ComPtr;

// An expectation rather than an assertion, because gtest's fatal assertions cannot be used in a
// function that returns a value. A refused interface is recorded as a failure and the test runs
// on.
template <typename I>
ComPtr<I> query_map(IUnknown* from, REFIID iid) {
  ComPtr<I> p;
  EXPECT_EQ(from->QueryInterface(iid, p.put_void()), S_OK);
  return p;
}

class MapUndoTest : public ::testing::Test {
 protected:
  // The host, model and service members are already initialised when this body runs; it adds a
  // fresh layer and takes that layer's objects interface for the edits.
  MapUndoTest() {
    auto layers = query_map<IQuorvelFramework_MapLayers2>(host_.framework_unknown(), IID_IQuorvelFramework_MapLayers2);
    EXPECT_EQ(layers->CreateLayer(IID_IQuorvelFramework_MapLayers, layer_.put()), S_OK);
    objects_ = query_map<IQuorvelFramework_MapObjects>(layer_.get(), IID_IQuorvelFramework_MapObjects);
  }
  // The message writes the new object's id back into the block, where id2 is read.
  uint32_t create() {
    QvCreateBlock b{16, 0, 0, 0};
    EXPECT_EQ(objects_->Message(MAPOBJ_CREATE, reinterpret_cast<intptr_t>(&b)), S_OK);
    return b.id2;
  }
  // Both blocks live on the stack and are passed by address, as an integer.
  void label(uint32_t id, const char* text) {
    QvLabelValue v{0, text};
    QvAttributeBlock b{0, id, MAPATTR_LABEL, reinterpret_cast<intptr_t>(&v)};
    EXPECT_EQ(objects_->Message(MAPOBJ_SET_ATTRIBUTE, reinterpret_cast<intptr_t>(&b)), S_OK);
  }
  void erase(uint32_t id) {
    QvObjectIdBlock b{0, id, 0};
    EXPECT_EQ(objects_->Message(MAPOBJ_DELETE, reinterpret_cast<intptr_t>(&b)), S_OK);
  }
  // The caller owns the returned string, so it is freed once converted.
  std::string tip(bool undo) {
    BSTR t = nullptr;
    EXPECT_EQ(undo ? service_->GetUndoTip(&t) : service_->GetRedoTip(&t), S_OK);
    std::string s = plat::bstr_to_cp1252(t);
    SysFreeString(t);
    return s;
  }
  // Reads the model directly, in stored order, so the tests see positions as well as texts. An
  // object without a label shows as "-".
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const auto& o : map_.container(1)->objects) out.push_back(o.labels[0].value_or("-"));
    return out;
  }

  host::Host host_;
  host::map::MapModel& map_ = host_.map();
  // Must stay below map_, and map_ below host_, since each initialiser uses the member before it.
  ComPtr<IQuorvelFramework_AnnotationList2> service_ =
      query_map<IQuorvelFramework_AnnotationList2>(map_.annotation_component(), IID_IQuorvelFramework_AnnotationList2);
  ComPtr<IUnknown> layer_;
  ComPtr<IQuorvelFramework_MapObjects> objects_;
};

TEST_F(MapUndoTest, EditsOutsideAnActionAreNotRecorded) {
  label(create(), "a");
  EXPECT_EQ(service_->UndoState(), S_FALSE);
  EXPECT_EQ(service_->Undo(), S_FALSE);
  EXPECT_EQ(labels(), std::vector<std::string>{"a"});
}

TEST_F(MapUndoTest, EachKindOfActionUndoesAndRedoesWithItsTip) {
  const uint32_t a = create(), b = create(), c = create();
  label(a, "a");
  label(b, "b");
  label(c, "c");
  // Each action starts from the state the previous one left. A step may hold several edits and
  // still undo as one: create plus label is "average", and two erases are a single "delete".
  struct Case {
    const char* tip;
    std::function<void()> act;
    std::vector<std::string> after;
  } cases[] = {
      {"average", [&] { label(create(), "GPS Average"); }, {"a", "b", "c", "GPS Average"}},
      {"delete", [&] { erase(a), erase(c); }, {"b", "GPS Average"}},
      {"label", [&] { label(b, "renamed"); }, {"renamed", "GPS Average"}},
  };
  // before[i] is the state ahead of case i; before[1], for example, is a, b, c, GPS Average.
  std::vector<std::vector<std::string>> before;
  for (auto& k : cases) {
    before.push_back(labels());
    EXPECT_EQ(service_->BeginStep(), S_OK);
    k.act();
    EXPECT_EQ(service_->EndStep(), S_OK);
    EXPECT_EQ(labels(), k.after) << k.tip;
    EXPECT_EQ(service_->UndoState(), S_OK);
    EXPECT_EQ(service_->RedoState(), S_FALSE);
    EXPECT_EQ(tip(true), k.tip);
  }
  // Newest first, as on a stack. After each undo the redo tip names the action just undone.
  for (int i = 2; i >= 0; --i) {
    EXPECT_EQ(service_->Undo(), S_OK);
    EXPECT_EQ(labels(), before[static_cast<size_t>(i)]) << cases[i].tip;  // deleted objects return to their places
    EXPECT_EQ(tip(false), cases[i].tip);
  }
  EXPECT_EQ(service_->UndoState(), S_FALSE);
  for (auto& k : cases) {
    EXPECT_EQ(service_->Redo(), S_OK);
    EXPECT_EQ(labels(), k.after) << k.tip;
  }
  EXPECT_EQ(service_->RedoState(), S_FALSE);
  // A new action empties the redo stack.
  EXPECT_EQ(service_->Undo(), S_OK);
  // The last undo left "label" to redo, which gives the new step something to discard.
  EXPECT_EQ(service_->RedoState(), S_OK);
  service_->BeginStep();
  label(b, "again");
  service_->EndStep();
  EXPECT_EQ(service_->RedoState(), S_FALSE);
}

TEST_F(MapUndoTest, ClearingTheLayerForgetsItsActions) {
  service_->BeginStep();
  create();
  service_->EndStep();
  // Checked first, so that the S_FALSE after clearing shows a recorded action being dropped.
  EXPECT_EQ(service_->UndoState(), S_OK);
  EXPECT_EQ(service_->ClearObject(reinterpret_cast<uintptr_t>(layer_.get()), -1, 0, 0), S_OK);
  EXPECT_EQ(service_->UndoState(), S_FALSE);
}

}  // namespace
