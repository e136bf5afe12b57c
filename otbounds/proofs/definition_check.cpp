#include "otbounds/proofs/definition_check.h"

#include <optional>
#include <sstream>

#include "domain/detail/eval_rules.h"
#include "domain/detail/integer_exponent.h"
#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "expression/node_kinds.h"
#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/general_number.h"

using namespace domain_detail;
using namespace expression_detail;

namespace otbounds {

namespace {

bool holds_zero(const interval& v) {
  return !(v.inf() > 0.0) && !(v.sup() < 0.0);
}

// Why an operation may be undefined for operands in u (left) and w (right):
// possible is empty when it is defined for all of them; certain is set, and says
// so, when the operands lie wholly outside the operation's domain: it is then
// undefined at every point, not merely unproved. The exponent is read as
// evaluation reads it (domain/integer_exponent.h).
struct operation_fault {
  const char* possible = "";
  const char* certain = nullptr;
};

operation_fault fault_of(Kind kind, const interval& u, const interval& w) {
  const auto zero = [](const interval& v) { return v.isPoint() && v.inf() == 0.0; };
  switch (kind) {
    case Kind::Quotient:
      if (!holds_zero(w)) return {};
      return {"a division by a number that may be 0", zero(w) ? "a division by 0" : nullptr};
    case Kind::Power: {
      const std::optional<exponent_span> e = integer_exponents(w.inf(), w.sup());
      if (!e) return {"an exponent that is not a whole number"};
      if (!(e->first < 0 && holds_zero(u))) return {};
      return {"a negative power of a number that may be 0",
              e->last < 0 && zero(u) ? "a negative power of 0" : nullptr};
    }
    case Kind::Logarithm:
      if (u.inf() > 0.0) return {};
      return {"a logarithm of a number that may be <= 0",
              u.sup() <= 0.0 ? "a logarithm of a number <= 0" : nullptr};
    case Kind::SquareRoot:
      if (u.inf() >= 0.0) return {};
      return {"a square root of a number that may be negative",
              u.sup() < 0.0 ? "a square root of a negative number" : nullptr};
    case Kind::Partial:
      return {"a partial-derivative symbol"};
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
      return {};
  }
  return {};
}

// definition_fault, with a certain fault told as such only when name_certain.
std::string box_fault(const std::vector<Node>& tree, const std::vector<std::string>& names,
                      const std::vector<interval>& box, bool name_certain, bool* certain,
                      interval* enclosure) {
  if (certain != nullptr) *certain = false;
  domain values;
  for (std::size_t k = 0; k < names.size() && k < box.size(); ++k) {
    values.intervals[names[k]] = box[k];
  }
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
    const operation_fault fault = fault_of(*kind, u, w);
    if (*fault.possible != '\0') {
      if (name_certain && fault.certain != nullptr) {
        if (certain != nullptr) *certain = true;
        return fault.certain;
      }
      return fault.possible;
    }
    const interval v = apply_rule(*kind, n, values, u, w);
    if (!bounded(v)) return "a value that may be infinite or undefined (overflow)";
    value[static_cast<std::size_t>(i)] = v;
  }
  if (tree.empty()) return "an empty formula";
  if (enclosure != nullptr) *enclosure = value.back();
  return std::string();
}

}  // namespace

std::string definition_fault(const std::vector<Node>& tree, const std::vector<std::string>& names,
                             const std::vector<interval>& box, bool* certain, interval* enclosure) {
  return box_fault(tree, names, box, true, certain, enclosure);
}

// Why a passed cover proves the claim: every operation's argument enclosure over a
// piece contains the argument's values at every point of the piece, so an argument
// enclosure inside the operation's domain means the operation is defined at every
// point, and a finite enclosure bounds the value. The pieces cover the whole cube.
std::string prove_defined_on_cube(const std::vector<Node>& tree,
                                  const std::vector<std::string>& names, int depth_per_side,
                                  long max_boxes, certain_faults certain_mode, bool* undefined,
                                  interval* range) {
  if (undefined != nullptr) *undefined = false;
  bool first = true;
  struct piece {
    std::vector<interval> box;
    int depth;  // bisections so far
  };
  const int deepest = depth_per_side * static_cast<int>(names.size());
  std::vector<piece> pending{{std::vector<interval>(names.size(), interval(0.0, 1.0)), 0}};
  long boxes = 0;
  while (!pending.empty()) {
    const piece p = pending.back();
    pending.pop_back();
    if (boxes++ >= max_boxes) {
      return "too large to be checked within the budget of evaluations";
    }
    bool certain = false;
    interval value;
    const std::string fault =
        box_fault(tree, names, p.box, certain_mode == certain_faults::named, &certain, &value);
    if (fault.empty()) {
      if (range != nullptr) *range = first ? value : range->hull(value);
      first = false;
      continue;
    }
    if (certain && undefined != nullptr) *undefined = true;
    if (certain || p.depth >= deepest) {
      std::string where;
      for (std::size_t k = 0; k < names.size(); ++k) {
        where += (k == 0 ? "" : ", ") + names[k] + " in [" + general_number(p.box[k].inf(), 6) +
                 ", " + general_number(p.box[k].sup(), 6) + "]";
      }
      return fault + " for " + where;
    }
    std::size_t widest = 0;
    for (std::size_t k = 1; k < p.box.size(); ++k) {
      if (p.box[k].width() > p.box[widest].width()) widest = k;
    }
    const interval side = p.box[widest];
    const double m = side.inf() + (side.sup() - side.inf()) / 2;
    piece low = p, high = p;
    low.box[widest] = interval(side.inf(), m);
    high.box[widest] = interval(m, side.sup());
    low.depth = high.depth = p.depth + 1;
    // The upper half is pushed first so that the lower one is examined first and
    // the message names the lowest failing piece.
    pending.push_back(std::move(high));
    pending.push_back(std::move(low));
  }
  return std::string();
}

std::string prove_defined(const std::vector<Node>& tree, definition_region region,
                          int depth_per_side, long max_boxes, bool* undefined, interval* range) {
  // A density is cut along its own variable only: cutting the other side would
  // leave its variable's enclosure as wide as before.
  std::vector<std::string> names;
  switch (region) {
    case definition_region::square:
      names = {"x", "y"};
      break;
    case definition_region::x_side:
      names = {"x"};
      break;
    case definition_region::y_side:
      names = {"y"};
      break;
  }
  return prove_defined_on_cube(tree, names, depth_per_side, max_boxes, certain_faults::named,
                               undefined, range);
}

}  // namespace otbounds
