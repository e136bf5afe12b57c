// A hat's support cut into slices at doubles, with the hat's integral over each:
// where one enclosure of a density over the whole support is too wide, the refine
// method bounds the mass of a hat piece slice by slice.
#ifndef OTBOUNDS_METHODS_HAT_SLICES_H
#define OTBOUNDS_METHODS_HAT_SLICES_H

#include <cstddef>
#include <vector>

#include "interval/interval.h"
#include "otbounds/methods/node_grid.h"

namespace otbounds {

struct hat_slice {
  double lo, hi;    // lo <= hi, both in one side [t_{k-1}, t_k] or [t_k, t_{k+1}]
  interval weight;  // contains the integral of h_k over [lo, hi]
};

// The support of hat k of grid cut into per_half >= 1 slices on each of its sides:
// consecutive, from t_{k-1} (t_k for the first hat) to t_{k+1} (t_k for the last),
// so that they cover the support exactly. A side too short to cut into per_half
// distinct doubles gets slices of length 0, whose weight is 0.
std::vector<hat_slice> hat_slices(const node_grid& grid, std::size_t k, int per_half);

}  // namespace otbounds

#endif
