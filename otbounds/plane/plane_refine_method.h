// The refine method in two dimensions: certified bounds of second order in the
// grid step for a cost with bounded second derivatives, and still of first order
// where they are not bounded. Bilinear potentials from the discrete duals on the
// nodes of a grid give the lower bound (their dual feasibility proved over pairs of
// cells); the discrete plan spread by the nodes' hat functions gives the upper.
#ifndef OTBOUNDS_PLANE_PLANE_REFINE_METHOD_H
#define OTBOUNDS_PLANE_PLANE_REFINE_METHOD_H

#include "otbounds/methods/progress_meter.h"
#include "otbounds/methods/transport_bounds.h"
#include "otbounds/plane/plane_problem.h"

namespace otbounds {

// Encloses the transport cost of a checked problem. The cells per side double
// from 8 until the width is at most tol or the next grid would pass max_cells
// cells per side; the result is the intersection of every grid's enclosure, so it
// always contains the exact cost. resolution is the last grid's cells per side.
transport_bounds plane_refine_bounds(const plane_problem& problem, double tol,
                                     progress_meter& progress, int max_cells = 256);

// True when the cost's second derivatives could be built and their enclosures are
// finite on every box of a cover of the 4-cube by 2^4 boxes: refine then narrows
// at second order everywhere. (It still encloses for any other cost.)
bool plane_refine_suits(const plane_problem& problem);

}  // namespace otbounds

#endif
