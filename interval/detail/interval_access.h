// Construction of an interval from bounds already known to satisfy the type's
// invariants, for the library's own hot paths.
#ifndef INTERVAL_DETAIL_INTERVAL_ACCESS_H
#define INTERVAL_DETAIL_INTERVAL_ACCESS_H

#include <bit>

#include "interval/interval.h"

namespace interval_detail {

class interval_access {
 public:
  static double lo(const interval& x) { return x.lo_; }
  static double hi(const interval& x) { return x.hi_; }
  static bool is_empty(const interval& x) { return x.lo_ != x.lo_; }

  // The one rule for an empty argument, shared by every function of one
  // interval: the image of the empty set is empty. value() computes the result
  // for a nonempty x and is not called otherwise.
  template <class F>
  static interval of_nonempty(const interval& x, F&& value) {
    return is_empty(x) ? x : value();
  }

  // [lo, hi] for lo <= hi, lo <= DBL_MAX, hi >= -DBL_MAX, or the empty interval
  // when both are NaN. A zero bound is stored as +0.
  static interval make(double lo, double hi) {
    // The representation is exactly the two bounds; no constructor call is needed.
    struct bounds {
      double lo;
      double hi;
    };
    static_assert(sizeof(bounds) == sizeof(interval));
    return std::bit_cast<interval>(bounds{lo + 0.0, hi + 0.0});
  }
};

}  // namespace interval_detail

#endif
