// What dual() and primal() make of GLPK's answer.
#ifndef MONGE_DETAIL_SOLVE_OUTCOME_H
#define MONGE_DETAIL_SOLVE_OUTCOME_H

#include "lp/detail/glpk_adapter.h"
#include "monge/detail/programme_input.h"

namespace monge_detail {

// The objective value of problem, solved by a simplex call that returned
// simplex_code, when GLPK ended with an optimal solution of finite value.
// Otherwise (any other status, any non-zero code, an optimum that overflowed) NaN, after one line
// "ERREUR: <dual|primal>(<n>): GLPK found no optimum (status ..., simplex code ...); NaN returned"
// on standard error: a value GLPK reports without an optimum is no bound of anything.
double optimum_or_nan(const lp_detail::glpk_problem& problem, int simplex_code,
                      programme_kind which, int n);

}  // namespace monge_detail

#endif
