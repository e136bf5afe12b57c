// The excess method: for a cost c |x - y|^p (0 < p <= 1) and densities whose
// difference changes sign once (excess_proof.h), the common part min(mu, nu)
// stays in place and the excesses (mu - nu)+ and (nu - mu)+, of equal mass m, are
// coupled antitonically; the cost is m times the antitone cost of the normalised
// excesses, enclosed by the antitone method's quadrature.
#ifndef OTBOUNDS_METHODS_EXCESS_METHOD_H
#define OTBOUNDS_METHODS_EXCESS_METHOD_H

#include "expression/expression.h"
#include "otbounds/methods/progress_meter.h"
#include "otbounds/methods/transport_bounds.h"
#include "otbounds/problem/transport_problem.h"

namespace otbounds {

// The excess of mu over nu, (mu(x) - nu(x))+, written (d + |d|) / 2 with
// |d| = sqrt(sqr(d)), as a formula in var. Neither density is changed.
expression excess_density(const expression& mu, const expression& nu, const std::string& var);

// Encloses the optimal-transport cost of a checked, not normalised problem whose
// excesses' antitone coupling has been proved optimal (prove_excess_coupling):
// m times the antitone cost of the excesses divided by m, for m the enclosure of
// both excess masses; [0, m c_max] when m is not proved above 0. tol is the
// target width of the result.
transport_bounds excess_bounds(const transport_problem& problem, double tol,
                               progress_meter& progress);

}  // namespace otbounds

#endif
