#include "otbounds/proofs/cost_rewriting.h"

#include <cmath>
#include <cstring>

#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "expression/detail/tree.h"

using namespace domain_detail;
using namespace expression_detail;

namespace otbounds {

namespace {

// Appends a node of kind k with the given operands to tree; returns its position.
int append(std::vector<Node>& tree, Kind k, int left = -1, int right = -1) {
  Node n;
  n.type = code(k);
  n.left = left;
  n.right = right;
  n.reserved = -1;
  n.number = static_cast<int>(tree.size());
  tree.push_back(n);
  return n.number;
}

int append_variable(std::vector<Node>& tree, const std::string& var) {
  const int at = append(tree, Kind::Variable);
  tree[at].symbol = var;
  std::strncpy(tree[at].name, var.c_str(), sizeof tree[at].name - 1);
  tree[at].name[sizeof tree[at].name - 1] = '\0';
  return at;
}

int append_constant(std::vector<Node>& tree, double value) {
  const int at = append(tree, Kind::Constant);
  tree[at].value = value;
  return at;
}

// Copies node i of source to the end of tree with its operands (expression/tree.h)
// sent through moved, the positions of the already copied nodes.
int append_copy(std::vector<Node>& tree, const std::vector<Node>& source, std::size_t i,
                const std::vector<int>& moved) {
  Node n = source[i];
  const int left = operand(source, static_cast<int>(i), n.left);
  const int right = operand(source, static_cast<int>(i), n.right);
  n.left = left >= 0 ? moved[static_cast<std::size_t>(left)] : -1;
  n.right = right >= 0 ? moved[static_cast<std::size_t>(right)] : -1;
  n.number = static_cast<int>(tree.size());
  tree.push_back(n);
  return n.number;
}

// Keeps the nodes that root reaches, in their order, so that every record again
// lies under the root, which comes last (children precede their parents, so no
// other reachable node comes after it).
std::vector<Node> reachable_only(const std::vector<Node>& tree, int root) {
  std::vector<bool> used(tree.size(), false);
  if (root >= 0) used[static_cast<std::size_t>(root)] = true;
  for (std::size_t i = tree.size(); i-- > 0;) {
    if (!used[i]) continue;
    for (const Side side : {Side::Left, Side::Right}) {
      const int o = operand(tree, static_cast<int>(i), side);
      if (o >= 0) used[static_cast<std::size_t>(o)] = true;
    }
  }
  std::vector<Node> out;
  std::vector<int> moved(tree.size(), -1);
  for (std::size_t i = 0; i < tree.size(); ++i) {
    if (used[i]) moved[i] = append_copy(out, tree, i, moved);
  }
  return out;
}

bool is_variable(const std::vector<Node>& tree, int i, const char* var) {
  return is_index(tree, i) && tree[static_cast<std::size_t>(i)].type == code(Kind::Variable) &&
         tree[static_cast<std::size_t>(i)].symbol == var;
}

// The expression rooted at root of tree (the root is not always the last node: a
// rewrite may map the old root onto an operand copied earlier).
expression from_tree(const std::vector<Node>& tree, int root) {
  expression e;
  e.tree = reachable_only(tree, root);
  e.ArbreToChaine();
  e.variables_eq();
  return e;
}

// Which variables each node's subtree holds: bit 1 for x, bit 2 for y, bit 4 for
// any other name (or a partial derivative).
std::vector<int> variables_below(const std::vector<Node>& tree) {
  std::vector<int> bits(tree.size(), 0);
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const Node& n = tree[i];
    if (n.type == code(Kind::Variable)) {
      bits[i] = n.symbol == "x" ? 1 : n.symbol == "y" ? 2 : 4;
    } else if (n.type == code(Kind::Partial)) {
      bits[i] = 4;
    } else {
      for (const int link : {n.left, n.right}) {
        const int o = operand(tree, static_cast<int>(i), link);
        if (o >= 0) bits[i] |= bits[static_cast<std::size_t>(o)];
      }
    }
  }
  return bits;
}

// The sign of the value of the variable-free subtree at i, from its enclosure: +1
// when it is >= 0 (> 0 when strict), -1 when <= 0 (< 0), 0 when not known.
int constant_sign(const std::vector<Node>& tree, int i, bool strict) {
  const domain none;
  const interval v = eval_subtree(tree, i, none);
  if (v.isEmpty() || !std::isfinite(v.inf()) || !std::isfinite(v.sup())) return 0;
  if (strict ? v.inf() > 0.0 : v.inf() >= 0.0) return 1;
  if (strict ? v.sup() < 0.0 : v.sup() <= 0.0) return -1;
  return 0;
}

struct signed_part {
  int node;
  int sign;  // the part enters the sum as sign * k * part, k >= 0 a constant
};

// The parts of the subtree at root that it adds up: it is split through sums,
// differences and negations, and through products and quotients by a
// variable-free factor of known sign (whose size goes into k). The value at root
// is the sum of sign * k * part over the parts, and it is linear in the parts'
// values with everything else in the tree held fixed.
std::vector<signed_part> additive_parts(const std::vector<Node>& tree, const std::vector<int>& bits,
                                        int root) {
  std::vector<signed_part> parts;
  std::vector<signed_part> pending{{root, 1}};
  while (!pending.empty()) {
    const signed_part p = pending.back();
    pending.pop_back();
    const Node& n = tree[static_cast<std::size_t>(p.node)];
    const int l = operand(tree, p.node, n.left);
    const int r = operand(tree, p.node, n.right);
    const auto constant_factor = [&](int i, bool strict) {
      return i >= 0 && bits[static_cast<std::size_t>(i)] == 0 ? constant_sign(tree, i, strict) : 0;
    };
    if (n.type == code(Kind::Sum) && l >= 0 && r >= 0) {
      pending.push_back({r, p.sign});
      pending.push_back({l, p.sign});
    } else if (n.type == code(Kind::Difference) && l >= 0 && r >= 0) {
      pending.push_back({r, -p.sign});
      pending.push_back({l, p.sign});
    } else if (n.type == code(Kind::Negation) && l >= 0) {
      pending.push_back({l, -p.sign});
    } else if (n.type == code(Kind::Product) && r >= 0 && constant_factor(l, false) != 0) {
      pending.push_back({r, p.sign * constant_factor(l, false)});
    } else if (n.type == code(Kind::Product) && l >= 0 && constant_factor(r, false) != 0) {
      pending.push_back({l, p.sign * constant_factor(r, false)});
    } else if (n.type == code(Kind::Quotient) && l >= 0 && constant_factor(r, true) != 0) {
      pending.push_back({l, p.sign * constant_factor(r, true)});
    } else {
      parts.push_back(p);
    }
  }
  return parts;
}

// The subtree at root of tree with the nodes marked 1 in zero replaced by the
// constant 0 and the node at variable (when not -1) by the variable t.
expression rewritten(const std::vector<Node>& tree, int root, const std::vector<bool>& zero,
                     int variable) {
  std::vector<Node> out;
  std::vector<int> moved(tree.size(), -1);
  for (std::size_t i = 0; i <= static_cast<std::size_t>(root); ++i) {
    if (static_cast<int>(i) == variable) {
      moved[i] = append_variable(out, "t");
    } else if (zero[i]) {
      moved[i] = append_constant(out, 0.0);
    } else {
      moved[i] = append_copy(out, tree, i, moved);
    }
  }
  return from_tree(out, moved[static_cast<std::size_t>(root)]);
}

// The term at root (whose subtree holds both x and y) as s h(a(x) + b(y)), when
// it is of that form.
bool as_coupled_term(const std::vector<Node>& tree, const std::vector<int>& bits,
                     const signed_part& term, coupled_term& out) {
  // N: the lowest node holding every occurrence of x and y of the term.
  int n = term.node;
  for (;;) {
    const Node& node = tree[static_cast<std::size_t>(n)];
    const int l = operand(tree, n, node.left);
    const int r = operand(tree, n, node.right);
    const bool in_left = l >= 0 && bits[static_cast<std::size_t>(l)] != 0;
    const bool in_right = r >= 0 && bits[static_cast<std::size_t>(r)] != 0;
    if (in_left == in_right) break;
    n = in_left ? l : r;
  }
  // N is linear in its parts, so with the parts in y replaced by 0 it is a(x),
  // with the others replaced by 0 it is b(y), and N = a(x) + b(y).
  std::vector<bool> y_parts(tree.size(), false);
  std::vector<bool> other_parts(tree.size(), false);
  for (const signed_part& p : additive_parts(tree, bits, n)) {
    const int b = bits[static_cast<std::size_t>(p.node)];
    if (b != 0 && b != 1 && b != 2) return false;
    (b == 2 ? y_parts : other_parts)[static_cast<std::size_t>(p.node)] = true;
  }
  out.sign = term.sign;
  out.h = rewritten(tree, term.node, std::vector<bool>(tree.size(), false), n);
  out.a = rewritten(tree, n, y_parts, -1);
  out.b = rewritten(tree, n, other_parts, -1);
  // Sums with 0 and products by 0 drop out: the same values, shorter formulas.
  out.a.Simplify();
  out.b.Simplify();
  return !out.h.tree.empty() && !out.a.tree.empty() && !out.b.tree.empty();
}

}  // namespace

