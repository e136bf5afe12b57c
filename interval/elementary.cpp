// Elementary functions of an interval. The bounds come from the C library's
// round-to-nearest results, widened outward by more than the library's published
// maximum error for that function; monotonicity, extrema, poles and the ends of the
// domain are handled exactly, and values known exactly (exp(0) = 1, sin(0) = 0, ...)
// are returned exactly.
#include <cfloat>
#include <cmath>
#include <limits>

#include "interval/interval.h"
#include "interval/quarter_turns.h"
#include "interval/rounding.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Outward steps of one ulp each: glibc documents at most 1 ulp of error for exp,
// log, sin, cos, tan and atan, and 2 ulps for sinh and cosh; one more step than
// that absorbs the change of ulp size across a power of two.
constexpr int kNarrowMargin = 2;
constexpr int kWideMargin = 3;

// y, a libm result, moved `steps` doubles down (a NaN, which no argument used here
// should give, becomes the infinite bound).
double widen_down(double y, int steps) {
  if (y != y) return -kInf;
  for (int i = 0; i < steps; ++i) y = rounding::next_down(y);
  return y;
}

double widen_up(double y, int steps) {
  if (y != y) return kInf;
  for (int i = 0; i < steps; ++i) y = rounding::next_up(y);
  return y;
}

double clamp(double y, double lo, double hi) {
  return y < lo ? lo : (y > hi ? hi : y);
}

// Past these arguments the exact values exceed DBL_MAX (log(DBL_MAX) = 709.7827...,
// asinh(DBL_MAX) = acosh(DBL_MAX) = 710.4758...), so their lower bound is DBL_MAX.
constexpr double kExpOverflow = 709.79;
constexpr double kHyperbolicOverflow = 710.48;

// Bounds of f at one point, for the functions below.
double exp_down(double x) {
  if (x == 0.0) return 1.0;
  if (x > kExpOverflow) return DBL_MAX;
  return clamp(widen_down(std::exp(x), kNarrowMargin), 0.0, kInf);
}
double exp_up(double x) {
  if (x == 0.0) return 1.0;
  return widen_up(std::exp(x), kNarrowMargin);
}

// log at x > 0.
double log_down(double x) {
  if (x == 1.0) return 0.0;
  return widen_down(std::log(x), kNarrowMargin);
}
double log_up(double x) {
  if (x == 1.0) return 0.0;
  return widen_up(std::log(x), kNarrowMargin);
}

double sin_down(double x) {
  if (x == 0.0) return 0.0;
  return clamp(widen_down(std::sin(x), kNarrowMargin), -1.0, 1.0);
}
double sin_up(double x) {
  if (x == 0.0) return 0.0;
  return clamp(widen_up(std::sin(x), kNarrowMargin), -1.0, 1.0);
}

double cos_down(double x) {
  if (x == 0.0) return 1.0;
  return clamp(widen_down(std::cos(x), kNarrowMargin), -1.0, 1.0);
}
double cos_up(double x) {
  if (x == 0.0) return 1.0;
  return clamp(widen_up(std::cos(x), kNarrowMargin), -1.0, 1.0);
}

double tan_down(double x) {
  if (x == 0.0) return 0.0;
  return widen_down(std::tan(x), kNarrowMargin);
}
double tan_up(double x) {
  if (x == 0.0) return 0.0;
  return widen_up(std::tan(x), kNarrowMargin);
}

// The smallest double above pi/2: atan never exceeds it in magnitude.
constexpr double kHalfPiUp = 0x1.921fb54442d19p+0;

double atan_down(double x) {
  if (x == 0.0) return 0.0;
  return clamp(widen_down(std::atan(x), kNarrowMargin), -kHalfPiUp, kHalfPiUp);
}
double atan_up(double x) {
  if (x == 0.0) return 0.0;
  return clamp(widen_up(std::atan(x), kNarrowMargin), -kHalfPiUp, kHalfPiUp);
}

