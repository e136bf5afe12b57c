#include "otbounds/cli/options.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "otbounds/problem/quoted_text.h"

namespace {

enum long_only : int { kMu = 256, kNu, kCost, kMethod, kTol, kLp, kJson, kProgress, kNormalise };

const option kLongOptions[] = {
    {"mu", required_argument, nullptr, kMu},       {"nu", required_argument, nullptr, kNu},
    {"cost", required_argument, nullptr, kCost},   {"method", required_argument, nullptr, kMethod},
    {"cells", required_argument, nullptr, 'n'},    {"tol", required_argument, nullptr, kTol},
    {"lp", required_argument, nullptr, kLp},       {"json", no_argument, nullptr, kJson},
    {"progress", no_argument, nullptr, kProgress}, {"normalise", no_argument, nullptr, kNormalise},
    {"help", no_argument, nullptr, 'h'},           {nullptr, 0, nullptr, 0},
};

// The option as the user wrote it, for messages about a missing or unknown option.
std::string written(char** argv, int index) {
  return index >= 1 && argv[index] != nullptr ? std::string(argv[index]) : std::string("?");
}

// The text without blanks at either end: " 10" and "10 " are read alike.
std::string trimmed(const std::string& text) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// getopt_long answers "--json=1" as an unknown option with optopt set to the
// option's code; say instead that the option takes no value.
bool takes_no_value(int code) {
  for (const option& o : kLongOptions) {
    if (o.name != nullptr && o.val == code && o.has_arg == no_argument) return true;
  }
  return false;
}

}  // namespace

std::string parse_options(int argc, char** argv, options& out) {
  optind = 0;  // full re-initialisation of getopt
  opterr = 0;  // messages are ours
  for (;;) {
    const int before = optind == 0 ? 1 : optind;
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
        } else if (m == "antitone") {
          out.method = method_choice::antitone;
        } else if (m == "refine") {
          out.method = method_choice::refine;
        } else {
          return "--method: " + quoted(m) + " is not one of auto, grid, monotone, antitone, refine";
        }
        break;
      }
      case 'n': {
        const std::string text = trimmed(optarg);
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || errno != 0 || v < kMinCells || v > kMaxCells) {
          return "-n: " + quoted(optarg) + " is not a whole number from " +
                 std::to_string(kMinCells) + " to " + std::to_string(kMaxCells);
        }
        out.n = static_cast<int>(v);
        break;
      }
      case kTol: {
        const std::string text = trimmed(optarg);
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(v) || !(v > 0.0)) {
          return "--tol: " + quoted(optarg) + " is not a positive number";
        }
        out.tol = v;
        out.tol_given = true;
        break;
      }
      case kLp:
        if (*optarg == '\0') return "--lp: the file name is empty";
        out.lp_file = optarg;
        break;
      case kJson:
        out.json = true;
        break;
      case kProgress:
        out.progress = true;
        break;
      case kNormalise:
        out.normalise = true;
        break;
      case 'h':
        out.help = true;
        break;
      case ':':
        return cut(written(argv, optind - 1)) + ": a value is missing";
      default: {
        const std::string arg = written(argv, before < argc ? before : optind - 1);
        const std::size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos && takes_no_value(optopt)) {
          return cut(arg.substr(0, equals)) + ": the option takes no value";
        }
        return cut(arg) + ": unknown option";
      }
    }
  }
  if (optind < argc) return cut(argv[optind]) + ": unexpected argument";
  if ((out.method == method_choice::monotone || out.method == method_choice::antitone ||
       out.method == method_choice::refine) &&
      !out.lp_file.empty()) {
    return "--lp: only the grid method solves a linear programme";
  }
  return std::string();
}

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
  --method METHOD   auto (default), grid, monotone, antitone or refine:
                      grid      any cost; n cells per marginal, lower bound by
                                weak duality (LEMON network simplex), upper
                                bound from a feasible coupling
                      monotone  costs with d2c/dxdy <= 0 on the unit square,
                                or h(x-y) with h convex, kinks included
                                (proved by the program); comonotone coupling,
                                validated quadrature of c(F^-1(t), G^-1(t))
                      antitone  costs with d2c/dxdy >= 0, or h(x-y) with h
                                concave; quadrature of c(F^-1(t), G^-1(1-t))
                      refine    any cost; grids of hat functions, refined
                                until the width is below --tol; potentials
                                proved feasible by interval branch and bound
                                (costs of at most 1000 records, and not with
                                --normalise: auto takes the grid then)
                      auto      the first of monotone, antitone whose
                                coupling is proved optimal, else refine
  -n, --cells N     cells per marginal for grid (default 300, at most 4096)
  --tol EPS         target width for monotone, antitone (default 1e-6) and
                    refine (default 1e-5)
  --lp FILE         write the grid's discrete programme in CPLEX LP format,
                    exactly (masses in units of 2^-40 that sum to the same
                    total on both sides, so exact solvers read the same problem)
                    (--lp with auto runs the grid, which is the method that
                    has one; with another method it is an error)
  --normalise       divide each density by an enclosure of its total mass
                    (printed in the note); the bounds hold for every mass in
                    that enclosure
  --json            print the result as one JSON object (keys lower, upper,
                    width, method, n, cells or pieces, eps, seconds, note,
                    phases)
  --progress        show a progress bar on standard error
  -h, --help        print this help and exit

Texts use the toolkit's expression language: + - * / ^ ( ), sin cos exp ln sqrt
tan atan sinh cosh sqr, decimal numbers; exponents must be whole constants.
A decimal constant that no double holds (0.1, 1e-400) is enclosed between the
two doubles around it: the certificate holds for the numbers as written, and
the note names those constants.
A density must be defined, bounded and (by its enclosure) not negative on
[0, 1]; its total mass is enclosed to a width of 1e-9 or the text is refused,
and that enclosure must contain 1 (unless --normalise).
The cost must be proved defined and bounded on the unit square (no division
by a number that may be 0, no ln or sqrt outside its domain, no overflow).
The note says which order of quadrature was used for the masses (4, 2 or 0:
derivatives too long to build are not built) and, for monotone, for the pieces.
Long texts are limited by budgets of work rather than by time: a grid too large
for a long cost is refused with the largest -n that fits.

Examples:
  otbounds
  otbounds --method grid -n 1000
  otbounds --nu "2*y" --tol 1e-10
  otbounds --cost "-((x-y)^2)" --json
  otbounds --mu "6*x*(1-x)" --cost "sqrt(sqr(x-y)+1)" --progress
  otbounds --mu "exp(x)/(2.718281828-1)" --normalise

Exit status: 0 on success, 2 when an option or a text is rejected (one line on
standard error naming the option; long texts are quoted cut), 1 when the LP
file cannot be written.
)help";
}
