// The MapTags' annotation object, MapTag records and the MapTag list against the host's map.
#include <toolkit/map/map_object_ref.h>
#include <toolkit/map/map_tag.h>

#include "map_fixture.h"

namespace {

using host::testing::RefCount;
using toolkit::CMapObjectRef;
using toolkit::MapTagList;
using toolkit::MapTagRecord;

// The value is 2147483648, one past the largest LONG. kMid + 1 becomes -2147483647 in the LONG
// cast, yet the log has to show 2147483649, so a coordinate sent with its sign would fail the
// comparison.
constexpr uint32_t kMid = 0x80000000u;

std::string u(uint32_t v) { return std::to_string(v); }

// A null line stands for a label that is not given: the expected messages then hold no entry for
// it, while the tag read back shows an empty string.
struct LabelCase {
  const char* what;
  const char* line1;
  const char* line2;
};

TEST_F(MapToolkitTest, AddTagObjectSendsTheMapTagSequenceForEachLabelVariant) {
  const LabelCase cases[] = {{"no label", nullptr, nullptr},
                             {"line 1 only", "Mill Lane 4", nullptr},
                             {"line 2 only", nullptr, "Harbour"},
                             {"both lines", "Mill Lane 4", "Harbour"}};
  CMapObjectRef ref;
  ref.Create();
  ASSERT_NE(ref.command(), nullptr);
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.what);
    map_.clear_logs();
    // The two coordinates differ by one so that a swap would show: the second argument, kMid + 2,
    // must come out first in the position.
    MapTagRecord r = ref.AddTagObject(LONG(kMid + 1), LONG(kMid + 2), c.line1, c.line2);  // y before x
    ASSERT_NE(r.id2, 0u);
    EXPECT_EQ(r.id1, 0u);
    EXPECT_EQ(r.layer.handle(), ref.handle());
    const std::string id = "{0, " + u(r.id2) + ", ";
    std::vector<std::string> expected = {"c1 10021 {3, 0} -> {0, " + u(r.id2) + "}",
                                         "c1 10016 " + id + "13, {0, " + u(kMid + 2) + ", " + u(kMid + 1) + "}}",
                                         "c1 10016 " + id + "43, " + u(kMapTagFeatureCode) + "}"};
    if (c.line1) expected.push_back("c1 10016 " + id + "48, {0, \"" + c.line1 + "\"}}");
    if (c.line2) expected.push_back("c1 10016 " + id + "48, {1, \"" + c.line2 + "\"}}");
    for (const char* tail : {"38, 0}", "73, 4}", "76, 2}"}) expected.push_back("c1 10016 " + id + tail);
    EXPECT_EQ(texts(map_.message_log()), expected);
    const std::vector<std::string> shown = {"ShowObject(1, {2, c1, c1, 0, " + u(r.id2) + "}, -1)"};
    EXPECT_EQ(texts(map_.display_log()), shown);
    auto tags = host::testing::MapTags(map_, 1);
    EXPECT_EQ(tags.back().position, (lumera::PackedPoint{kMid + 2, kMid + 1}));
    EXPECT_EQ(tags.back().labels, (std::vector<std::string>{c.line1 ? c.line1 : "", c.line2 ? c.line2 : ""}));
  }
  EXPECT_EQ(ref.created_ids().size(), 4u);
}

TEST_F(MapToolkitTest, WithoutACommandInterfaceOrWithAFailingCreateTheRecordIsEmpty) {
  CMapObjectRef never_created;
  MapTagRecord a = never_created.AddTagObject(LONG(kMid), LONG(kMid), "x", "y");
  EXPECT_EQ(a.id1, 0u);
  EXPECT_EQ(a.id2, 0u);
  EXPECT_EQ(a.layer.handle(), nullptr);

  CMapObjectRef ref;
  ref.Create();
  map_.clear_logs();
  // The fault is set only after Create, so ref has its command interface and the refusal hits the
  // message that makes the object.
  map_.faults.create_message = true;
  MapTagRecord b = ref.AddTagObject(LONG(kMid), LONG(kMid), "x", nullptr);
  EXPECT_EQ(b.id2, 0u);
  EXPECT_EQ(b.layer.handle(), nullptr);
  ASSERT_EQ(map_.message_log().size(), 1u);  // the refused create, and no attribute
  EXPECT_EQ(map_.message_log()[0].hr, E_FAIL);
  EXPECT_TRUE(map_.display_log().empty());
  EXPECT_TRUE(ref.created_ids().empty());
}

