// The interval rule of every node kind, in one place for the two evaluators that
// must agree bit for bit: the walk over a tree (eval.cpp) and the compiled
// evaluator (compiled.h).
#ifndef DOMAIN_DETAIL_EVAL_RULES_H
#define DOMAIN_DETAIL_EVAL_RULES_H

#include <string>

#include "domain/detail/box_component.h"
#include "domain/detail/constant_enclosure.h"
#include "domain/detail/integer_exponent.h"
#include "domain/domain.h"
#include "expression/node.h"
#include "expression/node_kinds.h"
#include "interval/interval.h"

namespace domain_detail {

// The one answer for "no rule gives an enclosure here" (a partial-derivative
// symbol, an unknown kind, a link outside the tree, a power without an integer
// exponent): the whole line contains every value, so it is never wrong, and
// callers see it as "nothing known".
interval unknown_enclosure();

// Encloses t^n for every t in base and every whole n from first to last: the hull
// of the powers over all those exponents (first < last).
interval power_over_exponents(const interval& base, int first, int last);

// a^b over enclosures of a and b: power(base, n) when every value of the exponent
// gives the same whole n (a point exponent: exactly the integer power), else the
// hull over every whole exponent the enclosure meets; the whole line when those
// are unbounded or the exponent is empty.
inline interval language_power(const interval& base, const interval& exponent) {
  const std::optional<exponent_span> n = integer_exponents(exponent.inf(), exponent.sup());
  if (!n) return unknown_enclosure();
  if (n->first == n->last) return power(base, n->last);
  return power_over_exponents(base, n->first, n->last);
}

// One node's interval operation on the enclosures of its operands (left, right;
// unused ones are ignored). Leaves read the node (r: its value) or the box (V: its
// symbol); operators read neither. Encloses the node's value wherever the operand
// enclosures enclose the operands'. Inline, so that both evaluators dispatch on
// the kind in their own loop.
[[gnu::always_inline]] inline interval apply_rule(Kind kind, const Node& node, const domain& box,
                                                  const interval& left, const interval& right) {
  switch (kind) {
    case Kind::Sum:
      return left + right;
    case Kind::Difference:
      return left - right;
    case Kind::Product:
      return left * right;
    case Kind::Quotient:
      return left / right;
    case Kind::Power:
      return language_power(left, right);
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
      return constant_enclosure(node);
    case Kind::Variable:
      return component_or_zero(box, node.symbol);
    case Kind::Partial:
      // A partial-derivative symbol stands for an unknown quantity.
      return unknown_enclosure();
  }
  // Only a value outside the enumeration gets here; the table never yields one.
  return unknown_enclosure();
}

// The rule of an operator kind (arity 1 or 2) as a plain function of the operand
// enclosures, for evaluators that keep one function per step; nullptr for a leaf
// kind. The function gives apply_rule's result bit for bit.
using operator_function = interval (*)(const interval& left, const interval& right);
operator_function rule_function(Kind kind);

}  // namespace domain_detail

#endif
