// The run of otbounds in two dimensions (--dim 2) without its printing: the
// problem on the unit square checked, a method chosen and run, the enclosure or
// the reason for refusing returned as in one dimension (enclosure_run.h, which
// hands --dim 2 to it).
#ifndef OTBOUNDS_CLI_PLANE_RUN_H
#define OTBOUNDS_CLI_PLANE_RUN_H

#include "otbounds/cli/enclosure_run.h"
#include "otbounds/cli/options.h"
#include "otbounds/methods/progress_meter.h"

namespace otbounds {

// Checks the two-dimensional problem of opts (opts.dim == 2, options already
// checked), picks and runs a method and returns the enclosure with its note and
// the time of each phase: refused when a text is rejected, unbounded when an end
// of the enclosure is not finite, else bounds with dim 2. Reads opts.plane, method,
// tol and normalise. Not thread-safe, as enclosure_run.
enclosure_outcome plane_enclosure_run(const options& opts, progress_meter& progress);

}  // namespace otbounds

#endif