TEST_F(MapToolkitTest, CreateFailsOrFindsNoServiceAndEverythingIsSkipped) {
  map_.faults.create_object = true;
  CMapObjectRef ref;
  ref.Create();
  EXPECT_EQ(ref.handle(), nullptr);
  EXPECT_EQ(ref.GetObjectCount(), 0);
  EXPECT_FALSE(ref.ObjectExists(0, 1));
  ref.Show();
  ref.SetStyle(kMapTagContainerStyle);
  EXPECT_TRUE(map_.message_log().empty());
  // The services go before the fault is lifted, so this second Create fails for want of the
  // annotation service and not by the fault again.
  toolkit::ReleaseGlobalHostServices();
  map_.faults.create_object = false;
  ref.Create();
  EXPECT_EQ(ref.handle(), nullptr);
  ref.ClearObjects(true);
  ref.DeleteObject(1);
  ref.RemoveFromMap();
  EXPECT_EQ(map_.display_log().size(), 1u);  // the refused CreateObject only
}

TEST_F(MapToolkitTest, ClearCountExistsAndDeleteNameExactlyTheirObjects) {
  CMapObjectRef ref;
  ref.Create();
  map_.clear_logs();
  ref.ClearObjects(true);  // empty: no ClearObject
  EXPECT_TRUE(map_.display_log().empty());
  // The three objects share one point, so counting and deleting must go by id and not by place.
  MapTagRecord a = ref.AddTagObject(LONG(kMid), LONG(kMid), "a", nullptr);
  MapTagRecord b = ref.AddTagObject(LONG(kMid), LONG(kMid), "b", nullptr);
  MapTagRecord c = ref.AddTagObject(LONG(kMid), LONG(kMid), "c", nullptr);
  EXPECT_EQ(ref.GetObjectCount(), 3);
  EXPECT_TRUE(ref.ObjectExists(LONG(a.id1), LONG(a.id2)));
  map_.clear_logs();
  ref.DeleteObject(LONG(b.id2));
  EXPECT_EQ(texts(map_.display_log()), std::vector<std::string>{"DeleteItem({c1, 0, " + u(b.id2) + "}, -1, 0)"});
  EXPECT_FALSE(ref.ObjectExists(LONG(b.id1), LONG(b.id2)));
  EXPECT_TRUE(ref.ObjectExists(LONG(a.id1), LONG(a.id2)));
  // An object deleted on the host's side no longer exists.
  QvObjectBlock gone{reinterpret_cast<uintptr_t>(ref.handle()), 0, c.id2};
  toolkit::MapAnnotationService()->DeleteItem(&gone, -1, 0);
  EXPECT_FALSE(ref.ObjectExists(LONG(c.id1), LONG(c.id2)));
  EXPECT_EQ(ref.GetObjectCount(), 1);
  map_.clear_logs();
  ref.ClearObjects(false);
  // One ClearObject with -1 covers the container; the objects are not deleted one by one, and the
  // remembered ids are dropped with them.
  EXPECT_EQ(texts(map_.display_log()), std::vector<std::string>{"ClearObject(c1, -1, 0, 0)"});
  EXPECT_TRUE(ref.created_ids().empty());
  EXPECT_EQ(ref.GetObjectCount(), 0);
}

TEST_F(MapToolkitTest, RemoveFromMapShowHideAndSetStyle) {
  CMapObjectRef ref;
  ref.Create();
  // The cast to the interface comes first because a base subobject can lie at another address than
  // the object itself; the host stores the interface's address as a number.
  EXPECT_EQ(map_.container(1)->owner, reinterpret_cast<uintptr_t>(static_cast<IQuorvelFramework_MapLayerOwner*>(&ref)));
  map_.clear_logs();
  ref.SetStyle(kMapTagContainerStyle);
  ref.Hide();
  EXPECT_FALSE(map_.container(1)->shown);
  ref.Show();
  EXPECT_TRUE(map_.container(1)->shown);
  const std::vector<std::string> expected = {"c1 37 " + std::to_string(kMapTagContainerStyle), "c1 16 {0}", "c1 16 {1}"};
  EXPECT_EQ(texts(map_.message_log()), expected);
  EXPECT_EQ(map_.container(1)->style, kMapTagContainerStyle);
  EXPECT_EQ(map_.annotation_list(), std::vector<int32_t>{1});
  ref.RemoveFromMap();
  EXPECT_TRUE(map_.annotation_list().empty());
  EXPECT_EQ(map_.live_containers(), 1);  // it lives on while referenced
}

