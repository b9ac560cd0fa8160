// Checks of the binary-protocol decoders on real receiver captures against a reference decoding: the
// ".chk" file stored beside each capture, or the output of gpsdecode on the same bytes.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace gps::testing {

// The reference's JSON lines of one class, and its "$PRWIZCH" sentences, in order.
struct Reference {
  std::vector<nlohmann::json> tpv;
  std::vector<nlohmann::json> sky;  // those listing satellites
  std::vector<std::vector<int>> channelPairs;  // prn, status, ... for 12 channels
};

// The reference's lines from a text of JSON lines and sentences; from a file.
Reference ParseReference(const std::string& text);
Reference LoadReference(const std::string& path);

// What a shell command prints on its standard output (empty when it cannot run).
std::string CommandOutput(const std::string& command);

void CheckGarminCapture(const std::string& log, const Reference& ref);
void CheckZodiacCapture(const std::string& log, const Reference& ref);
void CheckSirfCapture(const std::string& log, const Reference& ref);

}  // namespace gps::testing
