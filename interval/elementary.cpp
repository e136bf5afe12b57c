// Elementary functions of an interval. The bounds come from the C library's
// round-to-nearest results, widened outward by more than the library's published
// maximum error for that function; monotonicity, extrema, poles and the ends of the
// domain are handled exactly, and values known exactly (exp(0) = 1, sin(0) = 0, ...)
// are returned exactly.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "interval/detail/interval_access.h"
#include "interval/detail/quarter_turns.h"
#include "interval/detail/rounding.h"
#include "interval/interval.h"

using namespace interval_detail;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Results are built from bounds that already satisfy the type's invariants.
interval make(double lo, double hi) {
  return interval_access::make(lo, hi);
}
double lower(const interval& x) {
  return interval_access::lo(x);
}
double upper(const interval& x) {
  return interval_access::hi(x);
}
// Every function below maps the empty set to itself: interval_access decides.
template <class F>
interval of_nonempty(const interval& x, F&& value) {
  return interval_access::of_nonempty(x, value);
}

// Outward steps of one ulp each: glibc documents at most 1 ulp of error for exp,
// log, sin, cos, tan and atan, and 2 ulps for sinh and cosh; one more step than
// that absorbs the change of ulp size across a power of two.
constexpr int kNarrowMargin = 2;
constexpr int kWideMargin = 3;

// Past these arguments the exact values exceed DBL_MAX (log(DBL_MAX) = 709.7827...,
// asinh(DBL_MAX) = acosh(DBL_MAX) = 710.4758...).
constexpr double kExpOverflow = 709.79;
constexpr double kHyperbolicOverflow = 710.48;

// The smallest double above pi/2: atan never exceeds it in magnitude.
constexpr double kHalfPiUp = 0x1.921fb54442d19p+0;

// A C library function with the bounds of its value at one point: the result moved
// kMargin doubles outward, or the exact value at the one argument where it is known
// (small integers, as template arguments of floating type are not portable yet).
template <double (*F)(double), int kMargin, int kExactArg, int kExactValue>
struct bounded {
  static void at(double x, double& lo, double& hi) {
    if (x == kExactArg) {
      lo = hi = kExactValue;
      return;
    }
    // Never called at +-inf for sin, cos or tan (an unbounded interval reaches their
    // extrema or poles first), so y is never NaN.
    const double y = F(x);
    if (std::fabs(y) >= 0x1p-1000 && std::fabs(y) <= 0x1p1000) {
      // Far from 0 and from overflow, k doubles away is k units of the bit pattern.
      const auto bits = std::bit_cast<std::int64_t>(y);
      const std::int64_t away = y > 0.0 ? kMargin : -kMargin;
      lo = std::bit_cast<double>(bits - away);
      hi = std::bit_cast<double>(bits + away);
      return;
    }
    lo = hi = y;
    for (int i = 0; i < kMargin; ++i) {
      lo = rounding::next_down(lo);
      hi = rounding::next_up(hi);
    }
  }
};

double libm_exp(double x) {
  return std::exp(x);
}
double libm_log(double x) {
  return std::log(x);
}
double libm_sin(double x) {
  return std::sin(x);
}
double libm_cos(double x) {
  return std::cos(x);
}
double libm_tan(double x) {
  return std::tan(x);
}
double libm_atan(double x) {
  return std::atan(x);
}
double libm_sinh(double x) {
  return std::sinh(x);
}
double libm_cosh(double x) {
  return std::cosh(x);
}

using exp_bounds = bounded<libm_exp, kNarrowMargin, 0, 1>;
using log_bounds = bounded<libm_log, kNarrowMargin, 1, 0>;
using sin_bounds = bounded<libm_sin, kNarrowMargin, 0, 0>;
using cos_bounds = bounded<libm_cos, kNarrowMargin, 0, 1>;
using tan_bounds = bounded<libm_tan, kNarrowMargin, 0, 0>;
using atan_bounds = bounded<libm_atan, kNarrowMargin, 0, 0>;
using sinh_bounds = bounded<libm_sinh, kWideMargin, 0, 0>;
using cosh_bounds = bounded<libm_cosh, kWideMargin, 0, 1>;

double at_least(double y, double lo) {
  return y < lo ? lo : y;
}
double at_most(double y, double hi) {
  return y > hi ? hi : y;
}

// f over [lo, hi] for an increasing f (one evaluation for a point).
template <typename f>
void increasing(double lo, double hi, double& l, double& h) {
  double unused = 0.0;
  if (lo == hi) {
    f::at(lo, l, h);
    return;
  }
  f::at(lo, l, unused);
  f::at(hi, unused, h);
}

