// Sums, differences, products and integer powers of expressions, made by joining
// the operands' trees under a new record; and substitutions, made by editing the
// records of a copy. Every result is simplified and its text rebuilt from the
// simplified tree (Simplify prints it); neither the expression nor the argument is
// changed.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "expression/detail/derive.h"
#include "expression/detail/tree.h"
#include "expression/expression.h"

using namespace expression_detail;

namespace {

// Appends to out the records under the root of tree, in the order the parser
// would append them when reading the printed text (left operand, right operand,
// node; records out of the root's reach left behind, a shared subtree copied at
// each use), and returns the new root. Each record is made as the parser makes it
// (a variable's name is its symbol cut to the name's room; constants and
// operators carry no name or symbol, operators no value), except that a constant
// keeps its exact value (its sign included) and every node keeps its operands:
// printing keeps 6 digits, "inf" reads back as a variable, and a printed a+(b-c)
// reads back as (a+b)-c, so reading the text again would change the formula.
int append_operand(const std::vector<Node>& tree, std::vector<Node>& out) {
  const std::size_t first = out.size();
  const int root = copy_subtree(tree, root_of(tree), out);
  for (auto n = out.begin() + static_cast<std::ptrdiff_t>(first); n != out.end(); ++n) {
    std::fill(std::begin(n->name), std::end(n->name), '\0');
    if (n->type == code(Kind::Variable)) {
      n->symbol.copy(n->name, sizeof n->name - 1);
    } else if (n->type != code(Kind::Partial)) {
      n->symbol.clear();
    }
    if (n->type != code(Kind::Constant)) n->value = 0.0;
  }
  return root;
}

// Appends a record of the given kind over the given operands; returns its position.
int append_node(std::vector<Node>& out, char type, int left, int right) {
  Node& n = out.emplace_back();
  n.type = type;
  n.number = root_of(out);
  n.left = left;
  n.right = right;
  return n.number;
}

// The tree the parser builds from "(" left ")" op "(" right ")", with the
// operands' own constants and grouping: the left operand's records, the right
// operand's, then the operator's. The variable set is taken from that tree before
// simplification, as the parse would give it; then simplified.
expression join(const expression& left, char op, const expression& right) {
  expression result;
  result.tree.reserve(left.tree.size() + right.tree.size() + 1);
  const int l = append_operand(left.tree, result.tree);
  const int r = append_operand(right.tree, result.tree);
  append_node(result.tree, op, l, r);
  result.variables_eq();
  result.Simplify();
  return result;
}

// The expression parsed from text, simplified. Only for an operand without a
// tree, which has nothing to join: the parser then reports the spliced text as it
// always has. Uses the parser's process-wide state.
expression parsed_and_simplified(const std::string& text) {
  expression result(text);
  result.Simplify();
  return result;
}

expression combine(const expression& left, char op, const expression& right) {
  if (left.tree.empty() || right.tree.empty()) {
    return parsed_and_simplified("(" + left.text + ")" + op + "(" + right.text + ")");
  }
  return join(left, op, right);
}

}  // namespace

// The three operators and pow give the formula that parsing the spliced text
// "(this)op(other)" would give, with every constant exact and each operand's own
// grouping kept; the text is the printed form of the simplified result. Neither
// operand is changed.
expression expression::operator+(expression other) {
  return combine(*this, code(Kind::Sum), other);
}

expression expression::operator-(expression other) {
  return combine(*this, code(Kind::Difference), other);
}

expression expression::operator*(expression other) {
  return combine(*this, code(Kind::Product), other);
}

expression expression::pow(int n) {
  if (tree.empty()) {
    // Decimal with a leading "-" when negative, as a standard stream writes an int.
    return parsed_and_simplified("(" + text + ")^" + std::to_string(n));
  }
  // "(u)^-2" reads as u raised to the negation of the constant 2.
  expression result;
  const int u = append_operand(tree, result.tree);
  int e = append_node(result.tree, code(Kind::Constant), -1, -1);
  result.tree[e].value = n < 0 ? -static_cast<double>(n) : static_cast<double>(n);
  if (n < 0) e = append_node(result.tree, code(Kind::Negation), e, -1);
  append_node(result.tree, code(Kind::Power), u, e);
  result.variables_eq();
  result.Simplify();
  return result;
}

// Every record is edited, reachable from the root or not; the fixed name
// characters of a renamed record keep the old name.
expression expression::substitute(std::string new_name, std::string old_name) {
  expression result = *this;
  for (Node& n : result.tree) {
    if (n.type == code(Kind::Variable) && n.symbol == old_name) n.symbol = new_name;
  }
  result.Simplify();
  result.variables_eq();
  return result;
}

// The replaced records become constants; their symbol and name keep the old
// contents, which nothing reads for a constant.
expression expression::substitute(double value, std::string name) {
  expression result = *this;
  for (Node& n : result.tree) {
    if (n.type == code(Kind::Variable) && n.symbol == name) {
      n.type = code(Kind::Constant);
      n.value = value;
      n.rounding = 0;
    }
  }
  result.Simplify();
  result.variables_eq();
  return result;
}

// Extracts the coefficient of one partial-derivative symbol. variables is kept as
// copied, the names of the replaced symbols included.
expression expression::substitue_partial(std::string name) {
  expression result = *this;
  for (Node& n : result.tree) {
    if (n.type == code(Kind::Partial)) {
      n.value = n.symbol == name ? 1.0 : 0.0;
      n.rounding = 0;
      n.type = code(Kind::Constant);
    }
  }
  result.Simplify();
  return result;
}
