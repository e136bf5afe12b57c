/*
 * Proves that a formula tree is defined and finite over the unit cube of its variables, using
 * interval evaluation. box_definition_fault evaluates each record once over one box and reports
 * the first fault in index order: a bad link, a domain violation or a non-finite enclosure.
 * prove_defined_on_cube splits boxes depth-first, halving the widest side, until every piece
 * passes. It fails when a piece at the deepest level still has a fault, or when the evaluation
 * budget runs out.
 */
#include "otbounds/plane/box_definition.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "domain/detail/constant_enclosure.h"
#include "expression/node_kinds.h"

using namespace domain_detail;

namespace otbounds {

namespace {

bool finite(const interval& v) {
  return !v.isEmpty() && std::isfinite(v.inf()) && std::isfinite(v.sup());
}

bool holds_zero(const interval& v) {
  // An interval with a NaN end fails both comparisons and so counts as holding zero, which makes
  // division and negative powers refuse it.
  return !(v.inf() > 0.0) && !(v.sup() < 0.0);
}

bool linked(int node, int link) {
  // An operand must come strictly before its record. A link of -1, or a record linking to itself
  // or to a later one, is rejected, so every value read below has already been computed.
  return link >= 0 && link < node;
}

bool whole_exponent(const interval& e, int& n) {
  const double u = e.sup();
  constexpr double below = static_cast<double>(std::numeric_limits<int>::min()) - 1.0;
  constexpr double above = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
  // Only the upper end is used. The bounds INT_MIN-1 and INT_MAX+1 keep the truncating cast within
  // int, and NaN fails the test. For example, [2, 2] gives n = 2.
  if (!(u > below && u < above)) return false;
  n = static_cast<int>(u);
  return true;
}

std::string number(double v) {
  std::ostringstream s;
  // Six significant digits are enough for the piece bounds in messages.
  s.precision(6);
  s << v;
  return s.str();
}

interval variable(const std::string& name, const std::vector<std::string>& names,
                  const std::vector<interval>& box) {
  // Looks only at the first min(names, box) entries. A name not found gives a default interval.
  for (std::size_t k = 0; k < names.size() && k < box.size(); ++k) {
    if (names[k] == name) return box[k];
  }
  return interval();
}

}  // namespace

std::string box_definition_fault(const std::vector<Node>& tree,
                                 const std::vector<std::string>& names,
                                 const std::vector<interval>& box) {
  // Records come children first: one pass in index order sees every operand
  // before the record that uses it.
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
        // A denominator such as [-0.1, 0.5] is refused even if the true value never reaches 0 on
        // the box, and the later split into smaller pieces may then exclude 0.
        if (holds_zero(w)) return "a division by a number that may be 0";
        v = u / w;
        break;
      case Kind::Power: {
        int e = 0;
        if (!whole_exponent(w, e)) return "an exponent that is not a whole number";
        // For example, x^-1 over [0, 0.5] is rejected, but over [0.25, 0.5] it passes.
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
        v = tan(u);
        break;
      case Kind::Arctangent:
        v = atan(u);
        break;
      case Kind::Exponential:
        v = exp(u);
        break;
      case Kind::Logarithm:
        // Log needs a strictly positive lower end, while square root accepts 0: [0, 1] fails here
        // but passes below.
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
        v = variable(n.symbol, names, box);
        break;
      case Kind::Partial:
        return "a partial-derivative symbol";
    }
    // This check runs after every record, so an overflow inside the tree is caught where it first
    // appears, not only at the root.
    if (!finite(v)) return "a value that may be infinite or undefined (overflow)";
    value[static_cast<std::size_t>(i)] = v;
  }
  // An empty tree skips the loop, so it is caught only here.
  if (tree.empty()) return "an empty formula";
  return std::string();
}

// Why a passed cover proves the claim: each operation's argument enclosure over a
// piece holds the argument at every point of the piece, so an enclosure inside the
// operation's domain means the operation is defined at every point, and a finite
// enclosure bounds the value. The pieces cover the whole cube.
std::string prove_defined_on_cube(const std::vector<Node>& tree,
                                  const std::vector<std::string>& names, int depth_per_side,
                                  long max_boxes) {
  struct piece {
    std::vector<interval> box;
    int depth;
  };
  // Each split halves one side, and ties go to the lowest index, so sides are halved in turn. With
  // depth_per_side 10 and two variables, the deepest pieces are 20 splits down, each side 1/1024
  // wide.
  const int deepest = depth_per_side * static_cast<int>(names.size());
  std::vector<piece> pending{{std::vector<interval>(names.size(), interval(0.0, 1.0)), 0}};
  long boxes = 0;
  while (!pending.empty()) {
    const piece p = pending.back();
    pending.pop_back();
    // Passing pieces count against the budget too, and the check comes before evaluation: a
    // max_boxes of 0 fails even for a constant formula.
    if (boxes++ >= max_boxes) return "too large to be checked within the budget of evaluations";
    const std::string fault = box_definition_fault(tree, names, p.box);
    if (fault.empty()) continue;
    if (p.depth >= deepest) {
      std::string where;
      for (std::size_t k = 0; k < names.size(); ++k) {
        where += (k == 0 ? "" : ", ") + names[k] + " in [" + number(p.box[k].inf()) + ", " +
                 number(p.box[k].sup()) + "]";
      }
      return fault + " for " + where;
    }
    std::size_t widest = 0;
    for (std::size_t k = 1; k < p.box.size(); ++k) {
      if (p.box[k].width() > p.box[widest].width()) widest = k;
    }
    const interval side = p.box[widest];
    // Computed as inf plus half the width rather than (inf + sup) / 2.
    const double m = side.inf() + (side.sup() - side.inf()) / 2;
    piece low = p, high = p;
    low.box[widest] = interval(side.inf(), m);
    high.box[widest] = interval(m, side.sup());
    low.depth = high.depth = p.depth + 1;
    // The lower half is examined first, so the message names the lowest failing
    // piece.
    pending.push_back(high);
    pending.push_back(low);
  }
  return std::string();
}

}  // namespace otbounds
