/*
 * Recognises costs that split into a part in x plus a part in y, and encloses their transport
 * value without solving for a coupling. variables_below marks which of x and y occur under each
 * record, and separable_at walks down from the root using those marks. separable_value builds the
 * trees c(x, 0) mu and c(0, y) nu with times_density, integrates each over [0, 1] through
 * density_integral, and subtracts the cost evaluated at the corner box. Worked case: c = x^2 + y
 * gives x^2 + y - 0, which is c again.
 */
#include "otbounds/methods/separable_cost.h"

#include <optional>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "expression/node_kinds.h"
#include "otbounds/problem/density_integral.h"

using namespace expression_detail;

namespace otbounds {

namespace {

// Bit 1: x occurs under the node; bit 2: y does.
std::vector<int> variables_below(const std::vector<Node>& tree) {
  // Filled in index order, so a record's bits take in only operands with smaller indices; the tree
  // is expected to list children before parents.
  std::vector<int> bits(tree.size(), 0);
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const Node& n = tree[i];
    // A variable named neither x nor y adds no bit, so it counts as variable-free.
    if (kind_of(n.type) == Kind::Variable) bits[i] = n.symbol == "x" ? 1 : n.symbol == "y" ? 2 : 0;
    for (const int link : {n.left, n.right}) {
      const int o = operand(tree, static_cast<int>(i), link);
      if (o >= 0) bits[i] |= bits[static_cast<std::size_t>(o)];
    }
  }
  return bits;
}

bool separable_at(const std::vector<Node>& tree, const std::vector<int>& bits, int i) {
  if (i < 0) return false;
  // A record in at most one of x and y is separable as it stands, whatever its kind. Only records
  // holding both (bits 3) need the cases below.
  if (bits[static_cast<std::size_t>(i)] != 3) return true;
  const Node& n = tree[static_cast<std::size_t>(i)];
  const int l = operand(tree, i, n.left), r = operand(tree, i, n.right);
  const auto free_of_variables = [&](int o) {
    return o >= 0 && bits[static_cast<std::size_t>(o)] == 0;
  };
  const std::optional<Kind> kind = kind_of(n.type);
  if (!kind) return false;
  switch (*kind) {
    case Kind::Sum:
    case Kind::Difference:
      // Both sides must split. In (x+y) + x*y the right side holds both variables under a product
      // with no variable-free factor, so the whole sum is rejected.
      return separable_at(tree, bits, l) && separable_at(tree, bits, r);
    case Kind::Negation:
      return separable_at(tree, bits, l);
    case Kind::Product:
      // A variable-free factor only scales a split part: 3*(x+y) = 3x + 3y. A product of two parts
      // that both hold variables would couple x and y.
      return (free_of_variables(l) && separable_at(tree, bits, r)) ||
             (free_of_variables(r) && separable_at(tree, bits, l));
    case Kind::Quotient:
      // Only the denominator must be variable-free. In (x+y)/2 it is; in 1/(x+y) it is not.
      return free_of_variables(r) && separable_at(tree, bits, l);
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
      // Each of these kinds is reached here only with both variables below it, as in sin(x+y),
      // which does not split.
      return false;
  }
  // Also reached when the switch matches no listed kind.
  return false;
}

// The tree of c with the variable zero replaced by the exact constant 0, times the
// density f: built record by record, with no simplification, so every constant
// keeps its enclosure.
expression times_density(const expression& cost, const std::string& zero, const expression& f) {
  expression out;
  out.tree = cost.tree;
  for (Node& n : out.tree) {
    // Every occurrence of the other variable becomes a constant record, so the copy depends on one
    // variable only.
    if (kind_of(n.type) == Kind::Variable && n.symbol == zero) {
      n = Node();
      n.type = code(Kind::Constant);
    }
  }
  // Renumbers each record to its own index before the density's records are appended after it.
  for (std::size_t i = 0; i < out.tree.size(); ++i) out.tree[i].number = static_cast<int>(i);
  const int left = root_of(out.tree);
  const int offset = static_cast<int>(out.tree.size());
  // The density's records are shifted by the cost tree's size, so their links still point within
  // the density's part.
  for (Node n : f.tree) {
    n.number += offset;
    if (n.left >= 0) n.left += offset;
    if (n.right >= 0) n.right += offset;
    out.tree.push_back(n);
  }
  const int right = root_of(out.tree);
  Node& product = out.tree.emplace_back();
  product.type = code(Kind::Product);
  product.number = root_of(out.tree);
  product.left = left;
  product.right = right;
  out.variables_eq();
  return out;
}

}  // namespace

bool separable(const expression& cost) {
  const std::vector<int> bits = variables_below(cost.tree);
  // An empty tree is not separable, because it has no root to examine.
  return !cost.tree.empty() && separable_at(cost.tree, bits, root_of(cost.tree));
}

interval separable_value(const transport_problem& problem) {
  // c(x, 0) f(x) and c(0, y) g(y).
  const density_integral along_x(times_density(problem.cost, "y", problem.mu), "x",
                                 problem.mu_mass);
  const density_integral along_y(times_density(problem.cost, "x", problem.nu), "y",
                                 problem.nu_mass);
  // c(0, 0): the cost at the box [0, 0] x [0, 0].
  domain corner;
  corner.intervals["x"] = interval(0.0);
  corner.intervals["y"] = interval(0.0);
  expression cost = problem.cost;
  // Far narrower than any tolerance of the quadratures, in a few thousand pieces.
  const double width = 1e-15;
  const int pieces = 4096;
  // For c = a(x) + b(y), c(x,0) + c(0,y) - c(0,0) = a(x)+b(0) + a(0)+b(y) - a(0)-b(0) = c(x,y).
  // Integrated against masses of 1, this gives the cost shared by every coupling.
  return along_x.mass(0.0, 1.0, width, pieces) + along_y.mass(0.0, 1.0, width, pieces) -
         cost.Evalue(corner);
}

}  // namespace otbounds
