// The order of calls across components: a const table of expected entries compared, as an ordered
// subsequence, with the host's logs and message spies merged by their sequence numbers. An optional entry
// says why it may be absent. A mismatch is shown as the table beside the merged log.
#pragma once

#include <plat/testing/merged_log.h>

#include <string>
#include <vector>

namespace e2e {

struct Expected {
  std::string source;  // the log the entry comes from
  std::string text;    // its text; ending in '*': any text that begins with the rest
  const char* optional = nullptr;  // why the entry may be absent; null: it must be there
};

// "" when the table's entries appear in `actual` in the table's order (other lines between them and
// optional entries left out allowed); otherwise the table and the merged log side by side, each table
// row marked with the line it matched or "MISSING".
std::string MatchInOrder(const std::vector<Expected>& table, const std::vector<plat::testing::SequencedLine>& actual);

// The merged log's lines from `source` whose text matches `text` (as in Expected).
size_t CountMatching(const std::vector<plat::testing::SequencedLine>& actual, const std::string& source,
                     const std::string& text);

// The lines of `actual` whose sequence numbers lie in [from, to).
std::vector<plat::testing::SequencedLine> Between(const std::vector<plat::testing::SequencedLine>& actual,
                                                  uint64_t from, uint64_t to);

}  // namespace e2e
