// The one option parser of the qvhost commands. Each command declares its options (a flag, a value
// given once, a value that may repeat, the words that are not options) and parses its words with it,
// so every command answers the same way: --help and -h print the command's usage and exit 0; an
// unknown option, a missing or empty value, a value outside what the option takes, or a one-value
// option given twice is a usage error, exit 2, with one line that names the option and what it takes.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace host {

// What a value option takes: `what` for the messages ("a whole number from 1 to 255"), `take` stores a
// good value and answers false for one outside it.
struct OptionValue {
  std::string what;
  std::function<bool(const std::string& value)> take;
};

// Any text but the empty one.
OptionValue text_value(std::string* into, std::string what = "a text");
// A file or folder name, as given (UTF-8, for the file layer and the system alike); never empty.
OptionValue path_value(std::string* into, std::string what = "a file name");
// A whole number in [lo, hi], in decimal, nothing around it.
OptionValue int_value(int64_t* into, int64_t lo, int64_t hi, std::string what = "a whole number");
OptionValue uint_value(uint64_t* into, uint64_t lo, uint64_t hi, std::string what = "a whole number");
// A number in [lo, hi] (a decimal fraction or an exponent allowed; no infinity, no NaN).
OptionValue number_value(double* into, double lo, double hi, std::string what = "a number");
// One of the names; *index its place in the list.
OptionValue choice_value(int* index, std::vector<std::string> names);

// The same value, with *given set once it is taken.
OptionValue noted(OptionValue v, bool* given);

class Options {
 public:
  // who: the start of each message ("qvhost route"); usage: the command's lines of the full help.
  Options(std::string who, std::string usage);

  Options& flag(const std::string& name, bool* set);
  Options& flag(const std::string& name, std::function<void()> on);
  Options& value(const std::string& name, OptionValue v);     // at most once
  Options& repeated(const std::string& name, OptionValue v);  // as often as given
  // The words that are not options, in order; false refuses one ("unexpected WORD"). Without it, any
  // such word is refused.
  Options& words(std::function<bool(const std::string& word)> take);
  // The one word the command takes (its TEXT, NAME or ID): *into gets it and *given is set; a second
  // one is a usage error, "one NAME only".
  Options& word(const std::string& name, std::string* into, bool* given);

  // Parses args[first...]. nullopt: the command goes on; otherwise its exit status, 0 after --help (the
  // usage on out) or 2 after a usage error (on err). With `rest`, the options before a command: parsing
  // stops at the first word that is not an option, *rest its index (args.size() when there is none),
  // and only a --help before it counts.
  std::optional<int> parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                           size_t first = 0, size_t* rest = nullptr) const;

  // A line printed after each usage error ("try qvhost --help"); none by default.
  Options& hint(std::string line);

  // A usage error the command finds itself after parsing: "WHO: WHY" (and the hint); returns 2.
  int usage_error(std::ostream& err, const std::string& why) const;

  const std::string& usage() const { return usage_; }

 private:
  struct Spec {
    std::string name;
    enum Kind { kFlag, kOnce, kRepeated } kind;
    std::function<void()> on;
    OptionValue v;
  };
  const Spec* find(const std::string& name) const;

  std::string who_, usage_, hint_;
  std::vector<Spec> specs_;
  std::function<bool(const std::string&)> words_;
  std::string wordRefused_;  // the message for a word words_ refuses, when not "unexpected WORD"
};

// --help or -h among the words.
bool asks_for_help(const std::vector<std::string>& args);

// The paragraphs of a command's help (each starts with two blanks and its command line) whose command
// line names `word` (a subcommand: "watch" of "gps watch"); the whole help when none does or word is "".
std::string help_part(const std::string& help, const std::string& word);

}  // namespace host
