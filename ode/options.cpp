/*
 * Reads the odebounds arguments into odebounds_options and returns an empty string on success, or
 * else a message. --json and --progress take no value, while --eq, --init, --t and --order each
 * consume the next argument. A repeated --t or --order overrides the earlier one, whereas --eq and
 * --init pairs accumulate in order.
 */
#include "ode/detail/options.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ode_detail {

namespace {

constexpr const char* kUsage =
    "usage: odebounds --eq NAME=RHS... --init NAME=VALUE... --t T [--order K] [--json] "
    "[--progress]";

// Below order 4 the steps that keep each one's truncation error at the
// rounding errors' size are too short to reach any time; past 60 the
// coefficients cost more than they save.
constexpr int kLowestOrder = 4;
constexpr int kHighestOrder = 60;

// "name=text" split at its first '='; nothing without one.
std::optional<std::pair<std::string, std::string>> split(const std::string& s) {
  // The split happens at the first '=', so the text may itself hold '='. For example, "x = a=b"
  // gives the name "x" and the text " a=b", since only the name is trimmed and only of spaces.
  const std::size_t at = s.find('=');
  if (at == std::string::npos) return std::nullopt;
  std::string name = s.substr(0, at);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  return std::pair{name, s.substr(at + 1)};
}

}  // namespace

std::string parse_options(int argc, char** argv, odebounds_options& o) {
  bool have_t = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json") {
      o.json = true;
      continue;
    }
    if (a == "--progress") {
      o.progress = true;
      continue;
    }
    if (a != "--eq" && a != "--init" && a != "--t" && a != "--order") {
      return "unknown option " + a + " (" + kUsage + ")";
    }
    // An option given last, with no argument after it, fails here rather than reading past argv.
    if (i + 1 >= argc) return a + " needs a value";
    const std::string value = argv[++i];
    if (a == "--t") {
      o.t = value;
      have_t = true;
    } else if (a == "--order") {
      char* end = nullptr;
      // Base 10 is used, and a value such as "24x" is refused through end. The range check also
      // rejects values whose conversion overflows long.
      const long k = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || k < kLowestOrder || k > kHighestOrder) {
        return "--order " + value + ": an integer from " + std::to_string(kLowestOrder) + " to " +
               std::to_string(kHighestOrder) + " is needed";
      }
      o.order = static_cast<int>(k);
    } else {
      const auto pair = split(value);
      if (!pair)
        return a + " " + value + ": NAME=" + (a == "--eq" ? "RHS" : "VALUE") + " is needed";
      (a == "--eq" ? o.equations : o.inits).push_back(*pair);
    }
  }
  // These checks run after the loop, so the options may come in any order.
  if (o.equations.empty()) return std::string("no --eq (") + kUsage + ")";
  if (!have_t) return "no --t";
  return "";
}

}  // namespace ode_detail
