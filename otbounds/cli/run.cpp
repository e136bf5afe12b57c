/*
 * Runs the whole program: it reads the options, prints the help or computes the enclosure, prints
 * the report and returns the exit status. A refused option or text and an unbounded end return
 * before anything goes to out. An LP file that cannot be written is reported after the report,
 * which is still printed.
 */
#include "otbounds/cli/run.h"

#include <ostream>
#include <string>

#include "otbounds/cli/enclosure_run.h"
#include "otbounds/cli/options.h"
#include "otbounds/cli/progress_bar.h"
#include "otbounds/cli/report.h"

namespace otbounds {

int run_otbounds(int argc, char** argv, std::ostream& out, std::ostream& err, bool err_terminal) {
  options opts;
  const std::string fault = parse_options(argc, argv, opts);
  if (!fault.empty()) {
    err << "otbounds: " << fault << " (otbounds --help lists the options)\n";
    return 2;
  }
  // Help is checked only after parsing, so a faulty option still gives status 2 even when --help
  // is also given.
  if (opts.help) {
    out << help_text();
    return 0;
  }
  // The bar's clock starts before the checks, so they count against the limit.
  progress_bar progress(opts.progress ? &err : nullptr, err_terminal, opts.time_limit);
  const enclosure_outcome outcome = enclosure_run(opts, progress);
  if (!outcome.refused.empty()) {
    err << "otbounds: " << outcome.refused << "\n";
    return 2;
  }
  if (!outcome.unbounded.empty()) {
    err << "otbounds: " << outcome.unbounded << "\n";
    return 3;
  }
  if (opts.json) {
    out << json_report(outcome.bounds);
  } else {
    out << text_report(outcome.bounds, outcome.mu, outcome.nu, outcome.cost);
  }
  if (!outcome.lp_fault.empty()) {
    err << "otbounds: " << outcome.lp_fault << "\n";
    return 1;
  }
  return 0;
}

}  // namespace otbounds
