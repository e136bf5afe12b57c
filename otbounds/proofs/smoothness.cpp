#include "otbounds/proofs/smoothness.h"

#include <cmath>

#include "domain/detail/eval.h"
#include "domain/detail/eval_rules.h"
#include "expression/detail/tree.h"
#include "expression/node_kinds.h"
#include "otbounds/proofs/bounded.h"

using namespace domain_detail;
using namespace expression_detail;

namespace otbounds {

namespace {

bool away_from_zero(const interval& v) {
  return bounded(v) && (v.inf() > 0.0 || v.sup() < 0.0);
}

// Whether node i's own operation is C^infinity near box, given the enclosures of
// the nodes below it (value, by position).
bool smooth_node(const std::vector<Node>& tree, int i, const std::vector<interval>& value) {
  const Node& n = tree[static_cast<std::size_t>(i)];
  const auto kind = kind_of(n.type);
  if (!kind) return false;
  const auto value_of = [&](int link) { return value[static_cast<std::size_t>(link)]; };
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
      return bounded(value[static_cast<std::size_t>(i)]);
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
  }
  // Every node's enclosure in one pass, children first, by the rules natural
  // evaluation uses: evaluating each operand's subtree on its own would read the
  // records before it again, quadratic in a chain of 50 000 quotients.
  std::vector<interval> value(tree.size());
  const interval none;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    if (!used[i]) continue;
    const Node& n = tree[i];
    const auto kind = kind_of(n.type);
    const auto info = kind_info(n.type);
    if (!kind || !info) return false;
    const interval left =
        info->arity >= 1 && n.left >= 0 ? value[static_cast<std::size_t>(n.left)] : none;
    const interval right =
        info->arity == 2 && n.right >= 0 ? value[static_cast<std::size_t>(n.right)] : none;
    if ((info->arity >= 1 && n.left < 0) || (info->arity == 2 && n.right < 0)) return false;
    value[i] = apply_rule(*kind, n, box, left, right);
    if (!smooth_node(tree, static_cast<int>(i), value)) return false;
  }
  return true;
}

}  // namespace otbounds