double sinh_down(double x) {
  if (x == 0.0) return 0.0;
  if (x > kHyperbolicOverflow) return DBL_MAX;
  return widen_down(std::sinh(x), kWideMargin);
}
double sinh_up(double x) {
  if (x == 0.0) return 0.0;
  return widen_up(std::sinh(x), kWideMargin);
}

double cosh_down(double x) {
  if (x == 0.0) return 1.0;
  if (std::fabs(x) > kHyperbolicOverflow) return DBL_MAX;
  return clamp(widen_down(std::cosh(x), kWideMargin), 1.0, kInf);
}
double cosh_up(double x) {
  if (x == 0.0) return 1.0;
  return widen_up(std::cosh(x), kWideMargin);
}

// sin and cos over [lo, hi] (lo < hi): at an end point unless the interval reaches a
// maximum (k*pi/2 with k = top mod 4) or a minimum (k = bottom mod 4).
template <double (*down)(double), double (*up)(double)>
interval periodic(const interval& x, int top, int bottom) {
  const double lo = x.inf();
  const double hi = x.sup();
  const quarter_turns q = locate_quarter_turns(lo, hi);
  const double l = reaches(q, bottom) ? -1.0 : std::fmin(down(lo), down(hi));
  const double h = reaches(q, top) ? 1.0 : std::fmax(up(lo), up(hi));
  return interval(l, h);
}

}  // namespace

interval exp(const interval& x) {
  if (x.isEmpty()) return x;
  return interval(exp_down(x.inf()), exp_up(x.sup()));
}

interval log(const interval& x) {
  if (x.isEmpty() || x.sup() < 0.0) return interval::empty();
  // Only the point 0 of the domain's closure: log tends to -inf there.
  if (x.sup() == 0.0) return interval(-kInf);
  return interval(x.inf() > 0.0 ? log_down(x.inf()) : -kInf, log_up(x.sup()));
}

interval sqrt(const interval& x) {
  if (x.isEmpty() || x.sup() < 0.0) return interval::empty();
  return interval(x.inf() > 0.0 ? rounding::sqrt_down(x.inf()) : 0.0, rounding::sqrt_up(x.sup()));
}

// sin has its maxima at k*pi/2 with k = 1 (mod 4), its minima at k = 3 (mod 4).
interval sin(const interval& x) {
  if (x.isEmpty()) return x;
  if (x.isPoint()) return interval(sin_down(x.inf()), sin_up(x.inf()));
  return periodic<sin_down, sin_up>(x, 1, 3);
}

// cos has its maxima at k*pi/2 with k = 0 (mod 4), its minima at k = 2 (mod 4).
interval cos(const interval& x) {
  if (x.isEmpty()) return x;
  if (x.isPoint()) return interval(cos_down(x.inf()), cos_up(x.inf()));
  return periodic<cos_down, cos_up>(x, 0, 2);
}

// tan has its poles at k*pi/2 with k odd and increases between them.
interval tan(const interval& x) {
  if (x.isEmpty()) return x;
  if (!x.isPoint()) {
    const quarter_turns q = locate_quarter_turns(x.inf(), x.sup());
    if (reaches(q, 1) || reaches(q, 3)) return interval::entire();
  }
  return interval(tan_down(x.inf()), tan_up(x.sup()));
}

interval atan(const interval& x) {
  if (x.isEmpty()) return x;
  return interval(atan_down(x.inf()), atan_up(x.sup()));
}

interval sinh(const interval& x) {
  if (x.isEmpty()) return x;
  return interval(sinh_down(x.inf()), sinh_up(x.sup()));
}

// cosh decreases up to 0 and increases after it.
interval cosh(const interval& x) {
  if (x.isEmpty()) return x;
  const double lo = x.inf();
  const double hi = x.sup();
  if (lo >= 0.0) return interval(cosh_down(lo), cosh_up(hi));
  if (hi <= 0.0) return interval(cosh_down(hi), cosh_up(lo));
  return interval(1.0, cosh_up(-lo > hi ? lo : hi));
}
