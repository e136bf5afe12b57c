#include "otbounds/proofs/derivative_size.h"

#include "expression/detail/tree.h"
#include "expression/node_kinds.h"

using namespace expression_detail;

namespace otbounds {

namespace {

// How many times the rule of a kind copies each operand at most: none for sums,
// differences and negation, once for products, quotients and the functions, three
// times for powers (a variable exponent copies u and v three times each), and
// three for a code outside the language, to be safe.
double copies(char type) {
  const auto kind = kind_of(type);
  if (!kind) return 3.0;
  switch (*kind) {
    case Kind::Sum:
    case Kind::Difference:
    case Kind::Negation:
    case Kind::Constant:
    case Kind::Variable:
    case Kind::Partial:
      return 0.0;
    case Kind::Product:
    case Kind::Quotient:
    case Kind::Sine:
    case Kind::Cosine:
    case Kind::Tangent:
    case Kind::Arctangent:
    case Kind::Exponential:
    case Kind::Logarithm:
    case Kind::SquareRoot:
    case Kind::Square:
    case Kind::HypCosine:
    case Kind::HypSine:
      return 1.0;
    case Kind::Power:
      return 3.0;
  }
  return 3.0;
}

}  // namespace

// Why the bound holds: a derivative rule differentiates each operand at most once
// (D steps), copies each operand at most copies(kind) times (C steps) and adds at
// most 17 records of its own, so with |u| the size of an operand's subtree and
// D(u) the size of its derivative, D(node) <= D(u) + D(v) + copies (|u| + |v|) + 17.
// The sums are taken in doubles, which may round but cannot overflow for any tree
// that fits in memory; the margin is far above one rounding.
double derivative_size_bound(const std::vector<Node>& tree) {
  std::vector<double> size(tree.size(), 1.0), derived(tree.size(), 1.0);
  for (int i = 0; i < static_cast<int>(tree.size()); ++i) {
    const Node& n = tree[static_cast<std::size_t>(i)];
    double s = 1.0;
    double d = 17.0;
    for (const int link : {n.left, n.right}) {
      const int o = operand(tree, i, link);
      if (o < 0) continue;
      s += size[static_cast<std::size_t>(o)];
      d +=
          derived[static_cast<std::size_t>(o)] + copies(n.type) * size[static_cast<std::size_t>(o)];
    }
    size[static_cast<std::size_t>(i)] = s;
    derived[static_cast<std::size_t>(i)] = d;
  }
  return tree.empty() ? 0.0 : derived.back();
}

std::optional<expression> derivative_within(const expression& e, const std::string& var) {
  if (derivative_size_bound(e.tree) > kLargestRawDerivative) return std::nullopt;
  expression source = e;
  expression d = source.derive(var);
  if (d.tree.empty()) return std::nullopt;
  return d;
}

}  // namespace otbounds
