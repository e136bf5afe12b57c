#include "otbounds/methods/density_range.h"

#include <algorithm>

namespace otbounds {

density_range range_of(const density_integral& f) {
  return [&f](double a, double b) { return f.range(a, b); };
}

density_range excess_range(const density_integral& f, const density_integral& g,
                           const interval& moved) {
  return [&f, &g, moved](double a, double b) {
    const interval d = f.range(a, b) - g.range(a, b);
    if (d.isEmpty()) return d;
    // max(t, 0) is nondecreasing: its range over d is [max(lo, 0), max(hi, 0)].
    return interval(std::max(d.inf(), 0.0), std::max(d.sup(), 0.0)) / moved;
  };
}

}  // namespace otbounds
