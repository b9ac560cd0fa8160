// The registry store and its file format.
//
// The registry file is UTF-8 text, one item per line (LF; a CR before the LF is accepted):
//
//   Quorvel registry, format 1, generation 17
//
//   [HKEY_LOCAL_MACHINE\Software\Quorvel]
//   "Count"=dword:0000000a
//   "Name"="Text with \"quotes\" and a \\ backslash"
//   @="the default value"
//   "Blob"=hex(3):01,02,ff
//
//   [HKEY_LOCAL_MACHINE\Software\Quorvel\Empty key]
//
// - The header line names the format, its version (1) and the generation, a decimal number that grows
//   by one with every change written; it is the first line. Blank lines and lines starting with ';'
//   are ignored (a person may add comments; a rewrite drops them).
// - A section names a key by its full path in stored case, hive first (HKEY_LOCAL_MACHINE or
//   HKEY_CLASSES_ROOT); every key is written, empty ones too, parents before children, in the order
//   of their case-folded paths. A key name holds no control character; the section ends at the last
//   ']' of its line. Missing parents of a section are made; a key named twice is an error.
// - A value line is a quoted name (or @ for the default value), '=' and the value:
//     dword:XXXXXXXX     REG_DWORD of exactly four bytes (eight hex digits, little-endian value)
//     "text"             REG_SZ whose bytes are the text and exactly one final NUL
//     hex(T):hh,hh,...   any other type T (hex) and bytes, also none ("hex(3):")
//   Quoted text is UTF-8 for Windows-1252 bytes, with the escapes \\ and \" and \xHH for one raw byte:
//   a control character, and any byte that UTF-8 text cannot carry back, is written as \xHH, so every
//   value and name round-trips byte for byte. A value named twice in a key is an error.
// Names are compared without regard to case (Windows-1252 folding); the file keeps their case.
#include <cstdio>
#include <cstring>

#include <plat/base/assert.h>
#include <plat/base/winerror.h>

#include "sys/fs_detail.h"
#include "sys/registry_store.h"

