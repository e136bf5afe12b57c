#include "expression/detail/print.h"

#include <sstream>

#include "expression/detail/tree.h"
#include "expression/expression.h"
#include "expression/node_kinds.h"

using namespace expression_detail;

namespace {

// The grammar accepts a partial-derivative operator only unparenthesised, as
// the right factor of a coefficient ("(x)*partial_y"), so that factor is printed
// bare: every operator statement then reads back to the same tree.
bool bare_partial_factor(const std::vector<Node>& tree, int i) {
  const Node& node = tree[i];
  if (node.type != code(Kind::Product)) return false;
  const int right = operand(tree, i, Side::Right);
  return right >= 0 && tree[right].type == code(Kind::Partial);
}

// Writes each record's pieces of text around its operands' texts; an absent
// operand and a code outside the language write nothing.
class Printer : public TreeVisitor {
 public:
  Printer(const std::vector<Node>& tree, std::string& out) : tree_(tree), out_(out) {}

  void enter(int i) {
    const Node& node = tree_[i];
    const auto info = kind_info(node.type);
    if (!info) return;
    switch (info->kind) {
      case Kind::Constant:
        // Default stream settings: six significant digits, as "%g" writes them.
        number_.str("");
        number_ << node.value;
        out_ += number_.str();
        break;
      case Kind::Variable:
        out_ += node.symbol;
        break;
      case Kind::Partial:
        out_ += info->open;
        out_ += node.symbol;
        break;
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
        out_ += info->open;
        break;
    }
  }

  // Only binary records get here, and they all have a kind.
  void between(int i) {
    if (bare_partial_factor(tree_, i)) {
      out_ += ")*";
    } else {
      out_ += kind_info(tree_[i].type)->middle;
    }
  }

  // Leaves have empty closing pieces, so every kind closes the same way.
  void leave(int i) {
    const auto info = kind_info(tree_[i].type);
    if (info && !bare_partial_factor(tree_, i)) out_ += info->close;
  }

 private:
  const std::vector<Node>& tree_;
  std::string& out_;
  std::ostringstream number_;
};

// Collects the names of V and p records; the exponent of a power is not
// entered, since the power is evaluated with an integer exponent, not as a
// function of it.
class VariableCollector : public TreeVisitor {
 public:
  VariableCollector(const std::vector<Node>& tree, std::set<std::string>& names)
      : tree_(tree), names_(names) {}

  bool follows(int i, Side side) const {
    return side == Side::Left || tree_[i].type != code(Kind::Power);
  }

  void enter(int i) {
    const Node& node = tree_[i];
    if (node.type == code(Kind::Variable) || node.type == code(Kind::Partial)) {
      names_.insert(node.symbol);
    }
  }

 private:
  const std::vector<Node>& tree_;
  std::set<std::string>& names_;
};

}  // namespace

void expression_detail::append_tree_text(const std::vector<Node>& tree, int i, std::string& out) {
  Printer printer(tree, out);
  TreeWalk().run(tree, i, printer);
}

std::string expression_detail::tree_text(const std::vector<Node>& tree, int i) {
  std::string out;
  append_tree_text(tree, i, out);
  return out;
}

std::set<std::string> expression_detail::tree_variables(const std::vector<Node>& tree, int i) {
  std::set<std::string> names;
  VariableCollector collector(tree, names);
  TreeWalk().run(tree, i, collector);
  return names;
}

std::string Arbre2Chaine(std::vector<Node> tree, int i) {
  return tree_text(tree, i);
}

std::set<std::string> variables2eq(std::vector<Node> tree, int i) {
  return tree_variables(tree, i);
}
