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
#include "expression/detail/derive.h"

#include <algorithm>
#include <array>
#include <span>

#include "expression/detail/globals.h"
#include "expression/detail/tree.h"
#include "expression/expression.h"

using namespace expression_detail;

namespace {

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

// Appends each record when the walk leaves it, linked to its operands' copies
// (-1 for an absent operand), so the copy comes out in post-order.
class Copier : public TreeVisitor {
 public:
  Copier(const std::vector<Node>& tree, std::vector<Node>& out) : tree_(tree), out_(out) {}

  void absent(int /*i*/, Side /*side*/) { copies_.push_back(-1); }

  void leave(int i) {
    const Node& n = tree_[i];
    const int arity = arity_of(n.type);
    int right = -1;
    int left = -1;
    if (arity == 2) {
      right = copies_.back();
      copies_.pop_back();
    }
    if (arity >= 1) {
      left = copies_.back();
      copies_.pop_back();
    }
    const int at = append(out_, n.type, left, right, n.value);
    if (arity == 0) {
      out_[at].rounding = n.rounding;
      out_[at].symbol = n.symbol;
      std::copy(std::begin(n.name), std::end(n.name), std::begin(out_[at].name));
    }
    copies_.push_back(at);
  }

  // The copy's root position, or -1 when nothing was copied.
  int result() const { return copies_.empty() ? -1 : copies_.back(); }

  void reset() { copies_.clear(); }

 private:
  const std::vector<Node>& tree_;
  std::vector<Node>& out_;
  std::vector<int> copies_;  // copies of the operands walked so far, in order
};

// Stops at the first V record named var.
class VariableFinder : public TreeVisitor {
 public:
  VariableFinder(const std::vector<Node>& tree, const std::string& var) : tree_(tree), var_(var) {}

  void enter(int i) {
    const Node& n = tree_[i];
    if (n.type == code(Kind::Variable) && n.symbol == var_) found_ = true;
  }
  bool done() const { return found_; }

 private:
  const std::vector<Node>& tree_;
  const std::string& var_;
  bool found_ = false;
};

// True when a variable node named var lies under i (exponents included).
bool contains_variable(const std::vector<Node>& tree, int i, const std::string& var) {
  VariableFinder finder(tree, var);
  TreeWalk().run(tree, i, finder);
  return finder.done();
}

enum class Op : char { Derive, Copy, Constant, ExponentMinusOne, Make, SameCode };
enum class Operand : char { U, V };

struct Step {
  Op op;
  Operand side;  // Derive, Copy: which operand
  char type;     // Make: the kind of the node built
  double value;  // Constant
  int a;         // Make: step whose result becomes left, or -1
  int b;         // Make: step whose result becomes right, or -1
};

constexpr Step D(Operand s) {
  return {Op::Derive, s, 0, 0.0, -1, -1};
}
constexpr Step C(Operand s) {
  return {Op::Copy, s, 0, 0.0, -1, -1};
}
constexpr Step K(double c) {
  return {Op::Constant, Operand::U, 0, c, -1, -1};
}
constexpr Step KExponentMinusOne() {
  return {Op::ExponentMinusOne, Operand::U, 0, 0.0, -1, -1};
}
constexpr Step M(Kind k, int a, int b = -1) {
  return {Op::Make, Operand::U, code(k), 0.0, a, b};
}
constexpr Step SameCodeLeaf() {
  return {Op::SameCode, Operand::U, 0, 0.0, -1, -1};
}

constexpr Operand U = Operand::U;
constexpr Operand V = Operand::V;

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
      const int exponent = operand(tree, i, Side::Right);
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

// Runs the rule programs along one walk of the source tree: entering a record
// starts its program, which runs up to its first D step; the walk then derives
// exactly the operands the D steps name, in their order (a program never derives
// the right operand before the left one), and each finished operand resumes its
// parent's program. C steps copy with a walk of their own.
class Deriver : public TreeVisitor {
 public:
  Deriver(const std::vector<Node>& tree, const std::string& var, std::vector<Node>& out)
      : tree_(tree), var_(var), out_(out), copier_(tree, out) {}

  void enter(int i) {
    stack_.push_back(Frame{rule_for(tree_, i, var_), i, 0, {}});
    resume();
  }

  bool follows(int /*i*/, Side side) const {
    const Frame& f = stack_.back();
    const Operand wanted = side == Side::Left ? Operand::U : Operand::V;
    return f.next < f.program.size() && f.program[f.next].op == Op::Derive &&
           f.program[f.next].side == wanted;
  }

  // An absent operand has no derivative to link.
  void absent(int /*i*/, Side /*side*/) { finish_step(-1); }

  void leave(int /*i*/) {
    const Frame& f = stack_.back();
    const int root = f.results[f.next - 1];
    stack_.pop_back();
    if (stack_.empty()) {
      result_ = root;
    } else {
      finish_step(root);
    }
  }

  int result() const { return result_; }

 private:
  void finish_step(int made) {
    Frame& f = stack_.back();
    f.results[f.next++] = made;
    resume();
  }

  // Runs the top program's steps up to its next D step or its end.
  void resume() {
    Frame& f = stack_.back();
    const Node& n = tree_[f.node];
    while (f.next < f.program.size()) {
      const Step& s = f.program[f.next];
      int made = -1;
      switch (s.op) {
        case Op::Derive:
          return;
        case Op::Copy:
          made = copy(operand(tree_, f.node, s.side == Operand::U ? Side::Left : Side::Right));
          break;
        case Op::Constant:
          made = append(out_, code(Kind::Constant), -1, -1, s.value);
          break;
        case Op::ExponentMinusOne:
          // A whole exponent less one is exact; the rule means nothing for other
          // exponents (a^b takes a whole exponent), so none is enclosed here.
          made = append(out_, code(Kind::Constant), -1, -1, tree_[n.right].value - 1);
          break;
        case Op::Make:
          made = append(out_, s.type, s.a >= 0 ? f.results[s.a] : -1,
                        s.b >= 0 ? f.results[s.b] : -1, 0.0);
          break;
        case Op::SameCode:
          made = append(out_, n.type, -1, -1, 0.0);
          break;
      }
      f.results[f.next++] = made;
    }
  }

  int copy(int i) {
    copier_.reset();
    copy_walk_.run(tree_, i, copier_);
    return copier_.result();
  }

  const std::vector<Node>& tree_;
  const std::string& var_;
  std::vector<Node>& out_;
  Copier copier_;
  TreeWalk copy_walk_;
  std::vector<Frame> stack_;
  int result_ = -1;
};

}  // namespace

int expression_detail::copy_subtree(const std::vector<Node>& tree, int i, std::vector<Node>& out) {
  Copier copier(tree, out);
  TreeWalk().run(tree, i, copier);
  return copier.result();
}

int expression_detail::derive_subtree(const std::vector<Node>& tree, int i, const std::string& var,
                                      std::vector<Node>& out) {
  Deriver deriver(tree, var, out);
  TreeWalk().run(tree, i, deriver);
  return deriver.result();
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
  derive_subtree(tree, root_of(tree), var, arbre_derive);
  result.tree = arbre_derive;
  // Simplify rebuilds the text from the simplified tree; variables stays empty.
  result.Simplify();
  return result;
}
