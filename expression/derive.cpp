// Symbolic differentiation into a flat node vector.
//
// Each rule is a short program of steps run in order; every step appends at most
// one subtree and its result is referred to by later steps through the step's
// index. D(x) differentiates operand x (u = left, v = right), C(x) copies it,
// K(c) is a constant, and a node kind with step indices builds a node linking
// those results. The steps of a rule, and so the order of the appended records,
// are:
//
//   +   D(u) D(v) +(0,1)                                     u' + v'
//   -   D(u) D(v) -(0,1)                                     u' - v'
//   *   D(u) C(v) *(0,1) C(u) D(v) *(3,4) +(2,5)             u'v + uv'
//   /   D(u) C(v) *(0,1) C(u) D(v) *(3,4) -(2,5) K(2) P(1,7) /(6,8)
//                                                            (u'v - uv') / v^2
//       (the copy of v is linked twice: the only shared subtree)
//   P, v a constant c:
//       K(c-1) C(u) P(1,0) D(u) *(3,2) C(v) *(5,4)           c(u' u^(c-1))
//   P, v another exponent without var:
//       K(1) C(v) -(1,0) C(u) P(3,2) D(u) *(5,4) C(v) *(7,6) v(u' u^(v-1))
//   P, v containing var: the previous nine steps, then
//       D(v) C(u) L(10) C(u) C(v) P(12,13) *(11,14) *(9,15) +(8,16)
//                                                     v(u' u^(v-1)) + v'(ln u u^v)
//   S   D(u) C(u) C(1) *(0,2)                                u' cos u
//   C   D(u) C(u) S(1) N(2) *(0,3)                           u' (-sin u)
//   h   D(u) C(u) i(1) *(0,2)                                u' sinh u
//   i   D(u) C(u) h(1) *(0,2)                                u' cosh u
//   E   D(u) C(u) E(1) *(0,2)                                u' exp u
//   L   D(u) C(u) /(0,1)                                     u' / u
//   R   D(u) C(u) R(1) K(2) *(3,2) /(0,4)                    u' / (2 sqrt u)
//   N   D(u) N(0)                                            -u'
//   T   D(u) K(1) C(u) T(2) K(2) P(3,4) +(1,5) *(0,6)        u' (1 + tan(u)^2)
//   A   D(u) K(1) C(u) K(2) P(2,3) +(1,4) /(0,5)             u' / (1 + u^2)
//   2   K(2) D(u) C(u) *(1,2) *(0,3)                         2 (u' u)
//   r   K(0);  p   K(0);  V   K(1) when its symbol is var, else K(0)
//
// The power rule for an exponent without var treats it as a constant; once the
// exponent contains var (a V node named var anywhere under it, exponents of
// inner powers included) the logarithmic term is added, so that 2^x gives
// ln(2)*2^x instead of 0.
#include "expression/derive.h"

#include <algorithm>
#include <array>
#include <span>

#include "expression/expression.h"

