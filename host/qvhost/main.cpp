#include <host/cli.h>
#include <host/progress/progress_display.h>
#include <plat/sys/app_profile.h>
#include <plat/sys/std_output.h>

#include <iostream>

int main(int argc, char** argv) {
  plat::guard_standard_output("qvhost");
  // The application object the libraries' profile entries go under.
  plat::register_application("qvhost");
  // Ctrl-C while a search shows its progress stops the search; otherwise it ends qvhost.
  host::progress::CancelOnInterrupt();
  std::vector<std::string> args(argv + 1, argv + argc);
  return host::run_qvhost(args, std::cout, std::cerr);
}
