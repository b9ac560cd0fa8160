#include "listeners.h"

namespace plat::testing {

void add_standard_listeners(::testing::TestEventListeners& listeners) {
  (void)listeners;
}

}  // namespace plat::testing