namespace {

constexpr char code(Kind k) {
  return static_cast<char>(k);
}

bool is_index(const std::vector<Node>& tree, int i) {
  return i >= 0 && i < static_cast<int>(tree.size());
}

// Only links to lower positions are followed, as every builder makes them, so a
// malformed tree can neither make a walk read outside it nor loop.
int operand(int node, int link) {
  return link >= 0 && link < node ? link : -1;
}

// The number of links a copy follows: the node's arity, and both links for a code
// outside the language, whose shape is unknown. Read from the kind table once,
// since copies ask for every node.
int links_followed(char type) {
  static const std::array<signed char, 256> links = [] {
    std::array<signed char, 256> table{};
    for (int c = 0; c < 256; ++c) {
      const auto info = kind_info(static_cast<char>(c));
      table[c] = static_cast<signed char>(info ? info->arity : 2);
    }
    return table;
  }();
  return links[static_cast<unsigned char>(type)];
}

int append(std::vector<Node>& out, char type, int left, int right, double value) {
  const int at = static_cast<int>(out.size());
  Node& n = out.emplace_back();
  n.type = type;
  n.number = at;
  n.left = left;
  n.right = right;
  n.value = value;
  return at;
}

struct CopyFrame {
  int node;
  int stage;  // links already handled: 0, 1 (left) or 2 (both)
  int left;
  int right;
};

int append_copy(const Node& n, int left, int right, std::vector<Node>& out) {
  const int at = append(out, n.type, left, right, n.value);
  if (links_followed(n.type) == 0) {
    out[at].symbol = n.symbol;
    std::copy(std::begin(n.name), std::end(n.name), std::begin(out[at].name));
  }
  return at;
}

int copy_with(const std::vector<Node>& tree, int i, std::vector<Node>& out,
              std::vector<CopyFrame>& stack) {
  if (!is_index(tree, i)) return -1;
  if (links_followed(tree[i].type) == 0) return append_copy(tree[i], -1, -1, out);
  stack.clear();
  stack.push_back({i, 0, -1, -1});
  int result = -1;
  while (!stack.empty()) {
    CopyFrame& f = stack.back();
    const Node& n = tree[f.node];
    const int links = links_followed(n.type);
    if (f.stage == 0) {
      f.stage = 1;
      const int child = operand(f.node, n.left);
      if (links >= 1 && child >= 0) {
        stack.push_back({child, 0, -1, -1});
        continue;
      }
    }
    if (f.stage == 1) {
      f.stage = 2;
      const int child = operand(f.node, n.right);
      if (links == 2 && child >= 0) {
        stack.push_back({child, 0, -1, -1});
        continue;
      }
    }
    result = append_copy(n, f.left, f.right, out);
    stack.pop_back();
    if (!stack.empty()) {
      CopyFrame& parent = stack.back();
      (parent.stage == 1 ? parent.left : parent.right) = result;
    }
  }
  return result;
}

// True when a variable node named var lies under i (exponents included).
bool contains_variable(const std::vector<Node>& tree, int i, const std::string& var) {
  std::vector<int> stack{i};
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    const Node& n = tree[at];
    if (n.type == code(Kind::Variable) && n.symbol == var) return true;
    const int links = links_followed(n.type);
    if (links >= 1 && operand(at, n.left) >= 0) stack.push_back(n.left);
    if (links == 2 && operand(at, n.right) >= 0) stack.push_back(n.right);
  }
  return false;
}

enum class Op : char { Derive, Copy, Constant, ExponentMinusOne, Make, SameCode };
enum class Side : char { U, V };

struct Step {
  Op op;
  Side side;     // Derive, Copy: which operand
  char type;     // Make: the kind of the node built
  double value;  // Constant
  int a;         // Make: step whose result becomes left, or -1
  int b;         // Make: step whose result becomes right, or -1
};

constexpr Step D(Side s) {
  return {Op::Derive, s, 0, 0.0, -1, -1};
}
constexpr Step C(Side s) {
  return {Op::Copy, s, 0, 0.0, -1, -1};
}
constexpr Step K(double c) {
  return {Op::Constant, Side::U, 0, c, -1, -1};
}
constexpr Step KExponentMinusOne() {
  return {Op::ExponentMinusOne, Side::U, 0, 0.0, -1, -1};
}
constexpr Step M(Kind k, int a, int b = -1) {
  return {Op::Make, Side::U, code(k), 0.0, a, b};
}
constexpr Step SameCodeLeaf() {
  return {Op::SameCode, Side::U, 0, 0.0, -1, -1};
}

constexpr Side U = Side::U;
constexpr Side V = Side::V;

constexpr std::array kSum{D(U), D(V), M(Kind::Sum, 0, 1)};
constexpr std::array kDifference{D(U), D(V), M(Kind::Difference, 0, 1)};
constexpr std::array kProduct{
    D(U), C(V), M(Kind::Product, 0, 1), C(U), D(V), M(Kind::Product, 3, 4), M(Kind::Sum, 2, 5)};
