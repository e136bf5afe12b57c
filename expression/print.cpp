#include "expression/print.h"

#include <sstream>

#include "expression/expression.h"
#include "expression/node_kinds.h"

namespace {

// Children always sit below their parent, so following only such links visits
// each path at most once and cannot loop on a malformed tree.
bool is_child(const std::vector<Node>& tree, int parent, int child) {
  return child >= 0 && child < parent && child < static_cast<int>(tree.size());
}

bool is_index(const std::vector<Node>& tree, int i) {
  return i >= 0 && i < static_cast<int>(tree.size());
}

// The grammar accepts a partial-derivative operator only unparenthesised, as
// the right factor of a coefficient ("(x)*partial_y"), so that factor is printed
// bare: every operator statement then reads back to the same tree.
bool bare_partial_factor(const std::vector<Node>& tree, int i) {
  const Node& node = tree[i];
  return node.type == '*' && is_child(tree, i, node.right) && tree[node.right].type == 'p';
}

}  // namespace

void append_tree_text(const std::vector<Node>& tree, int i, std::string& out) {
  if (!is_index(tree, i)) return;
  // stage counts the children already printed.
  struct Frame {
    int node;
    int stage;
  };
  std::vector<Frame> stack{{i, 0}};
  std::ostringstream number;
  while (!stack.empty()) {
    const Frame frame = stack.back();
    const Node& node = tree[frame.node];
    const auto info = kind_info(node.type);
    if (!info) {
      stack.pop_back();
      continue;
    }
    switch (info->kind) {
      case Kind::Constant:
        // Default stream settings: six significant digits, as "%g" writes them.
        number.str("");
        number << node.value;
        out += number.str();
        stack.pop_back();
        break;
      case Kind::Variable:
        out += node.symbol;
        stack.pop_back();
        break;
      case Kind::Partial:
        out += info->open;
        out += node.symbol;
        stack.pop_back();
        break;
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
        if (frame.stage == 0) {
          out += info->open;
          stack.back().stage = 1;
          if (is_child(tree, frame.node, node.left)) stack.push_back({node.left, 0});
        } else {
          out += info->close;
          stack.pop_back();
        }
        break;
      case Kind::Sum:
      case Kind::Difference:
      case Kind::Product:
      case Kind::Quotient:
      case Kind::Power:
        if (frame.stage == 0) {
          out += info->open;
          stack.back().stage = 1;
          if (is_child(tree, frame.node, node.left)) stack.push_back({node.left, 0});
        } else if (frame.stage == 1) {
          stack.back().stage = 2;
          if (bare_partial_factor(tree, frame.node)) {
            out += ")*";
          } else {
            out += info->middle;
          }
          if (is_child(tree, frame.node, node.right)) stack.push_back({node.right, 0});
        } else {
          if (!bare_partial_factor(tree, frame.node)) out += info->close;
          stack.pop_back();
        }
        break;
    }
  }
}

std::string tree_text(const std::vector<Node>& tree, int i) {
  std::string out;
  append_tree_text(tree, i, out);
  return out;
}

std::set<std::string> tree_variables(const std::vector<Node>& tree, int i) {
  std::set<std::string> names;
  if (!is_index(tree, i)) return names;
  std::vector<int> stack{i};
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    const Node& node = tree[at];
    const auto kind = kind_of(node.type);
    if (!kind) continue;
    switch (*kind) {
      case Kind::Variable:
      case Kind::Partial:
        names.insert(node.symbol);
        break;
      case Kind::Constant:
        break;
      case Kind::Sum:
      case Kind::Difference:
      case Kind::Product:
      case Kind::Quotient:
        if (is_child(tree, at, node.right)) stack.push_back(node.right);
        if (is_child(tree, at, node.left)) stack.push_back(node.left);
        break;
      // Variables that occur only in an exponent are not counted: the power is
      // evaluated with an integer exponent, not as a function of it.
      case Kind::Power:
      // Tangent, arctangent and square count their operand's variables like
      // every other function.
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
        if (is_child(tree, at, node.left)) stack.push_back(node.left);
        break;
    }
  }
  return names;
}

std::string Arbre2Chaine(std::vector<Node> tree, int i) {
  return tree_text(tree, i);
}

std::set<std::string> variables2eq(std::vector<Node> tree, int i) {
  return tree_variables(tree, i);
}
