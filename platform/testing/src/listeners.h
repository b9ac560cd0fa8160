// The test event listeners every test program gets (for example the per-test registry sandbox).
#pragma once

#include <gtest/gtest.h>

namespace plat::testing {
void add_standard_listeners(::testing::TestEventListeners& listeners);
}
