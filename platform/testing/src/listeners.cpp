#include "listeners.h"

#include <memory>

#include <plat/sys/clock.h>
#include <plat/testing/registry_sandbox.h>

namespace plat::testing {

namespace {

// A fresh, empty registry sandbox around every test: settings a test writes never reach a file, and no
// test sees another's. Tests of the registry file opt out with RealRegistry or RegistryFile.
class RegistrySandboxListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { sandbox_ = std::make_unique<RegistrySandbox>(); }
  void OnTestEnd(const ::testing::TestInfo&) override { sandbox_.reset(); }

 private:
  std::unique_ptr<RegistrySandbox> sandbox_;
};

// No thread timer set by one test outlives it (its callback may refer to the test's own objects).
class TimerCleanupListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override { KillAllThreadTimers(); }
};

}  // namespace

void add_standard_listeners(::testing::TestEventListeners& listeners) {
  listeners.Append(new RegistrySandboxListener());
  listeners.Append(new TimerCleanupListener());
}

}  // namespace plat::testing
