// A host with its map, bound as the component's Connect binds it, and a GPS-kind layer helper.
#pragma once

#include <host/framework.h>
#include <host/map/map_model.h>
#include <toolkit/host_binding.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class GpsMapTest : public ::testing::Test {
 protected:
  GpsMapTest() { toolkit::BindGlobalHostServices(host_.framework_unknown()); }
  ~GpsMapTest() override { toolkit::ReleaseGlobalHostServices(); }

  static std::vector<std::string> texts(const std::vector<host::map::MapCall>& calls) {
    std::vector<std::string> out;
    for (const host::map::MapCall& c : calls) out.push_back(c.text);
    return out;
  }
  // A bare layer on the map (not through the layer client).
  plat::ComPtr<IUnknown> bare_layer() {
    plat::ComPtr<IQuorvelFramework_MapLayers2> layers;
    EXPECT_EQ(host_.framework_unknown()->QueryInterface(IID_IQuorvelFramework_MapLayers2, layers.put_void()), S_OK);
    plat::ComPtr<IUnknown> layer;
    EXPECT_EQ(layers->CreateLayer(GUID{}, layer.put()), S_OK);
    return layer;
  }
  host::map::Container& container(int32_t n) { return *map_.container(n); }

  host::Host host_;
  host::map::MapModel& map_ = host_.map();
};
