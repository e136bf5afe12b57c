#include "otbounds/proofs/definition_check.h"

#include <optional>
#include <sstream>

#include "domain/detail/eval_rules.h"
#include "domain/detail/integer_exponent.h"
#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "expression/node_kinds.h"
#include "otbounds/proofs/bounded.h"

using namespace domain_detail;
using namespace expression_detail;

namespace otbounds {

namespace {

bool holds_zero(const interval& v) {
  return !(v.inf() > 0.0) && !(v.sup() < 0.0);
}

// Why an operation may be undefined for operands in u (left) and w (right): the
// empty string when it is defined for all of them. The exponent is read as
// evaluation reads it (domain/integer_exponent.h). certain is set when the
// operands lie wholly outside the operation's domain: it is then undefined at
// every point, not merely unproved.
std::string operation_fault(Kind kind, const interval& u, const interval& w, bool& certain) {
  certain = false;
  const auto surely = [&certain](const char* reason) {
    certain = true;
    return std::string(reason);
  };
  const auto zero = [](const interval& v) { return v.isPoint() && v.inf() == 0.0; };
  switch (kind) {
    case Kind::Quotient:
      if (zero(w)) return surely("a division by 0");
      return holds_zero(w) ? "a division by a number that may be 0" : "";
    case Kind::Power: {
      const std::optional<exponent_span> e = integer_exponents(w.inf(), w.sup());
      if (!e) return "an exponent that is not a whole number";
      if (e->last < 0 && zero(u)) return surely("a negative power of 0");
      return e->first < 0 && holds_zero(u) ? "a negative power of a number that may be 0" : "";
    }
    case Kind::Logarithm:
      if (u.sup() <= 0.0) return surely("a logarithm of a number <= 0");
      return u.inf() > 0.0 ? "" : "a logarithm of a number that may be <= 0";
    case Kind::SquareRoot:
      if (u.sup() < 0.0) return surely("a square root of a negative number");
      return u.inf() >= 0.0 ? "" : "a square root of a number that may be negative";
    case Kind::Partial:
      return "a partial-derivative symbol";
    case Kind::Sum:
    case Kind::Difference:
    case Kind::Product:
    case Kind::Negation:
    case Kind::Sine:
    case Kind::Cosine:
    case Kind::Tangent:  // unbounded when the argument may reach a pole: caught as infinite
    case Kind::Arctangent:
    case Kind::Exponential:
    case Kind::Square:
    case Kind::HypCosine:
    case Kind::HypSine:
    case Kind::Constant:
    case Kind::Variable:
      return "";
  }
  return "";
}

std::string number(double v) {
  std::ostringstream s;
  s.precision(6);
  s << v;
  return s.str();
}

}  // namespace

std::string definition_fault(const std::vector<Node>& tree, const interval& bx, const interval& by,
                             bool* certain, interval* enclosure) {
  if (certain != nullptr) *certain = false;
  domain box;
  box.intervals["x"] = bx;
  box.intervals["y"] = by;
  // Records come children first, so one pass in index order sees every operand
  // before the node that uses it; each value is the one evaluation gives
  // (domain/eval_rules.h), taken once the operation is known to be defined.
  std::vector<interval> value(tree.size());
  for (int i = 0; i < static_cast<int>(tree.size()); ++i) {
    const Node& n = tree[static_cast<std::size_t>(i)];
    const auto kind = kind_of(n.type);
    if (!kind) return "a record of unknown kind";
    const auto info = kind_info(n.type);
    const int left = operand(tree, i, n.left);
    const int right = operand(tree, i, n.right);
    if (info->arity >= 1 && left < 0) return "a missing operand";
    if (info->arity == 2 && right < 0) return "a missing operand";
    const interval u = info->arity >= 1 ? value[static_cast<std::size_t>(left)] : interval();
    const interval w = info->arity == 2 ? value[static_cast<std::size_t>(right)] : interval();
    bool surely = false;
    const std::string fault = operation_fault(*kind, u, w, surely);
    if (!fault.empty()) {
      if (certain != nullptr) *certain = surely;
      return fault;
    }
    const interval v = apply_rule(*kind, n, box, u, w);
    if (!bounded(v)) return "a value that may be infinite or undefined (overflow)";
    value[static_cast<std::size_t>(i)] = v;
  }
  if (tree.empty()) return "an empty formula";
  if (enclosure != nullptr) *enclosure = value.back();
  return std::string();
}

// Why a passed cover proves the claim: every operation's argument enclosure over a
// piece contains the argument's values at every point of the piece, so an argument
// enclosure inside the operation's domain means the operation is defined at every
// point, and a finite enclosure bounds the value. The pieces cover the whole box.
std::string prove_defined(const std::vector<Node>& tree, definition_region region,
                          int depth_per_side, long max_boxes, bool* undefined, interval* range) {
  if (undefined != nullptr) *undefined = false;
  bool first = true;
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
    bool certain = false;
    interval value;
    const std::string fault = definition_fault(tree, p.x, p.y, &certain, &value);
    if (fault.empty()) {
      if (range != nullptr) *range = first ? value : range->hull(value);
      first = false;
      continue;
    }
    if (certain && undefined != nullptr) *undefined = true;
    if (certain || p.depth >= deepest) {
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

}  // namespace otbounds
