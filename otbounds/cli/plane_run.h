// The run of otbounds in two dimensions (--dim 2): the problem on the unit square
// checked, a method chosen and run, the enclosure reported as in one dimension.
#ifndef OTBOUNDS_CLI_PLANE_RUN_H
#define OTBOUNDS_CLI_PLANE_RUN_H

#include <iosfwd>

#include "otbounds/cli/options.h"

namespace otbounds {

// Runs the two-dimensional problem of opts (opts.dim == 2, options already
// checked). Returns the exit status: 0 on success, 2 for a rejected text.
int run_plane(const options& opts, std::ostream& out, std::ostream& err, bool err_terminal);

}  // namespace otbounds

#endif
