/*
 * Builds random symbolic trees in four flavours and evaluates a tree numerically at a point. A
 * Builder appends nodes so that each node's number is its index, and expr chooses between a leaf
 * and an inner node shaped by the flavour, recursing with one less depth. Identities favours the
 * operands that simplification rules match, Differentiable varies exponents, Total keeps every
 * function inside its domain, and Printable covers every kind with constants of all magnitudes.
 * value_of and point_value call each other recursively, and point_value turns every non-finite
 * result into NaN. kinds_under lists a subtree's node types.
 */
#include "tests/support/random_tree_symbolic.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "expression/node_kinds.h"

namespace {

// It keeps references to the generator and the variable list, so both must outlive the Builder.
class Builder {
 public:
  Builder(std::mt19937& rng, TreeFlavour flavour, const std::vector<std::string>& vars)
      : rng_(rng), flavour_(flavour), vars_(vars) {}

  int node(char type, int left = -1, int right = -1) {
    Node n;
    n.type = type;
    n.left = left;
    n.right = right;
    n.number = static_cast<int>(tree.size());
    tree.push_back(n);
    return n.number;
  }

  int constant(double value) {
    const int at = node(code(Kind::Constant));
    tree[at].value = value;
    return at;
  }

  // The type argument lets the same code build partial nodes, which carry a variable name too.
  int variable(const std::string& name, char type = code(Kind::Variable)) {
    const int at = node(type);
    tree[at].symbol = name;
    std::strncpy(tree[at].name, name.c_str(), sizeof tree[at].name - 1);
    return at;
  }

  int leaf() {
    if (flavour_ == TreeFlavour::Printable) return printable_leaf();
    // For Identities, draws 0 to 2 give 0 or 1, 3 gives -0.0, 4 a partial, 5 a small constant and
    // 6 to 9 a variable. Other flavours give a small constant on 0 to 2 and a variable otherwise.
    const int pick = draw(10);
    if (flavour_ == TreeFlavour::Identities) {
      if (pick < 3) return constant(draw(2));  // 0 or 1, the rules' operands
      if (pick == 3) return constant(-0.0);
      if (pick == 4) return variable(any_var(), code(Kind::Partial));
      if (pick == 5) return constant(small_constant());
    } else if (pick < 3) {
      return constant(small_constant());
    }
    return variable(any_var());
  }

  int expr(int depth) {
    // Depth zero or one draw in six ends the branch in a leaf.
    if (depth == 0 || draw(6) == 0) return leaf();
    switch (flavour_) {
      case TreeFlavour::Identities:
        return identities(depth);
      case TreeFlavour::Differentiable:
        return differentiable(depth);
      case TreeFlavour::Total:
        return total(depth);
      case TreeFlavour::Printable:
        return printable(depth);
    }
    // Reached only if flavour_ holds a value outside the four listed.
    return leaf();
  }

  std::vector<Node> tree;

