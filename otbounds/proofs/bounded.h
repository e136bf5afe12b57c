// The one test of an enclosure that every certificate of otbounds relies on.
#ifndef OTBOUNDS_PROOFS_BOUNDED_H
#define OTBOUNDS_PROOFS_BOUNDED_H

#include <cmath>

#include "interval/interval.h"

// True when v is a non-empty interval with two finite ends: only then does it say
// how large the value it encloses is.
inline bool bounded(const interval& v) {
  return !v.isEmpty() && std::isfinite(v.inf()) && std::isfinite(v.sup());
}

#endif
