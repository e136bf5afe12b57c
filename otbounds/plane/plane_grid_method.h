// The grid method in two dimensions: certified lower and upper bounds of the
// transport cost between densities on the unit square, for any cost, from m x m
// cells per marginal, a sparse multiscale network simplex and weak duality. Of
// first order in the cell side; the check of every other method.
#ifndef OTBOUNDS_PLANE_PLANE_GRID_METHOD_H
#define OTBOUNDS_PLANE_PLANE_GRID_METHOD_H

#include "otbounds/methods/progress_meter.h"
#include "otbounds/methods/transport_bounds.h"
#include "otbounds/plane/plane_problem.h"

namespace otbounds {

// Encloses the transport cost of a checked problem. The cells per side double
// from 8 until the width is at most tol or the next grid would pass max_cells
// cells per side; the result is the intersection of every grid's enclosure, so it
// always contains the exact cost. resolution is the last grid's cells per side.
transport_bounds plane_grid_bounds(const plane_problem& problem, double tol,
                                   progress_meter& progress, int max_cells = 256);

}  // namespace otbounds

#endif
