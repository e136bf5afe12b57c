// Integer powers of an interval.
#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "interval/detail/interval_access.h"
#include "interval/detail/rounding.h"
#include "interval/interval.h"

using namespace interval_detail;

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

// A double-double number hi + lo with |lo| <= ulp(hi) / 2.
struct double_double {
  double hi;
  double lo;
};

// x * y in double-double arithmetic, with a fused multiply-add for the exact
// error of hi * hi. Why the error is below 8u^2 |x y| (u = 2^-53), provided no
// partial result leaves [2^-900, 2^1000]: the product hi_x hi_y = p + e is exact;
// the cross terms hi_x lo_y + lo_x hi_y (at most 2u |x y|) are rounded twice,
// within 3u^2 |x y|; lo_x lo_y (at most u^2 |x y|) is dropped; their sum with e is
// rounded once more (3u^2 |x y|); the last step is an exact renormalisation. When
// both low parts are 0 the result is exact.
[[gnu::always_inline]] inline double_double times(const double_double& x, const double_double& y) {
  const double p = x.hi * y.hi;
  const double e = rounding::fused(x.hi, y.hi, -p);
  const double cross = rounding::fused(x.hi, y.lo, x.lo * y.hi);
  const double s = e + cross;
  const double hi = p + s;
  return {hi, s - (hi - p)};
}

// a^m for a normal double a > 0 and m >= 2 by binary powering in double-double
// arithmetic, with exact set while every product was exact (then value is a^m
// itself); false when a partial power could leave [2^-900, 2^highest].
// Why value is within 2^-92 of a^m, relatively: every partial power lies between
// a^1 and a^m, so the range check keeps all of them in [2^-900, 2^1000], where
// every double-double product is within 8u^2 relative error (underflow in the low
// parts adds at most 2^-1074, negligible there). Binary powering raises each
// product's error factor to at most the power of a it carries, m + log2(m) + 1 in
// all; with m <= 1000 (which the range forces) that is 2^13 u^2 < 2^-92.
[[gnu::always_inline]] inline bool power_double_double(double a, unsigned m, long highest,
                                                       double_double& value, bool& exact) {
  // Checked first: ilogb of an infinity or a NaN is INT_MAX, whose successor overflows.
  if (!(a >= DBL_MIN) || !(a <= DBL_MAX)) return false;
  const int e = std::ilogb(a);
  const long low = static_cast<long>(m) * e;
  const long high = static_cast<long>(m) * (e + 1);
  if (low < -900 || high > highest) return false;
  double_double base{a, 0.0};
  bool first = true;
  exact = true;
  for (;;) {
    if (m & 1u) {
      if (first) {
        value = base;
        first = false;
      } else {
        exact = exact && value.lo == 0.0 && base.lo == 0.0;
        value = times(value, base);
      }
    }
    m >>= 1u;
    if (m == 0) return true;
    exact = exact && base.lo == 0.0;
    base = times(base, base);
  }
}

// The double bounds of a number known as h + l (|l| <= ulp(h) / 2, h > 0 normal)
// within 2^-91 h, or exactly when exact. Why: the number then lies strictly between
// h and its neighbour on the side of l whenever |l| exceeds 2^-88 h, and is h + l
// itself when exact; otherwise false (too close to a double to tell).
[[gnu::always_inline]] inline bool directed_bounds(double h, double l, bool exact, double& down,
                                                   double& up) {
  if (!exact && !(std::fabs(l) > 0x1p-88 * h)) return false;
  down = l < 0.0 ? rounding::next_down(h) : h;
  up = l > 0.0 ? rounding::next_up(h) : h;
  return true;
}

// Correctly rounded bounds of a^m for a normal double a > 0 and m >= 4; false
// when the double-double power cannot decide them (then MPFR does).
[[gnu::always_inline]] inline bool double_double_power(double a, unsigned m, double& down,
                                                       double& up) {
  double_double v{};
  bool exact = true;
  return power_double_double(a, m, 1000, v, exact) && directed_bounds(v.hi, v.lo, exact, down, up);
}

// Correctly rounded bounds of a^-m for a normal double a > 0 and m >= 2; false
// when they cannot be decided here (then MPFR does).
// Why: with V = h + l within 2^-92 of a^m (all partial powers at most 2^900, so
// 1 / V stays above 2^-900 and its low part normal), q = RN(1/h) leaves the exact
// remainder r = 1 - q h, and 1/V = q + t / V with t = r - q l, |t| <= 2.01u. The
// correction c = RN(RN(t) q) differs from t / V by at most 4.1u |c| <= 8.7u^2 |q|
// (two roundings, and q V = 1 - t). So q + c, renormalised exactly, is within
// 2^-91 of a^-m, relatively. It is a^-m itself when V was exact and r = l = 0.
[[gnu::always_inline]] inline bool double_double_reciprocal_power(double a, unsigned m,
                                                                  double& down, double& up) {
  double_double v{};
  bool exact = true;
  if (!power_double_double(a, m, 900, v, exact)) return false;
  const double q = 1.0 / v.hi;
  const double r = rounding::fused(-q, v.hi, 1.0);
  const double c = rounding::fused(-q, v.lo, r) * q;
  const double h = q + c;
  const double l = c - (h - q);
  return directed_bounds(h, l, exact && r == 0.0 && v.lo == 0.0, down, up);
}

// Bounds of a^n for a >= 0 and n != 0. Squares and reciprocals need one correctly
// rounded operation; cubes come from two directed products (within 3 ulps); other
// exponents are correctly rounded from a double-double power, or by MPFR where
// that cannot decide.
template <bool up>
[[gnu::always_inline]] inline double power_bound(double a, int n) {
  if (n == 1) return a;
  if (n == 2) return up ? rounding::mul_up(a, a) : rounding::mul_down(a, a);
  if (n == -1) return up ? rounding::div_up(1.0, a) : rounding::div_down(1.0, a);
  if (n == 3) return chained_power<up>(a, 3);
  double down_bound = 0.0;
  double up_bound = 0.0;
  if (n > 3) {
    if (double_double_power(a, static_cast<unsigned>(n), down_bound, up_bound)) {
      return up ? up_bound : down_bound;
    }
    const double d = chained_power<false>(a, static_cast<unsigned>(n));
    if (d == chained_power<true>(a, static_cast<unsigned>(n))) return d;
  } else {
    // |n| without overflow at INT_MIN.
    const unsigned m = static_cast<unsigned>(-(n + 1)) + 1u;
    if (double_double_reciprocal_power(a, m, down_bound, up_bound)) {
      return up ? up_bound : down_bound;
    }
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

// Flattened: the directed products are then inlined into each clone.
[[gnu::flatten]] ROUNDING_FAST_CLONES interval power(const interval& x, int n) {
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
