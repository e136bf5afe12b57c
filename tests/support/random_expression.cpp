/*
 * Generates random expression text together with the exact node tree the parser should build for
 * it, producing both in one recursive pass. text_expression draws a function, a negation, a binary
 * operator or a leaf. It appends the children's nodes before the parent's, so every node's number
 * is its index and the root is the last node appended. A Piece carries each subexpression's text,
 * how loosely it binds and its root index, and operand uses that binding level to decide on
 * parentheses. random_operator_statement reuses the same pieces to build sums of coefficients
 * times partial_v nodes.
 */
#include "tests/support/random_expression.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// How tightly a piece of text binds, from loosest to tightest; an operand is
// parenthesised when it binds more loosely than its place requires.
enum Level { kSum = 1, kProduct = 2, kPower = 3, kAtom = 4 };

// root is the index in the tree of the node the text parses to, and level is the loosest operator
// at the text's top level.
struct Piece {
  std::string text;
  Level level;
  int root;
};

struct Function {
  char code;
  std::array<const char*, 3> spellings;
};

// code is the node type the parser gives the function, and one of the three spellings is drawn
// uniformly for the text.
constexpr std::array<Function, 10> kFunctions{{
    {'S', {"sin", "Sin", "SIN"}},
    {'C', {"cos", "Cos", "COS"}},
    {'h', {"cosh", "Cosh", "COSH"}},
    {'i', {"sinh", "Sinh", "SINH"}},
    {'T', {"tan", "Tan", "TAN"}},
    {'A', {"atan", "Atan", "ATAN"}},
    {'E', {"exp", "Exp", "EXP"}},
    {'L', {"ln", "Ln", "LN"}},
    {'R', {"sqrt", "Sqrt", "SQRT"}},
    {'2', {"sqr", "Sqr", "SQR"}},
}};

// The text is kept exactly as written while the node stores atof of it, so different spellings of
// one value, such as "250e-2" and "2.5", give equal nodes.
constexpr std::array<const char*, 12> kNumbers{
    "0", "1", "2", "17", "2.5", "0.1", "1.5e-3", "1E+5", "12e5", "0.333333333", "3.0", "250e-2"};

struct Binary {
  char code;
  char op;
  Level level;
};

// code is the node type and op the character printed, so a power node has type 'P' but prints as
// '^'.
constexpr std::array<Binary, 5> kBinaries{{
    {'+', '+', kSum},
    {'-', '-', kSum},
    {'*', '*', kProduct},
    {'/', '/', kProduct},
    {'P', '^', kPower},
}};

