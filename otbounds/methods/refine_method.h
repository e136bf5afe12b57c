// The refine method: certified bounds for any cost that is continuous on the unit
// square, of second order in the grid step. Piecewise-linear potentials from the
// discrete duals on a grid of hat functions give the lower bound (their dual
// feasibility proved by interval branch and bound); a coupling built from the
// discrete plan on the same hats gives the upper bound.
#ifndef OTBOUNDS_METHODS_REFINE_METHOD_H
#define OTBOUNDS_METHODS_REFINE_METHOD_H

#include "otbounds/methods/progress_meter.h"
#include "otbounds/methods/transport_bounds.h"
#include "otbounds/problem/transport_problem.h"

namespace otbounds {

// Encloses the optimal-transport cost of a checked problem. The grid is doubled
// (or enlarged as the observed widths predict) until the width is below tol or the
// grid reaches max_nodes cells per marginal; the result is the intersection of the
// enclosures of every grid, so it always contains the exact cost. An infinite end
// means that bound could not be proved (a cost without finite enclosures). A run
// that ends with a finite width above tol says so in its note, with that width.
transport_bounds refine_bounds(const transport_problem& problem, double tol,
                               progress_meter& progress, int max_nodes = 8192);

}  // namespace otbounds

#endif
