#include "domain/detail/eval_rules.h"

using namespace domain_detail;

interval domain_detail::unknown_enclosure() {
  return interval::entire();
}

// Why the few exponents below are enough: for t > 0, t^n = exp(n ln t) is
// monotone in n, so its extremes over first..last are at first and last. For t < 0,
// |t^n| = |t|^n is monotone in n and the sign alternates, so the largest value is at
// the extreme even exponent and the smallest at the extreme odd one: at first,
// first + 1, last - 1 or last. For t = 0 the powers are 0 (n > 0), 1 (n = 0) and
// unbounded (n < 0): 0 is added when it lies inside. Each power encloses its own
// values over base, so the hull encloses all of them.
interval domain_detail::power_over_exponents(const interval& base, int first, int last) {
  interval r = power(base, first).hull(power(base, last));
  if (last - first >= 2) r = r.hull(power(base, first + 1)).hull(power(base, last - 1));
  if (first < 0 && last > 0) r = r.hull(power(base, 0));
  return r;
}

namespace {

// Operators read neither their record nor the box; the rule is handed these.
const Node no_record;
const domain no_box;

// apply_rule with the kind fixed, so that the switch folds away.
template <Kind K>
interval rule_of(const interval& left, const interval& right) {
  return apply_rule(K, no_record, no_box, left, right);
}

}  // namespace

operator_function domain_detail::rule_function(Kind kind) {
  switch (kind) {
    case Kind::Sum:
      return &rule_of<Kind::Sum>;
    case Kind::Difference:
      return &rule_of<Kind::Difference>;
    case Kind::Product:
      return &rule_of<Kind::Product>;
    case Kind::Quotient:
      return &rule_of<Kind::Quotient>;
    case Kind::Power:
      return &rule_of<Kind::Power>;
    case Kind::Negation:
      return &rule_of<Kind::Negation>;
    case Kind::Sine:
      return &rule_of<Kind::Sine>;
    case Kind::Cosine:
      return &rule_of<Kind::Cosine>;
    case Kind::Tangent:
      return &rule_of<Kind::Tangent>;
    case Kind::Arctangent:
      return &rule_of<Kind::Arctangent>;
    case Kind::Exponential:
      return &rule_of<Kind::Exponential>;
    case Kind::Logarithm:
      return &rule_of<Kind::Logarithm>;
    case Kind::SquareRoot:
      return &rule_of<Kind::SquareRoot>;
    case Kind::Square:
      return &rule_of<Kind::Square>;
    case Kind::HypCosine:
      return &rule_of<Kind::HypCosine>;
    case Kind::HypSine:
      return &rule_of<Kind::HypSine>;
    case Kind::Constant:
    case Kind::Variable:
    case Kind::Partial:
      return nullptr;
  }
  return nullptr;
}
