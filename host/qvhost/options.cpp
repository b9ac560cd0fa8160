/*
 * Checks a command's words against the options it has declared. Each value option carries a
 * closure that tests the text and stores it through a pointer into the command's variables, so
 * these must live until parse() returns. parse() goes left to right, looks each option up by name
 * and lets its closure or flag act at once; values stored before an error therefore stay stored.
 * The rest builds the texts for messages and cuts one command's part out of the help.
 */
#include "options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>

namespace host {

namespace {

std::string range_text(const std::string& what, const std::string& lo, const std::string& hi) {
  return what + " from " + lo + " to " + hi;
}

// Stream output drops trailing zeros: 0.5 stays "0.5", where std::to_string would give "0.500000".
std::string number_text(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// The whole text must be the number: for "12x" from_chars stops at the x, short of the end, and a
// number too large for T sets ec. For an unsigned T "-1" is refused, not wrapped round.
template <typename T>
bool parse_whole(const std::string& v, T* n) {
  if (v.empty() || v[0] == '+') return false;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), *n);
  return ec == std::errc() && end == v.data() + v.size();
}

}  // namespace

OptionValue text_value(std::string* into, std::string what) {
  return {std::move(what), [into](const std::string& v) {
            *into = v;
            return true;
          }};
}

OptionValue path_value(std::string* into, std::string what) { return text_value(into, std::move(what)); }

OptionValue int_value(int64_t* into, int64_t lo, int64_t hi, std::string what) {
  return {range_text(what, std::to_string(lo), std::to_string(hi)), [=](const std::string& v) {
            int64_t n = 0;
            // Tested in a local first, so a refused value leaves the command's default in place.
            if (!parse_whole(v, &n) || n < lo || n > hi) return false;
            *into = n;
            return true;
          }};
}

OptionValue uint_value(uint64_t* into, uint64_t lo, uint64_t hi, std::string what) {
  return {range_text(what, std::to_string(lo), std::to_string(hi)), [=](const std::string& v) {
            uint64_t n = 0;
            if (!parse_whole(v, &n) || n < lo || n > hi) return false;
            *into = n;
            return true;
          }};
}

OptionValue number_value(double* into, double lo, double hi, std::string what) {
  return {range_text(what, number_text(lo), number_text(hi)), [=](const std::string& v) {
            // strtod skips leading blanks, so they are refused here.
            if (v.empty() || std::isspace(static_cast<unsigned char>(v[0]))) return false;
            char* end = nullptr;
            const double n = std::strtod(v.c_str(), &end);
            // strtod turns "nan", "inf" and the overflowing "1e999" into values that isfinite
            // refuses; a NaN would slip through both range comparisons.
            if (*end != '\0' || !std::isfinite(n) || n < lo || n > hi) return false;
            *into = n;
            return true;
          }};
}

OptionValue choice_value(int* index, std::vector<std::string> names) {
  std::string what;
  // Three names read "a, b or c".
  for (size_t i = 0; i < names.size(); ++i)
    what += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return {what, [index, names = std::move(names)](const std::string& v) {
            for (size_t i = 0; i < names.size(); ++i)
              if (v == names[i]) {
                *index = static_cast<int>(i);
                return true;
              }
            return false;
          }};
}

// The text is copied and only take is moved. *given is set after take accepts, so a refused value
// does not count as given.
OptionValue noted(OptionValue v, bool* given) {
  return {v.what, [take = std::move(v.take), given](const std::string& value) {
            if (!take(value)) return false;
            *given = true;
            return true;
          }};
}

Options::Options(std::string who, std::string usage) : who_(std::move(who)), usage_(std::move(usage)) {}

Options& Options::flag(const std::string& name, bool* set) {
  return flag(name, [set] { *set = true; });
}

Options& Options::flag(const std::string& name, std::function<void()> on) {
  specs_.push_back({name, Spec::kFlag, std::move(on), {}});
  return *this;
}

