// The command line of otbounds, read GNU style with getopt_long.
#ifndef OTBOUNDS_CLI_OPTIONS_H
#define OTBOUNDS_CLI_OPTIONS_H

#include <optional>
#include <string>

#include "otbounds/methods/method_table.h"
#include "otbounds/plane/plane_problem.h"
#include "otbounds/problem/transport_problem.h"

namespace otbounds {

// Seconds a run may take by default: refinement stops there with the best
// enclosure so far, leaving room for the checks and proofs before it (limited by
// budgets of evaluations) to end within a minute on a small machine.
constexpr double kTimeLimit = 40.0;

struct options {
  int dim = 1;          // 1: densities on [0, 1]; 2: on the unit square
  problem_texts texts;  // the driver's problem unless --mu, --nu, --cost say otherwise
  plane_texts plane;    // the same for --dim 2, with its own defaults
  const method_entry* method = nullptr;  // nullptr: auto
  int n = 300;                           // cells per marginal for the grid method
  bool cells_given = false;              // -n was given (refused with --dim 2)
  std::optional<double> tol;             // none: each method's own (method_table.h)
  std::string lp_file;
  bool json = false;
  bool progress = false;
  bool help = false;
  bool normalise = false;          // divide each density by its enclosed mass
  double time_limit = kTimeLimit;  // seconds after which refinement stops
};

// The target width in two dimensions unless --tol says otherwise: refine reaches
// it within seconds on smooth costs.
constexpr double kPlaneTol = 1e-3;

// Reads argv into out (starting from the defaults). Returns the message for the
// first fault, naming the option, or the empty string. Resets getopt's state
// first, so it can be called more than once in a process.
std::string parse_options(int argc, char** argv, options& out);

// The text that --help prints, with examples.
std::string help_text();

}  // namespace otbounds

#endif