// Uniform in [0, n-1]; n must be at least 1.
int pick(std::mt19937& rng, int n) {
  return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

int append(std::vector<Node>& tree, char type, int left, int right) {
  Node node;
  node.type = type;
  node.left = left;
  node.right = right;
  // number is set to the index before pushing, so a parent appended after its children always has
  // a larger number than they do.
  node.number = static_cast<int>(tree.size());
  tree.push_back(node);
  return node.number;
}

int append_variable(std::vector<Node>& tree, const std::string& name) {
  const int at = append(tree, 'V', -1, -1);
  // The fixed name array gets a truncated, always terminated copy, while symbol keeps the full
  // name.
  std::strncpy(tree[at].name, name.c_str(), sizeof tree[at].name - 1);
  tree[at].name[sizeof tree[at].name - 1] = '\0';
  tree[at].symbol = name;
  return at;
}

int append_constant(std::vector<Node>& tree, double value) {
  const int at = append(tree, 'r', -1, -1);
  tree[at].value = value;
  return at;
}

// The operand's text, in parentheses when it binds more loosely than needed
// (and now and then in redundant ones, which make no node).
std::string operand(std::mt19937& rng, const Piece& piece, Level needed) {
  // For example, a sum (level 1) placed where a product is needed (level 2) gets parentheses;
  // otherwise one time in eight the parentheses are redundant.
  if (piece.level < needed || pick(rng, 8) == 0) return "(" + piece.text + ")";
  return piece.text;
}

Piece text_leaf(std::mt19937& rng, std::vector<Node>& tree, const std::vector<std::string>& vars) {
  if (!vars.empty() && pick(rng, 2) == 0) {
    const std::string& name = vars[pick(rng, static_cast<int>(vars.size()))];
    return {name, kAtom, append_variable(tree, name)};
  }
  const char* number = kNumbers[pick(rng, kNumbers.size())];
  return {number, kAtom, append_constant(tree, std::atof(number))};
}

Piece text_expression(std::mt19937& rng, std::vector<Node>& tree, int depth,
                      const std::vector<std::string>& vars) {
  // Depth zero or one draw in five gives a leaf, so depth bounds the recursion and deeper draws
  // still vary in size.
  if (depth <= 0 || pick(rng, 5) == 0) return text_leaf(rng, tree, vars);
  // Choice 0 is a function, 1 a negation, and 2 or 3 a binary operator, so half of the inner nodes
  // are binary.
  const int choice = pick(rng, 4);
  if (choice == 0) {
    const Function& f = kFunctions[pick(rng, kFunctions.size())];
    const Piece arg = text_expression(rng, tree, depth - 1, vars);
    return {std::string(f.spellings[pick(rng, 3)]) + "(" + arg.text + ")", kAtom,
            append(tree, f.code, arg.root, -1)};
  }
  if (choice == 1) {
    // Unary minus binds tighter than every binary operator, so any binary
    // operand needs parentheses.
    const Piece arg = text_expression(rng, tree, depth - 1, vars);
    return {"-" + operand(rng, arg, kAtom), kAtom, append(tree, 'N', arg.root, -1)};
  }
  const Binary& b = kBinaries[pick(rng, kBinaries.size())];
  // The left operand is generated first so its nodes get smaller indices, matching the order in
  // which the parser builds them.
  const Piece left = text_expression(rng, tree, depth - 1, vars);
  const Piece right = text_expression(rng, tree, depth - 1, vars);
  // Left-associative: the left operand may bind as loosely as the operator,
  // the right one must bind strictly tighter.
  std::string text =
      operand(rng, left, b.level) + b.op + operand(rng, right, static_cast<Level>(b.level + 1));
  // For example, y-z as the right operand of '-' needs level 2 but has kSum, so the text becomes
  // x-(y-z).
  return {std::move(text), b.level, append(tree, b.code, left.root, right.root)};
}

}  // namespace

const std::vector<std::string>& default_variables() {
  static const std::vector<std::string> names{"x", "y", "z"};
  return names;
}

RandomExpression random_expression(std::mt19937& rng, int depth,
                                   const std::vector<std::string>& vars) {
  RandomExpression result;
  result.text = text_expression(rng, result.tree, depth, vars).text;
  return result;
}

std::string random_expression_text(std::mt19937& rng, int depth,
                                   const std::vector<std::string>& vars) {
  return random_expression(rng, depth, vars).text;
}

RandomExpression random_operator_statement(std::mt19937& rng, int depth,
                                           const std::vector<std::string>& vars) {
  RandomExpression result;
  // One to four terms, each joined by '+'.
  const int terms = 1 + pick(rng, 4);
  int sum = -1;
  for (int t = 0; t < terms; ++t) {
    std::string term;
    int coefficient = -1;
    // Three terms in four get a coefficient.
    if (pick(rng, 4) != 0) {
      // The coefficient may be anything but an unparenthesised sum or
      // difference; a product on its left is reduced before the operator.
      const Piece piece = text_expression(rng, result.tree, depth, vars);
      term = operand(rng, piece, kProduct) + "*";
      coefficient = piece.root;
    }
    const std::string& name =
        vars.empty() ? std::string("x") : vars[pick(rng, static_cast<int>(vars.size()))];
    term += "partial_" + name;
    const int partial = append(result.tree, 'p', -1, -1);
    result.tree[partial].symbol = name;
    // A term is the 'p' node alone, or a '*' node with the coefficient on its left.
    const int root = coefficient < 0 ? partial : append(result.tree, '*', coefficient, partial);
    // Terms chain to the left, so t1+t2+t3 becomes +(+(t1,t2),t3), as the parser reduces it.
    sum = sum < 0 ? root : append(result.tree, '+', sum, root);
    result.text += (t == 0 ? "" : "+") + term;
  }
  return result;
}