namespace plat::reg {

namespace {

constexpr std::string_view kHeaderPrefix = "Quorvel registry, format ";
constexpr std::string_view kGenerationPart = ", generation ";
constexpr uint64_t kFormatVersion = 1;

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal number of at most 19 digits (no overflow of uint64_t).
bool parse_decimal(std::string_view s, uint64_t& out) {
  if (s.empty() || s.size() > 19) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  out = v;
  return true;
}

// UTF-8 text of a file to 1252 bytes; false when a character has no 1252 byte or the UTF-8 is bad.
bool to_1252(std::string_view utf8, std::string& out) {
  bool lossless = true;
  out = fsdetail::cp1252_from_utf8(utf8, &lossless);
  return lossless;
}

// Whether a 1252 byte survives the trip through UTF-8 text as itself.
bool literal_ok(unsigned char c) { return !is_control(c) && c != '"' && c != '\\'; }

void append_quoted(std::string& out, std::string_view bytes) {
  static const char* const kHex = "0123456789abcdef";
  out += '"';
  std::string run;  // literal 1252 bytes waiting to be converted
  auto flush = [&] {
    out += fsdetail::utf8_from_1252(run);
    run.clear();
  };
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (literal_ok(c)) {
      run += ch;
    } else {
      flush();
      if (c == '"' || c == '\\') {
        out += '\\';
        out += ch;
      } else {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
  }
  flush();
  out += '"';
}

void append_hex_bytes(std::string& out, const std::vector<uint8_t>& data) {
  static const char* const kHex = "0123456789abcdef";
  for (size_t i = 0; i < data.size(); ++i) {
    if (i) out += ',';
    out += kHex[data[i] >> 4];
    out += kHex[data[i] & 15];
  }
}

bool is_text_value(const Value& v) {
  if (v.type != 1 /* REG_SZ */ || v.data.empty() || v.data.back() != 0) return false;
  return std::memchr(v.data.data(), 0, v.data.size() - 1) == nullptr;
}

void append_value(std::string& out, const Value& v) {
  if (v.name.empty())
    out += '@';
  else
    append_quoted(out, v.name);
  out += '=';
  if (v.type == 4 /* REG_DWORD */ && v.data.size() == 4) {
    uint32_t x = static_cast<uint32_t>(v.data[0]) | static_cast<uint32_t>(v.data[1]) << 8 |
                 static_cast<uint32_t>(v.data[2]) << 16 | static_cast<uint32_t>(v.data[3]) << 24;
    char buf[24];
    std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(x));
    out += buf;
  } else if (is_text_value(v)) {
    append_quoted(out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
  } else {
    char buf[24];
    std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
    out += buf;
    append_hex_bytes(out, v.data);
  }
  out += '\n';
}

// Reads one quoted string at s[pos] (which is '"'); on success pos is past the closing quote.
bool read_quoted(std::string_view s, size_t& pos, std::string& out, std::string& error) {
  out.clear();
  std::string run;
  auto flush = [&]() -> bool {
    std::string bytes;
    if (!to_1252(run, bytes)) {
      error = "text that is not UTF-8 of Windows-1252 characters";
      return false;
    }
    out += bytes;
    run.clear();
    return true;
  };
  ++pos;
  while (pos < s.size()) {
    char c = s[pos];
    if (c == '"') {
      ++pos;
      return flush();
    }
    if (c == '\\') {
      if (!flush()) return false;
      if (pos + 1 >= s.size()) break;
      char e = s[pos + 1];
      if (e == '\\' || e == '"') {
        out += e;
        pos += 2;
      } else if (e == 'x' && pos + 3 < s.size() && hex_digit(s[pos + 2]) >= 0 && hex_digit(s[pos + 3]) >= 0) {
        out += static_cast<char>(hex_digit(s[pos + 2]) * 16 + hex_digit(s[pos + 3]));
        pos += 4;
      } else {
        error = "unknown escape in quoted text (\\\\, \\\" and \\xHH are known)";
        return false;
      }
      continue;
    }
    if (is_control(static_cast<unsigned char>(c)) && c != '\t') {
      error = "control character in quoted text (write it as \\xHH)";
      return false;
    }
    run += c;
    ++pos;
  }
  error = "quoted text without its closing quote";
  return false;
}

bool read_value(std::string_view s, Value& v, std::string& error) {
  if (s.substr(0, 6) == "dword:") {
    std::string_view digits = s.substr(6);
    if (digits.size() != 8) {
      error = "dword: needs exactly eight hex digits";
      return false;
    }
    uint32_t x = 0;
    for (char c : digits) {
      int d = hex_digit(c);
      if (d < 0) {
        error = "dword: needs exactly eight hex digits";
        return false;
      }
      x = x << 4 | static_cast<uint32_t>(d);
    }
    v.type = 4;
    v.data = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x >> 16),
              static_cast<uint8_t>(x >> 24)};
    return true;
  }
  if (!s.empty() && s[0] == '"') {
    size_t pos = 0;
    std::string text;
    if (!read_quoted(s, pos, text, error)) return false;
    if (pos != s.size()) {
      error = "text after the closing quote";
      return false;
    }
    v.type = 1;
    v.data.assign(text.begin(), text.end());
    v.data.push_back(0);
    return true;
  }
  if (s.substr(0, 4) == "hex(") {
    size_t close = s.find("):", 4);
    if (close == std::string_view::npos || close == 4 || close > 12) {
      error = "hex(T): needs a type of one to eight hex digits";
      return false;
    }
    uint32_t type = 0;
    for (char c : s.substr(4, close - 4)) {
      int d = hex_digit(c);
      if (d < 0) {
        error = "hex(T): needs a type of one to eight hex digits";
        return false;
      }
      type = type << 4 | static_cast<uint32_t>(d);
    }
    std::string_view bytes = s.substr(close + 2);
    v.type = type;
    v.data.clear();
    v.data.reserve(bytes.size() / 3 + 1);
    for (size_t i = 0; i < bytes.size();) {
      if (i + 2 > bytes.size() || hex_digit(bytes[i]) < 0 || hex_digit(bytes[i + 1]) < 0) {
        error = "hex bytes must be two hex digits each, separated by commas";
        return false;
      }
      v.data.push_back(static_cast<uint8_t>(hex_digit(bytes[i]) * 16 + hex_digit(bytes[i + 1])));
      i += 2;
      if (i < bytes.size()) {
        if (bytes[i] != ',' || i + 1 == bytes.size()) {
          error = "hex bytes must be two hex digits each, separated by commas";
          return false;
        }
        ++i;
      }
    }
    return true;
  }
  error = "unknown value form (dword:, \"text\" or hex(T): expected)";
  return false;
}

// The hive's stored name for a first path component, or empty.
std::string_view hive_name(std::string_view component) {
  std::string f = fold(component);
  if (f == fold(kLocalMachine)) return kLocalMachine;
  if (f == fold(kClassesRoot)) return kClassesRoot;
  return {};
}

bool read_section(std::string_view s, std::vector<std::string>& components, std::string& error) {
  size_t close = s.rfind(']');
  if (close != s.size() - 1) {
    error = "a section line must end with ']'";
    return false;
  }
  std::string path;
  if (!to_1252(s.substr(1, close - 1), path)) {
    error = "key name that is not UTF-8 of Windows-1252 characters";
    return false;
  }
  size_t slash = path.find('\\');
  std::string_view hive = hive_name(std::string_view(path).substr(0, slash));
  if (hive.empty()) {
    error = "a key path must start with HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT";
    return false;
  }
  components.assign(1, std::string(hive));
  if (slash == std::string::npos) return true;
  std::vector<std::string> rest;
  std::string tail = path.substr(slash + 1);
  DWORD rc = tail.empty() ? ERROR_BAD_PATHNAME : split_key_path(tail.c_str(), rest);
  if (rc != ERROR_SUCCESS || rest.empty() || tail.back() == '\\' || tail.size() != std::strlen(tail.c_str())) {
    error = "a key path with an empty name or a control character";
    return false;
  }
  components.insert(components.end(), rest.begin(), rest.end());
  return true;
}

}  // namespace

