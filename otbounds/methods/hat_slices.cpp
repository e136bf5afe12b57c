#include "otbounds/methods/hat_slices.h"

#include <algorithm>

namespace otbounds {

std::vector<hat_slice> hat_slices(const node_grid& grid, std::size_t k, int per_half) {
  std::vector<hat_slice> out;
  for (int side = -1; side <= 1; side += 2) {
    if ((side < 0 && k == 0) || (side > 0 && k == grid.cells())) continue;
    const double node = grid[k];
    const double far = side < 0 ? grid[k - 1] : grid[k + 1];
    const double a = std::min(node, far), b = std::max(node, far);
    // On this side the hat is (x - far) / (node - far), linear: its integral over a
    // slice is the slice's length times its value at the slice's midpoint. Every
    // length is enclosed from the doubles, so rounded cut points only move the cuts.
    const interval rise = interval(node) - interval(far);
    double lo = a;
    for (int p = 1; p <= per_half; ++p) {
      // Rounding keeps the cuts increasing; the last one is b itself.
      const double hi = p == per_half ? b : std::min(b, a + (b - a) * p / per_half);
      const interval mid = (interval(lo) + interval(hi)) / interval(2.0);
      out.push_back({lo, hi, (interval(hi) - interval(lo)) * ((mid - interval(far)) / rise)});
      lo = hi;
    }
  }
  return out;
}

}  // namespace otbounds
