#include "otbounds/cli/run.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "otbounds/cli/options.h"
#include "otbounds/cli/progress_bar.h"
#include "otbounds/cli/report.h"
#include "otbounds/methods/antitone_method.h"
#include "otbounds/methods/grid_method.h"
#include "otbounds/methods/method_selection.h"
#include "otbounds/methods/monotone_method.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/methods/refine_method.h"
#include "otbounds/problem/decimal_text.h"
#include "otbounds/problem/inexact_constants.h"
#include "otbounds/problem/quoted_text.h"
#include "otbounds/problem/transport_problem.h"

namespace {

// Cost records the grid method evaluates at most (n^2 cells of the square, about
// 20 s at worst): a long cost text is refused with the largest n that fits rather than
// computed for minutes.
constexpr double kGridRecords = 5e8;

// Cost records refine takes at most: it then ends within seconds (a cost of 6 000
// records took 17 s, one of 96 000 did not end in 14 minutes).
constexpr std::size_t kRefineCostRecords = 1000;

// The largest n whose grid stays within kGridRecords for this cost.
int largest_grid(const transport_problem& problem) {
  const double records = static_cast<double>(problem.cost.tree.size());
  return static_cast<int>(
      std::min<double>(kMaxCells, std::floor(std::sqrt(kGridRecords / records))));
}

// What the reader must know besides the enclosure: the order of the mass
// quadrature, the masses divided out, the constants that no double holds.
std::string details(const transport_problem& problem, const problem_texts& texts) {
  std::string d = "mass quadrature of order " + std::to_string(problem.mu_order) + " (mu) and " +
                  std::to_string(problem.nu_order) + " (nu)";
  if (problem.normalised) {
    d += "; densities divided by their masses, mu in " + decimal_bracket(problem.mu_mass, 17) +
         ", nu in " + decimal_bracket(problem.nu_mass, 17);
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

int run_otbounds(int argc, char** argv, std::ostream& out, std::ostream& err) {
  options opts;
  const std::string fault = parse_options(argc, argv, opts);
  if (!fault.empty()) {
    err << "otbounds: " << fault << "\nTry 'otbounds --help' for more information.\n";
    return 2;
  }
  if (opts.help) {
    out << help_text();
    return 0;
  }

  std::vector<phase_time> phases;
  phase_clock clock(phases);
  clock.start("parse and check");
  transport_problem problem;
  const std::string rejected = load_problem(opts.texts, problem, opts.normalise);
  if (!rejected.empty()) {
    err << "otbounds: " << rejected << "\n";
    return 2;
  }
  clock.stop();

  progress_bar progress(opts.progress ? &err : nullptr);
  // Only the grid solves a linear programme, so asking for its file makes auto
  // pick the grid.
  const bool lp_asked = !opts.lp_file.empty();
  method_plan plan{chosen_method::grid, true, "grid method chosen for --lp"};
  if (!(opts.method == method_choice::automatic && lp_asked)) {
    if (opts.method != method_choice::grid) clock.start("sign proof");
    plan = plan_method(problem, opts.method, progress);
    clock.stop();
  }
  if (!plan.proved) {
    progress.finish();
    err << "otbounds: --method " << method_name(plan.method) << ": " << plan.reason << ", so the "
        << (plan.method == chosen_method::antitone ? "antitone" : "comonotone")
        << " coupling is not known to be optimal; use --method refine or grid\n";
    return 2;
  }
  // refine evaluates the cost and its derivatives over many thousands of boxes at
  // every level, so a long cost is left to the grid, whose work is bounded by -n;
  // and it integrates the densities as given, so a normalised problem is too.
  if (plan.method == chosen_method::refine) {
    std::string why;
    if (problem.cost.tree.size() > kRefineCostRecords) {
      why = "the cost has " + std::to_string(problem.cost.tree.size()) +
            " records, more than the " + std::to_string(kRefineCostRecords) + " refine takes";
    } else if (problem.normalised) {
      why = "refine does not divide the densities by their masses (--normalise)";
    }
    if (!why.empty()) {
      if (opts.method == method_choice::refine) {
        progress.finish();
        err << "otbounds: --method refine: " << why << "; use --method grid\n";
        return 2;
      }
      plan = {chosen_method::grid, true, plan.reason + "; " + why + ": grid"};
    }
  }
  const bool use_grid = plan.method == chosen_method::grid;

  // The grid's work grows with n^2 times the cost's records. Asked for by name, a
  // grid too large is refused with the n that fits; chosen by auto, it takes that n.
  int n = opts.n;
  if (use_grid && n > largest_grid(problem)) {
    if (opts.method == method_choice::grid) {
      progress.finish();
      err << "otbounds: -n: a grid of " << opts.n << " cells per marginal on a cost of "
          << problem.cost.tree.size() << " records needs too many evaluations; use -n "
          << largest_grid(problem) << " or less\n";
      return 2;
    }
    n = largest_grid(problem);
    plan.reason += "; n = " + std::to_string(n) + " cells, the most that this cost allows";
  }
  transport_bounds bounds;
  lp_outcome lp;
  switch (plan.method) {
    case chosen_method::grid:
      bounds = grid_bounds(problem, n, opts.lp_file, lp, progress);
      break;
    case chosen_method::monotone:
      bounds = monotone_bounds(problem, opts.tol, progress);
      break;
    case chosen_method::antitone:
      bounds = antitone_bounds(problem, opts.tol, progress);
      break;
    case chosen_method::refine:
      bounds = refine_bounds(problem, opts.tol_given ? opts.tol : kRefineTol, progress);
      // A side the refinement could not bound (a derivative it needs has no finite
      // enclosure somewhere) leaves auto to the grid, which needs none.
      if (opts.method == method_choice::automatic &&
          !(std::isfinite(bounds.value.inf()) && std::isfinite(bounds.value.sup()))) {
        plan.reason += "; refine gave no finite bound: grid";
        bounds =
            grid_bounds(problem, std::min(n, largest_grid(problem)), opts.lp_file, lp, progress);
      }
      break;
  }
  bounds.note = plan.reason + "; " + bounds.note + "; " + details(problem, opts.texts);
  bounds.phases.insert(bounds.phases.begin(), phases.begin(), phases.end());

  if (opts.json) {
    out << json_report(bounds);
  } else {
    out << text_report(bounds, problem.mu.text, problem.nu.text, problem.cost.text);
  }
  if (lp_asked && !lp.written) {
    // The writer's message names the file and the system's reason.
    err << "otbounds: --lp: " << (lp.error.empty() ? "cannot write " + cut(opts.lp_file) : lp.error)
        << "\n";
    return 1;
  }
  return 0;
}
