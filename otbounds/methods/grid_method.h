// The grid method: certified lower and upper bounds of the optimal-transport cost
// for any cost, from n cells per marginal, LEMON's network simplex and weak duality.
#ifndef OTBOUNDS_METHODS_GRID_METHOD_H
#define OTBOUNDS_METHODS_GRID_METHOD_H

#include <string>

#include "otbounds/methods/lp_export.h"
#include "otbounds/methods/progress_meter.h"
#include "otbounds/methods/transport_bounds.h"
#include "otbounds/problem/transport_problem.h"

namespace otbounds {

// Encloses the optimal-transport cost of a checked problem with n >= 1 cells per
// marginal, in five steps (cell masses, cost bounds, network simplex, lower and
// upper certificate). When lp_file is not empty, the discrete programme that is
// solved is also written there in CPLEX LP format, exactly (see lp_export.h);
// lp tells whether the whole file was written and put in place, and if not, why.
transport_bounds grid_bounds(const transport_problem& problem, int n, const std::string& lp_file,
                             lp_outcome& lp, progress_meter& progress);

}  // namespace otbounds

#endif
