// The language's rule for the exponent of a^b, shared by every evaluation.
#ifndef DOMAIN_DETAIL_INTEGER_EXPONENT_H
#define DOMAIN_DETAIL_INTEGER_EXPONENT_H

#include <limits>
#include <optional>

namespace domain_detail {

// a^b is the integer power a^n, n the value of b truncated toward zero; of an
// exponent known by its enclosure alone, the upper bound truncated. Nothing when that bound is NaN
// (an empty exponent) or does not truncate into the int range: the power then has no value.
inline std::optional<int> integer_exponent(double upper) {
  // Why these limits: truncation maps exactly the open interval (min - 1, max + 1)
  // into [min, max], and both ends are exact doubles.
  constexpr double below = static_cast<double>(std::numeric_limits<int>::min()) - 1.0;
  constexpr double above = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
  if (!(upper > below && upper < above)) return std::nullopt;
  return static_cast<int>(upper);
}

// The whole exponents a^b takes for the values of b in [lower, upper], under the
// rule above applied at each value: truncation is monotone, so they are every
// whole number from the first to the last. Nothing when either end has no integer
// exponent (an empty or unbounded enclosure, one reaching past the int range).
struct exponent_span {
  int first;
  int last;
};
inline std::optional<exponent_span> integer_exponents(double lower, double upper) {
  const std::optional<int> first = integer_exponent(lower);
  const std::optional<int> last = integer_exponent(upper);
  if (!first || !last) return std::nullopt;
  return exponent_span{*first, *last};
}

}  // namespace domain_detail

#endif
