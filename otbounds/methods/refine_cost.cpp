#include "otbounds/methods/refine_cost.h"

#include <algorithm>
#include <optional>
#include <string>

#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "expression/node_kinds.h"
#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/cost_rewriting.h"

using namespace expression_detail;

namespace otbounds {

namespace {

bool is_variable(const std::vector<Node>& tree, int i, const char* name) {
  return i >= 0 && i < static_cast<int>(tree.size()) &&
         kind_of(tree[static_cast<std::size_t>(i)].type) == Kind::Variable &&
         tree[static_cast<std::size_t>(i)].symbol == name;
}

// Every variable node of the tree is a child of a difference of the two bare
// variables x and y (in either order).
bool difference_only(const std::vector<Node>& tree) {
  std::vector<bool> covered(tree.size(), false);
  for (std::size_t k = 0; k < tree.size(); ++k) {
    const Node& node = tree[k];
    if (kind_of(node.type) != Kind::Difference) continue;
    if ((is_variable(tree, node.left, "x") && is_variable(tree, node.right, "y")) ||
        (is_variable(tree, node.left, "y") && is_variable(tree, node.right, "x"))) {
      covered[static_cast<std::size_t>(node.left)] = true;
      covered[static_cast<std::size_t>(node.right)] = true;
    }
  }
  for (std::size_t k = 0; k < tree.size(); ++k) {
    if (kind_of(tree[k].type) == Kind::Variable && !covered[k]) return false;
  }
  return true;
}

// The sign of the path from the root down to the node target (see kink_sign): +1
// when the cost grows with the node's value, -1 when it falls, 0 when that is not
// shown by the kinds of the nodes on the path.
int monotone_in(const std::vector<Node>& tree, int target) {
  std::vector<int> parent(tree.size(), -1);
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const int link : {tree[i].left, tree[i].right}) {
      const int o = operand(tree, static_cast<int>(i), link);
      if (o < 0) continue;
      if (parent[static_cast<std::size_t>(o)] >= 0) return 0;  // shared: not a tree
      parent[static_cast<std::size_t>(o)] = static_cast<int>(i);
    }
  }
  domain square;
  square.intervals["x"] = interval(0.0, 1.0);
  square.intervals["y"] = interval(0.0, 1.0);
  // +1 or -1 when the part under node o has that strict sign on the whole square.
  const auto sign_of = [&](int o) {
    if (o < 0) return 0;
    const interval v = domain_detail::eval_subtree(tree, o, square);
    if (v.isEmpty()) return 0;
    return v.inf() > 0.0 ? 1 : v.sup() < 0.0 ? -1 : 0;
  };
  int sign = 1;
  for (int child = target, p = parent[static_cast<std::size_t>(target)]; p >= 0;
       child = p, p = parent[static_cast<std::size_t>(p)]) {
    const Node& n = tree[static_cast<std::size_t>(p)];
    const int left = operand(tree, p, n.left), right = operand(tree, p, n.right);
    const std::optional<Kind> kind = kind_of(n.type);
    if (!kind) return 0;
    switch (*kind) {
      case Kind::Sum:
        break;
      case Kind::Difference:
        if (child == right) sign = -sign;
        break;
      case Kind::Negation:
        sign = -sign;
        break;
      case Kind::Product:
        sign *= sign_of(child == left ? right : left);
        break;
      case Kind::Quotient:
        if (child != left) return 0;
        sign *= sign_of(right);
        break;
      case Kind::Power:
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
      case Kind::Constant:
      case Kind::Variable:
      case Kind::Partial:
        return 0;
    }
    if (sign == 0) return 0;
  }
  return sign;
}

}  // namespace

refine_cost::refine_cost(const expression& cost) {
  // Each part but the cost is the derivative of an earlier one, {source,
  // variable}, in the order of cost_part (c_xyy is taken as the x-derivative of c_yy).
  struct rule {
    int source;
    const char* var;
  };
  const rule rules[] = {{-1, ""}, {0, "x"}, {0, "y"}, {1, "x"}, {1, "y"},
                        {2, "y"}, {3, "x"}, {3, "y"}, {5, "x"}, {5, "y"}};
  std::vector<expression> parts;
  for (const rule& r : rules) {
    if (r.source < 0) {
      parts.push_back(cost);
      continue;
    }
    expression source = parts[static_cast<std::size_t>(r.source)];
    parts.push_back(source.tree.empty() ? expression() : source.derive(r.var));
  }
  // An empty tree compiles to the whole line, the answer for a derivative that
  // could not be built.
  for (const expression& part : parts)
    parts_.emplace_back(part, std::vector<std::string>{"x", "y"});
  difference_only_ = difference_only(cost.tree);
  const std::vector<int> kinks = absolute_values(cost);
  if (!kinks.empty() && kinks.size() <= static_cast<std::size_t>(kMaxKinks)) {
    for (const int at : kinks) kink_signs_.push_back(monotone_in(cost.tree, at));
    if (std::find(kink_signs_.begin(), kink_signs_.end(), 0) != kink_signs_.end())
      kink_signs_.clear();
  }
  const std::vector<std::string> names{"x", "y"};
  for (std::size_t k = 0; k < kink_signs_.size(); ++k)
    arguments_.emplace_back(absolute_value_operand(cost, kinks[k]), names);
  // Pattern p's parts, in the order of branch_part, start at 5 p.
  const unsigned patterns = kink_signs_.empty() ? 0u : 1u << kink_signs_.size();
  for (unsigned p = 0; p < patterns; ++p) {
    std::vector<int> signs;
    for (std::size_t k = 0; k < kink_signs_.size(); ++k) signs.push_back((p >> k) & 1u ? -1 : 1);
    expression value = branch(cost, kinks, signs);
    expression dx = value.derive("x");
    expression dy = value.derive("y");
    branch_parts_.emplace_back(value, names);
    branch_parts_.emplace_back(dx, names);
    branch_parts_.emplace_back(dy, names);
    branch_parts_.emplace_back(dx.tree.empty() ? expression() : dx.derive("x"), names);
    branch_parts_.emplace_back(dy.tree.empty() ? expression() : dy.derive("y"), names);
  }
}

interval refine_cost::kink_argument(int k, const interval& x, const interval& y) const {
  const interval xy[] = {x, y};
  return arguments_[static_cast<std::size_t>(k)](xy);
}

interval refine_cost::pattern_at(unsigned pattern, branch_part part, const interval& x,
                                 const interval& y) const {
  const interval xy[] = {x, y};
  return branch_parts_[5 * pattern + static_cast<std::size_t>(part)](xy);
}

bool refine_cost::patterns_over(const interval& x, const interval& y, unsigned& pattern,
                                int& free) const {
  pattern = 0;
  free = -1;
  if (kinks() == 1) {
    free = 0;
    return true;
  }
  for (int k = 0; k < kinks(); ++k) {
    const interval g = kink_argument(k, x, y);
    if (bounded(g) && g.inf() >= 0.0) continue;
    if (bounded(g) && g.sup() <= 0.0) {
      pattern |= 1u << k;
      continue;
    }
    if (free >= 0) return false;
    free = k;
  }
  return true;
}

interval refine_cost::at(cost_part part, const interval& x, const interval& y) const {
  const interval xy[] = {x, y};
  return parts_[static_cast<std::size_t>(part)](xy);
}

}  // namespace otbounds
