#include "otbounds/run.h"

#include <chrono>
#include <ostream>
#include <string>

#include "otbounds/antitone_method.h"
#include "otbounds/grid_method.h"
#include "otbounds/method_selection.h"
#include "otbounds/monotone_method.h"
#include "otbounds/options.h"
#include "otbounds/progress_bar.h"
#include "otbounds/report.h"
#include "otbounds/transport_problem.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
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

  auto start = clock_type::now();
  transport_problem problem;
  const std::string rejected = load_problem(opts.texts, problem);
  if (!rejected.empty()) {
    err << "otbounds: " << rejected << "\n";
    return 2;
  }
  const phase_time checking{"parse and check", seconds_since(start)};

  progress_bar progress(opts.progress ? &err : nullptr);
  const method_plan plan = plan_method(problem, opts.method, progress);
  if (!plan.proved) {
    progress.finish();
    err << "otbounds: --method " << method_name(plan.method) << ": " << plan.reason << ", so the "
        << (plan.method == chosen_method::antitone ? "antitone" : "comonotone")
        << " coupling is not known to be optimal; use --method grid\n";
    return 2;
  }
  const bool use_grid = plan.method == chosen_method::grid;

  transport_bounds bounds;
  bool lp_written = false;
  switch (plan.method) {
    case chosen_method::grid:
      bounds = grid_bounds(problem, opts.n, opts.lp_file, lp_written, progress);
      break;
    case chosen_method::monotone:
      bounds = monotone_bounds(problem, opts.tol, progress);
      break;
    case chosen_method::antitone:
      bounds = antitone_bounds(problem, opts.tol, progress);
      break;
  }
  bounds.note = plan.reason + "; " + bounds.note;
  bounds.phases.insert(bounds.phases.begin(), checking);
  if (opts.method != method_choice::grid) {
    bounds.phases.insert(bounds.phases.begin() + 1, phase_time{"sign proof", plan.seconds});
  }

  if (!opts.lp_file.empty() && !use_grid) {
    err << "otbounds: --lp: the " << method_name(plan.method)
        << " method was used, so no programme was written to " << opts.lp_file << "\n";
  }
  if (opts.json) {
    out << json_report(bounds);
  } else {
    out << text_report(bounds, problem.mu.text, problem.nu.text, problem.cost.text);
  }
  if (!opts.lp_file.empty() && use_grid && !lp_written) {
    err << "otbounds: --lp: cannot write " << opts.lp_file << "\n";
    return 1;
  }
  return 0;
}
