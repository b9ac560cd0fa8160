// MapTags end to end: both test deliverables, loaded with dlopen and registered in the test's registry
// sandbox (the test main's), connect to one host, and each makes MapTags through its own toolkit on its
// own host binding. The host's map model is the judge: each deliverable's MapTags stand in its own
// annotation object, where it put them; one deliverable leaves and takes its binding and its MapTags
// along, and the other keeps adding, counting and deleting its own.
#include <host/framework.h>
#include <host/map/map_model.h>
#include <host/testing/map_testing.h>
#include <plat/sys/dl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "map_tags.h"
#include "test_component.h"

namespace {

constexpr uint32_t kC = 0x80000000u;  // the primary view's default centre, both coordinates
constexpr uint32_t kOff = 0x00100000u;  // about 91 pixels at the default magnification: off the centre

struct Deliverable {
  explicit Deliverable(const char* path) {
    module = LoadLibraryA(path);
    EXPECT_TRUE(module) << plat::last_dl_error();
    EXPECT_EQ(fn<HRESULT (*)()>("DllRegisterServer")(), S_OK);
    bound = fn<QvTestMapTagsBoundFn>("QvTestMapTagsBound");
    add = fn<QvTestMapTagsAddFn>("QvTestMapTagsAdd");
    count = fn<QvTestMapTagsCountFn>("QvTestMapTagsCount");
    exists = fn<QvTestMapTagsExistsFn>("QvTestMapTagsExists");
    del = fn<QvTestMapTagsDeleteFn>("QvTestMapTagsDelete");
    live = fn<QvTestLiveObjectsFn>("QvTestLiveObjects");
  }
  template <typename F>
  F fn(const char* name) const {
    F f = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  HMODULE module = nullptr;
  QvTestMapTagsBoundFn bound = nullptr;
  QvTestMapTagsAddFn add = nullptr;
  QvTestMapTagsCountFn count = nullptr;
  QvTestMapTagsExistsFn exists = nullptr;
  QvTestMapTagsDeleteFn del = nullptr;
  QvTestLiveObjectsFn live = nullptr;
};

// The container of the model that holds the object {0, id}; 0 when none does.
int32_t container_of(host::map::MapModel& map, uint32_t id) {
  for (const auto& [number, c] : map.containers())
    for (const host::map::MapObject& o : c.objects)
      if (o.serial == id) return number;
  return 0;
}

// The MapTags of a container as (id, label line 1, label line 2, x, y, visible).
struct Tag {
  uint32_t id;
  std::string line1, line2;
  uint32_t x, y;
  bool visible;
  friend bool operator==(const Tag&, const Tag&) = default;
  friend void PrintTo(const Tag& t, std::ostream* os) {
    *os << "{" << t.id << ", " << t.line1 << ", " << t.line2 << ", " << t.x << ", " << t.y << ", " << t.visible << "}";
  }
};
std::vector<Tag> tags_of(host::map::MapModel& map, int32_t container) {
  std::vector<Tag> out;
  for (const host::testing::MapTagView& v : host::testing::MapTags(map, container))
    out.push_back({v.id2, v.labels.at(0), v.labels.at(1), v.position.x, v.position.y, v.visible});
  return out;
}

// The MapTags under the primary view's centre pixel, as (container, id).
std::vector<std::pair<int32_t, uint32_t>> tags_at_centre(const host::map::MapModel& map) {
  std::vector<std::pair<int32_t, uint32_t>> out;
  const host::map::ViewState& v = map.primary();
  for (const host::map::MapHit& hit : map.hit_test(v.width / 2.0, v.height / 2.0))
    if (hit.type_code == kMapTagFeatureCode) out.emplace_back(hit.container, hit.id2);
  std::sort(out.begin(), out.end());
  return out;
}

bool logged(const host::map::MapModel& map, const std::string& text) {
  for (const host::map::MapCall& call : map.display_log())
    if (call.text == text && call.hr == S_OK) return true;
  return false;
}

// Which deliverable leaves first: the first (cookie 2) or the second (cookie 3); the annotation
// component has cookie 1.
class MapEndToEnd : public testing::TestWithParam<bool> {};

TEST_P(MapEndToEnd, TwoDeliverablesEachWithItsOwnMapTagsAndALeaverTakesItsAlong) {
  Deliverable first(QV_TEST_COMPONENT_PATH), second(QV_TEST_COMPONENT2_PATH);
  const bool first_leaves = GetParam();
  Deliverable& a = first_leaves ? first : second;  // the leaver
  Deliverable& b = first_leaves ? second : first;  // the one that stays
  const SHORT a_cookie = first_leaves ? 2 : 3;
  {
    host::Host h;
    ASSERT_TRUE(h.start({kTestComponentProgId, kTestComponent2ProgId})) << testing::PrintToString(h.errors());
    host::map::MapModel& map = h.map();

    // Each deliverable's Connect bound its own host pointers and made its own annotation object.
    ASSERT_EQ(a.bound(), 1);
    ASSERT_EQ(b.bound(), 1);
    const std::vector<int32_t> list = map.annotation_list();
    ASSERT_EQ(list.size(), 2u);
    for (int32_t n : list) EXPECT_EQ(map.container(n)->style, kMapTagContainerStyle) << "c" << n;

    const uint32_t a1 = a.add(int32_t(kC), int32_t(kC), "A one");
    const uint32_t a2 = a.add(int32_t(kC + 2 * kOff), int32_t(kC + kOff), "A two");
    const uint32_t b1 = b.add(int32_t(kC), int32_t(kC), "B one");
    ASSERT_NE(a1, 0u);
    ASSERT_NE(a2, 0u);
    ASSERT_NE(b1, 0u);
    EXPECT_TRUE(a1 != a2 && a1 != b1 && a2 != b1) << "ids are unique in the process";

    // The model holds each deliverable's MapTags in that deliverable's own annotation object, as given
    // (y first at the toolkit, {x, y} on the map), drawn on the map.
    const int32_t ca = container_of(map, a1), cb = container_of(map, b1);
    ASSERT_NE(ca, 0);
    ASSERT_NE(cb, 0);
    EXPECT_NE(ca, cb);
    EXPECT_EQ(map.annotation_list(), (std::vector<int32_t>{std::min(ca, cb), std::max(ca, cb)}));
    EXPECT_EQ(tags_of(map, ca), (std::vector<Tag>{{a1, "A one", "", kC, kC, true},
                                                  {a2, "A two", "", kC + kOff, kC + 2 * kOff, true}}));
    EXPECT_EQ(tags_of(map, cb), (std::vector<Tag>{{b1, "B one", "", kC, kC, true}}));
    std::vector<std::pair<int32_t, uint32_t>> both_at_centre{{ca, a1}, {cb, b1}};
    std::sort(both_at_centre.begin(), both_at_centre.end());
    EXPECT_EQ(tags_at_centre(map), both_at_centre);
    EXPECT_EQ(a.count(), 2);
    EXPECT_EQ(b.count(), 1);

    // Neither reaches the other's MapTags through its own annotation object.
    EXPECT_EQ(a.exists(b1), 0);
    EXPECT_EQ(b.exists(a1), 0);
    a.del(b1);
    EXPECT_EQ(b.exists(b1), 1);
    EXPECT_EQ(container_of(map, b1), cb);

    a.del(a1);
    EXPECT_EQ(a.exists(a1), 0);
    EXPECT_EQ(a.exists(a2), 1);
    EXPECT_EQ(a.count(), 1);
    EXPECT_EQ(container_of(map, a1), 0);

    // A leaves: its pointers are let go, its MapTags cleared and its annotation object taken out of the
    // list and released.
    h.leave(a_cookie);
    EXPECT_EQ(a.bound(), 0);
    EXPECT_EQ(a.add(int32_t(kC), int32_t(kC), "too late"), 0u);
    EXPECT_EQ(a.count(), 0);
    EXPECT_TRUE(logged(map, "ClearObject(c" + std::to_string(ca) + ", -1, -1, 0)"));
    EXPECT_TRUE(logged(map, "RemoveObject(c" + std::to_string(ca) + ")"));
    EXPECT_EQ(map.container(ca), nullptr);
    EXPECT_EQ(container_of(map, a2), 0);
    EXPECT_EQ(map.annotation_list(), (std::vector<int32_t>{cb}));
    EXPECT_EQ(map.live_containers(), 1);
    EXPECT_EQ(tags_at_centre(map), (std::vector<std::pair<int32_t, uint32_t>>{{cb, b1}}));

    // B still adds, counts and deletes its own MapTags.
    ASSERT_EQ(b.bound(), 1);
    const uint32_t b2 = b.add(int32_t(kC - kOff), int32_t(kC + 3 * kOff), "B two");
    ASSERT_NE(b2, 0u);
    EXPECT_EQ(b.count(), 2);
    b.del(b1);
    EXPECT_EQ(b.exists(b1), 0);
    EXPECT_EQ(b.exists(b2), 1);
    EXPECT_EQ(b.count(), 1);
    EXPECT_EQ(tags_of(map, cb), (std::vector<Tag>{{b2, "B two", "", kC + 3 * kOff, kC - kOff, true}}));
    EXPECT_TRUE(tags_at_centre(map).empty());

    h.shutdown();
    EXPECT_EQ(b.bound(), 0);
    EXPECT_EQ(map.live_containers(), 0);
  }
  EXPECT_EQ(first.live(), 0);
  EXPECT_EQ(second.live(), 0);
}

INSTANTIATE_TEST_SUITE_P(WhoLeaves, MapEndToEnd, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "FirstLeaves" : "SecondLeaves";
                         });

}  // namespace
