// The registry's in-memory store and its text form (private to the platform library).
//
// A store is a flat map from a key's folded full path ("hkey_local_machine\software\x") to the key:
// its full path in stored case and its values by folded name. Sorting by folded path puts every key
// after its parent, and a key's subtree is the range of paths that start with "<path>\". Both hive
// roots are always present; every ancestor of a key is present.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <plat/base/wintypes.h>

namespace plat::reg {

struct Value {
  std::string name;  // stored case, Windows-1252
  DWORD type = 0;
  std::vector<uint8_t> data;
  friend bool operator==(const Value&, const Value&) = default;
};

struct Key {
  std::string path;  // full path in stored case, hive name first
  std::map<std::string, Value> values;  // by folded name
  friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";
inline constexpr std::string_view kClassesRoot = "HKEY_CLASSES_ROOT";

struct Store {
  std::map<std::string, Key> keys;  // by folded full path
  Store();
  friend bool operator==(const Store&, const Store&) = default;

  Key* find(const std::string& folded_path);
  bool has_subkeys(const std::string& folded_path) const;
  // Creates the key `components` below the key `base` (folded path; empty: the first component names a
  // hive) and its missing parents, new ones in the case given. folded_path receives the key's path.
  // Answers whether the key itself was created; false also when base is missing (folded_path empty).
  bool create(const std::string& base, const std::vector<std::string>& components, std::string& folded_path);
  // Removes the key's subtree (subkeys and their values); with keep_self, the key stays but loses its
  // values.
  void erase_tree(const std::string& folded_path, bool keep_self);
};

// Windows-1252 case folding of a name (the comparison key).
std::string fold(std::string_view name);

// Splits a subkey path into components. Empty or null: no components. Answers ERROR_BAD_PATHNAME for
// an empty component (one trailing `\` is allowed), ERROR_INVALID_NAME for a control character.
DWORD split_key_path(const char* sub_key, std::vector<std::string>& out);

// The file format (see registry_file.cpp).
struct ParseResult {
  bool ok = false;
  size_t line = 0;        // line of the fault, 1-based
  std::string message;    // the fault
  uint64_t generation = 0;
  bool has_header = false;
};
// Parses the whole text into `out` (which is reset first). Without require_header, a text without the
// header line is accepted (test fixtures).
ParseResult parse_text(std::string_view text, Store& out, bool require_header);
// Reads only the generation in the header line; false when the line is not a valid header.
bool parse_header_generation(std::string_view first_line, uint64_t& generation);
std::string format_text(const Store& store, uint64_t generation);

}  // namespace plat::reg