Options& Options::value(const std::string& name, OptionValue v) {
  specs_.push_back({name, Spec::kOnce, {}, std::move(v)});
  return *this;
}

Options& Options::repeated(const std::string& name, OptionValue v) {
  specs_.push_back({name, Spec::kRepeated, {}, std::move(v)});
  return *this;
}

Options& Options::hint(std::string line) {
  hint_ = std::move(line);
  return *this;
}

Options& Options::words(std::function<bool(const std::string&)> take) {
  words_ = std::move(take);
  wordRefused_.clear();
  return *this;
}

// words() clears wordRefused_, so the message is set after that call. *given is read while parsing
// and must start out false, or the first word is refused.
Options& Options::word(const std::string& name, std::string* into, bool* given) {
  words([into, given](const std::string& word) {
    if (*given) return false;
    *into = word;
    *given = true;
    return true;
  });
  wordRefused_ = "one " + name + " only";
  return *this;
}

const Options::Spec* Options::find(const std::string& name) const {
  for (const Spec& s : specs_)
    if (s.name == name) return &s;
  return nullptr;
}

int Options::usage_error(std::ostream& err, const std::string& why) const {
  err << who_ << ": " << why << "\n";
  if (!hint_.empty()) err << hint_ << "\n";
  return 2;
}

std::optional<int> Options::parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                                  size_t first, size_t* rest) const {
  if (rest) *rest = args.size();
  // Without rest, a help word anywhere wins, even behind a wrong option or in a value's place, and
  // nothing has been stored by then. min keeps the start iterator within args.
  if (!rest && asks_for_help({args.begin() + static_cast<std::ptrdiff_t>(std::min(first, args.size())), args.end()})) {
    out << usage_;
    return 0;
  }
  std::vector<const Spec*> seen;
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Reached with rest only: "--help menu" prints this usage, while "menu --help" stops at menu
    // and leaves the help to the command.
    if (a == "--help" || a == "-h") {
      out << usage_;
      return 0;
    }
    // A word: anything not starting with "-", "-" itself, and a negative number.
    if (a.size() < 2 || a[0] != '-' || std::isdigit(static_cast<unsigned char>(a[1]))) {
      if (rest) {
        *rest = i;
        return std::nullopt;
      }
      if (!words_ || !words_(a))
        return usage_error(err, wordRefused_.empty() ? "unexpected \"" + a + "\"" : wordRefused_);
      continue;
    }
    const Spec* s = find(a);
    if (s == nullptr) return usage_error(err, "unknown option " + a);
    if (s->kind != Spec::kRepeated) {
      for (const Spec* done : seen)
        if (done == s) return usage_error(err, a + " is given twice");
      seen.push_back(s);
    }
    if (s->kind == Spec::kFlag) {
      s->on();
      continue;
    }
    if (i + 1 >= args.size()) return usage_error(err, a + " needs " + s->v.what);
    // Taken as it stands, even with a leading "-", so "--at -33.9,18.4" works.
    const std::string& v = args[++i];
    if (v.empty()) return usage_error(err, a + " takes " + s->v.what + ", not an empty value");
    if (!s->v.take(v)) return usage_error(err, a + " takes " + s->v.what + ", not \"" + v + "\"");
  }
  return std::nullopt;
}

bool asks_for_help(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

std::string help_part(const std::string& help, const std::string& word) {
  std::string part;
  bool keep = false;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // A paragraph starts with two blanks and its command line; its other lines are indented further.
    if (line.size() > 2 && line[2] != ' ') {
      // Only the part before the first double blank counts as the command line, so words of a
      // description behind it do not match. With no such gap find gives npos and the whole line is
      // used.
      std::istringstream words(line.substr(0, line.find("  ", 2)));
      keep = false;
      for (std::string w; words >> w;)
        if (!word.empty() && w == word) keep = true;
    }
    if (keep) part += line + "\n";
  }
  return part.empty() ? help : part;
}

}  // namespace host
