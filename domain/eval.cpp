#include "domain/eval.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "domain/box_component.h"
#include "domain/integer_exponent.h"
#include "expression/expression.h"
#include "expression/node_kinds.h"
#include "expression/tree.h"

namespace {

// The one answer for "no rule gives an enclosure here": the whole line contains
// every value, so it is never wrong, and callers see it as "nothing known".
interval no_rule() {
  return interval::entire();
}

// One node's interval operation on the enclosures of its operands (left, right;
// unused ones are ignored).
interval apply(Kind kind, const Node& node, const domain& box, const interval& left,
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
      const std::optional<int> n = integer_exponent(right.sup());
      return n ? power(left, *n) : no_rule();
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
      return component_or_zero(box, node.symbol);
    case Kind::Partial:
      // A partial-derivative symbol stands for an unknown quantity.
      return no_rule();
  }
  // Only a value outside the enumeration gets here; the table never yields one.
  return no_rule();
}

// Arity and kind of every code, read once from the node-kind table so that the
// walk below looks a node up with one index instead of a call per node. Arity -1
// marks a code outside the language.
struct KindTable {
  std::array<signed char, 256> arity;
  std::array<Kind, 256> kind;
};

const KindTable& kinds() {
  static const KindTable table = [] {
    KindTable t{};
    for (int code = 0; code < 256; ++code) {
      const auto info = kind_info(static_cast<char>(code));
      t.arity[static_cast<std::size_t>(code)] = static_cast<signed char>(info ? info->arity : -1);
      t.kind[static_cast<std::size_t>(code)] = info ? info->kind : Kind::Constant;
    }
    return t;
  }();
  return table;
}

// Computes each record's enclosure when the walk leaves it, from its operands'
// enclosures on top of the value stack. An absent operand makes the whole
// result the whole line: nothing is known of the subtree that is missing.
class Evaluator : public TreeVisitor {
 public:
  Evaluator(const std::vector<Node>& tree, const domain& box, std::vector<interval>& values)
      : tree_(tree), box_(box), table_(kinds()), values_(values) {}

  void absent(int /*i*/, Side /*side*/) { missing_ = true; }
  bool done() const { return missing_; }

  void leave(int i) {
    const Node& node = tree_[static_cast<std::size_t>(i)];
    const auto code = static_cast<unsigned char>(node.type);
    const int arity = table_.arity[code];
    if (arity < 0) {
      values_.push_back(no_rule());
      return;
    }
    const Kind kind = table_.kind[code];
    if (arity == 0) {
      values_.push_back(apply(kind, node, box_, interval(), interval()));
    } else if (arity == 1) {
      values_.back() = apply(kind, node, box_, values_.back(), interval());
    } else {
      const interval right = values_.back();
      values_.pop_back();
      values_.back() = apply(kind, node, box_, values_.back(), right);
    }
  }

 private:
  const std::vector<Node>& tree_;
  const domain& box_;
  const KindTable& table_;
  std::vector<interval>& values_;
  bool missing_ = false;
};

}  // namespace

interval eval_subtree(const std::vector<Node>& tree, int index, const domain& box) {
  // Reused from call to call, so that after the first few evaluations none
  // allocates: the transport discretisation evaluates hundreds of thousands of
  // small trees.
  thread_local TreeWalk walk;
  thread_local std::vector<interval> values;
  values.clear();
  Evaluator evaluator(tree, box, values);
  if (!walk.run(tree, index, evaluator) || evaluator.done()) return no_rule();
  return values.back();
}

interval Eval(std::vector<Node> tree, int index, domain box) {
  return eval_subtree(tree, index, box);
}

interval expression::Evalue(domain box) {
  // An empty tree has root index -1, outside the tree: the whole line.
  return eval_subtree(tree, root_of(tree), box);
}