std::string fold(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(fsdetail::fold_1252(static_cast<unsigned char>(c)));
  return out;
}

DWORD split_key_path(const char* sub_key, std::vector<std::string>& out) {
  out.clear();
  if (!sub_key || !*sub_key) return ERROR_SUCCESS;
  std::string_view s(sub_key);
  if (s.back() == '\\') s.remove_suffix(1);
  if (s.empty()) return ERROR_BAD_PATHNAME;  // "\" alone: a leading separator
  size_t start = 0;
  while (true) {
    size_t end = s.find('\\', start);
    std::string_view comp = s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (comp.empty()) return ERROR_BAD_PATHNAME;
    for (char c : comp)
      if (is_control(static_cast<unsigned char>(c))) return ERROR_INVALID_NAME;
    out.emplace_back(comp);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return ERROR_SUCCESS;
}

Store::Store() {
  keys.emplace(fold(kLocalMachine), Key{std::string(kLocalMachine), {}});
  keys.emplace(fold(kClassesRoot), Key{std::string(kClassesRoot), {}});
}

Key* Store::find(const std::string& folded_path) {
  auto it = keys.find(folded_path);
  return it == keys.end() ? nullptr : &it->second;
}

bool Store::has_subkeys(const std::string& folded_path) const {
  auto it = keys.lower_bound(folded_path + '\\');
  return it != keys.end() && it->first.compare(0, folded_path.size() + 1, folded_path + '\\') == 0;
}

bool Store::create(const std::string& base, const std::vector<std::string>& components,
                   std::string& folded_path) {
  folded_path = base;
  std::string path;
  if (!base.empty()) {
    const Key* k = find(base);
    if (!k) {
      folded_path.clear();
      return false;
    }
    path = k->path;
  }
  bool created = false;
  for (const std::string& c : components) {
    if (!folded_path.empty()) {
      folded_path += '\\';
      path += '\\';
    }
    folded_path += fold(c);
    auto it = keys.find(folded_path);
    if (it == keys.end()) {
      path += c;
      keys.emplace(folded_path, Key{path, {}});
      created = true;
    } else {
      path = it->second.path;
      created = false;
    }
  }
  return created;
}

void Store::erase_tree(const std::string& folded_path, bool keep_self) {
  // Subkeys are the paths from "<path>\" up to (not including) "<path>]", ']' following '\'.
  keys.erase(keys.lower_bound(folded_path + '\\'), keys.lower_bound(folded_path + ']'));
  if (keep_self) {
    if (Key* k = find(folded_path)) k->values.clear();
  } else {
    keys.erase(folded_path);
  }
}

bool parse_header_generation(std::string_view line, uint64_t& generation) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.substr(0, kHeaderPrefix.size()) != kHeaderPrefix) return false;
  line.remove_prefix(kHeaderPrefix.size());
  size_t sep = line.find(kGenerationPart);
  uint64_t version = 0;
  if (sep == std::string_view::npos || !parse_decimal(line.substr(0, sep), version) || version != kFormatVersion)
    return false;
  return parse_decimal(line.substr(sep + kGenerationPart.size()), generation);
}

