// The options of odebounds, read from its command line.
#ifndef ODE_DETAIL_OPTIONS_H
#define ODE_DETAIL_OPTIONS_H

#include <string>
#include <utility>
#include <vector>

namespace ode_detail {

struct odebounds_options {
  std::vector<std::pair<std::string, std::string>> equations;  // (name, right-hand side)
  std::vector<std::pair<std::string, std::string>> inits;      // (name, value text)
  std::string t;                                               // the final time's text
  int order = 24;
  bool json = false;
  bool progress = false;
};

// Reads argv[1..argc-1] into o: --eq NAME=RHS and --init NAME=VALUE (repeated,
// in order; the name trimmed of blanks), --t T, --order K (4 to 60), --json,
// --progress. Returns the empty string, or the one-line reason the command line
// is refused (an unknown option, a missing value, a value without "=", an order
// out of range, no --eq, no --t). Values other than the order are not checked
// here.
std::string parse_options(int argc, char** argv, odebounds_options& o);

}  // namespace ode_detail

#endif
