// The parts of the marginals that a coupling may leave where they are. With f and g
// the densities of mu and nu and s = min(f, g), mu = s + mu' and nu = s + nu' with
// mu' = (f - g)+ and nu' = (g - f)+, both of the same mass m'. A coupling that keeps
// s in place (x = y) and couples mu' / m' with nu' / m' by pi' is a coupling of mu
// and nu of cost int c(t, t) s(t) dt + m' int c dpi'. For a cost with c(t, t) = c0
// for every t this is c0 (1 - m') + m' int c dpi', which is the optimum for the
// concave costs of |x - y|; the product of hats on the diagonal loses O(h) of mass
// to a move of length O(h) instead.
#ifndef OTBOUNDS_METHODS_REFINE_COMMON_H
#define OTBOUNDS_METHODS_REFINE_COMMON_H

#include <vector>

#include "interval/interval.h"
#include "otbounds/methods/node_grid.h"
#include "otbounds/methods/refine_moments.h"
#include "otbounds/problem/density_integral.h"

namespace otbounds {

struct common_split {
  interval moved;              // contains m'
  std::vector<hat_moments> x;  // the hat moments of mu' / m' (masses divided by m')
  std::vector<hat_moments> y;  // the same for nu' / m'
};

// From the hat moments mf, mg of f and g on grid (refine_moments.h; one grid for
// both, since s stays in place only where the same hats split f and g):
// moved always contains m'; when moved is bounded away from 0, x and y hold
// enclosures of the hat moments of mu' / m' and nu' / m' (empty otherwise). On a
// hat's support where f - g has a proved sign, mu' and nu' are f - g or 0 there,
// so their moments are differences of those of f and g; on a hat where the sign
// changes, the mass is enclosed on pieces of the support and the other moments are
// the ranges every probability on the support has (any_probability).
common_split split_common(const density_integral& f, const density_integral& g,
                          const std::vector<hat_moments>& mf, const std::vector<hat_moments>& mg,
                          const node_grid& grid);

}  // namespace otbounds

#endif
