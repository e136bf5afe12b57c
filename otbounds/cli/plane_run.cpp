#include "otbounds/cli/plane_run.h"

#include <string>
#include <vector>

#include "otbounds/cli/unbounded_message.h"
#include "otbounds/methods/method_table.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/plane/plane_grid_method.h"
#include "otbounds/plane/plane_problem.h"
#include "otbounds/plane/plane_refine_method.h"
#include "otbounds/plane/separable_method.h"
#include "otbounds/problem/decimal_text.h"
#include "otbounds/problem/inexact_constants.h"
#include "otbounds/proofs/bounded.h"

namespace otbounds {

namespace {

std::string details(const plane_problem& problem, const plane_texts& texts) {
  std::string d = "moments of order " + std::to_string(problem.mu_order) + " (mu) and " +
                  std::to_string(problem.nu_order) + " (nu)";
  if (problem.normalised) {
    d += "; densities divided by their masses, mu in " + decimal_bracket(problem.mu_mass, 17) +
         ", nu in " + decimal_bracket(problem.nu_mass, 17);
  }
  return d + inexact_constants_clause(texts.mu, texts.nu, texts.cost);
}

// Why an end stayed infinite on every grid: each grid encloses the cost over pairs
// of cells (the coupling's side: over the supports of pairs of nodes' hats for
// refine) and over the pieces of a cover of the 4-cube by 4^4 boxes (the price of
// making the plan's margins exact), and a cost proved bounded on smaller pieces may
// have no bounded enclosure over these.
std::string unbounded_why(const transport_bounds& bounds) {
  if (bounds.resolution == 0) return "the run ended before any grid gave an enclosure";
  return "the enclosure of the cost over some pairs of cells or over some quarters of "
         "the 4-cube is unbounded on every grid up to " +
         std::to_string(bounds.resolution) + " x " + std::to_string(bounds.resolution) + " cells";
}

}  // namespace

enclosure_outcome plane_enclosure_run(const options& opts, progress_meter& progress) {
  enclosure_outcome outcome;
  std::vector<phase_time> phases;
  phase_clock clock(phases);
  clock.start("parse and check");
  plane_problem problem;
  outcome.refused = load_plane_problem(opts.plane, problem, opts.normalise);
  if (!outcome.refused.empty()) return outcome;
  clock.stop();

  const double tol = opts.tol.value_or(kPlaneTol);
  // The options allow only auto (nullptr) and the table's grid and refine here;
  // each names the plane method of the same word.
  bool refine = opts.method == method_named("refine");
  std::string reason = refine ? "refine asked for" : "grid asked for";
  transport_bounds& bounds = outcome.bounds;
  separable_split split;
  if (opts.method == nullptr && split_separable(problem, split) &&
      plane_separable_bounds(split, tol, progress, bounds)) {
    reason = "product densities and a cost summed over the axes: separable";
  } else {
    if (opts.method == nullptr) {
      clock.start("smoothness proof");
      refine = plane_refine_suits(problem);
      clock.stop();
      reason = refine ? "second derivatives of the cost bounded on the 4-cube: refine"
                      : "second derivatives of the cost not proved bounded: grid";
    }
    bounds = refine ? plane_refine_bounds(problem, tol, progress)
                    : plane_grid_bounds(problem, tol, progress);
    reason += "; " + std::to_string(bounds.resolution) + " x " + std::to_string(bounds.resolution) +
              " cells per side";
  }
  bounds.dim = 2;
  bounds.note = reason + "; " + bounds.note + "; " + details(problem, opts.plane);
  bounds.phases.insert(bounds.phases.begin(), phases.begin(), phases.end());
  if (!bounded(bounds.value)) {
    if (bounds.unbounded_why.empty()) bounds.unbounded_why = unbounded_why(bounds);
    outcome.unbounded = unbounded_message(bounds);
    return outcome;
  }
  outcome.mu = problem.mu.text;
  outcome.nu = problem.nu.text;
  outcome.cost = problem.cost.text;
  return outcome;
}

}  // namespace otbounds