constexpr std::array kQuotient{D(U),
                               C(V),
                               M(Kind::Product, 0, 1),
                               C(U),
                               D(V),
                               M(Kind::Product, 3, 4),
                               M(Kind::Difference, 2, 5),
                               K(2),
                               M(Kind::Power, 1, 7),
                               M(Kind::Quotient, 6, 8)};
constexpr std::array kPowerConstant{KExponentMinusOne(),    C(U), M(Kind::Power, 1, 0),  D(U),
                                    M(Kind::Product, 3, 2), C(V), M(Kind::Product, 5, 4)};
constexpr std::array kPowerOther{K(1),
                                 C(V),
                                 M(Kind::Difference, 1, 0),
                                 C(U),
                                 M(Kind::Power, 3, 2),
                                 D(U),
                                 M(Kind::Product, 5, 4),
                                 C(V),
                                 M(Kind::Product, 7, 6)};
constexpr std::array kPowerOfVariable{K(1),
                                      C(V),
                                      M(Kind::Difference, 1, 0),
                                      C(U),
                                      M(Kind::Power, 3, 2),
                                      D(U),
                                      M(Kind::Product, 5, 4),
                                      C(V),
                                      M(Kind::Product, 7, 6),
                                      D(V),
                                      C(U),
                                      M(Kind::Logarithm, 10),
                                      C(U),
                                      C(V),
                                      M(Kind::Power, 12, 13),
                                      M(Kind::Product, 11, 14),
                                      M(Kind::Product, 9, 15),
                                      M(Kind::Sum, 8, 16)};
constexpr std::array kSine{D(U), C(U), M(Kind::Cosine, 1), M(Kind::Product, 0, 2)};
constexpr std::array kCosine{D(U), C(U), M(Kind::Sine, 1), M(Kind::Negation, 2),
                             M(Kind::Product, 0, 3)};
constexpr std::array kHypCosine{D(U), C(U), M(Kind::HypSine, 1), M(Kind::Product, 0, 2)};
constexpr std::array kHypSine{D(U), C(U), M(Kind::HypCosine, 1), M(Kind::Product, 0, 2)};
constexpr std::array kExponential{D(U), C(U), M(Kind::Exponential, 1), M(Kind::Product, 0, 2)};
constexpr std::array kLogarithm{D(U), C(U), M(Kind::Quotient, 0, 1)};
constexpr std::array kSquareRoot{
    D(U), C(U), M(Kind::SquareRoot, 1), K(2), M(Kind::Product, 3, 2), M(Kind::Quotient, 0, 4)};
constexpr std::array kNegation{D(U), M(Kind::Negation, 0)};
constexpr std::array kTangent{D(U),
                              K(1),
                              C(U),
                              M(Kind::Tangent, 2),
                              K(2),
                              M(Kind::Power, 3, 4),
                              M(Kind::Sum, 1, 5),
                              M(Kind::Product, 0, 6)};
constexpr std::array kArctangent{
    D(U), K(1), C(U), K(2), M(Kind::Power, 2, 3), M(Kind::Sum, 1, 4), M(Kind::Quotient, 0, 5)};
constexpr std::array kSquare{K(2), D(U), C(U), M(Kind::Product, 1, 2), M(Kind::Product, 0, 3)};
constexpr std::array kZero{K(0)};
constexpr std::array kOne{K(1)};
constexpr std::array kUnknown{SameCodeLeaf()};

constexpr std::size_t kMaxSteps = kPowerOfVariable.size();

// One rule being run: the node, the next step, and the result of every step done.
struct Frame {
  std::span<const Step> program;
  int node;
  std::size_t next;
  std::array<int, kMaxSteps> results;
};

