// The monotone method: for costs whose mixed derivative d2c/dxdy is never positive
// on the unit square, the comonotone coupling is optimal and the cost is the
// integral over t in [0, 1] of c(F^-1(t), G^-1(t)); it is enclosed by adaptive
// validated quadrature in t.
#ifndef OTBOUNDS_METHODS_MONOTONE_METHOD_H
#define OTBOUNDS_METHODS_MONOTONE_METHOD_H

#include "otbounds/methods/progress_meter.h"
#include "otbounds/methods/transport_bounds.h"
#include "otbounds/problem/transport_problem.h"

namespace otbounds {

// A cost of the form c(x, y) = h(x + y_sign * y + shift), h a formula in t.
struct difference_form {
  expression h;
  double y_sign;
  double shift;
};

// Encloses the integral of c(F^-1(t), G^-1(t)) over [0, 1] for a checked problem,
// refining until the width is below tol, until no piece can be made narrower, or
// until max_pieces pieces. The result encloses the optimal-transport cost only when
// the comonotone coupling has been proved optimal (see coupling_proof.h). When form
// is given (or the cost reads as h(x - y) by itself), the cost along the plan is
// also enclosed through u(t) = F^-1(t) + y_sign G^-1(t) + shift, which keeps the
// quadrature narrow where the plan runs along a kink of h (equal densities and
// |x - y|).
transport_bounds monotone_bounds(const transport_problem& problem, double tol,
                                 progress_meter& progress, int max_pieces = 1 << 20,
                                 const difference_form* form = nullptr);

}  // namespace otbounds

#endif
