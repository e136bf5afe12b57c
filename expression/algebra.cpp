// Sums, differences, products and integer powers of expressions, made by splicing
// printed texts and parsing the result; and substitutions, made by editing the
// records of a copy. Every result is simplified and its text rebuilt from the
// simplified tree (Simplify prints it); neither the expression nor the argument is
// changed.
#include "expression/expression.h"

namespace {

// The expression parsed from "(" left ")" op "(" right ")", simplified. Uses the
// parser's process-wide state.
expression combine(const std::string& left, char op, const std::string& right) {
  expression result("(" + left + ")" + op + "(" + right + ")");
  result.Simplify();
  return result;
}

}  // namespace

expression expression::operator+(expression other) {
  return combine(text, '+', other.text);
}

expression expression::operator-(expression other) {
  return combine(text, '-', other.text);
}

expression expression::operator*(expression other) {
  return combine(text, '*', other.text);
}

expression expression::pow(int n) {
  // Decimal with a leading "-" when negative, as a standard stream writes an int.
  expression result("(" + text + ")^" + std::to_string(n));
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
      n.type = code(Kind::Constant);
    }
  }
  result.Simplify();
  return result;
}
