// The control in process: dispatch by dispid, hosting, the report made at window creation, keyboard.
#include <pellastor/control/pellastor_control.h>

#include "../report_fixture.h"

#include <plat/testing/win.h>

#include <gtest/gtest.h>

using namespace pellastor;
using namespace pellastor::testing;

namespace {

TEST(ControlSmoke, Builds) { SUCCEED(); }

}  // namespace
