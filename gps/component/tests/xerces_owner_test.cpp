// The process-wide owner of the XML library: one initialisation while any user lives.
#include <gps/component/device_list.h>
#include <gps/component/xerces_owner.h>

#include <gtest/gtest.h>

#include <memory>

namespace gps::component {
namespace {

// Initialisations are compared with the count at the start of the pass, as that total keeps rising
// through the process.
TEST(XercesOwner, TwoListsInEitherOrder) {
  for (bool firstGoesFirst : {true, false}) {
    ASSERT_EQ(XercesUse::Uses(), 0);
    const int32_t before = XercesUse::Initialisations();
    auto a = std::make_unique<CGpsDeviceList>();
    auto b = std::make_unique<CGpsDeviceList>();
    EXPECT_EQ(XercesUse::Uses(), 2);
    EXPECT_EQ(XercesUse::Initialisations(), before + 1);
    if (firstGoesFirst) {
      a.reset();
      b.reset();
    } else {
      b.reset();
      a.reset();
    }
    EXPECT_EQ(XercesUse::Uses(), 0);
    // With the uses back at zero, a new user must initialise the library again. It goes out of
    // scope with the pass, so the next one starts from zero uses.
    XercesUse again;
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(XercesUse::Initialisations(), before + 2);
  }
}

}  // namespace
}  // namespace gps::component
