// Integer powers of an interval.
#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "interval/interval.h"
#include "interval/interval_access.h"
#include "interval/rounding.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// a^m for a >= 0 and m >= 1 by binary powering, every product rounded in the same
// direction: all factors are nonnegative, so the result is a bound in that
// direction, and it is exact whenever a^m is representable (every partial power is
// then representable too). Each product adds at most one ulp of error.
template <bool up>
[[gnu::always_inline]] inline double chained_power(double a, unsigned m) {
  double result = 1.0;
  double base = a;
  for (;;) {
    if (m & 1u) result = up ? rounding::mul_up(result, base) : rounding::mul_down(result, base);
    m >>= 1u;
    if (m == 0) return result;
    base = up ? rounding::mul_up(base, base) : rounding::mul_down(base, base);
  }
}

// a^n for a >= 0 correctly rounded by MPFR: at 53 bits in MPFR's wide exponent range,
// then to the double grid in the same direction (directed roundings onto nested grids
// compose, subnormals included). 0^-m is +inf and inf^-m is 0.
double mpfr_power(double a, int n, mpfr_rnd_t direction) {
  mpfr_t v;
  mpfr_init2(v, 53);
  mpfr_set_d(v, a + 0.0, MPFR_RNDN);  // +0 for -0: the base is a magnitude
  mpfr_pow_si(v, v, n, direction);
  const double r = mpfr_get_d(v, direction);
  mpfr_clear(v);
  return r;
}

// Bounds of a^n for a >= 0 and n != 0. Squares and reciprocals need one correctly
// rounded operation; cubes come from two directed products (within 3 ulps); other
// exponents are exact when the chained products agree and otherwise go to MPFR.
template <bool up>
[[gnu::always_inline]] inline double power_bound(double a, int n) {
  if (n == 1) return a;
  if (n == 2) return up ? rounding::mul_up(a, a) : rounding::mul_down(a, a);
  if (n == -1) return up ? rounding::div_up(1.0, a) : rounding::div_down(1.0, a);
  if (n == 3) return chained_power<up>(a, 3);
  if (n > 3) {
    const double d = chained_power<false>(a, static_cast<unsigned>(n));
    if (d == chained_power<true>(a, static_cast<unsigned>(n))) return d;
  }
  return mpfr_power(a, n, up ? MPFR_RNDU : MPFR_RNDD);
}

[[gnu::always_inline]] inline double power_down(double a, int n) {
  return power_bound<false>(a, n);
}
[[gnu::always_inline]] inline double power_up(double a, int n) {
  return power_bound<true>(a, n);
}

// Bounds of t^n for any sign of t, n odd: t^n = -(|t|^n) for t < 0.
[[gnu::always_inline]] inline double odd_power_down(double t, int n) {
  return t >= 0.0 ? power_down(t, n) : -power_up(-t, n);
}
[[gnu::always_inline]] inline double odd_power_up(double t, int n) {
  return t >= 0.0 ? power_up(t, n) : -power_down(-t, n);
}

// Results are built from bounds that already satisfy the type's invariants.
interval make(double lo, double hi) {
  return interval_access::make(lo, hi);
}

}  // namespace

ROUNDING_FAST_CLONES interval power(const interval& x, int n) {
  return interval_access::of_nonempty(x, [&] {
    if (n == 0) return make(1.0, 1.0);
    const double lo = interval_access::lo(x);
    const double hi = interval_access::hi(x);
    const bool even = n % 2 == 0;
    if (n > 0) {
      if (!even) return make(odd_power_down(lo, n), odd_power_up(hi, n));
      if (lo >= 0.0) return make(power_down(lo, n), power_up(hi, n));
      if (hi <= 0.0) return make(power_down(-hi, n), power_up(-lo, n));
      return make(0.0, power_up(-lo > hi ? -lo : hi, n));
    }
    // Negative exponents: t^n = 1 / t^|n|, which grows without bound toward t = 0.
    // At the point 0 alone the result is the extended-mode limit: [0, +inf] for an even
    // exponent, [DBL_MAX, +inf] for an odd one.
    if (lo == 0.0 && hi == 0.0) return even ? make(0.0, kInf) : make(DBL_MAX, kInf);
    if (even) {
      if (lo >= 0.0) return make(power_down(hi, n), power_up(lo, n));
      if (hi <= 0.0) return make(power_down(-lo, n), power_up(-hi, n));
      return make(power_down(-lo > hi ? -lo : hi, n), kInf);
    }
    if (lo < 0.0 && hi > 0.0) return make(-kInf, kInf);
    if (lo >= 0.0) return make(power_down(hi, n), power_up(lo, n));
    return make(-power_up(-hi, n), -power_down(-lo, n));
  });
}
