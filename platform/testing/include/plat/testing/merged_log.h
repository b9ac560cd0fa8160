// Several logs merged into one list in the order their entries were made, by the process-wide sequence
// numbers each entry carries (plat::NextSequence): message spies, plat::SequencedLog's and any range of
// records with a number field (the host's call records).
#pragma once

#include <plat/sys/sequence.h>
#include <plat/testing/win.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plat::testing {

// One entry of a merged list: its number, the name of the log it came from, and its text.
struct SequencedLine {
  uint64_t seq = 0;
  std::string source;
  std::string text;
  friend bool operator==(const SequencedLine&, const SequencedLine&) = default;
};

// A spy entry as text: "WM_COMMAND 435 code 768", "WM_NOTIFY 18006 code -2", "message 0x0204".
std::string SpyEntryText(const MessageSpy::Entry& e);

class MergedLog {
 public:
  // Every entry of a numbered log, its text made by text_of(entry).
  template <class T, class TextOf>
  MergedLog& add(const std::string& source, const plat::SequencedLog<T>& log, TextOf text_of) {
    for (size_t i = 0; i < log.size(); ++i) lines_.push_back(SequencedLine{log.seq(i), source, text_of(log[i])});
    return *this;
  }
  MergedLog& add(const std::string& source, const plat::SequencedLog<std::string>& log) {
    return add(source, log, [](const std::string& s) { return s; });
  }
  // A spy's entries, as SpyEntryText or text_of(entry).
  MergedLog& add(const std::string& source, const MessageSpy& spy) { return add(source, spy, SpyEntryText); }
  template <class TextOf>
  MergedLog& add(const std::string& source, const MessageSpy& spy, TextOf text_of) {
    return add_records(source, spy.entries(), [](const MessageSpy::Entry& e) { return e.seq; }, text_of);
  }
  // Any range of records: seq_of(record) gives its number, text_of(record) its text.
  template <class Range, class SeqOf, class TextOf>
  MergedLog& add_records(const std::string& source, const Range& records, SeqOf seq_of, TextOf text_of) {
    for (const auto& r : records) lines_.push_back(SequencedLine{seq_of(r), source, text_of(r)});
    return *this;
  }

  // Every entry added so far, by number (the order they were made in).
  std::vector<SequencedLine> lines() const;
  // The lines as text, one per line: "source: text".
  std::string text() const;

 private:
  std::vector<SequencedLine> lines_;
};

}  // namespace plat::testing
