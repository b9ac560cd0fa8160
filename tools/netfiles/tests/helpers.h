// Test support: output folders made in process, fixture folders made by CTest, and file patching.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <netfiles/check.h>
#include <netfiles/region.h>
#include <netfiles/synth.h>

namespace netfiles::testing {

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void Spit(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// A synthetic output folder written in process.
inline bool MakeSynth(const std::string& dir, uint32_t nodes, std::string* error, bool edits = false) {
  SynthOptions o;
  o.nodes = nodes;
  o.edits = edits;
  Region region;
  Manifest m;
  std::string editsText;
  Datasets d;
  if (!GenerateRegion(o, &region, &m, &editsText, error) || !BuildDatasets(region, &d, error)) return false;
  for (const std::string& line : d.intendedExceptions) {
    size_t eq = line.find(" = ");
    m.Add(line.substr(0, eq), line.substr(eq + 3));
  }
  return WriteOutputFolder(dir, d, m, editsText, error);
}

// The folder a CTest fixture made (QVNET_FIXTURES/name).
inline std::filesystem::path Fixture(const std::string& name) { return std::filesystem::path(QVNET_FIXTURES) / name; }

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

}  // namespace netfiles::testing
