// The antitone method: for costs whose optimal coupling is the antitone one
// (x = F^-1(t) sent to y = G^-1(1 - t)), the problem reflected by y -> 1 - y has
// the comonotone coupling as its optimum and the same cost, so the monotone
// method's quadrature encloses it.
#ifndef OTBOUNDS_METHODS_ANTITONE_METHOD_H
#define OTBOUNDS_METHODS_ANTITONE_METHOD_H

#include "otbounds/methods/progress_meter.h"
#include "otbounds/methods/transport_bounds.h"
#include "otbounds/problem/transport_problem.h"

namespace otbounds {

// The problem with nu(y) replaced by nu(1 - y) and c(x, y) by c(x, 1 - y). The map
// (x, y) -> (x, 1 - y) carries the couplings of the one onto those of the other,
// cost for cost, so both have the same optimal-transport cost; the antitone
// couplings of the first become the comonotone ones of the second.
transport_problem reflected_problem(const transport_problem& problem);

// Encloses the cost of the antitone coupling of a checked problem (the integral
// over [0, 1] of c(F^-1(t), G^-1(1 - t))), refining as monotone_bounds does. It
// encloses the optimal-transport cost only when the antitone coupling has been
// proved optimal (see coupling_proof.h).
transport_bounds antitone_bounds(const transport_problem& problem, double tol,
                                 progress_meter& progress, int max_pieces = 1 << 20);

}  // namespace otbounds

#endif