// Trees list children before parents, so one pass in order rebuilds them.
expression reflected(const expression& e, const std::string& var) {
  std::vector<Node> out;
  std::vector<int> moved(e.tree.size(), -1);
  for (std::size_t i = 0; i < e.tree.size(); ++i) {
    const Node& n = e.tree[i];
    if (n.type == code(Kind::Variable) && n.symbol == var) {
      const int one = append_constant(out, 1.0);
      const int v = append_variable(out, var);
      moved[i] = append(out, Kind::Difference, one, v);
    } else {
      moved[i] = append_copy(out, e.tree, i, moved);
    }
  }
  return from_tree(out, e.tree.empty() ? -1 : moved.back());
}

bool as_function_of_difference(const expression& cost, expression& h) {
  std::vector<Node> out;
  std::vector<int> moved(cost.tree.size(), -1);
  for (std::size_t i = 0; i < cost.tree.size(); ++i) {
    const Node& n = cost.tree[i];
    if (n.type == code(Kind::Difference) && is_variable(cost.tree, n.left, "x") &&
        is_variable(cost.tree, n.right, "y")) {
      moved[i] = append_variable(out, "t");
    } else if (n.type == code(Kind::Difference) && is_variable(cost.tree, n.left, "y") &&
               is_variable(cost.tree, n.right, "x")) {
      moved[i] = append(out, Kind::Negation, append_variable(out, "t"));
    } else {
      moved[i] = append_copy(out, cost.tree, i, moved);
    }
  }
  expression candidate = from_tree(out, cost.tree.empty() ? -1 : moved.back());
  if (candidate.tree.empty()) return false;
  for (const Node& n : candidate.tree) {
    if (n.type == code(Kind::Variable) && n.symbol != "t") return false;
  }
  h = candidate;
  return true;
}

