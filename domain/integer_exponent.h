// The language's rule for the exponent of a^b, shared by every evaluation.
#ifndef DOMAIN_INTEGER_EXPONENT_H
#define DOMAIN_INTEGER_EXPONENT_H

#include <limits>
#include <optional>

// a^b is the integer power a^n, n the upper bound of b's enclosure truncated
// toward zero. Nothing when that bound is NaN (an empty exponent) or does not
// truncate into the int range: the power then has no value.
inline std::optional<int> integer_exponent(double upper) {
  // Why these limits: truncation maps exactly the open interval (min - 1, max + 1)
  // into [min, max], and both ends are exact doubles.
  constexpr double below = static_cast<double>(std::numeric_limits<int>::min()) - 1.0;
  constexpr double above = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
  if (!(upper > below && upper < above)) return std::nullopt;
  return static_cast<int>(upper);
}

#endif
