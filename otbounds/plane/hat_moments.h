// The masses and moments of a density against the bilinear hat functions of the
// nodes of an m x m grid of the unit square (m a power of two): what the second-
// order method needs of each marginal.
#ifndef OTBOUNDS_PLANE_HAT_MOMENTS_H
#define OTBOUNDS_PLANE_HAT_MOMENTS_H

#include <vector>

#include "interval/interval.h"
#include "otbounds/plane/plane_density.h"

namespace otbounds {

// For node k at p (index r * (m + 1) + s, p = (r, s) / m) with hat function w_k
// (1 at p, 0 at every other node, bilinear on each cell; the hats sum to 1):
// mass[k] encloses int w_k f, first[k][a] int w_k (x_a - p_a) f, second[k]
// int w_k (x1 - p1)^2 f, int w_k (x1 - p1)(x2 - p2) f, int w_k (x2 - p2)^2 f.
// cell_mass[c] encloses the mass of cell c (index r * m + s), none below 0.
// floor[k] is a number >= 0 that f is proved to reach or pass at every point of
// the support of w_k in the square: w_k f is floor[k] w_k plus a measure >= 0.
struct hat_moments {
  std::vector<interval> mass;
  std::vector<std::array<interval, 2>> first;
  std::vector<std::array<interval, 3>> second;
  std::vector<interval> cell_mass;
  std::vector<double> floor;
};

// Every enclosure is the sum over the node's cells of the moments of plane_density
// (the same numbers for any number of threads).
hat_moments enclose_hat_moments(const plane_density& density, int m);

}  // namespace otbounds

#endif
