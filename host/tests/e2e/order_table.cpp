// Ordered-subsequence matching of expected entries against merged, numbered logs.
#include "order_table.h"

#include <algorithm>
#include <functional>
#include <map>

namespace e2e {

namespace {

using plat::testing::SequencedLine;

bool Matches(const std::string& source, const std::string& text, const SequencedLine& line) {
  if (line.source != source) return false;
  if (!text.empty() && text.back() == '*') return line.text.compare(0, text.size() - 1, text, 0, text.size() - 1) == 0;
  return line.text == text;
}

std::string Row(const Expected& e) { return e.source + ": " + e.text + (e.optional ? " (optional)" : ""); }

std::string Fit(std::string s, size_t width) {
  if (s.size() > width) s = s.substr(0, width - 3) + "...";
  return s + std::string(width - s.size(), ' ');
}

}  // namespace

std::string MatchInOrder(const std::vector<Expected>& table, const std::vector<SequencedLine>& actual) {
  // at[i]: the line table row i matched (-1 left out, -2 missing). A row is matched at the first line
  // from `from` on that leaves the rest of the table matchable; an optional row is left out only when it
  // cannot be matched so.
  std::map<std::pair<size_t, size_t>, bool> known;
  std::vector<long> at(table.size(), -2);
  std::function<bool(size_t, size_t, bool)> fits = [&](size_t i, size_t from, bool mark) -> bool {
    if (i == table.size()) return true;
    if (!mark) {
      if (auto k = known.find({i, from}); k != known.end()) return k->second;
    }
    bool ok = false;
    for (size_t j = from; j < actual.size() && !ok; ++j)
      if (Matches(table[i].source, table[i].text, actual[j]) && fits(i + 1, j + 1, false)) {
        ok = true;
        if (mark) {
          at[i] = static_cast<long>(j);
          fits(i + 1, j + 1, true);
        }
      }
    if (!ok && table[i].optional && fits(i + 1, from, false)) {
      ok = true;
      if (mark) {
        at[i] = -1;
        fits(i + 1, from, true);
      }
    }
    known[{i, from}] = ok;
    return ok;
  };
  if (fits(0, 0, true)) return "";

  // The longest prefix of the table that matches, then the first row that does not.
  size_t from = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    at[i] = -2;
    for (size_t j = from; j < actual.size(); ++j)
      if (Matches(table[i].source, table[i].text, actual[j])) {
        at[i] = static_cast<long>(j);
        break;
      }
    if (at[i] >= 0) {
      from = static_cast<size_t>(at[i]) + 1;
    } else if (table[i].optional) {
      at[i] = -1;
    } else {
      for (size_t k = i + 1; k < table.size(); ++k) at[k] = -3;
      break;
    }
  }
  constexpr size_t kWidth = 84;
  std::string out = "the expected entries, in order, beside the merged log:\n";
  out += Fit("expected", kWidth + 8) + " | actual\n";
  const size_t rows = std::max(table.size(), actual.size());
  for (size_t r = 0; r < rows; ++r) {
    std::string left;
    if (r < table.size()) {
      const long a = at[r];
      const std::string where = a >= 0 ? "#" + std::to_string(a) : a == -1 ? "absent" : a == -2 ? "MISSING" : "-";
      left = Fit(where, 8) + Row(table[r]);
    }
    std::string right;
    if (r < actual.size()) right = "#" + std::to_string(r) + " " + actual[r].source + ": " + actual[r].text;
    out += Fit(left, kWidth + 8) + " | " + right + "\n";
  }
  return out;
}

size_t CountMatching(const std::vector<SequencedLine>& actual, const std::string& source, const std::string& text) {
  return static_cast<size_t>(
      std::count_if(actual.begin(), actual.end(), [&](const SequencedLine& l) { return Matches(source, text, l); }));
}

std::vector<SequencedLine> Between(const std::vector<SequencedLine>& actual, uint64_t from, uint64_t to) {
  std::vector<SequencedLine> out;
  for (const SequencedLine& l : actual)
    if (l.seq >= from && l.seq < to) out.push_back(l);
  return out;
}

}  // namespace e2e
