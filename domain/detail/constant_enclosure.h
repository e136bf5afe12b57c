// The interval every enclosing evaluation reads for a constant record.
#ifndef DOMAIN_DETAIL_CONSTANT_ENCLOSURE_H
#define DOMAIN_DETAIL_CONSTANT_ENCLOSURE_H

#include <cmath>
#include <limits>

#include "expression/node.h"
#include "interval/interval.h"

namespace domain_detail {

// Contains the constant as written: the point [value, value] when the double
// holds it exactly, else the two doubles around it (0.1 gives the doubles just
// below and above one tenth, 1e-400 gives [0, 2^-1074], 1e400 [DBL_MAX, +inf]).
inline interval constant_enclosure(const Node& node) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  if (node.rounding > 0) return interval(node.value, std::nextafter(node.value, infinity));
  if (node.rounding < 0) return interval(std::nextafter(node.value, -infinity), node.value);
  return interval(node.value, node.value);
}

}  // namespace domain_detail

#endif
