// The route form: a small JSON reader that keeps only what the drive needs (every other value is read
// for its syntax and dropped, so memory stays in proportion to the route), the route's checks, and the
// writer of the same form.
#include <gps_sample/drive_capture.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>

namespace gps_sample {

namespace {

// Bounds the recursion of Skip, so a hostile or broken text cannot exhaust the stack. The route's
// object is depth 0, its arrays 1, a step or a point 2, and an unknown member of a step starts at
// 3.
constexpr int kMaxDepth = 16;

// A recursive-descent reader with one cursor, p_, that moves forward through t_. Each reading
// method returns false on failure and leaves the reason in error_, so callers just pass the false
// upwards and stop.
class RouteReader {
 public:
  explicit RouteReader(std::string_view text) : t_(text) {}

  // Reads the whole text into `route`; false with the reason.
  bool Read(Route* route, std::string* why);

 private:
  // Keeps the first reason, the one nearest the cause, and returns false so that a caller can
  // write `return Fail(...)`.
  bool Fail(const std::string& what) {
    if (error_.empty()) error_ = "byte " + std::to_string(p_) + ": " + what;
    return false;
  }
  // A value of the wrong kind, or (at the end of the text) one missing.
  bool Schema(const std::string& what) {
    Space();
    // A text cut short is reported by its byte position, since "is not a number" would mislead
    // when nothing is there.
    if (p_ >= t_.size()) return Fail("the text ends inside the route's object");
    if (error_.empty()) error_ = what;
    return false;
  }
  void Space() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r')) ++p_;
  }
  // Skips white space but leaves `c` itself unread; a caller that accepts it must step over it.
  bool Peek(char c) {
    Space();
    return p_ < t_.size() && t_[p_] == c;
  }
  bool Expect(char c) {
    if (!Peek(c)) return Fail(std::string("expected '") + c + "'");
    ++p_;
    return true;
  }
  bool String(std::string* out);
  bool Number(double* out);
  bool Skip(int depth);
  // Walks an object's members, calling `member(key)` with the position at the value; a repeated key is
  // refused. `what` names the object in reasons.
  template <typename F>
  bool Object(const std::string& what, int depth, F member);
  template <typename F>
  bool Array(int depth, F item);
  bool WholeNumber(const std::string& what, int32_t* out);
  bool Text(const std::string& what, std::string* out);
  bool Real(const std::string& what, double* out);

