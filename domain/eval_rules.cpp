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

interval apply_rule(Kind kind, const Node& node, const domain& box, const interval& left,
                    const interval& right) {
  switch (kind) {
    case Kind::Sum:
      return left + right;
    case Kind::Difference:
      return left - right;
    case Kind::Product:
      return left * right;
    case Kind::Quotient:
      return left / right;
    case Kind::Power: {
      int n = 0;
      return integer_exponent(right, n) ? power(left, n) : unknown_enclosure();
    }
    case Kind::Negation:
      return interval() - left;
    case Kind::Sine:
      return sin(left);
    case Kind::Cosine:
      return cos(left);
    case Kind::Tangent:
      return tan(left);  // the whole line when the argument reaches a pole
    case Kind::Arctangent:
      return atan(left);
    case Kind::Exponential:
      return exp(left);
    case Kind::Logarithm:
      return log(left);
    case Kind::SquareRoot:
      return sqrt(left);
    case Kind::Square:
      // Same tight enclosure as x^2: the two factors are one variable.
      return power(left, 2);
    case Kind::HypCosine:
      return cosh(left);
    case Kind::HypSine:
      return sinh(left);
    case Kind::Constant:
      return interval(node.value, node.value);
    case Kind::Variable:
      return variable_enclosure(box, node.symbol);
    case Kind::Partial:
      // A partial-derivative symbol stands for an unknown quantity.
      return unknown_enclosure();
  }
  // Only a value outside the enumeration gets here; the table never yields one.
  return unknown_enclosure();
}
