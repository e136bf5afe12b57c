// Construction of an interval from bounds already known to satisfy the type's
// invariants, for the library's own hot paths.
#ifndef INTERVAL_INTERVAL_ACCESS_H
#define INTERVAL_INTERVAL_ACCESS_H

#include "interval/interval.h"

class interval_access {
 public:
  // [lo, hi] for lo <= hi, lo <= DBL_MAX, hi >= -DBL_MAX, or the empty interval
  // when both are NaN. A zero bound is stored as +0.
  static interval make(double lo, double hi) {
    interval r;
    r.lo_ = lo + 0.0;
    r.hi_ = hi + 0.0;
    return r;
  }
};

#endif
