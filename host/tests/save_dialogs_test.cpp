// qvhost's answers to save dialogs: the GPS log's dialog cancelled (the component keeps the log under its
// automatic name), another dialog saved under the name it proposes, or cancelled without one.
#include "../src/save_dialogs.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

TEST(QvhostSaveDialogs, AnswersByDialog) {
  const struct {
    const char* title;
    const char* dir;
    const char* name;
    std::optional<std::string> answer;
    const char* printed;
  } cases[] = {
      {"Save GPS Log File As", "/docs/GPSLogs", "", std::nullopt,
       "save dialog \"Save GPS Log File As\": cancelled, the log stays in /docs/GPSLogs under its automatic name\n"},
      {"Save GPS Log File As", "/docs/GPSLogs", "x.gpl", std::nullopt,
       "save dialog \"Save GPS Log File As\": cancelled, the log stays in /docs/GPSLogs under its automatic name\n"},
      {"Save Report", "/docs", "route.txt", std::string("/docs/route.txt"),
       "save dialog \"Save Report\": saved as /docs/route.txt\n"},
      {"Save Report", "", "route.txt", std::string("route.txt"), "save dialog \"Save Report\": saved as route.txt\n"},
      {"Save Report", "/docs", "", std::nullopt, "save dialog \"Save Report\": cancelled (no name was proposed)\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    auto responder = host::QvhostSaveDialogResponder(err);
    plat::win::SaveDialogShown shown{};
    shown.title = c.title;
    shown.initial_dir = c.dir;
    shown.initial_name = c.name;
    EXPECT_EQ(responder(shown), c.answer) << c.title << " " << c.name;
    EXPECT_EQ(err.str(), c.printed);
  }
}

}  // namespace
