// A run of otbounds without its printing: the options in, the enclosure or the
// reason for refusing out. The program (run.h) prints it; the Python package
// returns it.
#ifndef OTBOUNDS_CLI_ENCLOSURE_RUN_H
#define OTBOUNDS_CLI_ENCLOSURE_RUN_H

#include <string>

#include "otbounds/cli/options.h"
#include "otbounds/methods/progress_meter.h"
#include "otbounds/methods/transport_bounds.h"

namespace otbounds {

struct enclosure_outcome {
  // Why nothing was computed (a text rejected, a coupling not proved optimal for
  // the method asked, a grid too large), as the one line the program prints after
  // "otbounds: "; empty when bounds holds the result.
  std::string refused;
  transport_bounds bounds;
  std::string mu, nu, cost;  // the texts as read, for the report
  // Which end of the enclosure could not be bounded and why, as the one line the
  // program prints after "otbounds: " (exit status 3); empty when both ends are
  // finite. bounds then holds what the method reached, which is no result.
  std::string unbounded;
  // Why the LP file asked for was not written ("--lp: ..."), or empty. The bounds
  // hold all the same.
  std::string lp_fault;
};

// Checks the problem of opts, picks and runs a method, and returns the enclosure
// with its note and the time of each phase. Reads opts.dim (2: the problem on the
// unit square, plane_run.h), texts or plane, method, n, tol, lp_file and normalise
// (not json, progress, time_limit or help: progress keeps the time limit); tells
// progress how it goes and finishes it before returning a refusal. Not
// thread-safe: it parses through the expression subsystem's process-wide state.
enclosure_outcome enclosure_run(const options& opts, progress_meter& progress);

}  // namespace otbounds

#endif
