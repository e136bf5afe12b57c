#include "otbounds/methods/antitone_method.h"

#include "otbounds/methods/monotone_method.h"
#include "otbounds/proofs/cost_rewriting.h"

namespace otbounds {

transport_problem reflected_problem(const transport_problem& problem) {
  // Everything else carries over: the reflection keeps each density's mass (and
  // the enclosures a normalised problem divides by) and its quadrature order.
  transport_problem out = problem;
  out.nu = reflected(problem.nu, "y");
  out.cost = reflected(problem.cost, "y");
  return out;
}

// Why the result encloses the antitone cost: with nu~(y) = nu(1 - y), G~(y) =
// 1 - G(1 - y), so G~^-1(t) = 1 - G^-1(1 - t) for almost every t, and
// c~(F^-1(t), G~^-1(t)) = c(F^-1(t), G^-1(1 - t)). monotone_bounds encloses the
// integral of the left-hand side; every enclosure of c~ and nu~ it takes is an
// enclosure of c and nu at reflected points, because 1 - y is evaluated with
// outward rounding.
transport_bounds antitone_bounds(const transport_problem& problem, double tol,
                                 progress_meter& progress, int max_pieces) {
  // c(x, y) = h(x - y) becomes c~(x, y) = h(x + y - 1) on the reflected problem.
  difference_form form{expression(), 1.0, -1.0};
  const bool known = as_function_of_difference(problem.cost, form.h);
  transport_bounds result = monotone_bounds(reflected_problem(problem), tol, progress, max_pieces,
                                            known ? &form : nullptr);
  result.method = "antitone";
  return result;
}

}  // namespace otbounds
