#include "otbounds/proofs/smoothness.h"

#include <cmath>

#include "domain/eval.h"
#include "expression/node_kinds.h"
#include "expression/tree.h"
#include "otbounds/proofs/bounded.h"

namespace {

bool away_from_zero(const interval& v) {
  return bounded(v) && (v.inf() > 0.0 || v.sup() < 0.0);
}

// Whether node i's own operation is C^infinity near box, given its operands.
bool smooth_node(const std::vector<Node>& tree, int i, const domain& box) {
  const Node& n = tree[static_cast<std::size_t>(i)];
  const auto kind = kind_of(n.type);
  if (!kind) return false;
  const auto value_of = [&](int link) { return eval_subtree(tree, link, box); };
  switch (*kind) {
    case Kind::Sum:
    case Kind::Difference:
    case Kind::Product:
    case Kind::Negation:
    case Kind::Sine:
    case Kind::Cosine:
    case Kind::Arctangent:
    case Kind::Exponential:
    case Kind::Square:
    case Kind::HypCosine:
    case Kind::HypSine:
    case Kind::Constant:
    case Kind::Variable:
      return true;
    case Kind::Quotient:
      return away_from_zero(value_of(n.right));
    case Kind::SquareRoot:
    case Kind::Logarithm: {
      const interval a = value_of(n.left);
      return bounded(a) && a.inf() > 0.0;
    }
    case Kind::Tangent:
      // tan's enclosure is the whole line when the argument reaches a pole.
      return bounded(eval_subtree(tree, i, box));
    case Kind::Power: {
      const interval e = value_of(n.right);
      if (!e.isPoint() || e.inf() != std::trunc(e.inf())) return false;
      return e.inf() >= 0.0 || away_from_zero(value_of(n.left));
    }
    case Kind::Partial:
      return false;
  }
  return false;
}

}  // namespace

bool smooth_on(const std::vector<Node>& tree, const domain& box) {
  if (tree.empty()) return false;
  std::vector<bool> used(tree.size(), false);
  used.back() = true;
  for (std::size_t i = tree.size(); i-- > 0;) {
    if (!used[i]) continue;
    for (int link : {tree[i].left, tree[i].right}) {
      if (link < 0) continue;
      const int o = operand(tree, static_cast<int>(i), link);
      if (o < 0) return false;  // not a tree listed children first
      used[static_cast<std::size_t>(o)] = true;
    }
    if (!smooth_node(tree, static_cast<int>(i), box)) return false;
  }
  return true;
}
