// Logs merged by their sequence numbers: a message spy's entries and numbered logs, in the order they were
// made, whatever the order they are added in.
#include <plat/testing/merged_log.h>
#include <plat/testing/win.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::testing::MergedLog;
using plat::testing::MessageSpy;
using plat::testing::SequencedLine;

class MergedLogTest : public plat::testing::WindowTest {};

TEST_F(MergedLogTest, EntriesOfEveryLogComeInTheOrderTheyWereMade) {
  HWND h = CreateWindowExA(0, "Edit", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 20, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  MessageSpy spy(h);
  // Strings are numbered as they are pushed, from the same counter that the spy and NextSequence
  // draw on; without a shared counter the three sources could not be put in order.
  plat::SequencedLog<std::string> calls;
  struct Record {
    uint64_t seq;
    int value;
  };
  std::vector<Record> records;

  calls.push_back("first call");
  SendMessageA(h, WM_USER + 1, 0, 0);
  records.push_back({plat::NextSequence(), 7});
  calls.push_back("second call");
  // MAKEWPARAM puts 435 in the low word and 0x300 in the high word, which the spy's text splits
  // again into id 435 and code 768.
  SendMessageA(h, WM_COMMAND, MAKEWPARAM(435, 0x300), 0);

  MergedLog merged;
  // Plain records are merged through two functions, one for the number to sort by and one for the
  // text. They are added first although a call was made first.
  merged.add_records("records", records, [](const Record& r) { return r.seq; },
                     [](const Record& r) { return "value " + std::to_string(r.value); });
  merged.add("spy", spy).add("calls", calls);
  std::vector<std::string> order;
  for (const SequencedLine& l : merged.lines()) order.push_back(l.source + ": " + l.text);
  EXPECT_EQ(order, (std::vector<std::string>{"calls: first call", "spy: message 0x0401", "records: value 7",
                                             "calls: second call", "spy: WM_COMMAND 435 code 768"}));
  EXPECT_EQ(merged.text(),
            "calls: first call\nspy: message 0x0401\nrecords: value 7\ncalls: second call\n"
            "spy: WM_COMMAND 435 code 768\n");
  const auto lines = merged.lines();
  // Strictly less, so two entries sharing a number would fail too.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_LT(lines[i - 1].seq, lines[i].seq);
}

}  // namespace
