/*
 * Turns the command line into an options record with getopt_long and returns a message for the
 * first rejected option, or an empty string when every option is accepted. Values are checked as
 * each option is read. Unexpected arguments and the clash between --lp and a method are checked
 * only after the whole line is read. help_text supplies the fixed usage text.
 */
#include "otbounds/options.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Codes from 256 upward cannot equal a single-character option code such as 'n', 'h', ':' or '?',
// so the switch can tell long-only options apart.
enum long_only : int { kMu = 256, kNu, kCost, kMethod, kTol, kLp, kJson, kProgress };

const option kLongOptions[] = {
    {"mu", required_argument, nullptr, kMu},
    {"nu", required_argument, nullptr, kNu},
    {"cost", required_argument, nullptr, kCost},
    {"method", required_argument, nullptr, kMethod},
    {"cells", required_argument, nullptr, 'n'},
    {"tol", required_argument, nullptr, kTol},
    {"lp", required_argument, nullptr, kLp},
    {"json", no_argument, nullptr, kJson},
    {"progress", no_argument, nullptr, kProgress},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// The option as the user wrote it, for messages about a missing or unknown option.
std::string written(char** argv, int index) {
  // argv[argc] is null, and an index below 1 would name the program itself, so both give "?".
  return index >= 1 && argv[index] != nullptr ? std::string(argv[index]) : std::string("?");
}

}  // namespace

std::string parse_options(int argc, char** argv, options& out) {
  // With this reset, repeated calls within one process each scan argv from the start.
  optind = 0;  // full re-initialisation of getopt
  opterr = 0;  // messages are ours
  for (;;) {
    // The argument about to be examined. After a reset, optind reads 0 but scanning starts at
    // argv[1]. This index names an unknown option in the message, because getopt may already have
    // moved optind past it.
    const int before = optind == 0 ? 1 : optind;
    // The leading ':' makes a missing value return ':' rather than '?', so the two faults get
    // different messages. "n:" requires a value; "h" takes none.
    const int code = getopt_long(argc, argv, ":n:h", kLongOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      case kMu:
        out.texts.mu = optarg;
        break;
      case kNu:
        out.texts.nu = optarg;
        break;
      case kCost:
        out.texts.cost = optarg;
        break;
      case kMethod: {
        const std::string m = optarg;
        if (m == "auto") {
          out.method = method_choice::automatic;
        } else if (m == "grid") {
          out.method = method_choice::grid;
        } else if (m == "monotone") {
          out.method = method_choice::monotone;
        } else if (m == "refine") {
          out.method = method_choice::refine;
        } else {
          return "--method: \"" + m + "\" is not one of auto, grid, monotone, refine";
        }
        break;
      }
      case 'n': {
        char* end = nullptr;
        errno = 0;
        // Rejects "" and "abc" (no digits), "12x" (trailing text), values out of long range (errno
        // set) and anything outside kMinCells..kMaxCells.
        const long v = std::strtol(optarg, &end, 10);
        if (end == optarg || *end != '\0' || errno != 0 || v < kMinCells || v > kMaxCells) {
          return "-n: \"" + std::string(optarg) + "\" is not a whole number from " +
                 std::to_string(kMinCells) + " to " + std::to_string(kMaxCells);
        }
        out.n = static_cast<int>(v);
        break;
      }
      case kTol: {
        char* end = nullptr;
        // !(v > 0.0) rejects 0, negatives and NaN; isfinite rejects "inf".
        const double v = std::strtod(optarg, &end);
        if (end == optarg || *end != '\0' || !std::isfinite(v) || !(v > 0.0)) {
          return "--tol: \"" + std::string(optarg) + "\" is not a positive number";
        }
        out.tol = v;
        break;
      }
      case kLp:
        // An empty name is refused here rather than left to fail when the file is opened.
        if (*optarg == '\0') return "--lp: the file name is empty";
        out.lp_file = optarg;
        break;
      case kJson:
        out.json = true;
        break;
      case kProgress:
        out.progress = true;
        break;
      case 'h':
        out.help = true;
        break;
      case ':':
        // getopt has stepped past the option that lacks its value, so optind - 1 names it, for
        // example "--mu" given last.
        return written(argv, optind - 1) + ": a value is missing";
      default:
        return written(argv, before < argc ? before : optind - 1) + ": unknown option";
    }
  }
  // getopt_long moves non-option arguments behind the options, so any left at optind were never
  // consumed.
  if (optind < argc) return std::string(argv[optind]) + ": unexpected argument";
  // Checked after the loop, so "--lp f --method refine" and "--method refine --lp f" are rejected
  // alike.
  if ((out.method == method_choice::monotone || out.method == method_choice::refine) &&
      !out.lp_file.empty()) {
    return "--lp: only the grid method solves a linear programme";
  }
  return std::string();
}

// Only returns the text; printing it and exiting on --help is left to the caller.
std::string help_text() {
  return R"help(Usage: otbounds [OPTION]...
Encloses the continuous optimal-transport cost between two densities on [0, 1]
in an interval [L, U] that provably contains it (outward-rounded interval
arithmetic throughout). Without options: mu = 1, nu = (3/2)*(-(y^2)+1),
cost = (x-y)^2, whose exact value is 2/105.

  --mu TEXT         density of the first marginal, in x on [0, 1] (default "1")
  --nu TEXT         density of the second marginal, in y on [0, 1]
                    (default "(3/2)*(-(y^2)+1)")
  --cost TEXT       transport cost in x and y (default "(x-y)^2")
  --method METHOD   auto (default), grid, monotone or refine:
                      grid      any cost; n cells per marginal, lower bound by
                                weak duality (LEMON network simplex), upper
                                bound from a feasible coupling
                      monotone  costs with d2c/dxdy <= 0 on the unit square
                                (proved by the program); comonotone coupling,
                                validated quadrature of c(F^-1(t), G^-1(t))
                      refine    any cost; grids of hat functions, refined
                                until the width is below --tol; potentials
                                proved feasible by interval branch and bound
                      auto      monotone when the sign is proved, else grid
  -n, --cells N     cells per marginal for grid (default 300, at most 4096)
  --tol EPS         target width for monotone and refine (default 1e-6)
  --lp FILE         write the grid's discrete programme in CPLEX LP format
  --json            print the result as one JSON object (keys lower, upper,
                    width, method, n, seconds, note, phases)
  --progress        show a progress bar on standard error
  -h, --help        print this help and exit

Texts use the toolkit's expression language: + - * / ^ ( ), sin cos exp ln sqrt
tan atan sinh cosh sqr, decimal numbers; exponents must be whole constants.
A density must be defined, bounded and (by its enclosure) not negative on
[0, 1], with total mass 1.

Examples:
  otbounds
  otbounds --method grid -n 1000
  otbounds --nu "2*y" --tol 1e-10
  otbounds --cost "-((x-y)^2)" --json
  otbounds --mu "6*x*(1-x)" --cost "sqrt(sqr(x-y)+1)" --progress

Exit status: 0 on success, 2 when an option or a text is rejected, 1 when the
LP file cannot be written.
)help";
}
