#include <host/cli.h>
#include <plat/sys/app_profile.h>

#include <iostream>

int main(int argc, char** argv) {
  // The application object the libraries' profile entries go under.
  plat::register_application("qvhost");
  std::vector<std::string> args(argv + 1, argv + argc);
  return host::run_qvhost(args, std::cout, std::cerr);
}
