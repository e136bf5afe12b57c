#include "domain/eval.h"

#include <cstddef>
#include <limits>

#include "expression/expression.h"
#include "expression/node_kinds.h"

namespace {

// The one answer for "no rule gives an enclosure here": the whole line contains
// every value, so it is never wrong, and callers see it as "nothing known".
interval no_rule() {
  return interval::entire();
}

// The integer exponent of a power node: the upper bound of the exponent's
// enclosure, truncated toward zero. False when that bound is NaN (empty exponent)
// or does not truncate into the int range.
bool integer_exponent(const interval& exponent, int& n) {
  const double u = exponent.sup();
  constexpr double below = static_cast<double>(std::numeric_limits<int>::min()) - 1.0;
  constexpr double above = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
  if (!(u > below && u < above)) return false;
  n = static_cast<int>(u);
  return true;
}

interval variable(const domain& box, const std::string& name) {
  const auto it = box.intervals.find(name);
  return it == box.intervals.end() ? interval() : it->second;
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
      int n = 0;
      return integer_exponent(right, n) ? power(left, n) : no_rule();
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
      return variable(box, node.symbol);
    case Kind::Partial:
      // A partial-derivative symbol stands for an unknown quantity.
      return no_rule();
  }
  return no_rule();
}

// A pending node: first seen (expanded == false) it schedules its operands; seen
// again (expanded == true) their enclosures are on top of the value stack.
struct Frame {
  int index;
  int depth;
  bool expanded;
};

}  // namespace

interval eval_subtree(const std::vector<Node>& tree, int index, const domain& box) {
  // Reused from call to call, so that after the first few evaluations none
  // allocates: the transport discretisation evaluates hundreds of thousands of
  // small trees.
  thread_local std::vector<Frame> work;
  thread_local std::vector<interval> values;
  work.clear();
  values.clear();

  const int size = static_cast<int>(tree.size());
  work.push_back({index, 0, false});
  while (!work.empty()) {
    const Frame frame = work.back();
    work.pop_back();
    // A path longer than the tree has revisited a node: the links loop.
    if (frame.index < 0 || frame.index >= size || frame.depth >= size) {
      values.push_back(no_rule());
      continue;
    }
    const Node& node = tree[static_cast<std::size_t>(frame.index)];
    const auto info = kind_info(node.type);
    if (!info) {
      values.push_back(no_rule());
      continue;
    }
    if (!frame.expanded && info->arity > 0) {
      // Left is pushed last so that it is evaluated first.
      work.push_back({frame.index, frame.depth, true});
      if (info->arity == 2) work.push_back({node.right, frame.depth + 1, false});
      work.push_back({node.left, frame.depth + 1, false});
      continue;
    }
    interval right;
    interval left;
    if (info->arity == 2) {
      right = values.back();
      values.pop_back();
    }
    if (info->arity >= 1) {
      left = values.back();
      values.pop_back();
    }
    values.push_back(apply(info->kind, node, box, left, right));
  }
  return values.back();
}

interval Eval(std::vector<Node> tree, int index, domain box) {
  return eval_subtree(tree, index, box);
}

interval expression::Evalue(domain box) {
  // An empty tree has root index -1, outside the tree: the whole line.
  return eval_subtree(tree, static_cast<int>(tree.size()) - 1, box);
}
