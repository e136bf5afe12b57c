/*
 * Runs the program from the command line to the report: it parses the options, loads and checks
 * the problem, and may try to prove the sign of the cost's mixed derivative. It then encloses the
 * cost with the grid, refine or monotone method and prints the result as text or JSON. The exit
 * status is 2 for rejected options or input or a refused monotone request, 1 for an unwritable LP
 * file, and 0 otherwise.
 */
#include "otbounds/run.h"

#include <chrono>
#include <ostream>
#include <string>

#include "otbounds/grid_method.h"
#include "otbounds/monotone_method.h"
#include "otbounds/options.h"
#include "otbounds/progress_bar.h"
#include "otbounds/refine_method.h"
#include "otbounds/report.h"
#include "otbounds/sign_proof.h"
#include "otbounds/transport_problem.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

const char* verdict_text(sign_verdict v) {
  switch (v) {
    case sign_verdict::proved:
      return "d2c/dxdy <= 0 proved on the unit square";
    case sign_verdict::disproved:
      return "d2c/dxdy > 0 on part of the unit square";
    case sign_verdict::undecided:
      return "the sign of d2c/dxdy could not be decided";
  }
  return "";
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
  // Times only loading and checking the problem. start is reset before the proof, so the proof is
  // timed separately.
  const phase_time checking{"parse and check", seconds_since(start)};

  progress_bar progress(opts.progress ? &err : nullptr);
  bool use_grid = opts.method == method_choice::grid;
  const bool use_refine = opts.method == method_choice::refine;
  std::string reason = use_refine ? "refine method requested" : "grid method requested";
  phase_time proving{"sign proof", 0.0};
  // The proof runs only when neither grid nor refine was forced. Its verdict text then replaces
  // the reason.
  if (!use_grid && !use_refine) {
    start = clock_type::now();
    progress.show("sign proof", 0.0);
    const sign_outcome sign = prove_mixed_derivative_nonpositive(problem.cost);
    proving.seconds = seconds_since(start);
    reason = verdict_text(sign.verdict);
    // Without a proof, an explicit monotone request fails. Any other choice falls back to the
    // grid.
    if (sign.verdict != sign_verdict::proved) {
      if (opts.method == method_choice::monotone) {
        progress.finish();
        err << "otbounds: --method monotone: " << reason
            << ", so the comonotone coupling is not known to be optimal; use --method grid\n";
        return 2;
      }
      use_grid = true;
    }
  }

  transport_bounds bounds;
  bool lp_written = false;
  if (use_refine) {
    bounds = refine_bounds(problem, opts.tol, progress);
  } else if (use_grid) {
    bounds = grid_bounds(problem, opts.n, opts.lp_file, lp_written, progress);
  } else {
    bounds = monotone_bounds(problem, opts.tol, progress);
  }
  // For example, the note reads "grid method requested; " followed by the method's own note.
  bounds.note = reason + "; " + bounds.note;
  bounds.phases.insert(bounds.phases.begin(), checking);
  // The proof's time goes second, right after parse and check, and only when the proof ran.
  if (opts.method != method_choice::grid && !use_refine)
    bounds.phases.insert(bounds.phases.begin() + 1, proving);

  if (!opts.lp_file.empty() && !use_grid) {
    err << "otbounds: --lp: the monotone method was used, so no programme was written to "
        << opts.lp_file << "\n";
  }
  if (opts.json) {
    out << json_report(bounds);
  } else {
    out << text_report(bounds, problem.mu.text, problem.nu.text, problem.cost.text);
  }
  // The report has already been printed when a failed LP write returns 1.
  if (!opts.lp_file.empty() && use_grid && !lp_written) {
    err << "otbounds: --lp: cannot write " << opts.lp_file << "\n";
    return 1;
  }
  return 0;
}
