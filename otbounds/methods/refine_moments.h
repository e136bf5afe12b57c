// Validated moments of a density against the hat functions of a uniform grid:
// with nodes x_k = k / n and h_k the piecewise-linear hat that is 1 at x_k and 0
// at the other nodes, the measures h_k f dx split f dx exactly (the hats sum to 1
// on [0, 1]). Both the piecewise-linear potentials and the coupling of the refine
// method are built on these pieces.
#ifndef OTBOUNDS_METHODS_REFINE_MOMENTS_H
#define OTBOUNDS_METHODS_REFINE_MOMENTS_H

#include <string>
#include <vector>

#include "expression/expression.h"
#include "interval/interval.h"
#include "otbounds/methods/node_grid.h"

namespace otbounds {

struct hat_moments {
  interval mass;      // contains w_k = int h_k f
  interval mean;      // contains int h_k f (x - x_k) / w_k
  interval second;    // contains int h_k f (x - x_k)^2 / w_k
  interval absolute;  // contains int h_k f |x - x_k| / w_k
};

// Encloses the moments of the n + 1 hats (n >= 1, a power of two so that every
// node is an exact double) of the density f in the variable var, which must be
// bounded on [0, 1]. Where w_k cannot be told from 0 the normalised moments are
// the ranges every probability on the hat's support has ([-1/n, 1/n], [0, 1/n^2],
// [0, 1/n]).
std::vector<hat_moments> hat_moments_of(const expression& f, const std::string& var, int n);
inline std::vector<hat_moments> hat_moments_of(const expression& f, const std::string& var, const node_grid& g) { return hat_moments_of(f, var, static_cast<int>(g.cells())); }

}  // namespace otbounds

#endif