bool as_coupled_terms(const expression& cost, std::vector<coupled_term>& terms,
                      std::size_t max_terms) {
  if (cost.tree.empty()) return false;
  const std::vector<int> bits = variables_below(cost.tree);
  std::vector<coupled_term> found;
  for (const signed_part& p :
       additive_parts(cost.tree, bits, static_cast<int>(cost.tree.size()) - 1)) {
    const int b = bits[static_cast<std::size_t>(p.node)];
    if ((b & 4) != 0) return false;
    if (b != 3) continue;  // in x alone, in y alone, or a constant
    coupled_term t;
    if (found.size() >= max_terms || !as_coupled_term(cost.tree, bits, p, t)) return false;
    found.push_back(t);
  }
  if (found.empty()) return false;
  terms = found;
  return true;
}

std::vector<int> absolute_values(const expression& e) {
  std::vector<int> at;
  for (std::size_t i = 0; i < e.tree.size(); ++i) {
    const Node& n = e.tree[i];
    const int u = operand(e.tree, static_cast<int>(i), n.left);
    if (n.type == code(Kind::SquareRoot) && u >= 0 &&
        e.tree[static_cast<std::size_t>(u)].type == code(Kind::Square)) {
      at.push_back(static_cast<int>(i));
    }
  }
  return at;
}

expression absolute_value_operand(const expression& e, int at) {
  const Node& n = e.tree[static_cast<std::size_t>(at)];
  return from_tree(e.tree, e.tree[static_cast<std::size_t>(n.left)].left);
}

expression branch(const expression& e, const std::vector<int>& at, const std::vector<int>& signs) {
  std::vector<int> sign_of(e.tree.size(), 0);
  for (std::size_t k = 0; k < at.size(); ++k) sign_of[static_cast<std::size_t>(at[k])] = signs[k];
  std::vector<Node> out;
  std::vector<int> moved(e.tree.size(), -1);
  for (std::size_t i = 0; i < e.tree.size(); ++i) {
    const Node& n = e.tree[i];
    if (sign_of[i] == 0) {
      moved[i] = append_copy(out, e.tree, i, moved);
      continue;
    }
    // sqrt(sqr(u)) = |u|: u where u >= 0, -u where u <= 0.
    const int u = moved[static_cast<std::size_t>(e.tree[static_cast<std::size_t>(n.left)].left)];
    moved[i] = sign_of[i] > 0 ? u : append(out, Kind::Negation, u);
  }
  return from_tree(out, e.tree.empty() ? -1 : moved.back());
}

expression scaled_down(const expression& e, int k) {
  std::vector<Node> tree = e.tree;
  const int root = root_of(tree);
  const int factor = append_constant(tree, std::ldexp(1.0, -k));
  append(tree, Kind::Product, factor, root);
  return from_tree(tree, root_of(tree));
}

}  // namespace otbounds
