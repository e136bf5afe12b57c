// The relaxed dual of the discretised transport problem: potentials phi_i on the x
// cells and psi_j on the y cells, phi_i + psi_j <= c_ij, the weighted sum of the
// potentials maximised. Every number comes from the upper bounds of the
// enclosures of the discretisation.
#ifndef MONGE_DETAIL_DUAL_H
#define MONGE_DETAIL_DUAL_H

#include <vector>

#include "lp/detail/glpk_adapter.h"
#include "monge/monge.h"

namespace monge_detail {

// The control sums that dual() prints before it builds the programme.
struct dual_sums {
  double sx;     // sum of the upper x masses
  double sy;     // sum of the upper y masses
  double sum_a;  // sum of the shifted x masses a_i, from a_1 on
};

// The objective coefficients of the columns phi: a_i = (Sy - Sx)/n + sup
// marginale_x[i] for i < n, the sums plain double sums from index 0 up, and the
// control sums. Requires the lists to hold n entries; m is not changed. Every
// a_i is finite when no sum overflows (masses near DBL_MAX can make one inf and
// a_i inf or NaN; dual_objective_ready refuses those).
std::vector<double> shifted_x_masses(const monge& m, int n, dual_sums& sums);

// The programme "dual_relache" for n cells per marginal, built on the objective
// coefficients a = shifted_x_masses(m, n, ...). Rows r = i·n + j (0-based) are
// "contrainte_<i+1>_<j+1>" with upper bound c_ij = sup cout_xy[i][j]; columns
// i < n are the free "phi_<i+1>" with objective a_i, columns n + j the free
// "psi_<j+1>" with objective b_j = sup marginale_y[j]; entries (r, i, 1.0) for
// every r in order, then (r, n + j, 1.0) for every r in order. Requires the lists
// to hold n entries (programme_input_ready); m is not changed.
lp_detail::linear_programme dual_programme(const monge& m, int n, const std::vector<double>& a);
// The same programme, with a and the control sums computed here.
lp_detail::linear_programme dual_programme(const monge& m, int n, dual_sums& sums);

// p = dual_programme(m, n, ...) loaded into GLPK with a starting basis from the
// network simplex on the transportation problem it is the dual of (optimal for
// the same data up to the network's integer scaling), or GLPK's own starting basis
// when that one is refused. Prints nothing; p is not changed.
lp_detail::glpk_problem warm_started_dual(const lp_detail::linear_programme& p, int n);

}  // namespace monge_detail

#endif
