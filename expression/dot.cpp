#include "expression/detail/dot.h"

#include <sstream>
#include <string>

#include "expression/detail/export_file.h"
#include "expression/detail/globals.h"
#include "expression/detail/tree.h"
#include "expression/expression.h"
#include "expression/node_kinds.h"

using namespace expression_detail;

namespace {

void write_edge(std::ostream& out, const Node& parent, const Node& operand) {
  out << parent.number << " -- " << operand.number << ";\n";
}

}  // namespace

std::string Node::ToDot() const {
  const auto info = kind_info(type);
  // A code outside the language gets no node statement at all.
  if (!info) return {};
  std::ostringstream out;
  // The id is the number field, the same value write_edge uses for edge ends, so edges and labels
  // match.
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

namespace {

// A record's own edges, written when the walk enters it: pre-order.
class EdgeWriter : public TreeVisitor {
 public:
  EdgeWriter(std::ostream& out, const std::vector<Node>& tree) : out_(out), tree_(tree) {}

  void enter(int i) {
    const Node& node = tree_[i];
    const int arity = arity_of(node.type);
    // Arity limits which links are read; operand turns a bad link into -1, so no edge is written
    // for it.
    const int left = arity >= 1 ? operand(tree_, i, Side::Left) : -1;
    const int right = arity == 2 ? operand(tree_, i, Side::Right) : -1;
    if (left >= 0) write_edge(out_, node, tree_[left]);
    if (right >= 0) write_edge(out_, node, tree_[right]);
  }

 private:
  std::ostream& out_;
  const std::vector<Node>& tree_;
};

}  // namespace

void expression_detail::write_dot_edges(std::ostream& out, const std::vector<Node>& tree, int i) {
  EdgeWriter writer(out, tree);
  TreeWalk().run(tree, i, writer);
}

void expression_detail::write_dot(std::ostream& out, const std::vector<Node>& tree) {
  out << "graph G {\n";
  for (const Node& node : tree) out << node.ToDot();
  // On an empty tree root_of is -1, the walk visits nothing and the output is just the header and
  // brace.
  write_dot_edges(out, tree, root_of(tree));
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