 private:
  int draw(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  const std::string& any_var() { return vars_[draw(static_cast<int>(vars_.size()))]; }
  double small_constant() {
    static constexpr double kValues[] = {0.5, 1.5, 2, 3, 0.25, 1.25};
    return kValues[draw(6)];
  }

  // Non-negative, finite, of every magnitude and number of digits.
  double any_constant() {
    switch (draw(5)) {
      case 0:
        return draw(10);
      case 1:
        return std::uniform_real_distribution<double>(0.0, 10.0)(rng_);
      case 2:
        // A mantissa in [0.5, 1) times a power of two from 2^-60 to 2^59.
        return std::ldexp(std::uniform_real_distribution<double>(0.5, 1.0)(rng_), draw(120) - 60);
      case 3:
        // An exact power of ten from 1e-12 to 1e12.
        return std::pow(10.0, draw(25) - 12);
      default:
        return draw(2000000);
    }
  }

  int printable_leaf() {
    if (!vars_.empty() && draw(2) == 0) return variable(any_var());
    return constant(any_constant());
  }

  // Every operator and function kind, and negation.
  int printable(int depth) {
    static constexpr char kKinds[] = "+-*/PNSCTAELR2hi";
    // sizeof minus one leaves out the string's terminator, so each of the 16 kinds is equally
    // likely.
    const char type = kKinds[draw(sizeof kKinds - 1)];
    const int l = expr(depth - 1);
    if (std::strchr("+-*/P", type) != nullptr) return node(type, l, expr(depth - 1));
    return node(type, l);
  }

  static constexpr char kUnary[] = {'N', 'S', 'C', 'T', 'A', 'E', 'L', 'R', '2', 'h', 'i'};
  static constexpr char kBinary[] = {'+', '-', '*', '/', 'P'};

  int identities(int depth) {
    // Seven draws in twelve give a kind with rules, and '*' appears twice in kRuled, so products
    // come twice as often as the others.
    const int pick = draw(12);
    if (pick < 7) {
      static constexpr char kRuled[] = {'*', '*', '+', '-', 'P', '/', 'N'};
      const char type = kRuled[pick];
      const int l = expr(depth - 1);
      if (type == 'N') return node(type, l);
      // Half of the powers get exponent 1, the operand of the power rule.
      return node(type, l, type == 'P' && draw(2) == 0 ? constant(1) : expr(depth - 1));
    }
    // kUnary has no terminator, so sizeof counts exactly its 11 kinds.
    const char type = kUnary[draw(sizeof kUnary)];
    return node(type, expr(depth - 1));
  }

  int differentiable(int depth) {
    if (draw(2) == 0) return node(kUnary[draw(sizeof kUnary)], expr(depth - 1));
    const char type = kBinary[draw(sizeof kBinary)];
    const int l = expr(depth - 1);
    if (type != 'P') return node(type, l, expr(depth - 1));
    switch (draw(4)) {
      case 0:
        // An integer exponent from -2 to 3.
        return node(type, l, constant(draw(6) - 2));  // integer, also 0 and negative
      case 1:
        return node(type, l, constant(small_constant()));
      case 2:
        // A negated 1 or 2 as the exponent, the same tree that text like u^-2 parses to.
        return node(type, l, node('N', constant(1 + draw(2))));  // as "u^-2" parses
      default:
        return node(type, l, expr(depth - 1));
    }
  }

  // 1 + sqr(u): at least 1 everywhere.
  int positive(int depth) {
    const int one = constant(1);
    const int square = node('2', expr(depth - 1));
    return node('+', one, square);
  }

  int total(int depth) {
    static constexpr char kKinds[] = {'+', '-', '*', '/', 'P', 'N', 'S', 'C',
                                      'T', 'A', 'E', 'L', 'R', '2', 'h', 'i'};
    // Each kind is drawn one time in sixteen, and the cases below guard every kind that could
    // leave its domain.
    const char type = kKinds[draw(sizeof kKinds)];
    switch (type) {
      case '/': {
        const int l = expr(depth - 1);
        // The divisor is 1+sqr(u), which is at least 1, so it is never zero.
        return node(type, l, positive(depth));
      }
      case 'P': {
        const int l = expr(depth - 1);
        // Only exponents 1 to 4, so a negative base still gives a real result.
        return node(type, l, constant(1 + draw(4)));
      }
      case 'L':
      case 'R':
        // Logarithm and square root receive 1+sqr(u), which is at least 1, so both are defined.
        return node(type, positive(depth));
      case 'T':
        // atan lies strictly between -pi/2 and pi/2, so tan never reaches a pole.
        return node(type, node('A', expr(depth - 1)));
      case '+':
      case '-':
      case '*': {
        const int l = expr(depth - 1);
        return node(type, l, expr(depth - 1));
      }
      default:
        return node(type, expr(depth - 1));
    }
  }

  std::mt19937& rng_;
  TreeFlavour flavour_;
  const std::vector<std::string>& vars_;
};

}  // namespace

std::vector<Node> random_symbolic_tree(std::mt19937& rng, int depth, TreeFlavour flavour,
                                       const std::vector<std::string>& vars) {
  Builder b(rng, flavour, vars);
  b.expr(depth);
  // The root is the last node appended.
  return std::move(b.tree);
}

namespace {

double value_of(const std::vector<Node>& tree, int i, const std::map<std::string, double>& at) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // An absent child (index -1) or any other out-of-range index gives NaN.
  if (i < 0 || i >= static_cast<int>(tree.size())) return nan;
  const Node& n = tree[i];
  const auto kind = kind_of(n.type);
  if (!kind) return nan;
  // The children are evaluated through point_value only when the case needs them, so a non-finite
  // child reaches the parent as NaN.
  const auto l = [&] { return point_value(tree, n.left, at); };
  const auto r = [&] { return point_value(tree, n.right, at); };
  switch (*kind) {
    case Kind::Sum:
      return l() + r();
    case Kind::Difference:
      return l() - r();
    case Kind::Product:
      return l() * r();
    case Kind::Quotient:
      return l() / r();
    case Kind::Power:
      return std::pow(l(), r());
    case Kind::Negation:
      return -l();
    case Kind::Sine:
      return std::sin(l());
    case Kind::Cosine:
      return std::cos(l());
    case Kind::Tangent:
      return std::tan(l());
    case Kind::Arctangent:
      return std::atan(l());
    case Kind::Exponential:
      return std::exp(l());
    case Kind::Logarithm:
      return std::log(l());
    case Kind::SquareRoot:
      return std::sqrt(l());
    case Kind::Square: {
      const double u = l();
      return u * u;
    }
    case Kind::HypCosine:
      return std::cosh(l());
    case Kind::HypSine:
      return std::sinh(l());
    case Kind::Constant:
      return n.value;
    case Kind::Variable: {
      const auto it = at.find(n.symbol);
      // A variable missing from at counts as 0.
      return it == at.end() ? 0.0 : it->second;
    }
    case Kind::Partial:
      return nan;
  }
  return nan;
}

}  // namespace

double point_value(const std::vector<Node>& tree, int i, const std::map<std::string, double>& at) {
  const double v = value_of(tree, i, at);
  // Infinity and NaN both become NaN, so exp(1000) overflowing gives NaN and callers test for one
  // outcome only.
  return std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

// A depth-first walk with a stack that records each node and then pushes left before right, so the
// right subtree comes out first: +(x,sin(y)) gives "+SVV". An invalid i gives an empty string.
std::string kinds_under(const std::vector<Node>& tree, int i) {
  std::string kinds;
  std::vector<int> stack;
  if (i >= 0 && i < static_cast<int>(tree.size())) stack.push_back(i);
  while (!stack.empty()) {
    const Node& n = tree[stack.back()];
    stack.pop_back();
    kinds += n.type;
    if (n.left >= 0) stack.push_back(n.left);
    if (n.right >= 0) stack.push_back(n.right);
  }
  return kinds;
}
