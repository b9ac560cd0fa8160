// Validator of an output folder (what `qvnet check` runs): every structural rule of the six network
// files checked eagerly (everything the store checks lazily), and the rules that tie the two datasets
// together. The manifest's intended exceptions are reported as intended, not as problems.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace netfiles {

struct CheckReport {
  std::vector<std::string> problems;  // "file: record: what (value)"
  std::vector<std::string> intended;  // breaches the manifest lists as intended
  std::vector<std::string> notes;     // counts
};

// dir: an output folder (POSIX path) with connectivity/, routing/, roads/ and manifest.txt.
void CheckOutput(const std::string& dir, CheckReport* report);

// The `qvnet info` text: counts per file and per tile, b, scale, part sizes and budget use.
bool InfoText(const std::string& dir, std::string* text, std::string* error);

}  // namespace netfiles
