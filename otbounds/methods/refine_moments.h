// Validated moments of a density against the hat functions of a node grid
// (node_grid.h): with h_k the piecewise-linear hat that is 1 at the node t_k and 0
// at the other nodes, the measures h_k f dx split f dx exactly (the hats sum to 1
// on [0, 1] whatever the nodes are). Both the piecewise-linear potentials and the
// coupling of the refine method are built on these pieces.
#ifndef OTBOUNDS_METHODS_REFINE_MOMENTS_H
#define OTBOUNDS_METHODS_REFINE_MOMENTS_H

#include <cstddef>
#include <string>
#include <vector>

#include "expression/expression.h"
#include "interval/interval.h"
#include "otbounds/methods/node_grid.h"

namespace otbounds {

struct hat_moments {
  interval mass;      // contains w_k = int h_k f
  interval mean;      // contains int h_k f (x - t_k) / w_k
  interval second;    // contains int h_k f (x - t_k)^2 / w_k
  interval absolute;  // contains int h_k f |x - t_k| / w_k
};

// Encloses the moments of the hats of grid (one per node, in order) of the density
// f in the variable var, which must be bounded on [0, 1]. Every length is enclosed
// from the nodes' doubles, so the enclosures hold for any grid. Where w_k cannot be
// told from 0 the normalised moments are the ranges of any_probability.
std::vector<hat_moments> hat_moments_of(const expression& f, const std::string& var,
                                        const node_grid& grid);

// The given mass with the moments every probability on the support [t_{k-1},
// t_{k+1}] of hat k has (cut at 0 and 1): mean in [-(t_k - t_{k-1}), t_{k+1} - t_k],
// second in [0, d^2] and absolute in [0, d], d the longer of the two sides.
hat_moments any_probability(const node_grid& grid, std::size_t k, const interval& mass);

}  // namespace otbounds

#endif
