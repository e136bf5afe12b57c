#include "otbounds/cli/plane_run.h"

#include <ostream>
#include <string>
#include <vector>

#include "otbounds/cli/progress_bar.h"
#include "otbounds/cli/report.h"
#include "otbounds/methods/method_table.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/plane/plane_grid_method.h"
#include "otbounds/plane/plane_problem.h"
#include "otbounds/plane/plane_refine_method.h"
#include "otbounds/problem/decimal_text.h"
#include "otbounds/problem/inexact_constants.h"
#include "otbounds/problem/quoted_text.h"

namespace otbounds {

namespace {

std::string bracket(const interval& v) {
  return "[" + decimal_down(v.inf(), 17) + ", " + decimal_up(v.sup(), 17) + "]";
}

std::string details(const plane_problem& problem, const plane_texts& texts) {
  std::string d = "moments of order " + std::to_string(problem.mu_order) + " (mu) and " +
                  std::to_string(problem.nu_order) + " (nu)";
  if (problem.normalised) {
    d += "; densities divided by their masses, mu in " + bracket(problem.mu_mass) + ", nu in " +
         bracket(problem.nu_mass);
  }
  std::vector<std::string> rounded;
  for (const std::string* text : {&texts.mu, &texts.nu, &texts.cost}) {
    for (const std::string& c : inexact_constants(*text)) rounded.push_back(cut(c));
  }
  if (!rounded.empty()) {
    d += "; constants enclosed between the doubles around them:";
    for (std::size_t i = 0; i < rounded.size() && i < 3; ++i)
      d += (i == 0 ? " " : ", ") + rounded[i];
    if (rounded.size() > 3) d += ", ...";
  }
  return d;
}

}  // namespace

int run_plane(const options& opts, std::ostream& out, std::ostream& err, bool err_terminal) {
  std::vector<phase_time> phases;
  phase_clock clock(phases);
  clock.start("parse and check");
  plane_problem problem;
  const std::string rejected = load_plane_problem(opts.plane, problem, opts.normalise);
  if (!rejected.empty()) {
    err << "otbounds: " << rejected << "\n";
    return 2;
  }
  clock.stop();

  progress_bar progress(opts.progress ? &err : nullptr, err_terminal);
  const double tol = opts.tol.value_or(kPlaneTol);
  // The options allow only auto (nullptr) and the table's grid and refine here;
  // each names the plane method of the same word.
  bool refine = opts.method == method_named("refine");
  std::string reason = refine ? "refine asked for" : "grid asked for";
  if (opts.method == nullptr) {
    clock.start("smoothness proof");
    refine = plane_refine_suits(problem);
    clock.stop();
    reason = refine ? "second derivatives of the cost bounded on the 4-cube: refine"
                    : "second derivatives of the cost not proved bounded: grid";
  }
  transport_bounds bounds = refine ? plane_refine_bounds(problem, tol, progress)
                                   : plane_grid_bounds(problem, tol, progress);
  bounds.dim = 2;
  bounds.note = reason + "; " + std::to_string(bounds.resolution) + " x " +
                std::to_string(bounds.resolution) + " cells per side; " + bounds.note + "; " +
                details(problem, opts.plane);
  bounds.phases.insert(bounds.phases.begin(), phases.begin(), phases.end());
  if (opts.json) {
    out << json_report(bounds);
  } else {
    out << text_report(bounds, problem.mu.text, problem.nu.text, problem.cost.text);
  }
  return 0;
}

}  // namespace otbounds
