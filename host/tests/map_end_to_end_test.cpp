// MapTags end to end: a test deliverable loaded with dlopen makes MapTags through its own toolkit and
// its own host binding, beside the first test deliverable and this program's own toolkit binding
// (a second, independent set of host pointers). The one that leaves takes its MapTags along; the
// other keeps working.
#include <host/framework.h>
#include <host/map/map_model.h>
#include <plat/sys/dl.h>
#include <toolkit/host_binding.h>
#include <toolkit/map/map_object_ref.h>
#include <toolkit/map/map_tag.h>

#include <gtest/gtest.h>

#include "test_component.h"
#include "test_component2.h"

namespace {

constexpr uint32_t kC = 0x80000000u;

struct Deliverable {
  explicit Deliverable(const char* path) {
    module = LoadLibraryA(path);
    EXPECT_TRUE(module) << plat::last_dl_error();
    EXPECT_EQ(fn<HRESULT (*)()>("DllRegisterServer")(), S_OK);
  }
  template <typename F>
  F fn(const char* name) const {
    F f = reinterpret_cast<F>(GetProcAddress(module, name));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  int live() const { return fn<QvTestLiveObjectsFn>("QvTestLiveObjects")(); }
  HMODULE module = nullptr;
};

TEST(MapEndToEnd, EachBindingMakesItsOwnMapTagsAndALeaverTakesItsAlong) {
  Deliverable a(QV_TEST_COMPONENT2_PATH);
  Deliverable first(QV_TEST_COMPONENT_PATH);
  const auto bound = a.fn<QvTestMapTagsBoundFn>("QvTestMapTagsBound");
  const auto add = a.fn<QvTestMapTagsAddFn>("QvTestMapTagsAdd");
  const auto count = a.fn<QvTestMapTagsCountFn>("QvTestMapTagsCount");
  const auto exists = a.fn<QvTestMapTagsExistsFn>("QvTestMapTagsExists");
  const auto del = a.fn<QvTestMapTagsDeleteFn>("QvTestMapTagsDelete");
  {
    host::Host h;
    ASSERT_TRUE(h.start({kTestComponent2ProgId, kTestComponentProgId})) << testing::PrintToString(h.errors());
    host::map::MapModel& map = h.map();
    ASSERT_EQ(bound(), 1);
    const uint32_t a1 = add(int32_t(kC), int32_t(kC), "A one");
    const uint32_t a2 = add(int32_t(kC + 10), int32_t(kC + 10), "A two");
    ASSERT_NE(a1, 0u);
    EXPECT_EQ(count(), 2);
    del(a1);
    EXPECT_EQ(exists(a1), 0);
    EXPECT_EQ(exists(a2), 1);
    EXPECT_EQ(map.container(1)->style, kMapTagContainerStyle);

    // This program's own toolkit, bound as a deliverable's Connect binds it.
    toolkit::BindGlobalHostServices(h.framework_unknown());
    {
      toolkit::CMapObjectRef b;
      b.Create();
      toolkit::MapTagRecord b1 = b.AddTagObject(LONG(kC), LONG(kC), "B one", nullptr);
      EXPECT_EQ(map.annotation_list().size(), 2u);

      h.leave(2);  // deliverable A: its pointers are let go, its MapTags removed
      EXPECT_EQ(bound(), 0);
      EXPECT_EQ(add(int32_t(kC), int32_t(kC), "too late"), 0u);
      EXPECT_EQ(map.annotation_list().size(), 1u);
      EXPECT_EQ(map.live_containers(), 1);  // A's annotation object is gone

      toolkit::MapTagRecord b2 = b.AddTagObject(LONG(kC + 5), LONG(kC + 5), "B two", nullptr);
      EXPECT_EQ(b.GetObjectCount(), 2);
      b.DeleteObject(LONG(b1.id2));
      EXPECT_FALSE(b.ObjectExists(LONG(b1.id1), LONG(b1.id2)));
      EXPECT_TRUE(b.ObjectExists(LONG(b2.id1), LONG(b2.id2)));
      EXPECT_EQ(b.GetObjectCount(), 1);
      b.ClearObjects(true);
      b.RemoveFromMap();
    }
    toolkit::ReleaseGlobalHostServices();
    h.shutdown();
    EXPECT_EQ(map.live_containers(), 0);
  }
  EXPECT_EQ(a.live(), 0);
  EXPECT_EQ(first.live(), 0);
}

}  // namespace
