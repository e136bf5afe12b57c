#include "otbounds/proofs/cost_rewriting.h"

#include <cmath>
#include <cstring>

#include "expression/tree.h"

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
