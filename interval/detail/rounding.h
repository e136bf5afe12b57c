// Directed rounding of the basic operations on doubles, computed in the default
// round-to-nearest mode: each result is correctly rounded toward -inf ("down") or
// +inf ("up"), so an exactly representable result is returned exactly. The
// direction is decided by an error-free transformation (TwoSum, a fused
// multiply-add remainder), so the process's rounding mode is never touched; the
// functions rely on that mode being round-to-nearest, the C default.
//
// Conventions shared by all of them:
// - overflow gives the infinite bound in the outward direction and DBL_MAX (with
//   its sign) in the inward one;
// - 0 * inf is 0: an interval bound of 0 stands for the real 0, whose product with
//   any real is 0;
// - a NaN argument of a sum gives NaN (the bound of an empty interval); products,
//   quotients and roots never get one, nor 0/0 or inf/inf (interval operations
//   choose their operands so); x / 0 is the infinity of the sign of x.
#ifndef INTERVAL_DETAIL_ROUNDING_H
#define INTERVAL_DETAIL_ROUNDING_H

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace interval_detail::rounding {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

// Smallest double above x (x itself for +inf; -DBL_MAX for -inf).
inline double next_up(double x) {
  if (x == 0.0) return std::numeric_limits<double>::denorm_min();
  if (!(x < kInf)) return x;
  const auto u = std::bit_cast<std::uint64_t>(x);
  return std::bit_cast<double>(x > 0.0 ? u + 1 : u - 1);
}

// Largest double below x (x itself for -inf; DBL_MAX for +inf).
inline double next_down(double x) {
  return -next_up(-x);
}

// Fused multiply-add: one instruction in code compiled for a processor that has it
// (see ROUNDING_FAST_CLONES), a call to the C library otherwise.
inline double fused(double a, double b, double c) {
  return __builtin_fma(a, b, c);
}

// For the hot interval operations: one copy compiled with the fused multiply-add
// instruction and one without, chosen once at load time for the running processor.
// Not under ThreadSanitizer, whose runtime cannot yet run the resolver that makes
// the choice while the program loads; the library's fma gives the same results.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define ROUNDING_FAST_CLONES __attribute__((target_clones("fma", "default")))
#else
#define ROUNDING_FAST_CLONES
#endif

// Slow paths: results that overflow, underflow or involve infinities.
double add_down_special(double a, double b, double s);
double add_up_special(double a, double b, double s);
double mul_down_special(double a, double b, double p);
double mul_up_special(double a, double b, double p);
double div_down_special(double a, double b, double q);
double div_up_special(double a, double b, double q);
double sqrt_down_special(double x);
double sqrt_up_special(double x);

// Rounding error of s = RN(a + b): a + b = s + error (TwoSum; exact for finite s).
inline double sum_error(double a, double b, double s) {
  const double bb = s - a;
  return (a - (s - bb)) + (b - bb);
}

inline double add_down(double a, double b) {
  const double s = a + b;
  if (!(std::fabs(s) <= DBL_MAX)) return add_down_special(a, b, s);
  return sum_error(a, b, s) < 0.0 ? next_down(s) : s;
}

inline double add_up(double a, double b) {
  const double s = a + b;
  if (!(std::fabs(s) <= DBL_MAX)) return add_up_special(a, b, s);
  return sum_error(a, b, s) > 0.0 ? next_up(s) : s;
}

// Above this magnitude a product's or quotient's rounding error is itself a
// double (no underflow in the fused remainder).
inline constexpr double kSafeTiny = 0x1p-960;

inline double mul_down(double a, double b) {
  const double p = a * b;
  if (!(std::fabs(p) >= kSafeTiny && std::fabs(p) <= DBL_MAX)) return mul_down_special(a, b, p);
  return fused(a, b, -p) < 0.0 ? next_down(p) : p;
}

inline double mul_up(double a, double b) {
  const double p = a * b;
  if (!(std::fabs(p) >= kSafeTiny && std::fabs(p) <= DBL_MAX)) return mul_up_special(a, b, p);
  return fused(a, b, -p) > 0.0 ? next_up(p) : p;
}

// The exact quotient a / b lies above q = RN(a / b) when the remainder a - q*b has
// the sign of b.
inline bool quotient_above(double b, double remainder) {
  return b > 0.0 ? remainder > 0.0 : remainder < 0.0;
}
inline bool quotient_below(double b, double remainder) {
  return b > 0.0 ? remainder < 0.0 : remainder > 0.0;
}

inline bool division_is_regular(double a, double q) {
  return std::fabs(a) >= kSafeTiny && std::fabs(q) >= 0x1p-1020 && std::fabs(q) <= DBL_MAX;
}

inline double div_down(double a, double b) {
  const double q = a / b;
  if (!division_is_regular(a, q)) return div_down_special(a, b, q);
  return quotient_below(b, fused(-q, b, a)) ? next_down(q) : q;
}

inline double div_up(double a, double b) {
  const double q = a / b;
  if (!division_is_regular(a, q)) return div_up_special(a, b, q);
  return quotient_above(b, fused(-q, b, a)) ? next_up(q) : q;
}

// Square root of x >= 0.
inline double sqrt_down(double x) {
  if (!(x >= kSafeTiny && x <= DBL_MAX)) return sqrt_down_special(x);
  const double s = std::sqrt(x);
  return fused(-s, s, x) < 0.0 ? next_down(s) : s;
}

inline double sqrt_up(double x) {
  if (!(x >= kSafeTiny && x <= DBL_MAX)) return sqrt_up_special(x);
  const double s = std::sqrt(x);
  return fused(-s, s, x) > 0.0 ? next_up(s) : s;
}

}  // namespace interval_detail::rounding

#endif
