#include "otbounds/proofs/power_of_absolute.h"

#include <cmath>

#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "expression/node_kinds.h"
#include "interval/interval.h"
#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/smoothness.h"

using namespace domain_detail;

namespace otbounds {

namespace {

const Node& node(const std::vector<Node>& tree, int i) {
  return tree[static_cast<std::size_t>(i)];
}

// Whether the subtree at i holds a variable (or a partial-derivative symbol).
bool has_variable(const std::vector<Node>& tree, int i) {
  if (i < 0) return false;
  const Node& n = node(tree, i);
  if (n.type == code(Kind::Variable) || n.type == code(Kind::Partial)) return true;
  return has_variable(tree, n.left) || has_variable(tree, n.right);
}

// The value of a subtree without variables, enclosed, when that subtree is
// defined (every operation C^infinity at its operands' values): else none.
std::optional<interval> constant_value(const std::vector<Node>& tree, int i) {
  if (i < 0 || has_variable(tree, i)) return std::nullopt;
  // Children precede parents, so the nodes up to i hold i's subtree with i last.
  const std::vector<Node> prefix(tree.begin(), tree.begin() + i + 1);
  const domain none;
  if (!smooth_on(prefix, none)) return std::nullopt;
  const interval v = eval_subtree(tree, i, none);
  if (!bounded(v)) return std::nullopt;
  return v;
}

// u(t) = alpha t + beta with real alpha, beta: t, defined constants, and sums,
// differences, negations, products by and quotients by nonzero constants of them.
bool affine(const std::vector<Node>& tree, int i) {
  const Node& n = node(tree, i);
  if (n.type == code(Kind::Variable)) return true;
  if (constant_value(tree, i)) return true;
  if (n.type == code(Kind::Sum) || n.type == code(Kind::Difference)) {
    return affine(tree, n.left) && affine(tree, n.right);
  }
  if (n.type == code(Kind::Negation)) return affine(tree, n.left);
  if (n.type == code(Kind::Product)) {
    return (constant_value(tree, n.left) && affine(tree, n.right)) ||
           (constant_value(tree, n.right) && affine(tree, n.left));
  }
  if (n.type == code(Kind::Quotient)) {
    const auto d = constant_value(tree, n.right);
    return d && (d->inf() > 0.0 || d->sup() < 0.0) && affine(tree, n.left);
  }
  return false;
}

// u without its leading negations: |-u| = |u|, and -u is affine when u is.
int unsigned_part(const std::vector<Node>& tree, int i) {
  while (node(tree, i).type == code(Kind::Negation)) i = node(tree, i).left;
  return i;
}

// Equal subtrees: the same kinds, names and constants in the same places.
bool same(const std::vector<Node>& tree, int i, int j) {
  if (i < 0 || j < 0) return i == j;
  const Node& a = node(tree, i);
  const Node& b = node(tree, j);
  if (a.type != b.type || a.symbol != b.symbol) return false;
  if (a.type == code(Kind::Constant) && !(a.value == b.value && a.rounding == b.rounding))
    return false;
  return same(tree, a.left, b.left) && same(tree, a.right, b.right);
}

// A reading times (or over) the defined constant at node k of known sign.
std::optional<power_of_absolute> scaled(const std::vector<Node>& tree,
                                        std::optional<power_of_absolute> r, int k, bool divisor) {
  const auto v = constant_value(tree, k);
  if (!r || !v) return std::nullopt;
  if (v->inf() > 0.0 || (!divisor && v->inf() >= 0.0)) return r;
  if (v->sup() < 0.0 || (!divisor && v->sup() <= 0.0)) {
    r->sign = -r->sign;
    return r;
  }
  return std::nullopt;
}

// Operations between the root of a reading and its |u|, at most: a power of |u|
// is a few operations deep, while a long chain of products (a text of 100 KB
// holds 50 000 factors) would recurse once per factor and overflow the stack.
constexpr int kDeepestReading = 64;

std::optional<power_of_absolute> read_within(const std::vector<Node>& tree, int i, int depth);

// The rule of node i's kind.
std::optional<power_of_absolute> reading_of(const std::vector<Node>& tree, int i, int depth) {
  const Node& n = node(tree, i);
  const auto kind = kind_of(n.type);
  if (!kind) return std::nullopt;
  switch (*kind) {
    case Kind::SquareRoot: {
      if (node(tree, n.left).type == code(Kind::Square) && affine(tree, node(tree, n.left).left)) {
        return power_of_absolute{1, 1.0, node(tree, n.left).left};
      }
      const auto inner = read_within(tree, n.left, depth + 1);
      if (!inner || inner->sign < 0) return std::nullopt;
      return power_of_absolute{1, inner->power / 2, inner->operand};
    }
    case Kind::Square: {
      if (affine(tree, n.left)) return power_of_absolute{1, 2.0, n.left};
      const auto inner = read_within(tree, n.left, depth + 1);
      if (!inner) return std::nullopt;
      return power_of_absolute{1, 2 * inner->power, inner->operand};
    }
    case Kind::Power: {
      const auto e = constant_value(tree, n.right);
      if (!e || !e->isPoint() || e->inf() < 1.0 || e->inf() != std::trunc(e->inf()) ||
          e->inf() > 64.0) {
        return std::nullopt;
      }
      const double k = e->inf();
      const bool even = std::fmod(k, 2.0) == 0.0;
      if (even && affine(tree, n.left)) return power_of_absolute{1, k, n.left};
      const auto inner = read_within(tree, n.left, depth + 1);
      if (!inner) return std::nullopt;
      return power_of_absolute{even ? 1 : inner->sign, k * inner->power, inner->operand};
    }
    case Kind::Negation: {
      auto inner = read_within(tree, n.left, depth + 1);
      if (inner) inner->sign = -inner->sign;
      return inner;
    }
    case Kind::Product: {
      const auto a = read_within(tree, n.left, depth + 1);
      const auto b = read_within(tree, n.right, depth + 1);
      if (a && b) {
        if (!same(tree, unsigned_part(tree, a->operand), unsigned_part(tree, b->operand)))
          return std::nullopt;
        return power_of_absolute{a->sign * b->sign, a->power + b->power, a->operand};
      }
      if (a) return scaled(tree, a, n.right, false);
      if (b) return scaled(tree, b, n.left, false);
      return std::nullopt;
    }
    case Kind::Quotient:
      return scaled(tree, read_within(tree, n.left, depth + 1), n.right, true);
    case Kind::Sum:
    case Kind::Difference:
    case Kind::Sine:
    case Kind::Cosine:
    case Kind::Tangent:
    case Kind::Arctangent:
    case Kind::Exponential:
    case Kind::Logarithm:
    case Kind::HypCosine:
    case Kind::HypSine:
    case Kind::Constant:
    case Kind::Variable:
    case Kind::Partial:
      return std::nullopt;
  }
  return std::nullopt;
}

// The reading of node i, depth operations below the root of the reading.
std::optional<power_of_absolute> read_within(const std::vector<Node>& tree, int i, int depth) {
  if (depth > kDeepestReading) return std::nullopt;
  const auto r = reading_of(tree, i, depth);
  if (!r) return r;
  const double scaled_power = std::ldexp(r->power, 20);
  if (!(r->power >= 0.0 && r->power < 0x1p20 && scaled_power == std::trunc(scaled_power))) {
    return std::nullopt;
  }
  return r;
}

}  // namespace

std::optional<power_of_absolute> read_power_of_absolute(const std::vector<Node>& tree, int i) {
  return read_within(tree, i, 0);
}

}  // namespace otbounds
