// The relaxed primal of the discretised transport problem: the transport plan
// z_ij >= 0 from x cell i to y cell j, its row sums kept within the x mass
// enclosures and its column sums within the y mass enclosures, the cost of the
// plan at the lower cost bounds minimised.
#ifndef MONGE_DETAIL_PRIMAL_H
#define MONGE_DETAIL_PRIMAL_H

#include "lp/detail/glpk_adapter.h"
#include "monge/monge.h"

namespace monge_detail {

// The upper bound of every x row is raised by this much: a double added to the
// upper x mass.
inline constexpr double x_row_slack = 1e-12;

// The programme "primal_relache" for n cells per marginal. Rows i < n are
// "contrainte_X_<i+1>", double-bounded by [inf, sup + x_row_slack] of
// marginale_x[i]; rows n + j are "contrainte_Y_<j+1>", double-bounded by
// [inf, sup] of marginale_y[j]. Column c = i·n + j (0-based) is "z<i+1>_<j+1>",
// bounded below by 0, with objective inf cout_xy[i][j]. Entries: for each row i,
// (i, c, 1.0) for c = i·n ... i·n + n - 1; then for each j, (n + j, c, 1.0) for
// c = j, j + n, ... All 1.0. Requires the lists to hold n entries
// (programme_input_ready); m is not changed.
lp_detail::linear_programme primal_programme(const monge& m, int n);

// p = primal_programme(m, n) loaded into GLPK with a starting basis from the
// network simplex on the transportation problem with the centres of the mass
// ranges, or GLPK's own starting basis when that one is refused. Prints nothing;
// p is not changed.
lp_detail::glpk_problem warm_started_primal(const lp_detail::linear_programme& p, int n);

}  // namespace monge_detail

#endif
