#include "expression/dot.h"

#include <sstream>
#include <string>

#include "expression/export_file.h"
#include "expression/expression.h"
#include "expression/node_kinds.h"

namespace {

// Children always sit below their parent in the trees the system builds, so
// following only such links cannot loop on a malformed tree.
bool is_child(const std::vector<Node>& tree, int parent, int child) {
  return child >= 0 && child < parent && child < static_cast<int>(tree.size());
}

void write_edge(std::ostream& out, const Node& parent, const Node& operand) {
  out << parent.number << " -- " << operand.number << ";\n";
}

}  // namespace

std::string Node::ToDot() const {
  const auto info = kind_info(type);
  if (!info) return {};
  std::ostringstream out;
  out << number << " [label=\"";
  switch (info->kind) {
    case Kind::Constant:
      // Default stream settings: six significant digits, the printer's text.
      out << value;
      break;
    case Kind::Variable:
      out << symbol;
      break;
    // A partial-derivative symbol is not drawn; an edge to it still names it.
    case Kind::Partial:
      return {};
    case Kind::Sum:
    case Kind::Difference:
    case Kind::Product:
    case Kind::Quotient:
    case Kind::Power:
    case Kind::Negation:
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
      out << info->dot_label;
      break;
  }
  out << "\"] ; \n";
  return out.str();
}

void write_dot_edges(std::ostream& out, const std::vector<Node>& tree, int i) {
  if (i < 0 || i >= static_cast<int>(tree.size())) return;
  std::vector<int> stack{i};
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    const Node& node = tree[at];
    const bool has_left = is_child(tree, at, node.left);
    const bool has_right = is_child(tree, at, node.right);
    // The table's arity decides the edges: the power is binary there, so it is
    // joined to its exponent like the four arithmetic kinds.
    const auto info = kind_info(node.type);
    const int arity = info ? info->arity : 0;
    if (arity >= 1 && has_left) write_edge(out, node, tree[node.left]);
    if (arity == 2 && has_right) write_edge(out, node, tree[node.right]);
    // Right pushed first so that the left subtree is written first.
    if (has_right) stack.push_back(node.right);
    if (has_left) stack.push_back(node.left);
  }
}

void write_dot(std::ostream& out, const std::vector<Node>& tree) {
  out << "graph G {\n";
  for (const Node& node : tree) out << node.ToDot();
  write_dot_edges(out, tree, static_cast<int>(tree.size()) - 1);
  out << "}\n";
}

void Arbre2Dot(std::vector<Node> tree, int i) {
  write_dot_edges(arbre2, tree, i);
}

void expression::ToDot(const char* file) {
  if (!open_export_file(file)) return;
  write_dot(arbre2, tree);
  arbre2.close();
}