  // A view, not a copy: the caller's text must outlive the reader.
  std::string_view t_;
  size_t p_ = 0;
  // Empty as long as nothing has failed; Read takes a non-empty value as failure.
  std::string error_;
};

// Reads a quoted string and decodes its escapes into single bytes. Bytes from 0x20 up that are
// neither a quote nor a backslash are copied unchanged, so no character encoding is checked here.
bool RouteReader::String(std::string* out) {
  if (!Expect('"')) return false;
  out->clear();
  while (p_ < t_.size()) {
    const unsigned char c = static_cast<unsigned char>(t_[p_]);
    if (c == '"') {
      ++p_;
      return true;
    }
    if (c < 0x20) return Fail("control character in a string");
    if (c != '\\') {
      out->push_back(static_cast<char>(c));
      ++p_;
      continue;
    }
    // A backslash as the very last byte leaves the loop and is reported as an unterminated string.
    if (++p_ >= t_.size()) break;
    const char e = t_[p_++];
    switch (e) {
      case '"': out->push_back('"'); break;
      case '\\': out->push_back('\\'); break;
      case '/': out->push_back('/'); break;
      case 'b': out->push_back('\b'); break;
      case 'f': out->push_back('\f'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 't': out->push_back('\t'); break;
      case 'u': {
        unsigned v = 0;
        if (t_.size() - p_ < 4) return Fail("short \\u escape");
        auto [end, ec] = std::from_chars(t_.data() + p_, t_.data() + p_ + 4, v, 16);
        // from_chars stops quietly at the first character that is no hex digit, so `end` must show
        // that all four were used: "00g1" would otherwise pass as 0.
        if (ec != std::errc() || end != t_.data() + p_ + 4) return Fail("bad \\u escape");
        if (v > 0xff) return Fail("\\u escape above \\u00ff (names are Windows-1252)");
        out->push_back(static_cast<char>(v));
        p_ += 4;
        break;
      }
      // Steps back so that the reported position is that of the character after the backslash.
      default: --p_; return Fail("bad escape");
    }
  }
  return Fail("unterminated string");
}

// Walks the JSON number grammar by hand first, because from_chars alone would also take "inf",
// "nan" or "01". Of "01" only the 0 is read here, and the 1 left over fails the caller's check for
// a comma or closing bracket.
bool RouteReader::Number(double* out) {
  Space();
  const size_t start = p_;
  auto digits = [&] {
    const size_t from = p_;
    while (p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9') ++p_;
    return p_ > from;
  };
  if (p_ < t_.size() && t_[p_] == '-') ++p_;
  if (p_ < t_.size() && t_[p_] == '0') {
    ++p_;
  } else if (!digits()) {
    // Goes back over a lone '-' so that the error names the start of the value.
    p_ = start;
    return Fail("expected a value");
  }
  if (p_ < t_.size() && t_[p_] == '.') {
    ++p_;
    if (!digits()) return Fail("digits expected after '.'");
  }
  if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
    ++p_;
    if (p_ < t_.size() && (t_[p_] == '+' || t_[p_] == '-')) ++p_;
    if (!digits()) return Fail("digits expected in the exponent");
  }
  auto [end, ec] = std::from_chars(t_.data() + start, t_.data() + p_, *out);
  if (ec != std::errc() || end != t_.data() + p_ || !std::isfinite(*out)) {
    p_ = start;
    return Fail("number out of range");
  }
  return true;
}

// Reads one value of whatever kind without keeping it. Objects and arrays call back into Skip one
// level deeper, so nested values get the same syntax, repeated-key and depth checks as the route's
// own.
bool RouteReader::Skip(int depth) {
  if (depth > kMaxDepth) return Fail("nested deeper than " + std::to_string(kMaxDepth));
  Space();
  if (p_ >= t_.size()) return Fail("expected a value");
  const char c = t_[p_];
  if (c == '"') {
    std::string ignored;
    return String(&ignored);
  }
  if (c == '{') return Object("an object", depth, [&](const std::string&) { return Skip(depth + 1); });
  if (c == '[') return Array(depth, [&](size_t) { return Skip(depth + 1); });
  // Only the word's own length is compared: for "trueish" the "ish" stays unread and the caller
  // then refuses it.
  for (std::string_view word : {"true", "false", "null"}) {
    if (t_.substr(p_, word.size()) == word) {
      p_ += word.size();
      return true;
    }
  }
  double ignored = 0;
  return Number(&ignored);
}

// The callback must consume exactly the member's value, as the loop next expects ',' or '}'. After
// a comma String demands another key, which refuses a trailing comma.
template <typename F>
bool RouteReader::Object(const std::string& what, int depth, F member) {
  if (depth > kMaxDepth) return Fail("nested deeper than " + std::to_string(kMaxDepth));
  if (!Expect('{')) return false;
  std::set<std::string> seen;
  if (Peek('}')) {
    ++p_;
    return true;
  }
  for (;;) {
    std::string key;
    if (!String(&key)) return false;
    if (!seen.insert(key).second) return Fail(what + ": member \"" + key + "\" repeated");
    if (!Expect(':') || !member(key)) return false;
    if (Peek(',')) {
      ++p_;
      continue;
    }
    return Expect('}');
  }
}

// Calls `item` with the zero-based index and the cursor at the element, which the callback must
// consume. A trailing comma is refused because the callback then meets ']' where a value should
// start.
template <typename F>
bool RouteReader::Array(int depth, F item) {
  if (depth > kMaxDepth) return Fail("nested deeper than " + std::to_string(kMaxDepth));
  if (!Expect('[')) return false;
  if (Peek(']')) {
    ++p_;
    return true;
  }
  for (size_t i = 0;; ++i) {
    if (!item(i)) return false;
    if (Peek(',')) {
      ++p_;
      continue;
    }
    return Expect(']');
  }
}

// Looks at the first character so that a string or object in a number's place gets a reason naming
// the field. A missing value at the end of the text falls through to Number, which reports the
// position.
bool RouteReader::Real(const std::string& what, double* out) {
  Space();
  if (p_ < t_.size() && t_[p_] != '-' && (t_[p_] < '0' || t_[p_] > '9')) return Schema(what + " is not a number");
  return Number(out);
}

// Judges the value, not the spelling: 3.0 and 1e2 are accepted as 3 and 100, 2.5 is refused. The
// range test must come before the cast, since converting a double that does not fit an int32_t is
// undefined.
bool RouteReader::WholeNumber(const std::string& what, int32_t* out) {
  double v = 0;
  if (!Real(what, &v)) return false;
  if (v != std::floor(v) || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return Schema(what + " is not a whole number");
  *out = static_cast<int32_t>(v);
  return true;
}

bool RouteReader::Text(const std::string& what, std::string* out) {
  if (!Peek('"')) return Schema(what + " is not a string");
  return String(out);
}

// Fills a local route and moves it out at the very end, so `*route` is unchanged on failure. The
// reasons are tried in order: syntax and wrong kinds, a non-zero status, missing members, then
// CheckRoute.
bool RouteReader::Read(Route* route, std::string* why) {
  Route r;
  // Starts at 0, so a text without "status" is taken as a calculated route.
  double status = 0;
  std::string message;
  bool has_steps = false, has_shape = false, has_metres = false, has_seconds = false;
  const bool ok = Object("the route", 0, [&](const std::string& key) {
    if (key == "status") return Real("\"status\"", &status);
    if (key == "message") return Text("\"message\"", &message);
    if (key == "metres") {
      has_metres = true;
      return Real("\"metres\"", &r.metres);
    }
    if (key == "seconds") {
      has_seconds = true;
      return Real("\"seconds\"", &r.seconds);
    }
    if (key == "steps") {
      has_steps = true;
      if (!Peek('[')) return Schema("\"steps\" is not an array");
      return Array(1, [&](size_t i) {
        const std::string what = "step " + std::to_string(i + 1);
        // Tested before Object is called, whose own error would give a byte position but not the
        // step.
        if (!Peek('{')) return Schema(what + " is not an object");
        RouteStep s;
        // Object keeps its own set of keys to itself; this one serves the test for missing members
        // after the step has been read.
        std::set<std::string> found;
        bool step_ok = Object(what, 2, [&](const std::string& k) {
          found.insert(k);
          const std::string field = what + ": \"" + k + "\"";
          if (k == "name") return Text(field, &s.name);
          if (k == "metres") return Real(field, &s.metres);
          if (k == "seconds") return Real(field, &s.seconds);
          if (k == "shape_start") return WholeNumber(field, &s.shape_start);
          if (k == "shape_end") return WholeNumber(field, &s.shape_end);
          return Skip(3);
        });
        if (!step_ok) return false;
        for (const char* needed : {"name", "metres", "seconds", "shape_start", "shape_end"})
          if (found.count(needed) == 0) return Schema(what + ": \"" + needed + "\" is missing");
        r.steps.push_back(std::move(s));
        return true;
      });
    }
    if (key == "shape") {
      has_shape = true;
      if (!Peek('[')) return Schema("\"shape\" is not an array");
      return Array(1, [&](size_t i) {
        // Counted from 0, unlike the steps, so the number matches what shape_start and shape_end
        // refer to.
        const std::string what = "shape point " + std::to_string(i);
        if (!Peek('[')) return Schema(what + " is not a [lat, lon] pair");
        RoutePoint pt;
        // Counts the coordinates read, so that [] and [47.0] are refused after the array closes; a
        // third element is refused inside the callback.
        size_t numbers = 0;
        bool pair_ok = Array(2, [&](size_t j) {
          if (j > 1) return Schema(what + " is not a [lat, lon] pair");
          numbers = j + 1;
          return Real(what, j == 0 ? &pt.lat : &pt.lon);
        });
        if (!pair_ok) return false;
        if (numbers != 2) return Schema(what + " is not a [lat, lon] pair");
        r.shape.push_back(pt);
        return true;
      });
    }
    return Skip(1);
  });
  if (ok) {
    // White space may follow the object, such as the newline RouteJson ends with, but nothing
    // else.
    Space();
    if (p_ != t_.size()) Fail("text after the route's object");
  }
  if (!error_.empty()) {
    *why = error_;
    return false;
  }
  // Comes before the test for missing members, because a route that was not calculated may have no
  // steps or shape, and its status and message say more.
  if (status != 0) {
    *why = "the route was not calculated (status " + std::to_string(static_cast<long long>(status)) + ")" +
           (message.empty() ? "" : ": " + message);
    return false;
  }
  const char* missing = !has_steps ? "steps" : !has_shape ? "shape" : !has_metres ? "metres"
                        : !has_seconds ? "seconds" : nullptr;
  if (missing != nullptr) {
    *why = std::string("\"") + missing + "\" is missing";
    return false;
  }
  if (!CheckRoute(r, why)) return false;
  *route = std::move(r);
  return true;
}

// Zero is allowed: steps of 0 m or 0 s are part of the form.
bool Usable(double v) { return std::isfinite(v) && v >= 0; }

// The shortest text that reads back as the same double.
std::string Shortest(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "0";
}

}  // namespace

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Checks a route whether it was read from JSON or built in code, and stops at the first problem.
// Once it returns true, each step's indices can be used on the shape without a further range test,
// and neither list is empty.
bool CheckRoute(const Route& route, std::string* why) {
  auto fail = [&](const std::string& what) {
    *why = what;
    return false;
  };
  if (route.shape.empty()) return fail("the route has no shape point");
  if (route.steps.empty()) return fail("the route has no step");
  // Steps index the shape with int32_t, so a larger shape would have points no step could name.
  if (route.shape.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return fail("the route has too many shape points");
  if (!Usable(route.metres)) return fail("the route's \"metres\" is negative or not finite");
  if (!Usable(route.seconds)) return fail("the route's \"seconds\" is negative or not finite");
  const auto count = static_cast<int64_t>(route.shape.size());
  for (size_t i = 0; i < route.shape.size(); ++i) {
    const RoutePoint& p = route.shape[i];
    // Written as a negated "inside" test so that NaN, for which each comparison is false, is
    // refused too.
    if (!(p.lat >= -90.0 && p.lat <= 90.0) || !(p.lon >= -180.0 && p.lon <= 180.0))
      return fail("shape point " + std::to_string(i) + ": [" + Shortest(p.lat) + ", " + Shortest(p.lon) +
                  "] lies outside [-90, 90] x [-180, 180]");
  }
  for (size_t i = 0; i < route.steps.size(); ++i) {
    const RouteStep& s = route.steps[i];
    const std::string what = "step " + std::to_string(i + 1) + ": ";
    if (!Usable(s.metres)) return fail(what + "\"metres\" is negative or not finite");
    if (!Usable(s.seconds)) return fail(what + "\"seconds\" is negative or not finite");
    for (int32_t index : {s.shape_start, s.shape_end}) {
      if (index < 0 || index >= count)
        return fail(what + "shape index " + std::to_string(index) + " lies outside the shape's " +
                    std::to_string(count) + " points");
    }
    // Equal indices are accepted: such a step covers a single point.
    if (s.shape_end < s.shape_start)
      return fail(what + "shape_end " + std::to_string(s.shape_end) + " comes before shape_start " +
                  std::to_string(s.shape_start));
    // Only the starts must not go backwards. A step may start beyond the previous step's end,
    // which leaves a gap: after a step of points 0 to 2, a start at 4 passes.
    if (i > 0 && s.shape_start < route.steps[i - 1].shape_start)
      return fail(what + "shape_start " + std::to_string(s.shape_start) + " comes before the previous step's " +
                  std::to_string(route.steps[i - 1].shape_start));
  }
  return true;
}

// `name` only goes in front of the reason, so that a message tells which input was refused.
bool ParseRouteJson(std::string_view text, const std::string& name, Route* route, std::string* why) {
  RouteReader reader(text);
  if (reader.Read(route, why)) return true;
  *why = name + ": " + *why;
  return false;
}

bool ReadRouteJson(const std::string& path, Route* route, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = path + ": cannot be read";
    return false;
  }
  std::string text;
  char buf[65536];
  // The last block is usually short: read then fails, but gcount still holds the bytes that came,
  // which must be appended. The following round reads nothing and ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    // Tested after each block, so an oversized file is given up at most one buffer past the limit.
    if (text.size() > kMaxRouteFileBytes) {
      *why = path + ": larger than " + std::to_string(kMaxRouteFileBytes) + " bytes";
      return false;
    }
  }
  // Reaching the end also leaves the stream in a failed state; only bad() tells a real read error
  // from that.
  if (in.bad()) {
    *why = path + ": read failed";
    return false;
  }
  return ParseRouteJson(text, path, route, why);
}

// Writes the members Read requires, with status 0, so a route that passes CheckRoute can be read
// back. Lengths and times keep their exact value through Shortest.
std::string RouteJson(const Route& route) {
  std::string out = "{\"status\": 0, \"steps\": [";
  for (size_t i = 0; i < route.steps.size(); ++i) {
    const RouteStep& s = route.steps[i];
    out += (i ? ", " : "");
    out += "{\"name\": " + JsonString(s.name) + ", \"metres\": " + Shortest(s.metres) +
           ", \"seconds\": " + Shortest(s.seconds) + ", \"shape_start\": " + std::to_string(s.shape_start) +
           ", \"shape_end\": " + std::to_string(s.shape_end) + "}";
  }
  out += "], \"metres\": " + Shortest(route.metres) + ", \"seconds\": " + Shortest(route.seconds) + ", \"shape\": [";
  for (size_t i = 0; i < route.shape.size(); ++i) {
    char buf[64];
    // Seven decimals are about 1 cm of latitude, so coordinates are rounded here. In-range values
    // take at most 29 characters with the separator, well within buf.
    std::snprintf(buf, sizeof buf, "%s[%.7f, %.7f]", i ? ", " : "", route.shape[i].lat, route.shape[i].lon);
    out += buf;
  }
  return out + "]}\n";
}

}  // namespace gps_sample
