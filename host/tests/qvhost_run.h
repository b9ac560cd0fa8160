// Runs qvhost's command line in process and keeps what it printed, for the host's tests.
#pragma once

#include <host/cli.h>

#include <sstream>
#include <string>
#include <vector>

namespace qvhost_testing {

struct Result {
  int rc;
  std::string out, err;
};

inline Result RunQvhost(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int rc = host::run_qvhost(args, out, err);
  return {rc, out.str(), err.str()};
}

}  // namespace qvhost_testing
