// Distances between doubles and interval bounds, for the interval tests.
#ifndef TESTS_INTERVAL_ULPS_H
#define TESTS_INTERVAL_ULPS_H

#include <bit>
#include <cmath>
#include <cstdint>

#include "interval/interval.h"

namespace interval_testing {

// Position of x on the line of doubles (-0 and +0 share one; the infinities sit
// next to -DBL_MAX and DBL_MAX).
inline std::int64_t ordinal(double x) {
  if (x == 0.0) return 0;
  const auto bits = std::bit_cast<std::int64_t>(x);
  return bits >= 0 ? bits : -(bits & INT64_MAX);
}

// Number of doubles from a to b (unsigned distance).
inline std::uint64_t ulps_between(double a, double b) {
  const std::int64_t d = ordinal(a) - ordinal(b);
  return d >= 0 ? static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(-d);
}

// Same set of reals (all empty intervals are the same).
inline bool same(const interval& a, const interval& b) {
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
  return a.inf() == b.inf() && a.sup() == b.sup();
}

// b's bounds are each within `ulps` doubles of a's (both empty counts too).
inline bool within_ulps(const interval& a, const interval& b, std::uint64_t ulps) {
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
  return ulps_between(a.inf(), b.inf()) <= ulps && ulps_between(a.sup(), b.sup()) <= ulps;
}

}  // namespace interval_testing

#endif
