// Checking a solution of a linear programme by its certificate (primal
// feasibility, dual feasibility, equal objectives) rather than by a remembered
// optimum.
#ifndef TESTS_SUPPORT_LP_CERTIFICATE_H
#define TESTS_SUPPORT_LP_CERTIFICATE_H

#include <vector>

#include "lp/detail/glpk_adapter.h"

// How far a primal solution x and row multipliers pi (GLPK's signs: reduced cost
// d = c - Aᵀpi) are from proving each other optimal. Each figure is 0 for an exact
// certificate: bounds violated by x, sign conditions violated by pi and d, and the
// difference between the primal and the dual objective (weak duality makes that
// difference an upper bound on the distance to the optimum).
struct certificate {
  double primal_violation = 0.0;
  double dual_violation = 0.0;
  double primal_objective = 0.0;
  double dual_objective = 0.0;
};

// Whether bounds of kind k include a lower (an upper) bound.
bool has_lower(lp_detail::bound_kind k);
bool has_upper(lp_detail::bound_kind k);

// The certificate of the column values x and row multipliers pi for p.
certificate certify(const lp_detail::linear_programme& p, const std::vector<double>& x,
                    const std::vector<double>& pi);

#endif
