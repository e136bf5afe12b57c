// What the pieces of a pair's coupling need of a density: an enclosure of it over
// [a, b] (0 <= a <= b <= 1). The coupling that keeps the common part of mu and nu
// in place moves mu' / m' and nu' / m', whose densities are (f - g)+ / m' and
// (g - f)+ / m', not f and g: bounds taken from f and g there would overstate or
// understate the pieces' probabilities.
#ifndef OTBOUNDS_METHODS_DENSITY_RANGE_H
#define OTBOUNDS_METHODS_DENSITY_RANGE_H

#include <functional>

#include "interval/interval.h"
#include "otbounds/problem/density_integral.h"

namespace otbounds {

using density_range = std::function<interval(double, double)>;

// f's own enclosure (density_integral::range). Keeps a reference to f.
density_range range_of(const density_integral& f);

// An enclosure of (f - g)+ / moved: f([a, b]) - g([a, b]) with its ends raised to
// at least 0, divided by moved (which contains m'). Keeps references to f and g.
density_range excess_range(const density_integral& f, const density_integral& g,
                           const interval& moved);

}  // namespace otbounds

#endif
