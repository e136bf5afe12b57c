#include "interval/detail/rounding.h"

namespace interval_detail::rounding {
namespace {

constexpr double kMinSub = std::numeric_limits<double>::denorm_min();

// Overflowed finite operands: the exact result lies beyond DBL_MAX in magnitude.
double overflow_down(double infinite) {
  return infinite > 0.0 ? DBL_MAX : -kInf;
}
double overflow_up(double infinite) {
  return infinite > 0.0 ? kInf : -DBL_MAX;
}

// A nonzero exact result that rounded to zero: the nearest subnormal toward the
// requested direction, or zero.
double underflow_down(bool negative) {
  return negative ? -kMinSub : 0.0;
}
double underflow_up(bool negative) {
  return negative ? 0.0 : kMinSub;
}

// r = RN(exact); rs = r * 2^k exactly, and exact * 2^k = hi + (something of sign
// `side`) with hi = RN(exact * 2^k). Decides whether r already lies on the wanted
// side of the exact value.
double settle_down(double r, double rs, double hi, int side) {
  return (rs < hi || (rs == hi && side >= 0)) ? r : next_down(r);
}
double settle_up(double r, double rs, double hi, int side) {
  return (rs > hi || (rs == hi && side <= 0)) ? r : next_up(r);
}

int sign_of(double x) {
  return (x > 0.0) - (x < 0.0);
}

// Exact product of finite nonzero a, b whose rounded product p is tiny: the product
// is recomputed 2^600 times larger, where the fused remainder is exact.
constexpr double kProductScale = 0x1p600;
struct scaled_product {
  double scaled_p;  // p * 2^600 (exact)
  double hi;        // RN(a * b * 2^600)
  int side;         // sign of a * b * 2^600 - hi
};
scaled_product scale_product(double a, double b, double p) {
  const double as = a * kProductScale;
  const double hi = as * b;
  return {p * kProductScale, hi, sign_of(fused(as, b, -hi))};
}

struct scaled_quotient {
  double scaled_q;
  double hi;
  int side;
};
// Exact quotient of finite nonzero a, b: both are brought to [0.5, 1) in magnitude,
// where the fused remainder is exact, and q is scaled by the same power of two.
scaled_quotient scale_quotient(double a, double b, double q) {
  int ea = 0;
  int eb = 0;
  const double ma = std::frexp(a, &ea);
  const double mb = std::frexp(b, &eb);
  const double hi = ma / mb;
  const double rem = fused(-hi, mb, ma);
  const int side = quotient_above(mb, rem) ? 1 : (quotient_below(mb, rem) ? -1 : 0);
  return {std::ldexp(q, eb - ea), hi, side};
}

}  // namespace

double add_down_special(double a, double b, double s) {
  if (std::isnan(s)) return s;
  return (std::isfinite(a) && std::isfinite(b)) ? overflow_down(s) : s;
}

double add_up_special(double a, double b, double s) {
  if (std::isnan(s)) return s;
  return (std::isfinite(a) && std::isfinite(b)) ? overflow_up(s) : s;
}

double mul_down_special(double a, double b, double p) {
  if (std::isnan(p)) return 0.0;
  if (std::isinf(p)) return (std::isfinite(a) && std::isfinite(b)) ? overflow_down(p) : p;
  if (a == 0.0 || b == 0.0) return 0.0;
  if (p == 0.0) return underflow_down(std::signbit(a) != std::signbit(b));
  const scaled_product s = scale_product(a, b, p);
  return settle_down(p, s.scaled_p, s.hi, s.side);
}

double mul_up_special(double a, double b, double p) {
  if (std::isnan(p)) return 0.0;
  if (std::isinf(p)) return (std::isfinite(a) && std::isfinite(b)) ? overflow_up(p) : p;
  if (a == 0.0 || b == 0.0) return 0.0;
  if (p == 0.0) return underflow_up(std::signbit(a) != std::signbit(b));
  const scaled_product s = scale_product(a, b, p);
  return settle_up(p, s.scaled_p, s.hi, s.side);
}

double div_down_special(double a, double b, double q) {
  if (b == 0.0) return a > 0.0 ? kInf : -kInf;
  if (std::isinf(q)) return std::isfinite(a) ? overflow_down(q) : q;
  if (a == 0.0 || std::isinf(b)) return 0.0;
  if (q == 0.0) return underflow_down(std::signbit(a) != std::signbit(b));
  const scaled_quotient s = scale_quotient(a, b, q);
  return settle_down(q, s.scaled_q, s.hi, s.side);
}

double div_up_special(double a, double b, double q) {
  if (b == 0.0) return a > 0.0 ? kInf : -kInf;
  if (std::isinf(q)) return std::isfinite(a) ? overflow_up(q) : q;
  if (a == 0.0 || std::isinf(b)) return 0.0;
  if (q == 0.0) return underflow_up(std::signbit(a) != std::signbit(b));
  const scaled_quotient s = scale_quotient(a, b, q);
  return settle_up(q, s.scaled_q, s.hi, s.side);
}

namespace {
// sqrt(x) for tiny x > 0 is a normal number; it is computed from x * 2^200, where
// the fused remainder is exact, and scaled back exactly.
struct scaled_root {
  double s;  // RN(sqrt(x))
  int side;  // sign of sqrt(x) - s
};
scaled_root tiny_root(double x) {
  const double xs = x * 0x1p200;
  const double ss = std::sqrt(xs);
  return {ss * 0x1p-100, sign_of(fused(-ss, ss, xs))};
}
}  // namespace

double sqrt_down_special(double x) {
  if (!(x > 0.0) || std::isinf(x)) return x > 0.0 ? x : 0.0;
  const scaled_root r = tiny_root(x);
  return r.side < 0 ? next_down(r.s) : r.s;
}

double sqrt_up_special(double x) {
  if (!(x > 0.0) || std::isinf(x)) return x > 0.0 ? x : 0.0;
  const scaled_root r = tiny_root(x);
  return r.side > 0 ? next_up(r.s) : r.s;
}

}  // namespace interval_detail::rounding