std::span<const Step> rule_for(const std::vector<Node>& tree, int i, const std::string& var) {
  const Node& n = tree[i];
  const auto kind = kind_of(n.type);
  if (!kind) return kUnknown;
  switch (*kind) {
    case Kind::Sum:
      return kSum;
    case Kind::Difference:
      return kDifference;
    case Kind::Product:
      return kProduct;
    case Kind::Quotient:
      return kQuotient;
    case Kind::Power: {
      const int exponent = operand(i, n.right);
      if (exponent >= 0 && tree[exponent].type == code(Kind::Constant)) return kPowerConstant;
      if (exponent >= 0 && contains_variable(tree, exponent, var)) return kPowerOfVariable;
      return kPowerOther;
    }
    case Kind::Negation:
      return kNegation;
    case Kind::Sine:
      return kSine;
    case Kind::Cosine:
      return kCosine;
    case Kind::Tangent:
      return kTangent;
    case Kind::Arctangent:
      return kArctangent;
    case Kind::Exponential:
      return kExponential;
    case Kind::Logarithm:
      return kLogarithm;
    case Kind::SquareRoot:
      return kSquareRoot;
    case Kind::Square:
      return kSquare;
    case Kind::HypCosine:
      return kHypCosine;
    case Kind::HypSine:
      return kHypSine;
    case Kind::Constant:
    case Kind::Partial:
      return kZero;
    case Kind::Variable:
      return n.symbol == var ? std::span<const Step>(kOne) : std::span<const Step>(kZero);
  }
  return kUnknown;
}

Frame frame_for(const std::vector<Node>& tree, int i, const std::string& var) {
  return Frame{rule_for(tree, i, var), i, 0, {}};
}

}  // namespace

int copy_subtree(const std::vector<Node>& tree, int i, std::vector<Node>& out) {
  std::vector<CopyFrame> stack;
  return copy_with(tree, i, out, stack);
}

int derive_subtree(const std::vector<Node>& tree, int i, const std::string& var,
                   std::vector<Node>& out) {
  if (!is_index(tree, i)) return -1;
  std::vector<CopyFrame> copy_stack;
  // One frame per rule in progress; a D step pushes the operand's frame and the
  // step completes when that frame finishes, exactly as a recursive call would.
  std::vector<Frame> stack{frame_for(tree, i, var)};
  for (;;) {
    Frame& f = stack.back();
    if (f.next == f.program.size()) {
      const int root = f.results[f.next - 1];
      stack.pop_back();
      if (stack.empty()) return root;
      Frame& caller = stack.back();
      caller.results[caller.next++] = root;
      continue;
    }
    const Step& s = f.program[f.next];
    const Node& n = tree[f.node];
    const int link = operand(f.node, s.side == Side::U ? n.left : n.right);
    int made = -1;
    switch (s.op) {
      case Op::Derive:
        if (link >= 0) {
          stack.push_back(frame_for(tree, link, var));
          continue;
        }
        break;  // an absent operand has no derivative to link
      case Op::Copy:
        made = copy_with(tree, link, out, copy_stack);
        break;
      case Op::Constant:
        made = append(out, code(Kind::Constant), -1, -1, s.value);
        break;
      case Op::ExponentMinusOne:
        made = append(out, code(Kind::Constant), -1, -1, tree[n.right].value - 1);
        break;
      case Op::Make:
        made = append(out, s.type, s.a >= 0 ? f.results[s.a] : -1, s.b >= 0 ? f.results[s.b] : -1,
                      0.0);
        break;
      case Op::SameCode:
        made = append(out, n.type, -1, -1, 0.0);
        break;
    }
    f.results[f.next++] = made;
  }
}

int Copie_de_Arbre(std::vector<Node> tree, int i) {
  return copy_subtree(tree, i, arbre_derive);
}

int Derive_de_Arbre(std::vector<Node> tree, int i, std::string var) {
  return derive_subtree(tree, i, var, arbre_derive);
}

expression expression::derive(std::string var) {
  expression result;
  arbre_derive.clear();
  derive_subtree(tree, static_cast<int>(tree.size()) - 1, var, arbre_derive);
  result.tree = arbre_derive;
  // Simplify rebuilds the text from the simplified tree; variables stays empty.
  result.Simplify();
  return result;
}
