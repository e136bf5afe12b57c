// The discrete transport problem of the refine method: masses at the nodes x_i
// and y_j of two grids, cost c(x_i, y_j), solved by a network simplex
// on a sparse set of arcs that is enlarged until no other arc could lower the cost.
#ifndef OTBOUNDS_METHODS_REFINE_PLAN_H
#define OTBOUNDS_METHODS_REFINE_PLAN_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "otbounds/methods/node_grid.h"
#include "otbounds/methods/refine_cost.h"

namespace otbounds {

struct plan_arc {
  std::size_t i, j;
  std::int64_t flow;  // in units of 1 / kNetworkMassTotal, positive
};

struct discrete_plan {
  bool solved = false;          // the simplex reached an optimum
  std::vector<double> phi;      // node potentials of x; phi_i + psi_j <= c(x_i, y_j)
  std::vector<double> psi;      // up to the rounding of the costs to 2^-40 of the largest
  std::vector<plan_arc> flows;  // the optimal plan's arcs with positive flow
  std::vector<std::pair<std::size_t, std::size_t>> arcs;  // of the last programme, by i
  int rounds = 0;                                         // programmes solved
};

// ka and kb: masses in units of 1 / kNetworkMassTotal at the nodes of xs and ys,
// each summing to kNetworkMassTotal. hint: node pairs of these grids near which a
// plan is expected (a coarser grid's plan, moved to its nodes here); the arcs near them start the
// sparse programme (with the north-west-corner plan, so it is always feasible).
// An empty hint solves the dense programme. With a hint, every arc left out is
// priced after each solve and the most negative ones are added, until none is
// negative: the result is then optimal for the dense programme too.
discrete_plan solve_discrete(const refine_cost& cost, const std::vector<std::int64_t>& ka,
                             const std::vector<std::int64_t>& kb, const node_grid& xs,
                             const node_grid& ys,
                             const std::vector<std::pair<std::size_t, std::size_t>>& hint);

// The cheapest plan of the same masses on the given arcs (ordered by i, as in
// discrete_plan::arcs, so that a plan exists) for the given costs; infinite costs
// are avoided where possible. Empty when the simplex reached no optimum.
std::vector<plan_arc> cheapest_plan(const std::vector<std::pair<std::size_t, std::size_t>>& arcs,
                                    const std::vector<double>& costs,
                                    const std::vector<std::int64_t>& ka,
                                    const std::vector<std::int64_t>& kb);

}  // namespace otbounds

#endif