ParseResult parse_text(std::string_view text, Store& out, bool require_header) {
  ParseResult r;
  out = Store();
  std::string current;  // folded path of the current section, empty before the first
  std::map<std::string, bool> named;  // keys that had a section of their own
  size_t line_no = 0;
  size_t pos = 0;
  auto fail = [&](std::string message) {
    r.ok = false;
    r.line = line_no;
    r.message = std::move(message);
    out = Store();
    return r;
  };
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line_no == 1 && line.substr(0, kHeaderPrefix.size()) == kHeaderPrefix) {
      if (!parse_header_generation(line, r.generation))
        return fail("header line with an unknown format version or a bad generation number");
      r.has_header = true;
      continue;
    }
    if (line_no == 1 && require_header) return fail("the first line is not the registry file's header line");
    if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == ';') continue;
    if (line[0] == '[') {
      std::vector<std::string> components;
      std::string error;
      if (!read_section(line, components, error)) return fail(error);
      out.create(std::string(), components, current);
      if (!named.emplace(current, true).second) return fail("a key named twice");
      continue;
    }
    if (line[0] == '"' || line[0] == '@') {
      if (current.empty()) return fail("a value before the first section");
      Value v;
      std::string error;
      size_t p = 0;
      if (line[0] == '@') {
        p = 1;
      } else if (!read_quoted(line, p, v.name, error)) {
        return fail(error);
      }
      if (p >= line.size() || line[p] != '=') return fail("'=' expected after the value name");
      if (!read_value(line.substr(p + 1), v, error)) return fail(error);
      Key* key = out.find(current);
      std::string folded = fold(v.name);
      if (!key->values.emplace(folded, std::move(v)).second) return fail("a value named twice in one key");
      continue;
    }
    return fail("a line that is neither a section, a value, a comment nor blank");
  }
  if (require_header && !r.has_header && !text.empty()) {
    line_no = 1;
    return fail("the first line is not the registry file's header line");
  }
  r.ok = true;
  return r;
}

std::string format_text(const Store& store, uint64_t generation) {
  std::string out(kHeaderPrefix);
  out += std::to_string(kFormatVersion);
  out += kGenerationPart;
  out += std::to_string(generation);
  out += '\n';
  for (const auto& [folded, key] : store.keys) {
    bool is_hive = key.path == kLocalMachine || key.path == kClassesRoot;
    if (is_hive && key.values.empty()) continue;
    out += "\n[";
    out += fsdetail::utf8_from_1252(key.path);
    out += "]\n";
    for (const auto& [name, value] : key.values) append_value(out, value);
  }
  return out;
}

}  // namespace plat::reg
