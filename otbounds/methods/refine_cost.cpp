#include "otbounds/methods/refine_cost.h"

#include <algorithm>
#include <string>

#include "expression/detail/tree.h"
#include "expression/node_kinds.h"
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
  const int root = root_of(cost.tree);
  if (root >= 0 && std::find(kinks.begin(), kinks.end(), root) != kinks.end()) {
    // The branch of the root's absolute value on the side where g >= 0 is g itself.
    expression g = branch(cost, {root}, {1});
    expression gx = g.derive("x");
    expression gy = g.derive("y");
    const std::vector<std::string> names{"x", "y"};
    operand_parts_.emplace_back(g, names);
    operand_parts_.emplace_back(gx.tree.empty() ? expression() : gx.derive("x"), names);
    operand_parts_.emplace_back(gy.tree.empty() ? expression() : gy.derive("y"), names);
  }
}

interval refine_cost::operand_at(operand_part part, const interval& x, const interval& y) const {
  const interval xy[] = {x, y};
  return operand_parts_[static_cast<std::size_t>(part)](xy);
}

interval refine_cost::at(cost_part part, const interval& x, const interval& y) const {
  const interval xy[] = {x, y};
  return parts_[static_cast<std::size_t>(part)](xy);
}

}  // namespace otbounds