TEST_F(MapToolkitTest, CopiesTakeExactlyTheirReferencesAndTheListComparesExactly) {
  CMapObjectRef ref;
  ref.Create();
  IUnknown* handle = ref.handle();
  // The annotation list's reference, the handle's and the command interface's.
  EXPECT_EQ(RefCount(handle), 3u);
  MapTagRecord r = ref.AddTagObject(LONG(kMid), LONG(kMid), "Mill Lane", nullptr);
  // The record's layer is a copy of ref and holds two references of its own, handle and command
  // interface: 3 + 2 = 5. A further copy makes 7 and gives both back at the end of its scope.
  EXPECT_EQ(RefCount(handle), 5u);
  // The ids stay with the object that created them; a copy starts with an empty list.
  EXPECT_TRUE(r.layer.created_ids().empty());
  {
    CMapObjectRef copy = ref;
    EXPECT_EQ(RefCount(handle), 7u);
    EXPECT_TRUE(copy.created_ids().empty());
  }
  EXPECT_EQ(RefCount(handle), 5u);

  plat::ComPtr<IUnknown> item;
  ASSERT_EQ(toolkit::MapAnnotationService()->CreateObject(item.put(), nullptr), S_OK);  // any COM object will do
  const ULONG item_refs = RefCount(item.get());
  MapTagList list;
  r.item = item;
  r.label1 = "Mill Lane";
  r.item_flag = 1;
  r.item_value = 7;
  list.Append(r);
  EXPECT_EQ(RefCount(item.get()), item_refs + 2);  // the record's and the list's copy
  MapTagRecord other_case = r;
  other_case.label1 = "MILL LANE";
  EXPECT_TRUE(list.Contains(r));
  EXPECT_FALSE(list.Contains(other_case));
  list.Append(other_case);
  EXPECT_EQ(list.size(), 2u);
  MapTagRecord other_value = r;
  other_value.item_value = 8;
  EXPECT_FALSE(list.Contains(other_value));
  // Five references go here: two in the list's records and one each in r, other_case and
  // other_value. The count returns to its start only if each copy took exactly one.
  list.records().clear();
  r.item.reset();
  other_case.item.reset();
  other_value.item.reset();
  EXPECT_EQ(RefCount(item.get()), item_refs);
}

TEST_F(MapToolkitTest, SetLabelLinesKeepTheTextAndRedrawTheObject) {
  CMapObjectRef ref;
  ref.Create();
  MapTagRecord r = ref.AddTagObject(LONG(kMid), LONG(kMid), "old", nullptr);
  map_.clear_logs();
  r.SetLabelLine1("new");
  r.SetLabelLine2(nullptr);  // no text: only the redraw
  EXPECT_EQ(r.label1, "new");
  const std::string id = u(r.id2);
  // Two calls give two redraws but one message, since the null second line sends no attribute.
  EXPECT_EQ(texts(map_.message_log()), std::vector<std::string>{"c1 10016 {0, " + id + ", 48, {0, \"new\"}}"});
  const std::vector<std::string> redraws = {"RedrawObject(1, {2, c1, c1, 0, " + id + "}, -1)",
                                            "RedrawObject(1, {2, c1, c1, 0, " + id + "}, -1)"};
  EXPECT_EQ(texts(map_.display_log()), redraws);
  EXPECT_EQ(host::testing::MapTags(map_, 1)[0].labels[0], "new");
  // A record without an annotation object keeps the text only.
  MapTagRecord empty;
  map_.clear_logs();
  empty.SetLabelLine2("kept");
  EXPECT_EQ(empty.label2, "kept");
  EXPECT_TRUE(map_.message_log().empty());
  EXPECT_TRUE(map_.display_log().empty());
}

}  // namespace
