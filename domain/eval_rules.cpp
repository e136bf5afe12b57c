#include "domain/eval_rules.h"

#include <limits>

interval unknown_enclosure() {
  return interval::entire();
}

interval absent_variable() {
  return interval();
}

interval variable_enclosure(const domain& box, const std::string& name) {
  const auto it = box.intervals.find(name);
  return it == box.intervals.end() ? absent_variable() : it->second;
}

bool integer_exponent(const interval& exponent, int& n) {
  const double u = exponent.sup();
  constexpr double below = static_cast<double>(std::numeric_limits<int>::min()) - 1.0;
  constexpr double above = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
  if (!(u > below && u < above)) return false;
  n = static_cast<int>(u);
  return true;
}
