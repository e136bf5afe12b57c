#include "otbounds/proofs/definition_check.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "domain/constant_enclosure.h"
#include "expression/node_kinds.h"

namespace {

bool finite(const interval& v) {
  return !v.isEmpty() && std::isfinite(v.inf()) && std::isfinite(v.sup());
}

bool holds_zero(const interval& v) {
  return !(v.inf() > 0.0) && !(v.sup() < 0.0);
}

// An operand link that may be followed: present and below its node.
bool linked(int node, int link) {
  return link >= 0 && link < node;
}

// The exponent of a power node as natural evaluation reads it.
bool whole_exponent(const interval& e, int& n) {
  const double u = e.sup();
  constexpr double below = static_cast<double>(std::numeric_limits<int>::min()) - 1.0;
  constexpr double above = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
  if (!(u > below && u < above)) return false;
  n = static_cast<int>(u);
  return true;
}

std::string number(double v) {
  std::ostringstream s;
  s.precision(6);
  s << v;
  return s.str();
}

}  // namespace

std::string definition_fault(const std::vector<Node>& tree, const interval& bx,
                             const interval& by) {
  // Records come children first, so one pass in index order sees every operand
  // before the node that uses it.
  std::vector<interval> value(tree.size());
  for (int i = 0; i < static_cast<int>(tree.size()); ++i) {
    const Node& n = tree[static_cast<std::size_t>(i)];
    const auto kind = kind_of(n.type);
    if (!kind) return "a record of unknown kind";
    const auto info = kind_info(n.type);
    if (info->arity >= 1 && !linked(i, n.left)) return "a missing operand";
    if (info->arity == 2 && !linked(i, n.right)) return "a missing operand";
    const interval u = info->arity >= 1 ? value[static_cast<std::size_t>(n.left)] : interval();
    const interval w = info->arity == 2 ? value[static_cast<std::size_t>(n.right)] : interval();
    interval v;
    switch (*kind) {
      case Kind::Sum:
        v = u + w;
        break;
      case Kind::Difference:
        v = u - w;
        break;
      case Kind::Product:
        v = u * w;
        break;
      case Kind::Quotient:
        if (holds_zero(w)) return "a division by a number that may be 0";
        v = u / w;
        break;
      case Kind::Power: {
        int e = 0;
        if (!whole_exponent(w, e)) return "an exponent that is not a whole number";
        if (e < 0 && holds_zero(u)) return "a negative power of a number that may be 0";
        v = power(u, e);
        break;
      }
      case Kind::Negation:
        v = interval() - u;
        break;
      case Kind::Sine:
        v = sin(u);
        break;
      case Kind::Cosine:
        v = cos(u);
        break;
      case Kind::Tangent:
        v = tan(u);  // unbounded when the argument may reach a pole
        break;
      case Kind::Arctangent:
        v = atan(u);
        break;
      case Kind::Exponential:
        v = exp(u);
        break;
      case Kind::Logarithm:
        if (!(u.inf() > 0.0)) return "a logarithm of a number that may be <= 0";
        v = log(u);
        break;
      case Kind::SquareRoot:
        if (!(u.inf() >= 0.0)) return "a square root of a number that may be negative";
        v = sqrt(u);
        break;
      case Kind::Square:
        v = power(u, 2);
        break;
      case Kind::HypCosine:
        v = cosh(u);
        break;
      case Kind::HypSine:
        v = sinh(u);
        break;
      case Kind::Constant:
        v = constant_enclosure(n);
        break;
      case Kind::Variable:
        v = n.symbol == "x" ? bx : n.symbol == "y" ? by : interval();
        break;
      case Kind::Partial:
        return "a partial-derivative symbol";
    }
    if (!finite(v)) return "a value that may be infinite or undefined (overflow)";
    value[static_cast<std::size_t>(i)] = v;
  }
  if (tree.empty()) return "an empty formula";
  return std::string();
}

// Why a passed cover proves the claim: every operation's argument enclosure over a
// piece contains the argument's values at every point of the piece, so an argument
// enclosure inside the operation's domain means the operation is defined at every
// point, and a finite enclosure bounds the value. The pieces cover the whole box.
std::string prove_defined(const std::vector<Node>& tree, definition_region region,
                          int depth_per_side, long max_boxes) {
  struct piece {
    interval x, y;
    int depth;  // bisections so far
  };
  const bool square = region == definition_region::square;
  const int deepest = square ? 2 * depth_per_side : depth_per_side;
  std::vector<piece> pending{{interval(0.0, 1.0), interval(0.0, 1.0), 0}};
  long boxes = 0;
  while (!pending.empty()) {
    const piece p = pending.back();
    pending.pop_back();
    if (boxes++ >= max_boxes) {
      return "too large to be checked within the budget of evaluations";
    }
    const std::string fault = definition_fault(tree, p.x, p.y);
    if (fault.empty()) continue;
    if (p.depth >= deepest) {
      std::string where;
      if (region != definition_region::y_side) {
        where = "x in [" + number(p.x.inf()) + ", " + number(p.x.sup()) + "]";
      }
      if (region != definition_region::x_side) {
        where += (where.empty() ? "" : ", ") + std::string("y in [") + number(p.y.inf()) + ", " +
                 number(p.y.sup()) + "]";
      }
      return fault + " for " + where;
    }
    // A one-variable formula is cut along its own variable: cutting the other
    // side would leave its variable's enclosure as wide as before.
    const bool split_x =
        region == definition_region::x_side || (square && p.x.width() >= p.y.width());
    const interval& side = split_x ? p.x : p.y;
    const double m = side.inf() + (side.sup() - side.inf()) / 2;
    const interval low(side.inf(), m), high(m, side.sup());
    // The upper half is pushed first so that the lower one is examined first and
    // the message names the lowest failing piece.
    pending.push_back(split_x ? piece{high, p.y, p.depth + 1} : piece{p.x, high, p.depth + 1});
    pending.push_back(split_x ? piece{low, p.y, p.depth + 1} : piece{p.x, low, p.depth + 1});
  }
  return std::string();
}
