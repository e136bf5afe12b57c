/*
 * Runs one otbounds problem without printing. Two-dimensional options go straight to the plane
 * run; otherwise the problem is loaded under a timed parse phase, a method is decided and run, and
 * the bounds get a details note and the parse timings. Every refusal or unbounded result returns
 * early, so texts and an LP fault are filled in only for a finite enclosure.
 */
#include "otbounds/cli/enclosure_run.h"

#include <string>
#include <vector>

#include "otbounds/cli/plane_run.h"
#include "otbounds/cli/unbounded_message.h"
#include "otbounds/methods/method_selection.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/problem/decimal_text.h"
#include "otbounds/problem/inexact_constants.h"
#include "otbounds/problem/quoted_text.h"
#include "otbounds/problem/transport_problem.h"
#include "otbounds/proofs/bounded.h"

namespace otbounds {

namespace {

// What the reader must know besides the enclosure: the order of the mass
// quadrature, the masses divided out, the constants that no double holds.
std::string details(const transport_problem& problem, const problem_texts& texts) {
  std::string d = "mass quadrature of order " + std::to_string(problem.mu_order) + " (mu) and " +
                  std::to_string(problem.nu_order) + " (nu)";
  if (problem.normalised) {
    d += "; densities divided by their masses, mu in " + decimal_bracket(problem.mu_mass, 17) +
         ", nu in " + decimal_bracket(problem.nu_mass, 17);
  }
  return d + inexact_constants_clause(texts.mu, texts.nu, texts.cost);
}

}  // namespace

enclosure_outcome enclosure_run(const options& opts, progress_meter& progress) {
  if (opts.dim == 2) return plane_enclosure_run(opts, progress);
  enclosure_outcome outcome;
  std::vector<phase_time> phases;
  phase_clock clock(phases);
  clock.start("parse and check");
  transport_problem problem;
  // A non-empty text from load_problem is the refusal; the clock is then left unstopped and phases
  // are dropped.
  outcome.refused = load_problem(opts.texts, problem, opts.normalise);
  if (!outcome.refused.empty()) return outcome;
  clock.stop();

  // The last field only says whether an LP file was asked for.
  const method_decision decision = decide_method(
      problem, {opts.method, opts.n, opts.tol, !opts.lp_file.empty()}, clock, progress);
  // A null method carries its refusal, and progress must be finished before returning it.
  if (decision.method == nullptr) {
    progress.finish();
    outcome.refused = decision.refusal;
    return outcome;
  }
  lp_outcome lp;
  outcome.bounds = run_decided(decision, problem, opts.lp_file, lp, progress);
  outcome.bounds.note += "; " + details(problem, opts.texts);
  // The parse phase goes first, ahead of the method's own phases.
  outcome.bounds.phases.insert(outcome.bounds.phases.begin(), phases.begin(), phases.end());
  // An unbounded end returns before the LP check and before mu, nu and cost are copied.
  if (!bounded(outcome.bounds.value)) {
    outcome.unbounded = unbounded_message(outcome.bounds);
    return outcome;
  }
  if (!opts.lp_file.empty() && !lp.written) {
    // The writer's message names the file and the system's reason.
    outcome.lp_fault = "--lp: " + lp.action + " " + quoted(opts.lp_file) + ": " + lp.reason;
  }
  outcome.mu = problem.mu.text;
  outcome.nu = problem.nu.text;
  outcome.cost = problem.cost.text;
  return outcome;
}

}  // namespace otbounds