// sin and cos over [lo, hi]: at the end points unless the interval reaches a
// maximum (k*pi/2 with k = top mod 4) or a minimum (k = bottom mod 4).
template <typename f>
interval periodic(const interval& x, int top, int bottom) {
  const double lo = lower(x);
  const double hi = upper(x);
  double l = 0.0;
  double h = 0.0;
  if (lo == hi) {
    f::at(lo, l, h);
    return make(at_least(l, -1.0), at_most(h, 1.0));
  }
  const quarter_turns q = locate_quarter_turns(lo, hi);
  const bool has_max = reaches(q, top);
  const bool has_min = reaches(q, bottom);
  if (has_max && has_min) return make(-1.0, 1.0);
  double l2 = 0.0;
  double h2 = 0.0;
  f::at(lo, l, h);
  f::at(hi, l2, h2);
  return make(has_min ? -1.0 : at_least(l < l2 ? l : l2, -1.0),
              has_max ? 1.0 : at_most(h > h2 ? h : h2, 1.0));
}

}  // namespace

interval exp(const interval& x) {
  return of_nonempty(x, [&] {
    double l = 0.0;
    double h = 0.0;
    increasing<exp_bounds>(lower(x), upper(x), l, h);
    return make(lower(x) > kExpOverflow ? DBL_MAX : at_least(l, 0.0), h);
  });
}

interval log(const interval& x) {
  return of_nonempty(x, [&] {
    if (upper(x) < 0.0) return interval::empty();
    // Only the point 0 of the domain's closure: log tends to -inf there.
    if (upper(x) == 0.0) return make(-kInf, -DBL_MAX);
    double l = -kInf;
    double h = 0.0;
    if (lower(x) > 0.0) {
      increasing<log_bounds>(lower(x), upper(x), l, h);
    } else {
      double unused = 0.0;
      log_bounds::at(upper(x), unused, h);
    }
    return make(l, h);
  });
}

ROUNDING_FAST_CLONES interval sqrt(const interval& x) {
  return of_nonempty(x, [&] {
    if (upper(x) < 0.0) return interval::empty();
    return make(lower(x) > 0.0 ? rounding::sqrt_down(lower(x)) : 0.0, rounding::sqrt_up(upper(x)));
  });
}

// sin has its maxima at k*pi/2 with k = 1 (mod 4), its minima at k = 3 (mod 4).
interval sin(const interval& x) {
  return of_nonempty(x, [&] { return periodic<sin_bounds>(x, 1, 3); });
}

// cos has its maxima at k*pi/2 with k = 0 (mod 4), its minima at k = 2 (mod 4).
interval cos(const interval& x) {
  return of_nonempty(x, [&] { return periodic<cos_bounds>(x, 0, 2); });
}

// tan has its poles at k*pi/2 with k odd and increases between them.
interval tan(const interval& x) {
  return of_nonempty(x, [&] {
    if (!(lower(x) == upper(x))) {
      const quarter_turns q = locate_quarter_turns(lower(x), upper(x));
      if (reaches(q, 1) || reaches(q, 3)) return make(-kInf, kInf);
    }
    double l = 0.0;
    double h = 0.0;
    increasing<tan_bounds>(lower(x), upper(x), l, h);
    return make(l, h);
  });
}

interval atan(const interval& x) {
  return of_nonempty(x, [&] {
    double l = 0.0;
    double h = 0.0;
    increasing<atan_bounds>(lower(x), upper(x), l, h);
    return make(at_least(l, -kHalfPiUp), at_most(h, kHalfPiUp));
  });
}

interval sinh(const interval& x) {
  return of_nonempty(x, [&] {
    double l = 0.0;
    double h = 0.0;
    increasing<sinh_bounds>(lower(x), upper(x), l, h);
    return make(lower(x) > kHyperbolicOverflow ? DBL_MAX : l,
                upper(x) < -kHyperbolicOverflow ? -DBL_MAX : h);
  });
}

// cosh decreases up to 0 and increases after it: its lower bound comes from the
// point nearest 0, its upper bound from the point farthest from it.
interval cosh(const interval& x) {
  return of_nonempty(x, [&] {
    const double lo = lower(x);
    const double hi = upper(x);
    const double near = lo >= 0.0 ? lo : (hi <= 0.0 ? hi : 0.0);
    const double far = -lo > hi ? lo : hi;
    double l = 0.0;
    double h = 0.0;
    double unused = 0.0;
    if (near == far) {
      cosh_bounds::at(near, l, h);
    } else {
      cosh_bounds::at(near, l, unused);
      cosh_bounds::at(far, unused, h);
    }
    return make(std::fabs(near) > kHyperbolicOverflow ? DBL_MAX : at_least(l, 1.0), h);
  });
}
