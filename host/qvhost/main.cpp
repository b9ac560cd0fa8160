#include <host/cli.h>

#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return host::run_qvhost(args, std::cout, std::cerr);
}
