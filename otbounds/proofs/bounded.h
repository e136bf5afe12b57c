// The tests of an enclosure that every certificate of otbounds relies on.
#ifndef OTBOUNDS_PROOFS_BOUNDED_H
#define OTBOUNDS_PROOFS_BOUNDED_H

#include <cmath>

#include "interval/interval.h"

namespace otbounds {

// True when v is a non-empty interval with two finite ends: only then does it say
// how large the value it encloses is.
inline bool bounded(const interval& v) {
  return !v.isEmpty() && std::isfinite(v.inf()) && std::isfinite(v.sup());
}

// The ends of v as bounds that are never too tight: +inf (-inf) when v is empty or
// the end is not a number.
inline double upper_end(const interval& v) {
  return v.isEmpty() || std::isnan(v.sup()) ? INFINITY : v.sup();
}
inline double lower_end(const interval& v) {
  return v.isEmpty() || std::isnan(v.inf()) ? -INFINITY : v.inf();
}

}  // namespace otbounds

#endif
