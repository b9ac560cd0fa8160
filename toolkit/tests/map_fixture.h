// A host with its map, bound as a deliverable's Connect binds it.
#pragma once

#include <host/framework.h>
#include <host/map/map_model.h>
#include <host/testing/map_testing.h>
#include <toolkit/host_binding.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Binding happens in the constructor body, after host_ is built, and the release in the destructor
// body, before host_ is destroyed, so the globals do not outlive the host. map_ is declared after
// host_ because it is initialised from it.
class MapToolkitTest : public ::testing::Test {
 protected:
  MapToolkitTest() { toolkit::BindGlobalHostServices(host_.framework_unknown()); }
  ~MapToolkitTest() override { toolkit::ReleaseGlobalHostServices(); }

  static std::vector<std::string> texts(const std::vector<host::map::MapCall>& calls) {
    std::vector<std::string> out;
    for (const host::map::MapCall& c : calls) out.push_back(c.text);
    return out;
  }

  host::Host host_;
  host::map::MapModel& map_ = host_.map();
};
